// Distributing steam header: one inlet stream is divided among up to 100 outlet ports by fractions
// that arrive as inputs, and every outlet carries the inlet state. A port never receives more than
// the ports before it have left, a negative fraction sends nothing, and the last port takes the
// rest, so the fractions always add up to 1 and the header conserves mass exactly. The number of
// ports (parameter 1) sizes the interface, so it is read and checked at the first call.
#include <algorithm>

#include "framework/component.h"

namespace vx::components {

namespace {
constexpr int kMaxPorts = 100;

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

constexpr const char* kBadPortCount =
    "The number of ports must be between 1 and the maximum allowed.";
constexpr const char* kNegativeFlow = "The inlet flow rate of the steam is negative.";
constexpr const char* kBadPressure = "The inlet pressure of the steam must be greater than 0.";
constexpr const char* kBadEnthalpy = "The inlet steam enthalpy must be greater than 0.";
}  // namespace

extern const VornaxDescriptor kType594 = {
    594,
    "steam",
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
  int portsAsRead = 0;
  int ports = 0;  // within 0 to kMaxPorts, whatever was read, so no loop leaves the table
  double flow_kgh = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double fraction[kMaxPorts] = {};
  double steam[7] = {};

  // The first call checks the count and declares the ports one by one: each port's fraction
  // input together with its four outputs.
  void declare() {
    readParameters();
    if (portsAsRead < 1 || portsAsRead > kMaxPorts) badParameter(1, kBadPortCount);
    declareCounts(1, 4 + ports, 4 * ports, 0);
    for (int i = 1; i <= 4; ++i) declareInputUnit(i, kInputs[i - 1].unit);
    for (int port = 1; port <= ports; ++port) {
      declareInputUnit(4 + port, kPortInputs[0].unit);
      for (int k = 0; k < 4; ++k) declareOutputUnit(4 * (port - 1) + 1 + k, kPortOutputs[k].unit);
    }
  }

  void readParameters() {
    portsAsRead = truncatePlusHalf(parameter(1));
    ports = std::clamp(portsAsRead, 0, kMaxPorts);
  }

  void startTime() {
    readParameters();
    for (int port = 1; port <= ports; ++port) {
      setOutput(4 * port - 3, input(1));
      setOutput(4 * port - 2, 0.0);
      setOutput(4 * port - 1, input(3));
      setOutput(4 * port, input(4));
    }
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
    for (int port = 1; port <= ports; ++port) {
      double& f = fraction[port - 1];
      f = std::max(0.0, std::min(input(4 + port), 1.0 - taken));
      if (port != ports) taken = std::min(1.0, taken + f);
    }
    if (ports > 0) fraction[ports - 1] = std::max(0.0, 1.0 - taken);
  }

  void checkInputs() {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_kPa <= 0.0) badInput(3, kBadPressure);
    if (hInlet_kJkg <= 0.0) badInput(4, kBadEnthalpy);
  }

  void compute() {
    steam[1] = pInlet_kPa / 1000.0;
    steam[2] = hInlet_kJkg;
    if (!steamProperties(steam, 23)) return;
    for (int port = 1; port <= ports; ++port) {
      setOutput(4 * port - 3, steam[0]);
      setOutput(4 * port - 2, flow_kgh * fraction[port - 1]);
      setOutput(4 * port - 1, steam[1] * 1000.0);
      setOutput(4 * port, steam[2]);
    }
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(594, vx::components::Type594)
