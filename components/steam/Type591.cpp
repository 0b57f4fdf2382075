// Load-following steam turbine with up to five injection and five extraction ports. Steam expands
// from the inlet to the back pressure section by section, each section ending at a port (taken in
// order of falling pressure) or at the exhaust, with one isentropic efficiency for every section:
// h_out = h_in - eta * (h_in - h_s(p_out, s_in)). Injected steam mixes adiabatically with the
// expanded steam; extracted steam leaves at the state the expansion has reached. The power is the
// sum over the sections of section flow times enthalpy drop, and the turbine searches the inlet
// flow at which that power meets the load (limited to the capacity) within 0.5 %. The inlet flow
// actually supplied is not used in the computation: the system is expected to feed back the
// required inlet flow, and a flow-balance watch counts the time steps in which it did not.
#include <algorithm>
#include <cmath>

#include "framework/component.h"

namespace vx::components {

namespace {
constexpr int kMaxPortsOfOneKind = 5;  // the checked range of each count
constexpr int kPortTableSize = 10;
constexpr int kPositionTableSize = kPortTableSize + 2;  // inlet, ports, exhaust
constexpr int kMaxSearchPasses = 1000;
constexpr double kLoadFloor = 0.0001;              // loads below this are taken as none
constexpr double kConvergedRelativeError = 0.005;  // power within 0.5 % of the load
constexpr double kMinimumFlowStep_kgh = 100.0;

constexpr int kInjectionPortsParameter = 2;
constexpr int kExtractionPortsParameter = 3;
constexpr int kFixedInputs = 8;
constexpr int kFixedOutputs = 9;

constexpr VornaxVariable kParameters[] = {
    {"capacity", "PW1", "Largest power the turbine can deliver, in the unit of the load"},
    {"injection_ports", "DM1", "Number of injection ports, 0 to 5"},
    {"extraction_ports", "DM1", "Number of extraction ports, 0 to 5"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet steam temperature (used only while the turbine is off)"},
    {"inlet_flow", "MF1",
     "Inlet steam flow rate as supplied (used only by the checks and the flow-balance watch)"},
    {"inlet_pressure", "PR2", "Inlet steam pressure"},
    {"inlet_enthalpy", "SE1", "Inlet steam specific enthalpy"},
    {"back_pressure", "PR2", "Back (exhaust) pressure"},
    {"load", "PW1", "Power demanded of the turbine"},
    {"control", "CF1", "Control signal: the turbine runs at 0.5 and above"},
    {"isentropic_efficiency", "DM1", "Isentropic efficiency of every section"},
};
constexpr VornaxVariable kInjectionInputs[] = {
    {"injection#_temperature", "TE1",
     "Temperature of the steam injected at the port (replaced by the one computed from pressure "
     "and enthalpy)"},
    {"injection#_flow", "MF1", "Flow rate of the steam injected at the port"},
    {"injection#_pressure", "PR2", "Pressure of the injection port"},
    {"injection#_enthalpy", "SE1", "Specific enthalpy of the steam injected at the port"},
};
constexpr VornaxVariable kExtractionInputs[] = {
    {"extraction#_flow", "MF1", "Flow rate taken out at the extraction port"},
    {"extraction#_pressure", "PR2", "Pressure of the extraction port"},
};
constexpr VornaxGroup kInputGroups[] = {
    group("injection_ports", kInjectionInputs, kInjectionPortsParameter, kMaxPortsOfOneKind),
    group("extraction_ports", kExtractionInputs, kExtractionPortsParameter, kMaxPortsOfOneKind),
};
constexpr VornaxVariable kOutputs[] = {
    {"exhaust_temperature", "TE1", "Exhaust temperature"},
    {"exhaust_flow", "MF1", "Exhaust flow rate"},
    {"exhaust_pressure", "PR2", "Exhaust pressure"},
    {"exhaust_enthalpy", "SE1", "Exhaust specific enthalpy"},
    {"required_inlet_flow", "MF1", "Inlet steam flow rate at which the power meets the load"},
    {"power", "PW1", "Power produced"},
    {"unmet_load", "PW1",
     "Capacity-limited load minus power produced (negative when the turbine produces more)"},
    {"efficiency", "DM1", "Isentropic efficiency in use"},
    {"part_load", "DM1", "Capacity-limited load divided by the capacity"},
};
constexpr VornaxVariable kExtractionOutputs[] = {
    {"extraction#_temperature", "TE1",
     "Temperature of the extraction stream (streams in order of falling pressure)"},
    {"extraction#_flow", "MF1", "Flow rate of the extraction stream"},
    {"extraction#_pressure", "PR2", "Pressure of the extraction stream"},
    {"extraction#_enthalpy", "SE1", "Specific enthalpy of the extraction stream"},
};
constexpr VornaxGroup kOutputGroups[] = {
    group("extraction_streams", kExtractionOutputs, kExtractionPortsParameter, kMaxPortsOfOneKind),
};

constexpr const char* kBadCapacity = "The capacity of the turbine must be greater than 0.";
constexpr const char* kBadInjectionCount =
    "The number of injection ports must be between 0 and the maximum allowed.";
constexpr const char* kBadExtractionCount =
    "The number of extraction ports must be between 0 and the maximum allowed.";
constexpr const char* kNegativeInletFlow = "The inlet flow rate of the steam is negative.";
constexpr const char* kNegativeInletPressure = "The pressure of the inlet steam is negative.";
constexpr const char* kNegativeInletEnthalpy = "The enthalpy of the inlet steam is negative.";
constexpr const char* kNegativeBackPressure = "The back (exhaust) pressure is negative.";
constexpr const char* kNegativeLoad = "The turbine load is negative.";
constexpr const char* kNegativeEfficiency = "The isentropic efficiency is negative.";
constexpr const char* kEfficiencyAboveOne = "The isentropic efficiency is greater than 1.";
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
constexpr const char* kLiquidAtInlet =
    "The steam turbine routine has reported that liquid water (and not steam) is being passed "
    "into the turbine.  Please check the configuration and control of your system model and "
    "re-try the simulation.";
constexpr const char* kNotConverged = "The steam turbine failed to converge.";

constexpr FlowBalanceWatch kWatch = {
    ToleranceForm::Relative,
    CountStore::StaticValue,
    1,
    CountConversion::PlusHalf,
    "The steam turbine model has reported that the sum of the inlet steam flow rates and the sum "
    "of the outlet steam flows was not equal for ",
    " timesteps during the simulation. Please check your connections carefully."};

constexpr int kInjection = +1;   // kind of a port or position: steam enters (also the inlet)
constexpr int kExtraction = -1;  // steam leaves (also the exhaust)

int injectionInput(int port, int offset) {
  return 4 * port + 5 + offset;  // offset 0 temperature, 1 flow, 2 pressure, 3 enthalpy
}
int extractionInput(int injections, int port, int offset) {
  return 4 * injections + 2 * port + 7 + offset;  // offset 0 flow, 1 pressure
}
int extractionOutput(int stream, int offset) {
  return 4 * stream + 6 + offset;  // offset 0 temperature, 1 flow, 2 pressure, 3 enthalpy
}
}  // namespace

extern const VornaxDescriptor kType591 = {
    591,
    "steam",
    "Load-following steam turbine with injection and extraction ports",
    "Finds the inlet steam flow at which a multi-section turbine with up to five injection and "
    "five extraction ports delivers the load.",
    fixed(kParameters),
    withGroups(kInputs, kInputGroups),
    withGroups(kOutputs, kOutputGroups),
    1};

namespace {

struct Type591 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double capacity = 0.0;
  int injectionsAsRead = 0;
  int extractionsAsRead = 0;
  // The counts the loops use: never negative, and together never more than the port table.
  int injections = 0;
  int extractions = 0;

