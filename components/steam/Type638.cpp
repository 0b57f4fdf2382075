// Fired steam boiler: raises a water or steam stream towards a desired specific enthalpy at the
// stream's own pressure. The heat it can give is the rated capacity times a control signal; the
// heat it gives is the smaller of that and m * (h_set - h_in), so the outlet reaches the set point
// or the boiler runs at its limit. The fuel energy is the heat divided by the boiler efficiency,
// the combustion losses are the share (1 - combustion efficiency) of the fuel energy, and the other
// losses are what remains. The flow passes through unchanged.
#include <algorithm>

#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"rated_capacity", "PW1", "Heat rate given to the stream at a control signal of 1"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature (used only while the boiler does not fire)"},
    {"inlet_flow", "MF1", "Inlet mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"control", "CF1", "Fraction of the rated capacity that may be fired (not limited above)"},
    {"boiler_efficiency", "DM1", "Heat to the stream divided by the fuel energy"},
    {"combustion_efficiency", "DM1", "Share of the fuel energy not lost in combustion"},
    {"desired_outlet_enthalpy", "SE1", "Desired outlet specific enthalpy"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Outlet mass flow rate, equal to the inlet flow"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"heat_rate", "PW1", "Heat given to the stream"},
    {"other_losses", "PW1", "Losses other than combustion losses"},
    {"combustion_losses", "PW1", "Combustion losses"},
    {"fuel_energy_rate", "PW1", "Fuel energy rate"},
    {"part_load_ratio", "DM1", "Heat given to the stream divided by the rated capacity"},
};

constexpr const char* kNegativeCapacity = "The rated capacity cannot be negative.";
constexpr const char* kNegativeFlow = "The steam inlet flow rate is negative.";
constexpr const char* kBadPressure = "The inlet steam pressure must be greater than 0.";
constexpr const char* kBadEnthalpy = "The inlet steam enthalpy must be greater than 0.";
constexpr const char* kNegativeControl = "The input control signal is negative.";
constexpr const char* kNegativeBoilerEfficiency = "The boiler efficiency cannot be less than 0.";
constexpr const char* kBoilerEfficiencyAboveOne = "The boiler efficiency cannot be greater than 1.";
constexpr const char* kBoilerAboveCombustion =
    "The boiler efficiency cannot be greater than the conbustion efficiency.";
constexpr const char* kNegativeCombustionEfficiency =
    "The combustion efficiency cannot be less than 0.";
constexpr const char* kCombustionEfficiencyAboveOne =
    "The combustion efficiency cannot be greater than 1.";
constexpr const char* kBadDesiredEnthalpy = "The desired steam enthalpy must be greater than 0.";
constexpr const char* kNoBoilerEfficiencyWhileFiring =
    "The boiler efficiency must be greater than 0 while the boiler fires.";
}  // namespace

extern const VornaxDescriptor kType638 = {
    638,
    "steam",
    "Steam boiler",
    "Fired boiler that heats a stream towards a desired enthalpy, limited by its capacity times "
    "a control signal, with fuel and losses from two efficiencies.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type638 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double capacity_kJh = 0.0;
  double tInlet_C = 0.0;
  double flow_kgh = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double control = 0.0;
  double boilerEfficiency = 0.0;
  double combustionEfficiency = 0.0;
  double hDesired_kJkg = 0.0;
  double steam[7] = {};

  void declare() { vx::declare(kType638); }

  void readParameters() { capacity_kJh = parameter(1); }

  void startTime() {
    readParameters();
    if (capacity_kJh < 0.0) badParameter(1, kNegativeCapacity);
    setOutput(1, input(1));
    setOutput(2, 0.0);
    setOutput(3, input(3));
    setOutput(4, input(4));
    for (int i = 5; i <= 9; ++i) setOutput(i, 0.0);
  }

  void readInputs() {
    tInlet_C = input(1);
    flow_kgh = input(2);
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    control = input(5);
    boilerEfficiency = input(6);
    combustionEfficiency = input(7);
    hDesired_kJkg = input(8);
  }

  void checkInputs() {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_kPa <= 0.0) badInput(3, kBadPressure);
    if (hInlet_kJkg <= 0.0) badInput(4, kBadEnthalpy);
    if (control < 0.0) badInput(5, kNegativeControl);
    if (boilerEfficiency < 0.0) badInput(6, kNegativeBoilerEfficiency);
    if (boilerEfficiency > 1.0) badInput(6, kBoilerEfficiencyAboveOne);
    if (boilerEfficiency > combustionEfficiency) badInput(6, kBoilerAboveCombustion);
    if (combustionEfficiency < 0.0) badInput(7, kNegativeCombustionEfficiency);
    if (combustionEfficiency > 1.0) badInput(7, kCombustionEfficiencyAboveOne);
    if (hDesired_kJkg <= 0.0) badInput(8, kBadDesiredEnthalpy);
  }

  void compute() {
    const bool fires = flow_kgh > 0.0 && control > 0.0 && hInlet_kJkg < hDesired_kJkg;
    if (!fires) return writePassingThrough();

    // The set point is reached only when the heat available exceeds the need; at equality the
    // limit branch gives the same outlet through h_in + Q / m.
    const double available_kJh = std::max(0.0, capacity_kJh * control);
    const double needed_kJh = std::max(0.0, flow_kgh * (hDesired_kJkg - hInlet_kJkg));
    const bool reachesSetPoint = available_kJh > needed_kJh;
    const double heat_kJh = reachesSetPoint ? needed_kJh : available_kJh;
    const double hOutlet_kJkg = reachesSetPoint ? hDesired_kJkg : hInlet_kJkg + heat_kJh / flow_kgh;

    // Heat without fuel is impossible: a zero boiler efficiency has no finite fuel rate.
    if (heat_kJh > 0.0 && boilerEfficiency == 0.0) {
      badInput(6, kNoBoilerEfficiencyWhileFiring);
      return;
    }

    steam[1] = pInlet_kPa / 1000.0;
    steam[2] = hOutlet_kJkg;
    if (!steamProperties(steam, 23)) return;

    const double fuel_kJh = heat_kJh > 0.0 ? heat_kJh / boilerEfficiency : 0.0;
    const double combustionLosses_kJh = fuel_kJh * (1.0 - combustionEfficiency);
    setOutput(1, steam[0]);
    setOutput(2, flow_kgh);
    setOutput(3, steam[1] * 1000.0);
    setOutput(4, steam[2]);
    setOutput(5, heat_kJh);
    setOutput(6, fuel_kJh - combustionLosses_kJh - heat_kJh);
    setOutput(7, combustionLosses_kJh);
    setOutput(8, fuel_kJh);
    setOutput(9, capacity_kJh > 0.0 ? heat_kJh / capacity_kJh : 0.0);
  }

  // Not firing: the stream leaves as it came, with no property call.
  void writePassingThrough() {
    setOutput(1, tInlet_C);
    setOutput(2, flow_kgh);
    setOutput(3, pInlet_kPa);
    setOutput(4, hInlet_kJkg);
    for (int i = 5; i <= 9; ++i) setOutput(i, 0.0);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(638, vx::components::Type638)
