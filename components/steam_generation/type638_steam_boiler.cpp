// Fired steam boiler: raises a water or steam stream towards a desired specific enthalpy at the
// stream's own pressure. The heat it can give is the rated capacity times a control signal; the
// heat it gives is the smaller of that and m * (h_set - h_in), so the outlet reaches the set point
// or the boiler runs at its limit. The fuel energy is the heat divided by the boiler efficiency,
// the combustion losses are the share (1 - combustion efficiency) of the fuel energy, and the other
// losses are what remains. The flow passes through unchanged.
#include "components/steam_generation/fired_boiler.h"
#include "framework/component.h"

namespace vx::components {

using namespace fired_boiler;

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

constexpr const char* kNegativeBoilerEfficiency = "The boiler efficiency cannot be less than 0.";
constexpr const char* kBoilerEfficiencyAboveOne = "The boiler efficiency cannot be greater than 1.";
constexpr const char* kBoilerAboveCombustion =
    "The boiler efficiency cannot be greater than the conbustion efficiency.";
constexpr const char* kNegativeCombustionEfficiency =
    "The combustion efficiency cannot be less than 0.";
constexpr const char* kCombustionEfficiencyAboveOne =
    "The combustion efficiency cannot be greater than 1.";
constexpr const char* kNoBoilerEfficiencyWhileFiring =
    "The boiler efficiency must be greater than 0 while the boiler fires.";
}  // namespace

extern const VornaxDescriptor kType638 = {
    638,
    "steam_generation",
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
  BoilerInlet inlet;
  double boilerEfficiency = 0.0;
  double combustionEfficiency = 0.0;
  double steam[7] = {};

  void declare() { vx::declare(kType638); }

  void readParameters() { capacity_kJh = parameter(1); }

  void startTime() {
    readParameters();
    if (capacity_kJh < 0.0) badParameter(1, kNegativeCapacity);
    steam::setInletStartOutputs(1, 1, 9);
  }

  void readInputs() {
    inlet.read(8);
    boilerEfficiency = input(6);
    combustionEfficiency = input(7);
  }

  void checkInputs() {
    inlet.checkStreamAndControl();
    if (boilerEfficiency < 0.0) badInput(6, kNegativeBoilerEfficiency);
    if (boilerEfficiency > 1.0) badInput(6, kBoilerEfficiencyAboveOne);
    if (boilerEfficiency > combustionEfficiency) badInput(6, kBoilerAboveCombustion);
    if (combustionEfficiency < 0.0) badInput(7, kNegativeCombustionEfficiency);
    if (combustionEfficiency > 1.0) badInput(7, kCombustionEfficiencyAboveOne);
    inlet.checkDesired(8);
  }

  void compute() {
    // Not firing: the stream leaves as it came, with no property call.
    if (!inlet.firesNow()) return inlet.writePassingThrough(9);
    const Firing firing = inlet.fire(capacity_kJh);

    // Heat without fuel is impossible: a zero boiler efficiency has no finite fuel rate.
    if (firing.heat_kJh > 0.0 && boilerEfficiency == 0.0) {
      badInput(6, kNoBoilerEfficiencyWhileFiring);
      return;
    }

    if (!inlet.outletState(steam, firing.hOutlet_kJkg)) return;

    const FuelAndLosses fuel =
        fuelAndLosses(firing.heat_kJh, boilerEfficiency, combustionEfficiency);
    inlet.writeOutlet(steam);
    setOutput(5, firing.heat_kJh);
    setOutput(6, fuel.otherLosses_kJh);
    setOutput(7, fuel.combustionLosses_kJh);
    setOutput(8, fuel.fuel_kJh);
    setOutput(9, partLoadRatio(firing.heat_kJh, capacity_kJh));
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(638, vx::components::Type638)
