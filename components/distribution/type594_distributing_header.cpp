// Distributing steam header: one inlet stream is divided among up to 100 outlet ports by fractions
// that arrive as inputs, and every outlet carries the inlet state. A port never receives more than
// the ports before it have left, a negative fraction sends nothing, and the last port takes the
// rest, so the fractions always add up to 1 and the header conserves mass exactly. The number of
// ports (parameter 1) sizes the interface, so it is read and checked at the first call.
#include <algorithm>

#include "components/distribution/header_ports.h"
#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

using namespace steam_header;

namespace {
constexpr VornaxVariable kParameters[] = {
    {"ports", "DM1", "Number of outlet ports, 1 to 100"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature (start-time outputs only)"},
    {"inlet_flow", "MF1", "Inlet mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
};
constexpr VornaxVariable kPortInputs[] = {
    {"outlet#_fraction", "DM1", "Fraction of the inlet flow sent to the outlet port"},
};
constexpr VornaxGroup kInputGroups[] = {group("outlet_fractions", kPortInputs, 1, kMaxPorts)};
constexpr VornaxVariable kPortOutputs[] = {
    {"outlet#_temperature", "TE1", "Temperature at the outlet port"},
    {"outlet#_flow", "MF1", "Mass flow rate at the outlet port"},
    {"outlet#_pressure", "PR2", "Pressure at the outlet port"},
    {"outlet#_enthalpy", "SE1", "Specific enthalpy at the outlet port"},
};
constexpr VornaxGroup kOutputGroups[] = {group("outlets", kPortOutputs, 1, kMaxPorts)};

}  // namespace

extern const VornaxDescriptor kType594 = {
    594,
    "distribution",
    "Distributing steam header",
    "Divides one steam stream among up to 100 outlet ports by fractions given as inputs.",
    fixed(kParameters),
    withGroups(kInputs, kInputGroups),
    groupsOnly(kOutputGroups),
    0};

namespace {

struct Type594 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  steam_header::PortCount count;
  double flow_kgh = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double fraction[kMaxPorts] = {};
  double steam[7] = {};

  // The first call checks the count and declares the ports one by one: each port's fraction
  // input together with its four outputs.
  void declare() {
    readParameters();
    count.check();
    declareCounts(1, 4 + count.ports, 4 * count.ports, 0);
    for (int i = 1; i <= 4; ++i) declareInputUnit(i, kInputs[i - 1].unit);
    for (int port = 1; port <= count.ports; ++port) {
      declareInputUnit(4 + port, kPortInputs[0].unit);
      for (int k = 0; k < 4; ++k) declareOutputUnit(4 * (port - 1) + 1 + k, kPortOutputs[k].unit);
    }
  }

  void readParameters() { count.read(); }

  void startTime() {
    readParameters();
    for (int port = 1; port <= count.ports; ++port) steam::setInletStartOutputs(4 * port - 3);
  }

  void readInputs() {
    flow_kgh = input(2);
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    limitFractions();
  }

  // Each port gets what it asks for, but never less than 0 nor more than the others have left;
  // the last port's own input is read but it takes whatever remains.
  void limitFractions() {
    double taken = 0.0;
    for (int port = 1; port <= count.ports; ++port) {
      double& f = fraction[port - 1];
      f = std::max(0.0, std::min(input(4 + port), 1.0 - taken));
      if (port != count.ports) taken = std::min(1.0, taken + f);
    }
    if (count.ports > 0) fraction[count.ports - 1] = std::max(0.0, 1.0 - taken);
  }

  void checkInputs() {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_kPa <= 0.0) badInput(3, kBadPressure);
    if (hInlet_kJkg <= 0.0) badInput(4, kBadEnthalpy);
  }

  void compute() {
    if (!steam::stateFromPressureEnthalpy(steam, pInlet_kPa / 1000.0, hInlet_kJkg)) return;
    for (int port = 1; port <= count.ports; ++port) {
      steam::setStateOutputs(4 * port - 3, steam, flow_kgh * fraction[port - 1]);
    }
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(594, vx::components::Type594)
