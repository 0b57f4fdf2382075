// Direct evaporative cooler with a saturation efficiency: moist air passes a wetted medium and
// approaches its wet-bulb temperature along the line of constant wet bulb,
//   T_out = T_in - eps (T_in - T_wb),
// so that an efficiency of 1 leaves it saturated at the wet bulb. The air has a pressure drop and
// the cooler draws a constant parasitic power while it runs.
#include "components/air_treatment/evaporative_air.h"

namespace vx::components {

namespace {
constexpr auto kInputs =
    air::evaporativeInputs({"saturation_efficiency", "DM1", "Saturation efficiency, 0 to 1"});

constexpr const char* kNegativeEfficiency = "The saturation efficiency is negative.";
constexpr const char* kEfficiencyAboveOne = "The saturation efficiency is greater than 1.";
constexpr air::PsychrometricSwitches kRunningSwitches{1, 1};
}  // namespace

extern const VornaxDescriptor kType506 = {
    506,
    "air_treatment",
    "Evaporative cooler with saturation efficiency",
    "Direct evaporative cooler: the air moves down its wet-bulb line by the saturation efficiency "
    "times its wet-bulb depression, with a pressure drop and a parasitic power while running.",
    fixed(air::kEvaporativeParameters),
    air::fixedArray(kInputs),
    fixed(air::kEvaporativeOutputs),
    0};

namespace {

struct Type506 : air::EvaporativeDevice {
  void declare() { vx::declare(kType506); }

  void checkInputs() const {
    checkCommonInputs();
    if (eighth < 0.0) badInput(8, kNegativeEfficiency);
    if (eighth > 1.0) badInput(8, kEfficiencyAboveOne);
  }

  void compute() {
    if (!inletState()) return;
    // Written as the conditions that stop it, so that a value that is not a number runs it.
    const bool running = !(control < 0.5) && !(flow <= 0.0);
    const bool ok = running ? cool() : unchangedOutlet();
    if (!ok) return;
    writeOutputs(psy.state(), running);
  }

  // Along the inlet wet-bulb line, at the outlet pressure.
  bool cool() {
    const double efficiency = eighth;
    const double tOut = inlet.dryBulb - efficiency * (inlet.dryBulb - inlet.wetBulb);
    return psy.fromDryBulbAndWetBulb(call, kRunningSwitches, pOut, tOut, inlet.wetBulb);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(506, vx::components::Type506)
