// Fired liquid boiler with jacket losses: heats a liquid of constant specific heat towards a
// set-point temperature with at most its maximum heating rate times a control signal times its
// efficiency, and loses heat through its jacket in proportion to the mean fluid temperature above
// the surroundings. The energy balance m c_p (T_out - T_in) = Q - UA ((T_in + T_out) / 2 - T_amb)
// is solved for the outlet temperature in closed form; no property service is used. Without flow
// the outlet shows the inlet (boiler off) or the set point (boiler on); with flow and no firing
// the fluid only loses heat through the jacket.
#include <algorithm>

#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"maximum_heating_rate", "PW1", "Heat rate the burner can give at a control signal of 1"},
    {"fluid_specific_heat", "DM1", "Specific heat of the fluid, kJ/(kg K)"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature"},
    {"inlet_flow", "MF1", "Mass flow rate"},
    {"control", "CF1",
     "Fraction of the maximum heating rate that may be fired (not limited above)"},
    {"set_point_temperature", "TE1", "Set-point temperature of the outlet"},
    {"loss_coefficient", "HT1", "Overall loss coefficient UA of the jacket"},
    {"boiler_efficiency", "DM1", "Share of the fuel energy given to the fluid"},
    {"ambient_temperature", "TE1", "Temperature of the surroundings"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Mass flow rate (0 without flow)"},
    {"fuel_energy_rate", "PW1", "Fuel energy rate"},
    {"losses", "PW1", "Jacket losses plus the share of the fuel energy not converted"},
    {"heat_to_fluid", "PW1", "Heat given to the fluid"},
};

constexpr const char* kBadMaximumRate = "The maximum heating rate must be greater than 0.";
constexpr const char* kBadSpecificHeat = "The specific heat of the fluid must be greater than 0.";
constexpr const char* kNegativeLossCoefficient = "The overall loss coefficient is negative.";
constexpr const char* kEfficiencyBelowZero = "The boiler efficiency is less than 0.";
constexpr const char* kEfficiencyAboveOne = "The boiler efficiency is greater than 1.";
}  // namespace

extern const VornaxDescriptor kType659 = {
    659,
    "steam_generation",
    "Liquid boiler with jacket losses",
    "Fired boiler that heats a liquid of constant specific heat towards a set point, limited by "
    "its maximum heating rate times a control signal and its efficiency, with jacket losses at "
    "the mean fluid temperature.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type659 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double maximumRate_kJh = 0.0;
  double specificHeat = 0.0;
  double tInlet_C = 0.0;
  double flow_kgh = 0.0;
  double control = 0.0;
  double tSet_C = 0.0;
  double lossCoefficient = 0.0;  // UA, kJ/(h K)
  double efficiency = 0.0;
  double tAmbient_C = 0.0;

  void declare() { vx::declare(kType659); }

  void readParameters() {
    maximumRate_kJh = parameter(1);
    specificHeat = parameter(2);
  }

  void startTime() {
    readParameters();
    if (maximumRate_kJh <= 0.0) badParameter(1, kBadMaximumRate);
    if (specificHeat <= 0.0) badParameter(2, kBadSpecificHeat);
    setOutput(1, input(1));
    for (int i = 2; i <= 5; ++i) setOutput(i, 0.0);
  }

  void readInputs() {
    tInlet_C = input(1);
    flow_kgh = input(2);
    control = input(3);
    tSet_C = input(4);
    lossCoefficient = input(5);
    efficiency = input(6);
    tAmbient_C = input(7);
  }

  void checkInputs() {
    if (lossCoefficient < 0.0) badInput(5, kNegativeLossCoefficient);
    if (efficiency < 0.0) badInput(6, kEfficiencyBelowZero);
    if (efficiency > 1.0) badInput(6, kEfficiencyAboveOne);
  }

  void compute() {
    const bool flows = flow_kgh > 0.0;
    const bool commanded = control > 0.0;
    if (!flows) return writeWithoutFlow(commanded ? tSet_C : tInlet_C);

    const double tUnfired_C = outletTemperature(0.0);
    // A zero efficiency turns no fuel into heat: the boiler then fires as little as when the
    // inlet needs no heat, which also keeps the fuel division from being 0/0.
    const bool firing = commanded && tUnfired_C < tSet_C && efficiency > 0.0;
    if (!firing) return writeWithFlow(tUnfired_C, 0.0);

    const double tOutlet_C =
        std::min(tSet_C, outletTemperature(maximumRate_kJh * control * efficiency));
    const double fuel_kJh = (heatToFluid(tOutlet_C) + jacketLoss(tOutlet_C)) / efficiency;
    writeWithFlow(tOutlet_C, fuel_kJh);
  }

  // T(Q): the outlet temperature at which the heat Q given to the fluid balances the heat it
  // takes up and the jacket loss at the mean temperature.
  double outletTemperature(double heat_kJh) const {
    const double capacityRate = flow_kgh * specificHeat;
    return (capacityRate * tInlet_C - 0.5 * lossCoefficient * tInlet_C +
            lossCoefficient * tAmbient_C + heat_kJh) /
           (capacityRate + 0.5 * lossCoefficient);
  }
  double heatToFluid(double tOutlet_C) const {
    return flow_kgh * specificHeat * (tOutlet_C - tInlet_C);
  }
  double jacketLoss(double tOutlet_C) const {
    return lossCoefficient * (0.5 * (tInlet_C + tOutlet_C) - tAmbient_C);
  }

  void writeWithoutFlow(double tOutlet_C) {
    setOutput(1, tOutlet_C);
    for (int i = 2; i <= 5; ++i) setOutput(i, 0.0);
  }

  // The losses are the jacket's and the fuel energy not converted (none when no fuel is burnt).
  void writeWithFlow(double tOutlet_C, double fuel_kJh) {
    const double unconverted_kJh = fuel_kJh != 0.0 ? (1.0 - efficiency) * fuel_kJh : 0.0;
    setOutput(1, tOutlet_C);
    setOutput(2, flow_kgh);
    setOutput(3, fuel_kJh);
    setOutput(4, jacketLoss(tOutlet_C) + unconverted_kJh);
    setOutput(5, heatToFluid(tOutlet_C));
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(659, vx::components::Type659)
