// Fired steam boiler with an efficiency map: the boiler of Type638, firing towards a desired
// enthalpy within its capacity times a control signal, whose combustion and boiler efficiencies
// come from a performance-data file against the part-load ratio and the inlet water temperature
// instead of from inputs. The outlet state is taken first, then the map is read at the part load
// that the heat given makes; the fuel energy and the loss split follow as in Type638.
#include "components/steam_generation/fired_boiler.h"
#include "framework/component.h"

namespace vx::components {

using namespace fired_boiler;

namespace {
constexpr VornaxVariable kParameters[] = {
    {"rated_capacity", "PW1", "Heat rate given to the stream at a control signal of 1"},
    {"data_file_unit", "DM1", "Logical unit of the efficiency map, at least 10"},
    {"temperature_points", "DM1", "Number of inlet temperatures in the map, at least 2"},
    {"part_load_points", "DM1", "Number of part-load ratios in the map, at least 2"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature: the map's second variable"},
    {"inlet_flow", "MF1", "Inlet mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"control", "CF1", "Fraction of the rated capacity that may be fired (not limited above)"},
    {"desired_outlet_enthalpy", "SE1", "Desired outlet specific enthalpy"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Outlet mass flow rate, equal to the inlet flow"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"heat_rate", "PW1", "Heat given to the stream"},
    {"boiler_efficiency", "DM1", "Boiler efficiency from the map (0 while not firing)"},
    {"combustion_efficiency", "DM1", "Combustion efficiency from the map (0 while not firing)"},
    {"other_losses", "PW1", "Losses other than combustion losses"},
    {"combustion_losses", "PW1", "Combustion losses"},
    {"fuel_energy_rate", "PW1", "Fuel energy rate"},
    {"part_load_ratio", "DM1", "Heat given to the stream divided by the rated capacity"},
};

constexpr const char* kBadLogicalUnit =
    "The logical unit number for the performance data file cannot be less than 10.";
constexpr const char* kTooFewTemperatures =
    "The number of temperature points in the performance data file cannot be less than 2.";
constexpr const char* kTooFewPartLoads =
    "The number of part load ratio (PLR) points in the performance data file cannot be less "
    "than 2.";
// A map that gives no positive boiler efficiency has no finite fuel rate: a fault of the file.
constexpr const char* kNoBoilerEfficiencyInFile =
    "The boiler efficiency read from the external data file was zero or less at the provided "
    "inlet conditions.  Please check the external data file carefully, fix the problem, and "
    "re-run the simulation.";

// The map: part-load ratio and inlet temperature; combustion, then boiler efficiency.
constexpr int kMapVariables = 2;
constexpr int kMapValues = 2;
}  // namespace

extern const VornaxDescriptor kType639 = {
    639,
    "steam_generation",
    "Steam boiler with performance map",
    "Fired boiler that heats a stream towards a desired enthalpy, limited by its capacity times "
    "a control signal, with its efficiencies read from a map against part load and inlet "
    "temperature.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type639 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double capacity_kJh = 0.0;
  int logicalUnit = 0;
  int mapCounts[kMapVariables] = {};  // part-load ratios, inlet temperatures
  BoilerInlet inlet;
  double steam[7] = {};
  double mapPoint[kMapVariables] = {};
  double efficiencies[kMapValues] = {};  // combustion, boiler
  MessageField field;

  void declare() { vx::declare(kType639); }

  void readParameters() {
    capacity_kJh = parameter(1);
    logicalUnit = truncatePlusTenth(parameter(2));
    mapCounts[1] = truncatePlusTenth(parameter(3));
    mapCounts[0] = truncatePlusTenth(parameter(4));
  }

  void startTime() {
    readParameters();
    if (capacity_kJh < 0.0) badParameter(1, kNegativeCapacity);
    if (logicalUnit < 10) badParameter(2, kBadLogicalUnit);
    if (mapCounts[1] < 2) badParameter(3, kTooFewTemperatures);
    if (mapCounts[0] < 2) badParameter(4, kTooFewPartLoads);
    steam::setInletStartOutputs(1, 1, 11);
  }

  void readInputs() { inlet.read(6); }

  void checkInputs() {
    inlet.checkStreamAndControl();
    inlet.checkDesired(6);
  }

  void compute() {
    // Not firing: the stream leaves as it came, with no property call and no map lookup.
    if (!inlet.firesNow()) return inlet.writePassingThrough(11);
    const Firing firing = inlet.fire(capacity_kJh);
    if (!inlet.outletState(steam, firing.hOutlet_kJkg)) return;

    const double partLoad = partLoadRatio(firing.heat_kJh, capacity_kJh);
    if (!readEfficiencyMap(partLoad)) return;
    const double combustionEfficiency = efficiencies[0];
    const double boilerEfficiency = efficiencies[1];

    const FuelAndLosses fuel =
        fuelAndLosses(firing.heat_kJh, boilerEfficiency, combustionEfficiency);
    inlet.writeOutlet(steam);
    setOutput(5, firing.heat_kJh);
    setOutput(6, boilerEfficiency);
    setOutput(7, combustionEfficiency);
    setOutput(8, fuel.otherLosses_kJh);
    setOutput(9, fuel.combustionLosses_kJh);
    setOutput(10, fuel.fuel_kJh);
    setOutput(11, partLoad);
  }

  // Combustion and boiler efficiency at (part load, inlet temperature); false after a failed
  // interpolation or a map without a positive boiler efficiency there (reported as FATAL).
  bool readEfficiencyMap(double partLoad) {
    mapPoint[0] = partLoad;
    mapPoint[1] = inlet.tInlet_C;
    if (!interpolateData(logicalUnit, kMapVariables, mapCounts, kMapValues, mapPoint,
                         efficiencies)) {
      return false;
    }
    if (efficiencies[1] <= 0.0) {
      field.set(kNoBoilerEfficiencyInFile);
      message(call, field.view(), kFatalMessage);
      return false;
    }
    return true;
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(639, vx::components::Type639)
