// Gas turbine following a power load while its control signal is on, with all its performance read
// from a performance-data file: first the full-load capacity at the ambient temperature (and the
// water-injection ratio, when the file has that variable), looked up at a part load of 0.5, then
// at the part-load ratio L / capacity the fuel flow, the heat rate, the exhaust flow and
// temperature, the fuel energy rate and the injected water flow. A load above the capacity is
// limited to it with a notice. The file works in kW: the load is divided by 3600 on the way in and
// the powers multiplied by 3600 on the way out. The air drawn in is the exhaust less the fuel and
// the injected water.
#include <algorithm>

#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"data_file_unit", "DM1", "Logical unit of the performance map, at least 10"},
    {"part_load_points", "DM1", "Number of part-load ratios in the map, at least 1"},
    {"water_injection_points", "DM1",
     "Number of water-injection ratios in the map; 0: the map has no such variable and the "
     "turbine has no input 4"},
    {"ambient_temperature_points", "DM1", "Number of ambient temperatures in the map, at least 1"},
};
constexpr VornaxVariable kInputs[] = {
    {"control", "CF1", "Control signal: the turbine runs above 0.5"},
    {"ambient_temperature", "TE1", "Ambient temperature"},
    {"load", "PW1", "Power load"},
    {"water_injection_ratio", "DM1", "Water-injection ratio (only when parameter 3 is above 0)"},
};
constexpr VornaxVariable kOutputs[] = {
    {"exhaust_temperature", "TE1", "Exhaust temperature"},
    {"exhaust_flow", "MF1", "Exhaust flow rate"},
    {"power", "PW1", "Power delivered: the load, at most the capacity"},
    {"capacity", "PW1", "Full-load capacity at the ambient conditions"},
    {"heat_rate_ratio", "DM1",
     "The map's third value over 3600: with a heat rate in kJ/kWh, fuel energy over power"},
    {"fuel_energy_rate", "PW1",
     "The map's sixth value times 1 000 000: with a fuel energy rate in GJ/h, kJ/h"},
    {"fuel_flow", "MF1", "Fuel flow rate"},
    {"air_flow", "MF1", "Air flow rate: exhaust flow less fuel and injected water"},
    {"injected_water_flow", "MF1", "Injected water flow rate (0 without water injection)"},
};

constexpr const char* kBadLogicalUnit = "The data file logical unit number cannot be less than 10.";
constexpr const char* kTooFewPartLoads =
    "The number of part load ratios in the file cannot be less than 1.";
constexpr const char* kNegativeWaterPoints =
    "The number of water injection ratios cannot be less than 0.";
constexpr const char* kTooFewTemperatures =
    "The number of ambient temperatures in the file cannot be less than 1.";
constexpr const char* kNegativeLoad = "The turbine load is negative.";
constexpr const char* kNegativeWaterRatio = "The water injection ratio is negative.";
constexpr const char* kLoadAboveCapacity =
    "The user-supplied load on the gas turbine has exceeded the capacity of the turbine.  The "
    "machine is operating at its full-load condition and the ouput power has been limited.";

constexpr double kSecondsPerHour = 3600.0;
constexpr double kUnitsPerMillion = 1.0e6;
// The capacity is read where every map has a point: half load.
constexpr double kCapacityPartLoad = 0.5;
constexpr int kInputsWithWater = 4;
constexpr int kInputsWithoutWater = 3;
constexpr int kOutputCount = 9;

// The map's values, in order; the last only with water injection.
enum MapValue {
  kCapacity,
  kFuelFlow,
  kHeatRate,
  kExhaustFlow,
  kExhaustTemperature,
  kFuelEnergy,
  kInjectedWater,
};
constexpr int kMaxMapValues = 7;
constexpr int kMaxMapVariables = 3;
}  // namespace

