// Steam pressure-drop element: imposes a given pressure drop on a steam or water stream without
// changing its enthalpy, as a length of line or a fitting does. The outlet state is
// (p_in − Δp, h_in); the flow passes unchanged.
#include "components/distribution/pressure_drop.h"
#include "components/common/streams.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Outlet mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
};

// An outlet pressure this close to 0 kPa (or below it) is no outlet pressure at all.
constexpr double kSmallestOutletPressure_kPa = 0.00001;
constexpr const char* kDropEqualsInlet =
    "The pressure drop and the inlet pressure are essentially equal.";
}  // namespace

extern const VornaxDescriptor kType620 = {
    620,
    "distribution",
    "Steam pressure-drop element",
    "Imposes a given pressure drop on a steam or water stream at constant enthalpy.",
    none(),
    fixed(steam::kPressureDropInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type620 {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double flow_kgh = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pressureDrop_kPa = 0.0;
  double properties[7] = {};

  void declare() { vx::declare(kType620); }

  void startTime() { steam::setInletStartOutputs(); }

  void readInputs() {
    flow_kgh = input(2);
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    pressureDrop_kPa = input(5);
  }

  // The values as read, in kPa; input 5 can fail two checks in one call.
  void checkInputs() {
    steam::checkPressureDropInputs(flow_kgh, pInlet_kPa, hInlet_kJkg, pressureDrop_kPa);
    if (pInlet_kPa - pressureDrop_kPa <= kSmallestOutletPressure_kPa) badInput(5, kDropEqualsInlet);
  }

  void compute() {
    if (!steam::stateFromPressureEnthalpy(properties, (pInlet_kPa - pressureDrop_kPa) / 1000.0,
                                          hInlet_kJkg))
      return;
    steam::setStateOutputs(1, properties, flow_kgh);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(620, vx::components::Type620)
