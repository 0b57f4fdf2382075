// Closed feedwater heater with a drain cooler: the heater of TYPE621, whose condensed steam is
// cooled below its saturation temperature, to a set difference above the incoming feedwater, before
// it leaves as the drain. The drain then carries away less heat, so the heater draws less steam for
// the same duty: m_s = max(0, Q / (h_steam - h_drain)), with the drain at
// T_d = min(T_fw,in + dT_dc, T_sat - 0.001) and the steam pressure. Target outlet temperature,
// effectiveness, pinch points, idle states, the flow-balance watch and its warnings are those of
// TYPE621 (closed_heater.h).
#include "components/heat_exchangers/closed_heater.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kOwnInputs[] = {
    {"terminal_temperature_difference", "DT1",
     "How far below the steam's saturation temperature the feedwater is to leave"},
    {"drain_cooler_difference", "DT1",
     "How far above the feedwater inlet temperature the drain is to leave"},
};
constexpr auto kInputs = joined(closed_heater::kStreamInputs, kOwnInputs);

constexpr const char* kBadDrainCoolerDifference =
    "The drain cooler temperature difference must be greater than 0.";
}  // namespace

extern const VornaxDescriptor kType622 = {
    622,
    "heat_exchangers",
    "Closed feedwater heater with drain cooler",
    "Heats feedwater with condensing extraction steam to a terminal temperature difference and "
    "cools the drain to a set difference above the feedwater inlet, drawing the steam it needs up "
    "to a maximum.",
    fixed(closed_heater::kParameters),
    interfaceOf(kInputs),
    fixed(closed_heater::kOutputs),
    0};

namespace {

struct Type622 : closed_heater::Heater {
  double drainCooler_K = 0.0;

  void declare() { vx::declare(kType622); }

  void readInputs() {
    Heater::readInputs();
    drainCooler_K = input(10);
  }

  void checkInputs() {
    Heater::checkInputs();
    if (drainCooler_K <= 0.0) badInput(10, kBadDrainCoolerDifference);
  }

  void compute() { heat(drainCooler_K); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(622, vx::components::Type622)
