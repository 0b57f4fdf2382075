// Steam heating load: takes a given heat rate from the steam passing through it,
// h_out = h_in − Q_d/m, and releases the steam at a given lower pressure. The steam is not cooled
// below a limiting temperature: when the demand would take it lower, the outlet is the state at
// that temperature and the outlet pressure, and the heat delivered is what cooling to it yields,
// the rest being reported as unmet. A negative demand heats the steam. Without flow, without
// demand or with the steam already below the limit the load is not served and the steam leaves at
// its inlet state.
#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature"},
    {"inlet_flow", "MF1", "Mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"heat_demand", "PW1", "Heat demand of the load"},
    {"outlet_pressure", "PR2", "Outlet pressure, at most the inlet pressure"},
    {"limiting_temperature", "TE1", "Lowest temperature to which the steam may be cooled"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"heat_delivered", "PW1", "Heat delivered to the load"},
    {"unmet_demand", "PW1", "Heat demand not met"},
};

constexpr const char* kOutletAboveInlet =
    "The outlet steam pressure cannot be greater than the inlet steam pressure.";
}  // namespace

extern const VornaxDescriptor kType605 = {
    605,
    "distribution",
    "Steam heating load",
    "Takes a heat demand from a steam stream and releases it at a lower pressure, not below a "
    "limiting temperature, reporting the demand it could not meet.",
    none(),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type605 {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double tInlet_C = 0.0;
  double flow_kgh = 0.0;
  double pInlet_MPa = 0.0;
  double hInlet_kJkg = 0.0;
  double demand_kJh = 0.0;
  double pOutlet_MPa = 0.0;
  double tLimit_C = 0.0;
  double properties[7] = {};

  void declare() { vx::declare(kType605); }

  void startTime() { steam::setInletStartOutputs(1, 1, 6); }

  void readInputs() {
    tInlet_C = input(1);
    flow_kgh = input(2);
    pInlet_MPa = input(3) / 1000.0;
    hInlet_kJkg = input(4);
    demand_kJh = input(5);
    pOutlet_MPa = input(6) / 1000.0;
    tLimit_C = input(7);
  }

  // A non-positive outlet pressure is left to the property service, which reports it.
  void checkInputs() {
    steam::checkInletInputs(flow_kgh, pInlet_MPa, hInlet_kJkg);
    if (pOutlet_MPa > pInlet_MPa) badInput(6, kOutletAboveInlet);
  }

  void compute() {
    const bool served = flow_kgh > 0.0 && demand_kJh != 0.0 && tInlet_C >= tLimit_C;
    double delivered_kJh = 0.0;
    if (served) {
      if (!serveDemand(delivered_kJh)) return;
    } else {
      if (!steam::stateFromPressureEnthalpy(properties, pInlet_MPa, hInlet_kJkg)) return;
    }
    steam::setStateOutputs(1, properties, flow_kgh);
    setOutput(5, delivered_kJh);
    setOutput(6, demand_kJh - delivered_kJh);
  }

  // The outlet state is left in the property vector.
  bool serveDemand(double& delivered_kJh) {
    if (!steam::stateFromPressureEnthalpy(properties, pOutlet_MPa,
                                          hInlet_kJkg - demand_kJh / flow_kgh))
      return false;
    delivered_kJh = demand_kJh;
    if (properties[0] >= tLimit_C) return true;

    properties[0] = tLimit_C;
    properties[1] = pOutlet_MPa;
    if (!steamProperties(properties, 12)) return false;
    delivered_kJh = flow_kgh * (hInlet_kJkg - properties[2]);
    return true;
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(605, vx::components::Type605)