  double tInlet_C = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pBack_kPa = 0.0;
  double load = 0.0;
  double control = 0.0;
  double efficiency = 0.0;
  double partLoad = 0.0;
  double injectedTotal_kgh = 0.0;
  double extractedTotal_kgh = 0.0;

  // Port table in input order: injection ports first, then extraction ports.
  double TEMP_[kPortTableSize] = {};
  double MDOT_[kPortTableSize] = {};
  double PRESS_[kPortTableSize] = {};
  double ENTH_[kPortTableSize] = {};
  int PORT_[kPortTableSize] = {};
  bool placed[kPortTableSize] = {};

  // Expansion positions: [0] the inlet, then the ports by falling pressure, then the exhaust.
  double TEMP[kPositionTableSize] = {};
  double MDOT[kPositionTableSize] = {};
  double PRESS[kPositionTableSize] = {};
  double ENTH[kPositionTableSize] = {};
  double ENTR[kPositionTableSize] = {};
  double ENTH_INJ[kPositionTableSize] = {};
  double TMPENTH[kPositionTableSize] = {};
  int PORT[kPositionTableSize] = {};

  // Result of the last expansion pass.
  double sectionFlow_kgh = 0.0;
  double power = 0.0;

  double steam[7] = {};
  MessageField field;

  int ports() const { return injections + extractions; }
  int exhaust() const { return ports() + 1; }

