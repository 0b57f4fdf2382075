// Pressure-reducing valve: throttles a steam or water stream to a desired lower pressure.
// Throttling keeps the specific enthalpy, so the outlet state is (p_out, h_in) with p_out =
// min(desired, inlet); the valve never raises the pressure. The flow passes unchanged.
#include <algorithm>

#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
// Row order fixes the input numbers: input(2) to input(5) and the badInput calls below count from
// 1 in this table, so moving a row means renumbering both.
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature (start-time outputs only)"},
    {"inlet_flow", "MF1", "Inlet mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"desired_outlet_pressure", "PR2", "Desired outlet pressure"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Outlet mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
};

constexpr const char* kNegativeFlow = "The inlet flow rate of the steam is negative.";
constexpr const char* kBadInletPressure = "The inlet pressure of the steam must be greater than 0.";
constexpr const char* kBadEnthalpy = "The inlet steam enthalpy must be greater than 0.";
constexpr const char* kBadDesiredPressure =
    "The desired outlet pressure of the steam must be greater than 0.";
}  // namespace

extern const VornaxDescriptor kType596 = {
    596,
    "distribution",
    "Pressure-reducing valve",
    "Throttles steam or water to a desired lower pressure at constant enthalpy.",
    none(),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type596 {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double flow_kgh = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pDesired_kPa = 0.0;
  // Property vector, with pressure in MPa at index 1, whereas the inputs and the fields above keep
  // kPa.
  double steam[7] = {};

  void declare() { vx::declare(kType596); }

  void startTime() { steam::setInletStartOutputs(); }

  // Input 1 is skipped because pressure and enthalpy alone fix the outlet state.
  void readInputs() {
    flow_kgh = input(2);
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    pDesired_kPa = input(5);
  }

  // Zero flow passes, while a pressure or enthalpy of exactly 0 is reported. A desired pressure
  // above the inlet is not an error, since compute() caps it.
  void checkInputs() {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_kPa <= 0.0) badInput(3, kBadInletPressure);
    if (hInlet_kJkg <= 0.0) badInput(4, kBadEnthalpy);
    if (pDesired_kPa <= 0.0) badInput(5, kBadDesiredPressure);
  }

  void compute() {
    // With an inlet at 1000 kPa, a desired 600 gives 600, while a desired 1200 gives 1000, so the
    // stream then passes at its inlet pressure.
    const double pOutlet_kPa = std::min(pDesired_kPa, pInlet_kPa);
    // The inlet enthalpy goes in unchanged and 600 kPa becomes 0.6 MPa. When the state cannot be
    // evaluated, the return comes before any output is set from the vector.
    if (!steam::stateFromPressureEnthalpy(steam, pOutlet_kPa / 1000.0, hInlet_kJkg)) return;
    steam::setStateOutputs(1, steam, flow_kgh);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(596, vx::components::Type596)
