// Double-effect, steam-fired absorption chiller with three performance files: the machine of
// Type615 whose nominal-capacity file also gives the energy-input fraction, so that the heat input
// follows the cooling-water temperature and the chilled-water set point but not the part load.
// The files are read in the order full-load capacity (against the steam gauge pressure), nominal
// capacity and energy input (against cooling-water temperature and set point), condensate
// temperature and gauge pressure; then come the steam inlet and condensate states as in Type615.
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
    {"nominal_file_unit", "DM1",
     "Logical unit of the nominal capacity and energy-input file, at least 10"},
    {"nominal_cooling_water_points", "DM1",
     "Number of cooling-water inlet temperatures in the nominal file, at least 2"},
    {"nominal_set_point_points", "DM1",
     "Number of chilled-water set points in the nominal file, at least 2"},
    kCondensateFileParameter,
    kCondensatePointsParameter,
    kChilledSpecificHeatOrZeroParameter,
    kCoolingSpecificHeatOrZeroParameter,
    kAuxiliaryPowerParameter,
};

constexpr const char* kFullLoadFileUnit =
    "The logical unit through which the fraction of full-load capacity will be read cannot be less "
    "than 10.";
constexpr const char* kTooFewSteamConditions =
    "The number of steam inlet conditions provided in the data file cannot be less than 2.";
constexpr const char* kNominalFileUnit =
    "The logical unit through which the fraction of nominal capacity will be read cannot be less "
    "than 10.";
constexpr const char* kTooFewCoolingTemperatures =
    "The inlet cooling water temperatures provided in the data file cannot be less than 2.";
constexpr const char* kTooFewSetPoints =
    "The inlet chilled water setpoints provided in the data file cannot be less than 2.";
constexpr const char* kCondensateFileUnit =
    "The logical unit through which the condensate outlet conditions will be read cannot be less "
    "than 10.";
constexpr const char* kChilledSpecificHeatNegative =
    "The specific heat of the chilled water stream is negative.";
constexpr const char* kCoolingSpecificHeatNegative =
    "The specific heat of the cooling water stream is negative.";
}  // namespace

extern const VornaxDescriptor kType717 = {
    717,
    "absorption_chillers",
    "Double-effect absorption chiller with three performance files",
    "Steam-fired double-effect absorption chiller whose full-load capacity, nominal capacity with "
    "energy input, and condensate state come from three files; the heat input does not follow "
    "the part load.",
    fixed(kParameters),
    fixedArray(kInputs),
    fixedArray(kSplitMapOutputs),
    0};

namespace {

struct Type717 : DoubleEffectChiller {
  void declare() { vx::declare(kType717); }

  void readParameters() { readSharedParameters(8); }

  void startTime() {
    readParameters();
    checkCapacityParameters({kFullLoadFileUnit, kTooFewSteamConditions, kNominalFileUnit,
                             kTooFewCoolingTemperatures, kTooFewSetPoints});
    checkCondensateAndDesign({kCondensateFileUnit, kChilledSpecificHeatNegative,
                              kCoolingSpecificHeatNegative, kAuxiliaryNegative},
                             8);
    setStartOutputsAtSteamState(kSplitMapLayout);
  }

  // The nominal file gives the energy-input fraction too: the load plays no part in it.
  void compute() {
    if (!in.running()) return writeOffState();
    if (!readCapacityFiles(2)) return;
    finishRunning(in.load_kJh(design.cpChilled_kJkgK));
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(717, vx::components::Type717)