  void readPortCounts() {
    injectionsAsRead = truncatePlusHalf(parameter(kInjectionPortsParameter));
    extractionsAsRead = truncatePlusHalf(parameter(kExtractionPortsParameter));
    injections = std::clamp(injectionsAsRead, 0, kPortTableSize);
    extractions = std::clamp(extractionsAsRead, 0, kPortTableSize - injections);
  }

  // The port counts size the interface, so they are read and checked here; the declarations use
  // them as read (a negative count declares no port).
  void declare() {
    readPortCounts();
    if (injectionsAsRead < 0 || injectionsAsRead > kMaxPortsOfOneKind) {
      badParameter(kInjectionPortsParameter, kBadInjectionCount);
    }
    if (extractionsAsRead < 0 || extractionsAsRead > kMaxPortsOfOneKind) {
      badParameter(kExtractionPortsParameter, kBadExtractionCount);
    }
    const int counts[] = {0, injectionsAsRead, extractionsAsRead};
    vx::declare(kType591, counts);
  }

  void readParameters() {
    capacity = parameter(1);
    readPortCounts();
  }

  void startTime() {
    readParameters();
    if (capacity <= 0.0) badParameter(1, kBadCapacity);
    setOutput(1, input(1));
    setOutput(2, 0.0);
    setOutput(3, input(3));
    setOutput(4, input(4));
    for (int i = 5; i <= kFixedOutputs; ++i) setOutput(i, 0.0);
    writeExtractionStreamsAtRest(input(1), input(3), input(4));
    kWatch.reset();
  }

  void readInputs() {
    tInlet_C = input(1);
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    pBack_kPa = input(5);
    load = input(6);
    control = input(7);
    efficiency = input(8);
  }

  void checkInputs() {
    if (input(2) < 0.0) badInput(2, kNegativeInletFlow);
    if (pInlet_kPa < 0.0) badInput(3, kNegativeInletPressure);
    if (hInlet_kJkg < 0.0) badInput(4, kNegativeInletEnthalpy);
    if (pBack_kPa < 0.0) badInput(5, kNegativeBackPressure);
    if (load < 0.0) badInput(6, kNegativeLoad);
    if (efficiency < 0.0) badInput(8, kNegativeEfficiency);
    if (efficiency > 1.0) badInput(8, kEfficiencyAboveOne);
  }

  void compute() {
    if (load < kLoadFloor) load = 0.0;
    if (!readInjectionPorts() || !readExtractionPorts()) return;
    orderPortsByFallingPressure();
    load = std::min(load, capacity);
    partLoad = std::min(1.0, load / capacity);
    const bool runs = control >= 0.5 && pBack_kPa < pInlet_kPa && load > 0.0;
    if (!runs) return writeStopped(tInlet_C, pInlet_kPa, hInlet_kJkg);
    if (!evaluateInlet()) return;
    if (!searchInletFlow()) return;
    writeResults();
  }

  // Each port's pressure must lie between the back pressure and the inlet pressure. The ports are
  // checked group by group, and the first group with an error ends the call.
  void checkPortPressure(int index, double p_kPa, const char* negative, const char* aboveInlet,
                         const char* belowBack) const {
    if (p_kPa < 0.0) badInput(index, negative);
    if (p_kPa > pInlet_kPa) badInput(index, aboveInlet);
    if (p_kPa < pBack_kPa) badInput(index, belowBack);
  }

