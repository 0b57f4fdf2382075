// Closed (shell-and-tube) feedwater heater: extraction steam condenses on the shell side and heats
// the feedwater in the tubes to a set terminal temperature difference below the steam's saturation
// temperature, never closer than 0.001 K to the feedwater's own boiling point (feedwater at or
// above the critical pressure has none). The heater draws the steam this needs,
// Q / (h_steam - h_f(T_sat)), up to a maximum; when the steam cannot reach the target by condensing
// it draws the maximum and the drain takes what is left. The drain carries the steam drawn, as
// saturated liquid. Three pinch-point differences (drain end, start of desuperheating, steam end)
// are reported and warned about at the end of a step when negative. The steam flow drawn is an
// output while the steam flow received is an input, so a flow-balance watch counts the time steps
// in which the two disagree. The computation is the closed heaters' own (closed_heater.h).
#include "components/heat_exchangers/closed_heater.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kOwnInputs[] = {
    {"terminal_temperature_difference", "TE1",
     "How far below the steam's saturation temperature the feedwater is to leave"},
};
constexpr auto kInputs = joined(closed_heater::kStreamInputs, kOwnInputs);
}  // namespace

extern const VornaxDescriptor kType621 = {
    621,
    "heat_exchangers",
    "Closed feedwater heater",
    "Heats feedwater with condensing extraction steam to a terminal temperature difference, "
    "drawing the steam it needs up to a maximum.",
    fixed(closed_heater::kParameters),
    interfaceOf(kInputs),
    fixed(closed_heater::kOutputs),
    0};

namespace {

struct Type621 : closed_heater::Heater {
  void declare() { vx::declare(kType621); }
  void compute() { heat(std::nullopt); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(621, vx::components::Type621)
