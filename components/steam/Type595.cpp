// Collecting steam header: up to 100 inlet streams merge into one outlet. Mass and energy are
// conserved: the outlet flow is the sum of the inlet flows and its enthalpy their flow-weighted
// mean; the mixture leaves at the lowest pressure among the inlets that carry flow, since a header
// cannot be at a higher pressure than its weakest feed. With no flow at all the outlet shows the
// state of port 1. The number of ports (parameter 1) sizes the interface, so it is read and
// checked at the first call.
#include <algorithm>

#include "framework/component.h"

namespace vx::components {

namespace {
constexpr int kMaxPorts = 100;

constexpr VornaxVariable kParameters[] = {
    {"ports", "DM1", "Number of inlet ports, 1 to 100"},
};
constexpr VornaxVariable kPortInputs[] = {
    {"inlet#_temperature", "TE1", "Temperature at the inlet port (start-time outputs only)"},
    {"inlet#_flow", "MF1", "Mass flow rate at the inlet port"},
    {"inlet#_pressure", "PR2", "Pressure at the inlet port"},
    {"inlet#_enthalpy", "SE1", "Specific enthalpy at the inlet port"},
};
constexpr VornaxGroup kInputGroups[] = {group("inlets", kPortInputs, 1, kMaxPorts)};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Outlet mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
};

constexpr const char* kBadPortCount =
    "The number of ports must be between 1 and the maximum allowed.";
constexpr const char* kNegativeFlow = "The inlet flow rate of the steam is negative.";
constexpr const char* kBadPressure = "The inlet pressure of the steam must be greater than 0.";
constexpr const char* kBadEnthalpy = "The inlet steam enthalpy must be greater than 0.";

// Starting value of the search for the lowest pressure among the flowing inlets.
constexpr double kNoPressure_kPa = 1.0E29;
}  // namespace

extern const VornaxDescriptor kType595 = {
    595,
    "steam",
    "Collecting steam header",
    "Merges up to 100 steam streams at the lowest flowing inlet pressure with the flow-weighted "
    "mean enthalpy.",
    fixed(kParameters),
    groupsOnly(kInputGroups),
    fixed(kOutputs),
    0};

namespace {

struct Port {
  double flow_kgh = 0.0;
  double p_kPa = 0.0;
  double h_kJkg = 0.0;
};

struct Type595 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  int portsAsRead = 0;
  int ports = 0;  // within 0 to kMaxPorts, whatever was read, so no loop leaves the table
  Port port[kMaxPorts] = {};
  double steam[7] = {};

  void declare() {
    readParameters();
    if (portsAsRead < 1 || portsAsRead > kMaxPorts) badParameter(1, kBadPortCount);
    const int counts[] = {ports};
    vx::declare(kType595, counts);
  }

  void readParameters() {
    portsAsRead = truncatePlusHalf(parameter(1));
    ports = std::clamp(portsAsRead, 0, kMaxPorts);
  }

  void startTime() {
    readParameters();
    if (ports < 1) return;
    setOutput(1, input(1));
    setOutput(2, 0.0);
    setOutput(3, input(3));
    setOutput(4, input(4));
  }

  void readInputs() {
    for (int i = 0; i < ports; ++i) {
      port[i] = {input(4 * i + 2), input(4 * i + 3), input(4 * i + 4)};
    }
  }

  // Port by port, in port order, each against the port's own input.
  void checkInputs() {
    for (int i = 0; i < ports; ++i) {
      if (port[i].flow_kgh < 0.0) badInput(4 * i + 2, kNegativeFlow);
      if (port[i].p_kPa <= 0.0) badInput(4 * i + 3, kBadPressure);
      if (port[i].h_kJkg <= 0.0) badInput(4 * i + 4, kBadEnthalpy);
    }
  }

  void compute() {
    if (ports < 1) return;
    double flow_kgh = 0.0;
    double enthalpyFlow_kJh = 0.0;
    double pLowest_kPa = kNoPressure_kPa;
    for (int i = 0; i < ports; ++i) {
      flow_kgh += port[i].flow_kgh;
      enthalpyFlow_kJh += port[i].flow_kgh * port[i].h_kJkg;
      if (port[i].flow_kgh > 0.0 && port[i].p_kPa < pLowest_kPa) pLowest_kPa = port[i].p_kPa;
    }
    if (flow_kgh > 0.0) {
      steam[1] = pLowest_kPa / 1000.0;
      steam[2] = enthalpyFlow_kJh / flow_kgh;
    } else {
      flow_kgh = 0.0;
      steam[1] = port[0].p_kPa / 1000.0;
      steam[2] = port[0].h_kJkg;
    }
    if (!steamProperties(steam, 23)) return;
    setOutput(1, steam[0]);
    setOutput(2, flow_kgh);
    setOutput(3, steam[1] * 1000.0);
    setOutput(4, steam[2]);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(595, vx::components::Type595)