extern const VornaxDescriptor kType625 = {
    625,
    "prime_movers",
    "Gas turbine with performance data",
    "Gas turbine following a power load within its capacity, with its capacity, fuel, exhaust "
    "and water injection read from a map against part load, water-injection ratio and ambient "
    "temperature.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

// The part-load ratio and whether the load exceeds the capacity. A map without a positive
// capacity gives full load for any load, and none for no load, instead of dividing by zero.
struct PartLoad {
  double ratio = 0.0;
  bool limited = false;
};
PartLoad partLoadOf(double load_kW, double capacity_kW) {
  if (!(capacity_kW > 0.0)) return load_kW > 0.0 ? PartLoad{1.0, true} : PartLoad{0.0, false};
  const double ratio = load_kW / capacity_kW;
  return ratio > 1.0 ? PartLoad{1.0, true} : PartLoad{ratio, false};
}

struct Type625 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  int logicalUnit = 0;
  int partLoadPoints = 0;
  int waterPoints = 0;
  int temperaturePoints = 0;
  double control = 0.0;
  double ambient_C = 0.0;
  double load_kW = 0.0;
  double waterRatio = 0.0;
  int mapCounts[kMaxMapVariables] = {};
  double mapPoint[kMaxMapVariables] = {};
  double map[kMaxMapValues] = {};
  MessageField field;

  bool withWater() const { return waterPoints > 0; }

  // Parameter 3 decides the inputs: it is read and checked first, and input 4's unit is declared
  // right after the input count, before the rest of the declarations.
  void declare() {
    waterPoints = truncatePlusTenth(parameter(3));
    if (waterPoints < 0) badParameter(3, kNegativeWaterPoints);
    const int parameters = variableCount(kType625.parameters);
    const int inputs = withWater() ? kInputsWithWater : kInputsWithoutWater;
    const int derivatives = 0;
    const int outputs = kOutputCount;
    const int iterationMode = 1;
    const int staticValues = 0;
    const int dynamicValues = 0;
    SETNUMBEROFPARAMETERS(&parameters);
    SETNUMBEROFINPUTS(&inputs);
    if (withWater()) declareInputUnit(kInputsWithWater, kInputs[kInputsWithWater - 1].unit);
    SETNUMBEROFDERIVATIVES(&derivatives);
    SETNUMBEROFOUTPUTS(&outputs);
    SETITERATIONMODE(&iterationMode);
    SETNUMBERSTOREDVARIABLES(&staticValues, &dynamicValues);
    for (int i = 1; i <= kInputsWithoutWater; ++i) declareInputUnit(i, kInputs[i - 1].unit);
    declareOutputUnits(kType625.outputs);
  }

  void readParameters() {
    logicalUnit = truncatePlusTenth(parameter(1));
    partLoadPoints = truncatePlusTenth(parameter(2));
    waterPoints = truncatePlusTenth(parameter(3));
    temperaturePoints = truncatePlusTenth(parameter(4));
  }

  void startTime() {
    readParameters();
    if (logicalUnit < 10) badParameter(1, kBadLogicalUnit);
    if (partLoadPoints < 1) badParameter(2, kTooFewPartLoads);
    if (temperaturePoints < 1) badParameter(4, kTooFewTemperatures);
    setOutput(1, input(2));
    for (int i = 2; i <= kOutputCount; ++i) setOutput(i, 0.0);
  }

  void readInputs() {
    control = input(1);
    ambient_C = input(2);
    load_kW = input(3) / kSecondsPerHour;
    waterRatio = withWater() ? input(4) : 0.0;
  }

  void checkInputs() {
    if (load_kW < 0.0) badInput(3, kNegativeLoad);
    if (withWater() && waterRatio < 0.0) badInput(4, kNegativeWaterRatio);
  }

  void compute() {
    if (!(control > 0.5)) return writeOff();
    if (!readMap(kCapacityPartLoad)) return;
    const double capacity_kW = map[kCapacity];
    const PartLoad partLoad = partLoadOf(load_kW, capacity_kW);
    if (partLoad.limited) {
      field.set(kLoadAboveCapacity);
      message(call, field.view(), kNotice);
    }
    if (!readMap(partLoad.ratio)) return;

    const double injected_kgh = waterRatio > 0.0 ? map[kInjectedWater] : 0.0;
    setOutput(1, map[kExhaustTemperature]);
    setOutput(2, map[kExhaustFlow]);
    setOutput(3, std::min(load_kW, capacity_kW) * kSecondsPerHour);
    setOutput(4, map[kCapacity] * kSecondsPerHour);
    setOutput(5, map[kHeatRate] / kSecondsPerHour);
    setOutput(6, map[kFuelEnergy] * kUnitsPerMillion);
    setOutput(7, map[kFuelFlow]);
    setOutput(8, map[kExhaustFlow] - map[kFuelFlow] - injected_kgh);
    setOutput(9, injected_kgh);
  }

  // The map at (part load, [water-injection ratio,] ambient temperature); false after a failed
  // interpolation.
  bool readMap(double partLoad) {
    int variables = 0;
    mapCounts[variables] = partLoadPoints;
    mapPoint[variables++] = partLoad;
    if (withWater()) {
      mapCounts[variables] = waterPoints;
      mapPoint[variables++] = waterRatio;
    }
    mapCounts[variables] = temperaturePoints;
    mapPoint[variables++] = ambient_C;
    const int values = withWater() ? kMaxMapValues : kMaxMapValues - 1;
    return interpolateData(logicalUnit, variables, mapCounts, values, mapPoint, map);
  }

  void writeOff() const {
    setOutput(1, ambient_C);
    for (int i = 2; i <= kOutputCount; ++i) setOutput(i, 0.0);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(625, vx::components::Type625)