  // The injected steam's state comes from its pressure and enthalpy; the temperature input is
  // replaced by the one computed.
  bool readInjectionPorts() {
    injectedTotal_kgh = 0.0;
    for (int port = 1; port <= injections; ++port) {
      const int e = port - 1;
      TEMP_[e] = input(injectionInput(port, 0));
      MDOT_[e] = input(injectionInput(port, 1));
      PRESS_[e] = input(injectionInput(port, 2));
      ENTH_[e] = input(injectionInput(port, 3));
      PORT_[e] = kInjection;
      if (MDOT_[e] < 0.0) badInput(injectionInput(port, 1), kNegativeInjectionFlow);
      checkPortPressure(injectionInput(port, 2), PRESS_[e], kNegativeInjectionPressure,
                        kInjectionAboveInlet, kInjectionBelowBack);
      if (ENTH_[e] < 0.0) badInput(injectionInput(port, 3), kNegativeInjectionEnthalpy);
      if (errorFound()) return false;
      steam[1] = PRESS_[e] / 1000.0;
      steam[2] = ENTH_[e];
      if (!steamProperties(steam, 23)) return false;
      TEMP_[e] = steam[0];
      PRESS_[e] = steam[1] * 1000.0;
      ENTH_[e] = steam[2];
      injectedTotal_kgh += MDOT_[e];
    }
    return true;
  }

  bool readExtractionPorts() {
    extractedTotal_kgh = 0.0;
    for (int port = 1; port <= extractions; ++port) {
      const int e = injections + port - 1;
      TEMP_[e] = 0.0;
      ENTH_[e] = 0.0;
      MDOT_[e] = input(extractionInput(injections, port, 0));
      PRESS_[e] = input(extractionInput(injections, port, 1));
      PORT_[e] = kExtraction;
      if (MDOT_[e] < 0.0) badInput(extractionInput(injections, port, 0), kNegativeExtractionFlow);
      checkPortPressure(extractionInput(injections, port, 1), PRESS_[e],
                        kNegativeExtractionPressure, kExtractionAboveInlet, kExtractionBelowBack);
      if (errorFound()) return false;
      extractedTotal_kgh += MDOT_[e];
    }
    return true;
  }

