// The port table, the ordering of the ports along the turbine and the expansion pass of the steam
// turbines with injection and extraction ports (types 591 and 592).
#include "components/turbines/port_turbine.h"

#include <algorithm>
#include <iterator>

#include "components/common/streams.h"
#include "components/common/turbine.h"

namespace vx::components::port_turbine {

namespace {
constexpr const char* kBadInjectionCount =
    "The number of injection ports must be between 0 and the maximum allowed.";
constexpr const char* kBadExtractionCount =
    "The number of extraction ports must be between 0 and the maximum allowed.";
constexpr const char* kNegativeInjectionFlow = "The injection flow rate is negative.";
constexpr const char* kNegativeInjectionPressure = "The injection pressure is negative.";
constexpr const char* kInjectionAboveInlet =
    "The injection pressure is greater than the inlet pressure.";
constexpr const char* kInjectionBelowBack =
    "The injection pressure is less than the back (exhaust) pressure.";
constexpr const char* kNegativeInjectionEnthalpy = "The injection enthalpy is negative.";
constexpr const char* kNegativeExtractionFlow = "The extraction flow rate is negative.";
constexpr const char* kNegativeExtractionPressure = "The extraction pressure is negative.";
constexpr const char* kExtractionAboveInlet =
    "The extraction pressure is greater than the inlet pressure.";
constexpr const char* kExtractionBelowBack =
    "The extraction pressure is less than the back (exhaust) pressure.";
}  // namespace

int PortTurbine::injectionInput(int port, int offset) const {
  return layout.fixedInputs + 4 * (port - 1) + 1 + offset;
}
int PortTurbine::extractionInput(int port, int offset) const {
  return layout.fixedInputs + 4 * injections + 2 * (port - 1) + 1 + offset;
}
int PortTurbine::extractionOutput(int stream, int offset) const {
  return layout.fixedOutputs + 4 * (stream - 1) + 1 + offset;
}

void PortTurbine::readPortCounts() {
  injectionsAsRead = truncatePlusHalf(parameter(kInjectionPortsParameter));
  extractionsAsRead = truncatePlusHalf(parameter(kExtractionPortsParameter));
  injections = std::clamp(injectionsAsRead, 0, kPortTableSize);
  extractions = std::clamp(extractionsAsRead, 0, kPortTableSize - injections);
}

void PortTurbine::declare(const VornaxDescriptor& descriptor) {
  readPortCounts();
  if (injectionsAsRead < 0 || injectionsAsRead > kMaxPortsOfOneKind) {
    badParameter(kInjectionPortsParameter, kBadInjectionCount);
  }
  if (extractionsAsRead < 0 || extractionsAsRead > kMaxPortsOfOneKind) {
    badParameter(kExtractionPortsParameter, kBadExtractionCount);
  }
  const int counts[] = {0, injectionsAsRead, extractionsAsRead};
  vx::declare(descriptor, counts);
}

// Each port's pressure must lie between the back pressure and the inlet pressure.
void PortTurbine::checkPortPressure(int index, double p_kPa, double pInlet_kPa, double pBack_kPa,
                                    const char* negative, const char* aboveInlet,
                                    const char* belowBack) const {
  if (p_kPa < 0.0) badInput(index, negative);
  if (p_kPa > pInlet_kPa) badInput(index, aboveInlet);
  if (p_kPa < pBack_kPa) badInput(index, belowBack);
}

void PortTurbine::readInjectionPort(int port, double pInlet_kPa, double pBack_kPa) {
  const int e = port - 1;
  TEMP_[e] = input(injectionInput(port, 0));
  MDOT_[e] = input(injectionInput(port, 1));
  PRESS_[e] = input(injectionInput(port, 2));
  ENTH_[e] = input(injectionInput(port, 3));
  PORT_[e] = kInjection;
  if (MDOT_[e] < 0.0) badInput(injectionInput(port, 1), kNegativeInjectionFlow);
  checkPortPressure(injectionInput(port, 2), PRESS_[e], pInlet_kPa, pBack_kPa,
                    kNegativeInjectionPressure, kInjectionAboveInlet, kInjectionBelowBack);
  if (ENTH_[e] < 0.0) badInput(injectionInput(port, 3), kNegativeInjectionEnthalpy);
}

void PortTurbine::readExtractionPort(int port, double pInlet_kPa, double pBack_kPa) {
  const int e = injections + port - 1;
  TEMP_[e] = 0.0;
  ENTH_[e] = 0.0;
  MDOT_[e] = input(extractionInput(port, 0));
  PRESS_[e] = input(extractionInput(port, 1));
  PORT_[e] = kExtraction;
  if (MDOT_[e] < 0.0) badInput(extractionInput(port, 0), kNegativeExtractionFlow);
  checkPortPressure(extractionInput(port, 1), PRESS_[e], pInlet_kPa, pBack_kPa,
                    kNegativeExtractionPressure, kExtractionAboveInlet, kExtractionBelowBack);
}

bool PortTurbine::evaluateInjectionPort(int port) {
  const int e = port - 1;
  if (!turbine::stateAt(steam, PRESS_[e], ENTH_[e])) return false;
  TEMP_[e] = steam[0];
  PRESS_[e] = steam[1] * 1000.0;
  ENTH_[e] = steam[2];
  return true;
}

// Repeated selection of the highest remaining pressure. Among equal pressures the entry scanned
// last wins, so an extraction goes ahead of an injection at the same pressure. Each round starts
// from the first entry not yet placed, so a pressure that is not a number still yields a choice.
void PortTurbine::orderPortsByFallingPressure() {
  std::fill(std::begin(TEMP), std::end(TEMP), 0.0);
  std::fill(std::begin(MDOT), std::end(MDOT), 0.0);
  std::fill(std::begin(PRESS), std::end(PRESS), 0.0);
  std::fill(std::begin(ENTH), std::end(ENTH), 0.0);
  std::fill(std::begin(ENTR), std::end(ENTR), 0.0);
  std::fill(std::begin(PORT), std::end(PORT), 0);
  std::fill(std::begin(placed), std::end(placed), false);
  for (int position = 1; position <= ports(); ++position) {
    int best = 0;
    while (placed[best]) ++best;
    for (int e = best + 1; e < ports(); ++e) {
      if (!placed[e] && PRESS_[e] >= PRESS_[best]) best = e;
    }
    placed[best] = true;
    PRESS[position] = PRESS_[best];
    MDOT[position] = MDOT_[best];
    TEMP[position] = TEMP_[best];
    ENTH[position] = ENTH_[best];
    ENTH_INJ[position] = ENTH_[best];
    PORT[position] = PORT_[best];
  }
}

void PortTurbine::setInlet(double t_C, double p_kPa, double h_kJkg, double s_kJkgK) {
  TEMP[0] = t_C;
  PRESS[0] = p_kPa;
  ENTH[0] = h_kJkg;
  ENTR[0] = s_kJkgK;
  PORT[0] = kInjection;
}

void PortTurbine::setExhaust(double pBack_kPa) {
  PRESS[exhaust()] = pBack_kPa;
  PORT[exhaust()] = kExtraction;
}

// Each section expands with the isentropic efficiency to the next position's pressure, then the
// flow changes by the port's flow (the exhaust position adds nothing).
bool PortTurbine::expand(double efficiency) {
  double flow_kgh = MDOT[0];
  power = 0.0;
  for (int n = 0; n < exhaust(); ++n) {
    const int next = n + 1;
    if (!turbine::isentropicState(steam, PRESS[next], ENTR[n])) return false;
    const double expanded_kJkg = turbine::expandedEnthalpy(ENTH[n], steam[2], efficiency);
    power += flow_kgh * (ENTH[n] - expanded_kJkg);
    if (PORT[next] == kInjection) {
      TMPENTH[next] = expanded_kJkg;
      ENTH[next] = mixedEnthalpy(flow_kgh, next);
    } else {
      ENTH[next] = expanded_kJkg;
    }
    if (!turbine::stateAt(steam, PRESS[next], ENTH[next])) return false;
    TEMP[next] = steam[0];
    ENTR[next] = steam[3];
    flow_kgh += PORT[next] * MDOT[next];
  }
  sectionFlow_kgh = flow_kgh;
  return true;
}

// Adiabatic mixing of the injected steam with the section flow. With no flow to mix into (the
// sum is 0 or below, when an upstream extraction took more than had entered) the expanded state
// is kept instead of dividing by zero or by a negative flow.
double PortTurbine::mixedEnthalpy(double flow_kgh, int position) const {
  const double mixedFlow_kgh = flow_kgh + MDOT[position];
  if (!(mixedFlow_kgh > 0.0)) return TMPENTH[position];
  return (ENTH_INJ[position] * MDOT[position] + TMPENTH[position] * flow_kgh) / mixedFlow_kgh;
}

void PortTurbine::writeExtractionStreams() const {
  int stream = 0;
  for (int n = 1; n < exhaust(); ++n) {
    if (PORT[n] != kExtraction) continue;
    ++stream;
    setOutput(extractionOutput(stream, 0), TEMP[n]);
    setOutput(extractionOutput(stream, 1), MDOT[n]);
    setOutput(extractionOutput(stream, 2), PRESS[n]);
    setOutput(extractionOutput(stream, 3), ENTH[n]);
  }
}

void PortTurbine::writeExtractionStreamsAtRest(double t_C, double p_kPa, double h_kJkg) const {
  for (int stream = 1; stream <= extractions; ++stream) {
    steam::setRestingOutputs(extractionOutput(stream, 0), t_C, p_kPa, h_kJkg);
  }
}

void PortTurbine::writeAtRestAtInletInputs() const {
  steam::setInletStartOutputs(1, 1, layout.fixedOutputs);
  writeExtractionStreamsAtRest(input(1), input(3), input(4));
}

}  // namespace vx::components::port_turbine
