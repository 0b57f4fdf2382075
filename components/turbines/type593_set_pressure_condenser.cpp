// Condenser with set condensing pressure and subcooling: turns a steam stream into liquid
// subcooled ΔT_sub below the saturation temperature at a given condensing pressure, without
// modelling the cooling side, and reports the heat that had to be removed, Q = m·(h_in − h_out).
// The steam is never condensed above its own pressure, and the subcooling is at least 0.001 K so
// that the outlet is liquid. A liquid inlet colder than the outlet gives a negative Q, reported as
// it is.
#include <algorithm>

#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet steam temperature (start-time outputs only)"},
    {"inlet_flow", "MF1", "Steam flow rate"},
    {"inlet_pressure", "PR2", "Inlet steam pressure"},
    {"inlet_enthalpy", "SE1", "Inlet steam specific enthalpy"},
    {"condensing_pressure", "PR2", "Condensing pressure, at most the inlet pressure"},
    {"subcooling", "TD1", "Degrees of subcooling of the condensate"},
};
constexpr VornaxVariable kOutputs[] = {
    {"condensate_temperature", "TE1", "Outlet (condensate) temperature"},
    {"condensate_flow", "MF1", "Outlet flow rate, equal to the steam flow"},
    {"condensate_pressure", "PR2", "Outlet pressure"},
    {"condensate_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"heat_removed", "PW1", "Heat removed from the steam"},
};

constexpr const char* kNegativeFlow = "The inlet flow rate of the steam is negative.";
constexpr const char* kBadInletPressure = "The inlet pressure of the steam must be greater than 0.";
constexpr const char* kNegativeEnthalpy = "The inlet steam enthalpy is negative.";
constexpr const char* kBadCondensingPressure =
    "The condensing pressure of the steam must be greater than 0.";
constexpr const char* kNegativeSubcooling = "The degrees of subcooling is negative.";

// Keeps the outlet a hair below saturation, on the liquid side.
constexpr double kLeastSubcooling_K = 0.001;
}  // namespace

extern const VornaxDescriptor kType593 = {
    593,
    "turbines",
    "Condenser with set condensing pressure and subcooling",
    "Condenses a steam stream to liquid subcooled below saturation at a given condensing "
    "pressure and reports the heat removed.",
    none(),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type593 {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double flow_kgh = 0.0;
  double pInlet_MPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pCondensing_MPa = 0.0;
  double subcooling_K = 0.0;
  double properties[7] = {};

  void declare() { vx::declare(kType593); }

  void startTime() { steam::setInletStartOutputs(1, 1, 5); }

  void readInputs() {
    flow_kgh = input(2);
    pInlet_MPa = input(3) / 1000.0;
    hInlet_kJkg = input(4);
    pCondensing_MPa = input(5) / 1000.0;
    subcooling_K = input(6);
  }

  // The floor on the subcooling applies after its check.
  void checkInputs() {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_MPa <= 0.0) badInput(3, kBadInletPressure);
    if (hInlet_kJkg < 0.0) badInput(4, kNegativeEnthalpy);
    if (pCondensing_MPa <= 0.0) badInput(5, kBadCondensingPressure);
    if (subcooling_K < 0.0) badInput(6, kNegativeSubcooling);
    if (subcooling_K < kLeastSubcooling_K) subcooling_K = kLeastSubcooling_K;
  }

  void compute() {
    if (!steam::stateFromPressureEnthalpy(properties, pInlet_MPa, hInlet_kJkg)) return;
    pInlet_MPa = properties[1];
    hInlet_kJkg = properties[2];

    properties[1] = std::min(pCondensing_MPa, pInlet_MPa);
    properties[4] = 0.0;
    if (!steamProperties(properties, 25)) return;
    const double p_MPa = properties[1];
    const double tOutlet_C = properties[0] - subcooling_K;

    properties[0] = tOutlet_C;
    properties[1] = p_MPa;
    if (!steamProperties(properties, 12)) return;
    const double hOutlet_kJkg = properties[2];
    setOutput(1, tOutlet_C);
    setOutput(2, flow_kgh);
    setOutput(3, p_MPa * 1000.0);
    setOutput(4, hOutlet_kJkg);
    setOutput(5, flow_kgh * (hInlet_kJkg - hOutlet_kJkg));
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(593, vx::components::Type593)