  // Repeated selection of the highest remaining pressure. Among equal pressures the entry scanned
  // last wins, so an extraction goes ahead of an injection at the same pressure. Each round starts
  // from the first entry not yet placed, so a pressure that is not a number still yields a choice.
  void orderPortsByFallingPressure() {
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

  // Inlet state at (p, h); liquid water (quality 0 or below) cannot drive the turbine.
  bool evaluateInlet() {
    steam[1] = pInlet_kPa / 1000.0;
    steam[2] = hInlet_kJkg;
    if (!steamProperties(steam, 23)) return false;
    TEMP[0] = steam[0];
    PRESS[0] = steam[1] * 1000.0;
    ENTH[0] = steam[2];
    ENTR[0] = steam[3];
    PORT[0] = kInjection;
    if (steam[4] <= 0.0) {
      message(call, kLiquidAtInlet, kFatalMessage);
      return false;
    }
    PRESS[exhaust()] = pBack_kPa;
    PORT[exhaust()] = kExtraction;
    return true;
  }

  // Steps the inlet flow from the least flow that feeds every extraction: the step halves and
  // turns at each change of sign of the power error, and turns when the error grows.
  bool searchInletFlow() {
    const double minimumFlow_kgh = std::max(0.0, extractedTotal_kgh - injectedTotal_kgh);
    MDOT[0] = minimumFlow_kgh;
    double step_kgh = std::max(kMinimumFlowStep_kgh, load / 100.0);
    double previousError = 0.0;
    int previousSign = 0;
    bool firstPass = true;
    bool converged = false;
    for (int passes = 1;; ++passes) {
      if (!expand()) return false;
      const double error = power - load;
      const int sign = error >= 0.0 ? 1 : -1;
      if (firstPass) {
        if (power > load) return true;  // the least flow already gives more than the load
        firstPass = false;
        MDOT[0] += step_kgh;
        previousError = error;
        previousSign = sign;
      } else if (std::fabs(error / load) < kConvergedRelativeError) {
        converged = true;
      } else {
        if (sign != previousSign) {
          step_kgh = -step_kgh / 2.0;
        } else if (std::fabs(error) > std::fabs(previousError)) {
          step_kgh = -step_kgh;
        }
        MDOT[0] += step_kgh;
        previousError = error;
        previousSign = sign;
      }
      if (passes > kMaxSearchPasses) {
        message(call, kNotConverged, kFatalMessage);
        return false;
      }
      if (converged) return true;
      if (MDOT[0] < minimumFlow_kgh) MDOT[0] = minimumFlow_kgh;
    }
  }

  // One expansion from the inlet to the exhaust at the inlet flow MDOT[0]: each section expands
  // with the isentropic efficiency to the next position's pressure, then the flow changes by the
  // port's flow.
  bool expand() {
    double flow_kgh = MDOT[0];
    power = 0.0;
    for (int n = 0; n < exhaust(); ++n) {
      const int next = n + 1;
      steam[1] = PRESS[next] / 1000.0;
      steam[3] = ENTR[n];
      if (!steamProperties(steam, 24)) return false;
      const double expanded_kJkg = ENTH[n] - efficiency * (ENTH[n] - steam[2]);
      power += flow_kgh * (ENTH[n] - expanded_kJkg);
      if (PORT[next] == kInjection) {
        TMPENTH[next] = expanded_kJkg;
        ENTH[next] = mixedEnthalpy(flow_kgh, next);
      } else {
        ENTH[next] = expanded_kJkg;
      }
      steam[1] = PRESS[next] / 1000.0;
      steam[2] = ENTH[next];
      if (!steamProperties(steam, 23)) return false;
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
  double mixedEnthalpy(double flow_kgh, int position) const {
    const double mixedFlow_kgh = flow_kgh + MDOT[position];
    if (!(mixedFlow_kgh > 0.0)) return TMPENTH[position];
    return (ENTH_INJ[position] * MDOT[position] + TMPENTH[position] * flow_kgh) / mixedFlow_kgh;
  }

  void writeResults() {
    const int last = exhaust();
    if (!(ENTH[0] > ENTH[last])) return writeStopped(TEMP[0], PRESS[0], ENTH[0]);
    setOutput(1, TEMP[last]);
    setOutput(2, sectionFlow_kgh);
    setOutput(3, PRESS[last]);
    setOutput(4, ENTH[last]);
    setOutput(5, MDOT[0]);
    setOutput(6, power);
    setOutput(7, load - power);
    setOutput(8, efficiency);
    setOutput(9, partLoad);
    int stream = 0;
    for (int n = 1; n < last; ++n) {
      if (PORT[n] != kExtraction) continue;
      ++stream;
      setOutput(extractionOutput(stream, 0), TEMP[n]);
      setOutput(extractionOutput(stream, 1), MDOT[n]);
      setOutput(extractionOutput(stream, 2), PRESS[n]);
      setOutput(extractionOutput(stream, 3), ENTH[n]);
    }
  }

  // The turbine does not run: no flow and no power, the whole load unmet, and every outgoing
  // stream at the given inlet state.
  void writeStopped(double t_C, double p_kPa, double h_kJkg) {
    setOutput(1, t_C);
    setOutput(2, 0.0);
    setOutput(3, p_kPa);
    setOutput(4, h_kJkg);
    setOutput(5, 0.0);
    setOutput(6, 0.0);
    setOutput(7, load);
    setOutput(8, 0.0);
    setOutput(9, 0.0);
    writeExtractionStreamsAtRest(t_C, p_kPa, h_kJkg);
  }

  void writeExtractionStreamsAtRest(double t_C, double p_kPa, double h_kJkg) {
    for (int stream = 1; stream <= extractions; ++stream) {
      setOutput(extractionOutput(stream, 0), t_C);
      setOutput(extractionOutput(stream, 1), 0.0);
      setOutput(extractionOutput(stream, 2), p_kPa);
      setOutput(extractionOutput(stream, 3), h_kJkg);
    }
  }

  // Flows in (supplied inlet flow and injections) against flows out (exhaust and extractions).
  void endOfStep() {
    readPortCounts();
    const double supplied_kgh = input(2);
    double imbalance_kgh = supplied_kgh - output(2);
    for (int port = 1; port <= injections; ++port) imbalance_kgh += input(injectionInput(port, 1));
    for (int port = 1; port <= extractions; ++port) {
      imbalance_kgh -= input(extractionInput(injections, port, 0));
    }
    kWatch.endOfStep(imbalance_kgh, supplied_kgh, convergenceTolerance());
  }

  void lastCall() { kWatch.lastCall(call, field); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(591, vx::components::Type591)
