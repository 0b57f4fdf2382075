// Single-effect, steam-fired absorption chiller with one performance map. A LiBr-water machine
// whose generator is heated by low-pressure steam: its available capacity and its heat input, as
// fractions of the design, come from one map against the steam gauge pressure, the cooling-water
// inlet temperature, the chilled-water set point and the load fraction; the condensate leaves as
// saturated liquid at a temperature read from a second file against the steam gauge pressure. The
// steam inlet state is taken first, and both files are read at the gauge pressure the steam
// service returns. The machine warns at the end of a time step whose inlet steam was wet.
#include "components/absorption_chillers/absorption_chiller.h"

namespace vx::components {

using namespace chillers;

namespace {
constexpr VornaxVariable kParameters[] = {
    kDesignCapacityParameter,
    kDesignCopParameter,
    {"performance_file_unit", "DM1", "Logical unit of the performance map, at least 10"},
    {"steam_pressure_points", "DM1", "Number of steam gauge pressures in the map, at least 2"},
    {"cooling_water_points", "DM1",
     "Number of cooling-water inlet temperatures in the map, at least 2"},
    {"set_point_points", "DM1", "Number of chilled-water set points in the map, at least 2"},
    {"load_fraction_points", "DM1", "Number of load fractions in the map, at least 2"},
    kCondensateFileParameter,
    kCondensatePointsParameter,
    kChilledSpecificHeatParameter,
    kCoolingSpecificHeatParameter,
    kAuxiliaryPowerParameter,
};

constexpr const char* kPerformanceFileUnit =
    "The logical unit number of the file through which the performance data will be read cannot "
    "be less than 10.";

// The performance map: steam gauge pressure, cooling-water inlet temperature, chilled-water set
// point, load fraction; capacity fraction, then energy-input fraction. The condensate file: steam
// gauge pressure; condensate temperature.
constexpr int kMapVariables = 4;
constexpr int kMapValues = 2;
}  // namespace

extern const VornaxDescriptor kType616 = {
    616,
    "absorption_chillers",
    "Single-effect absorption chiller with one performance map",
    "Steam-fired single-effect absorption chiller whose capacity and heat input come from a map "
    "against steam pressure, cooling-water temperature, set point and load, and whose condensate "
    "temperature comes from a second file.",
    fixed(kParameters),
    fixedArray(kInputs),
    fixedArray(kSingleMapOutputs),
    0};

namespace {

struct Type616 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  Design design;
  int mapUnit = 0;
  int mapCounts[kMapVariables] = {};
  OneVariableFile condensateFile;
  ChillerInputs in;
  double steam[7] = {};
  double mapPoint[kMapVariables] = {};
  double fractions[kMapValues] = {};  // capacity, energy input
  double tCondensate_C = 0.0;
  MessageField field;

  void declare() { vx::declare(kType616); }

  void readParameters() {
    design.read(10, 11, 12);
    mapUnit = truncatePlusTenth(parameter(3));
    for (int k = 0; k < kMapVariables; ++k) mapCounts[k] = truncatePlusTenth(parameter(4 + k));
    condensateFile.read(8, 9);
  }

  void startTime() {
    readParameters();
    design.checkCapacityAndCop();
    if (mapUnit < 10) badParameter(3, kPerformanceFileUnit);
    if (mapCounts[0] < 2) badParameter(4, kTooFewSteamConditions);
    if (mapCounts[1] < 2) badParameter(5, kTooFewCoolingTemperatures);
    if (mapCounts[2] < 2) badParameter(6, kTooFewSetPoints);
    if (mapCounts[3] < 2) badParameter(7, kTooFewLoadFractions);
    if (condensateFile.unit < 10) badParameter(8, kCondensateFileUnitBySteamPressure);
    if (condensateFile.count < 2) badParameter(9, kTooFewCondensatePressures);
    if (design.cpChilled_kJkgK <= 0.0) badParameter(10, kBadChilledSpecificHeat);
    if (design.cpCooling_kJkgK <= 0.0) badParameter(11, kBadCoolingSpecificHeat);
    if (design.auxiliary_kJh < 0.0) badParameter(12, kAuxiliaryBelowZero);
    setStartOutputsAtSteamState(kSingleMapLayout);
  }

  void readInputs() { in.read(); }
  void checkInputs() const { in.check(); }

  void compute() {
    // Off, the inlet steam shows as dry: no wet-steam warning for a machine that draws none.
    if (!in.running()) return writeOff(in, in.tSteam_C, kSingleMapLayout, 1.0);
    Operation run;
    if (!steamInletState(steam, in, run.steam)) return;
    const double gauge_kPa = run.steam.p_kPa - in.pAtmosphere_kPa;
    run.load_kJh = in.load_kJh(design.cpChilled_kJkgK);
    if (!readPerformanceMap(gauge_kPa, design.loadFraction(run.load_kJh))) return;
    run.available_kJh = design.capacity_kJh * fractions[0];
    if (!condensateFile.lookup(gauge_kPa, &tCondensate_C, 1)) return;
    if (!saturatedCondensateAt(steam, tCondensate_C, run.condensate)) return;
    run.heatInput_kJh = design.designHeatInput_kJh() * fractions[1];
    writeRunning(in, design, run, kSingleMapLayout, fractions);
  }

  bool readPerformanceMap(double gauge_kPa, double loadFraction) {
    mapPoint[0] = gauge_kPa;
    mapPoint[1] = in.tCoolingIn_C;
    mapPoint[2] = in.tSetPoint_C;
    mapPoint[3] = loadFraction;
    return interpolateData(mapUnit, kMapVariables, mapCounts, kMapValues, mapPoint, fractions);
  }

  void endOfStep() { warnOnWetSteam(call, field, kSingleMapLayout, kSingleEffectWetSteam); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(616, vx::components::Type616)
