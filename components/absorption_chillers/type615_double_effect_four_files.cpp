// Double-effect, steam-fired absorption chiller with four performance files. A LiBr-water machine
// whose high-temperature generator is heated by medium-pressure steam; its map is split into
// files of fewer variables: a full-load capacity fraction against the steam gauge pressure, a
// nominal capacity fraction against the cooling-water temperature and the chilled-water set
// point, an energy-input fraction against the load fraction and the cooling-water temperature
// (in that order), and the condensate temperature and gauge pressure against the steam gauge
// pressure. Every file is read at the input pressure before any property call; the condensate is
// taken at the file's temperature and pressure, or as saturated liquid when that state is not
// liquid. Off, the condensate outlet shows 100 °C and the steam quality 1.
#include "components/absorption_chillers/double_effect.h"

namespace vx::components {

using namespace chillers;

namespace {
constexpr VornaxVariable kParameters[] = {
    kDesignCapacityParameter,
    kDesignCopParameter,
    {"full_load_file_unit", "DM1", "Logical unit of the full-load capacity file, at least 10"},
    {"full_load_pressure_points", "DM1",
     "Number of steam gauge pressures in the full-load capacity file, at least 2"},
    {"nominal_file_unit", "DM1", "Logical unit of the nominal capacity file, at least 10"},
    {"nominal_cooling_water_points", "DM1",
     "Number of cooling-water inlet temperatures in the nominal capacity file, at least 2"},
    {"nominal_set_point_points", "DM1",
     "Number of chilled-water set points in the nominal capacity file, at least 2"},
    {"energy_file_unit", "DM1", "Logical unit of the energy-input file, at least 10"},
    {"energy_cooling_water_points", "DM1",
     "Number of cooling-water inlet temperatures in the energy-input file, at least 2"},
    {"energy_load_fraction_points", "DM1",
     "Number of load fractions in the energy-input file, at least 2"},
    kCondensateFileParameter,
    kCondensatePointsParameter,
    kChilledSpecificHeatOrZeroParameter,
    kCoolingSpecificHeatOrZeroParameter,
    kAuxiliaryPowerParameter,
};

constexpr const char* kFullLoadFileUnit =
    "The logical unit number of the file through which the fraction of full-load capacity will be "
    "read as a function of the inlet steam pressure cannot be less than 10.";
constexpr const char* kNominalFileUnit =
    "The logical unit number of the file through which the fraction of nominal capacity will be "
    "read as a function of the inlet cooling water temperature and chilled water setpoint cannot "
    "be less than 10.";
constexpr const char* kEnergyFileUnit =
    "The logical unit number of the file through which the fraction of design energy input will "
    "be read as a function of the inlet cooling water temperature and fraction of design load "
    "cannot be less than 10.";
constexpr const char* kTooFewEnergyCoolingTemperatures =
    "The number of inlet cooling water temperature conditions provided in the data file cannot be "
    "less than 2.";
constexpr const char* kChilledSpecificHeatBelowZero =
    "The specific heat of the chilled water stream cannot be less than 0.";
constexpr const char* kCoolingSpecificHeatBelowZero =
    "The specific heat of the cooling water stream cannot be less than 0.";
}  // namespace

extern const VornaxDescriptor kType615 = {
    615,
    "absorption_chillers",
    "Double-effect absorption chiller with four performance files",
    "Steam-fired double-effect absorption chiller whose full-load capacity, nominal capacity, "
    "energy input and condensate state come from four files of one or two variables.",
    fixed(kParameters),
    fixedArray(kInputs),
    fixedArray(kSplitMapOutputs),
    0};

namespace {

struct Type615 : DoubleEffectChiller {
  int energyUnit = 0;
  int energyCounts[2] = {};  // load fractions, cooling-water temperatures: the file's order
  double energyPoint[2] = {};

  void declare() { vx::declare(kType615); }

  void readParameters() {
    readSharedParameters(11);
    energyUnit = truncatePlusTenth(parameter(8));
    energyCounts[1] = truncatePlusTenth(parameter(9));
    energyCounts[0] = truncatePlusTenth(parameter(10));
  }

  void startTime() {
    readParameters();
    checkCapacityParameters({kFullLoadFileUnit, kTooFewSteamConditions, kNominalFileUnit,
                             kTooFewCoolingTemperatures, kTooFewSetPoints});
    if (energyUnit < 10) badParameter(8, kEnergyFileUnit);
    if (energyCounts[1] < 2) badParameter(9, kTooFewEnergyCoolingTemperatures);
    if (energyCounts[0] < 2) badParameter(10, kTooFewLoadFractions);
    checkCondensateAndDesign({kCondensateFileUnitBySteamPressure, kChilledSpecificHeatBelowZero,
                              kCoolingSpecificHeatBelowZero, kAuxiliaryBelowZero},
                             11);
    setStartOutputsAtSteamState(kSplitMapLayout);
  }

  void compute() {
    if (!in.running()) return writeOffState();
    if (!readCapacityFiles(1)) return;
    const double load_kJh = in.load_kJh(design.cpChilled_kJkgK);
    energyPoint[0] = design.loadFraction(load_kJh);
    energyPoint[1] = in.tCoolingIn_C;
    if (!interpolateData(energyUnit, 2, energyCounts, 1, energyPoint, &fractions[2])) return;
    finishRunning(load_kJh);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(615, vx::components::Type615)
