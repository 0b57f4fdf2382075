// Collecting steam header: up to 100 inlet streams merge into one outlet. Mass and energy are
// conserved: the outlet flow is the sum of the inlet flows and its enthalpy their flow-weighted
// mean; the mixture leaves at the lowest pressure among the inlets that carry flow, since a header
// cannot be at a higher pressure than its weakest feed. With no flow at all the outlet shows the
// state of port 1. The number of ports (parameter 1) sizes the interface, so it is read and
// checked at the first call.
#include <algorithm>

#include "components/distribution/header_ports.h"
#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

using namespace steam_header;

namespace {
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

// Starting value of the search for the lowest pressure among the flowing inlets.
constexpr double kNoPressure_kPa = 1.0E29;
}  // namespace

extern const VornaxDescriptor kType595 = {
    595,
    "distribution",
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
  steam_header::PortCount count;
  Port port[kMaxPorts] = {};
  double steam[7] = {};

  void declare() {
    readParameters();
    count.check();
    const int counts[] = {count.ports};
    vx::declare(kType595, counts);
  }

  void readParameters() { count.read(); }

  void startTime() {
    readParameters();
    if (count.ports < 1) return;
    steam::setInletStartOutputs();
  }

  void readInputs() {
    for (int i = 0; i < count.ports; ++i) {
      port[i] = {input(4 * i + 2), input(4 * i + 3), input(4 * i + 4)};
    }
  }

  // Port by port, in port order, each against the port's own input.
  void checkInputs() {
    for (int i = 0; i < count.ports; ++i) {
      if (port[i].flow_kgh < 0.0) badInput(4 * i + 2, kNegativeFlow);
      if (port[i].p_kPa <= 0.0) badInput(4 * i + 3, kBadPressure);
      if (port[i].h_kJkg <= 0.0) badInput(4 * i + 4, kBadEnthalpy);
    }
  }

  void compute() {
    if (count.ports < 1) return;
    double flow_kgh = 0.0;
    double enthalpyFlow_kJh = 0.0;
    double pLowest_kPa = kNoPressure_kPa;
    for (int i = 0; i < count.ports; ++i) {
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
    steam::setStateOutputs(1, steam, flow_kgh);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(595, vx::components::Type595)
