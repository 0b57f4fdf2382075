// Reciprocating engine-generator set with heat recovery, following a power demand. The engine's
// heat-balance map, a performance-data file against the part-load ratio and the intake-air
// temperature, gives the power actually delivered, the mechanical efficiency (shaft power over fuel
// energy), the electrical efficiency (power over shaft power), how the rejected heat E - W_s
// divides among jacket water, oil cooler, exhaust, aftercooler and environment, and the exhaust air
// flow. Each liquid loop leaves at T_in + Q / (m c), the exhaust at T_intake + Q_x / (m_x c_x). An
// engine with no demand is off; an engine whose map sends heat to a loop without flow cannot run.
#include <algorithm>

#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"maximum_power", "PW1", "Maximum power output P_max"},
    {"data_file_unit", "DM1", "Logical unit of the engine's heat-balance map, at least 10"},
    {"intake_temperature_points", "DM1",
     "Number of intake air temperatures in the map, at least 2"},
    {"part_load_points", "DM1", "Number of part-load ratios in the map, at least 2"},
    {"jacket_specific_heat", "DM1", "Specific heat of the jacket fluid (kJ/(kg K))"},
    {"oil_cooler_specific_heat", "DM1", "Specific heat of the oil-cooler fluid (kJ/(kg K))"},
    {"exhaust_specific_heat", "DM1", "Specific heat of the exhaust air (kJ/(kg K))"},
    {"aftercooler_specific_heat", "DM1", "Specific heat of the aftercooler fluid (kJ/(kg K))"},
    {"rated_exhaust_flow", "MF1", "Rated exhaust air flow rate"},
};
constexpr VornaxVariable kInputs[] = {
    {"intake_temperature", "TE1", "Intake air temperature: the map's second variable"},
    {"desired_power", "PW1", "Desired power output"},
    {"jacket_inlet_temperature", "TE1", "Jacket fluid inlet temperature"},
    {"jacket_flow", "MF1", "Jacket fluid flow rate"},
    {"oil_cooler_inlet_temperature", "TE1", "Oil-cooler fluid inlet temperature"},
    {"oil_cooler_flow", "MF1", "Oil-cooler fluid flow rate"},
    {"aftercooler_inlet_temperature", "TE1", "Aftercooler fluid inlet temperature"},
    {"aftercooler_flow", "MF1", "Aftercooler fluid flow rate"},
};
constexpr VornaxVariable kOutputs[] = {
    {"exhaust_temperature", "TE1", "Exhaust air temperature"},
    {"exhaust_flow", "MF1", "Exhaust air flow rate"},
    {"jacket_outlet_temperature", "TE1", "Jacket fluid outlet temperature"},
    {"jacket_flow", "MF1", "Jacket fluid flow rate (the inlet flow)"},
    {"oil_cooler_outlet_temperature", "TE1", "Oil-cooler fluid outlet temperature"},
    {"oil_cooler_flow", "MF1", "Oil-cooler fluid flow rate (the inlet flow)"},
    {"aftercooler_outlet_temperature", "TE1", "Aftercooler fluid outlet temperature"},
    {"aftercooler_flow", "MF1", "Aftercooler fluid flow rate (the inlet flow)"},
    {"power", "PW1", "Power delivered: the map's power fraction times P_max"},
    {"shaft_power", "PW1", "Shaft power: power delivered over the electrical efficiency"},
    {"fuel_energy_rate", "PW1", "Fuel energy input: shaft power over the mechanical efficiency"},
    {"mechanical_efficiency", "DM1", "Mechanical efficiency from the map"},
    {"electrical_efficiency", "DM1", "Electrical efficiency from the map"},
    {"part_load_ratio", "DM1", "Desired power over P_max, at most 1"},
    {"exhaust_heat", "PW1", "Heat to the exhaust air"},
    {"jacket_heat", "PW1", "Heat to the jacket fluid"},
    {"oil_cooler_heat", "PW1", "Heat to the oil-cooler fluid"},
    {"aftercooler_heat", "PW1", "Heat to the aftercooler fluid"},
    {"environment_heat", "PW1", "Heat to the environment"},
};

constexpr const char* kBadMaximumPower = "The maximum power output must be greater than 0.";
constexpr const char* kBadLogicalUnit =
    "The logical unit number for the data file cannot be less than 10.";
constexpr const char* kTooFewTemperatures =
    "The number of intake temperstures in the data file cannot be less than 2.";
constexpr const char* kTooFewPartLoads =
    "The number of part load ratio points in the data file cannot be less than 2.";
constexpr const char* kBadJacketHeat =
    "The specific heat of the jacket fluid must be greater than 0.";
constexpr const char* kBadOilHeat =
    "The specific heat of the oil cooler fluid must be greater than 0.";
constexpr const char* kBadExhaustHeat =
    "The specific heat of the exhaust air must be greater than 0.";
constexpr const char* kBadAftercoolerHeat =
    "The specific heat of the aftercooler fluid must be greater than 0.";
constexpr const char* kBadRatedExhaust = "The rated air exhaust flow rate must be greater than 0.";
constexpr const char* kNegativeDemand = "The desired output power is negative.";
constexpr const char* kNegativeJacketFlow = "The jacket fluid flow rate is negative.";
constexpr const char* kNegativeOilFlow = "The oil cooler fluid flow rate is negative.";
constexpr const char* kNegativeAftercoolerFlow = "The aftercooler fluid flow rate is negative.";

// The file-value faults, in the order they are looked for; only the first one found is reported.
#define VX_FILE_FAULT(what)                                                                   \
  "The " what                                                                                 \
  " read from the external data file was less than zero or greater than one at the provided " \
  "inlet conditions.  Please check the external data file carefully, fix the problem, and "   \
  "re-run the simulation."
#define VX_FRACTION_FAULT(what)                                                            \
  "The fraction of " what                                                                  \
  ", read from the external data file, was below zero at the provided inlet conditions.  " \
  "Please check the external data file carefully, fix the problem, and re-run the simulation."
constexpr const char* kBadMechanicalEfficiency = VX_FILE_FAULT("mechanical efficiency");
constexpr const char* kBadElectricalEfficiency = VX_FILE_FAULT("electrical efficiency");
constexpr const char* kNoHeatLossFractions =
    "The sum of the outlet heat loss fractions read from the external data file was zero.  "
    "Please check the external data file carefully, fix the problem, and re-run the simulation.";
constexpr const char* kNegativeFraction[] = {
    VX_FRACTION_FAULT("heat transfer to the jacket water"),
    VX_FRACTION_FAULT("heat transfer to the oil cooler"),
    VX_FRACTION_FAULT("heat transfer to the exhaust"),
    VX_FRACTION_FAULT("heat transfer to the after cooler"),
    VX_FRACTION_FAULT("heat transfer to the environment"),
    VX_FRACTION_FAULT("rated exhaust air flow rate"),
};
#undef VX_FILE_FAULT
#undef VX_FRACTION_FAULT

// The map: part-load ratio and intake temperature; nine values per point.
constexpr int kMapVariables = 2;
constexpr int kMapValues = 9;
enum MapValue {
  kPowerFraction,
  kMechanicalEfficiency,
  kElectricalEfficiency,
  kJacketFraction,
  kOilFraction,
  kExhaustFraction,
  kAftercoolerFraction,
  kEnvironmentFraction,
  kExhaustFlowFraction,
};
constexpr int kFirstFraction = kJacketFraction;
constexpr int kFractionCount = 5;

constexpr int kOutputCount = 19;
}  // namespace

extern const VornaxDescriptor kType907 = {
    907,
    "prime_movers",
    "Reciprocating engine with heat recovery",
    "Engine-generator set following a power demand, with its power, efficiencies, heat split "
    "among jacket, oil cooler, exhaust, aftercooler and environment, and exhaust flow read from "
    "a map against part load and intake temperature.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

// One liquid heat-recovery loop: its inlet, its flow and the specific heat of its fluid.
struct Loop {
  double inlet_C = 0.0;
  double flow_kgh = 0.0;
  double specificHeat = 0.0;

  // Heated by its share of the rejected heat; a loop with no share leaves as it came.
  double outlet_C(double fraction, double heat_kJh) const {
    return fraction > 0.0 ? inlet_C + heat_kJh / (flow_kgh * specificHeat) : inlet_C;
  }
  // A share of heat with nowhere to go: the engine cannot run.
  bool starved(double fraction) const { return fraction > 0.0 && !(flow_kgh > 0.0); }
};

// The first file-value fault at this point of the map, or nullptr.
const char* firstMapFault(const double* map) {
  const auto outsideUnitRange = [](double eta) { return eta <= 0.0 || eta > 1.0; };
  if (outsideUnitRange(map[kMechanicalEfficiency])) return kBadMechanicalEfficiency;
  if (outsideUnitRange(map[kElectricalEfficiency])) return kBadElectricalEfficiency;
  double sum = 0.0;
  for (int k = 0; k < kFractionCount; ++k) sum += map[kFirstFraction + k];
  if (sum <= 0.0) return kNoHeatLossFractions;
  for (int k = 0; k <= kFractionCount; ++k) {
    if (map[kFirstFraction + k] < 0.0) return kNegativeFraction[k];
  }
  return nullptr;
}

struct Type907 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double maximumPower_kJh = 0.0;
  int logicalUnit = 0;
  int mapCounts[kMapVariables] = {};  // part-load ratios, intake temperatures
  double exhaustSpecificHeat = 0.0;
  double ratedExhaust_kgh = 0.0;
  double intake_C = 0.0;
  double demand_kJh = 0.0;
  Loop jacket, oil, aftercooler;
  double mapPoint[kMapVariables] = {};
  double map[kMapValues] = {};
  MessageField field;

  void declare() { vx::declare(kType907); }

  void readParameters() {
    maximumPower_kJh = parameter(1);
    logicalUnit = truncatePlusTenth(parameter(2));
    mapCounts[1] = truncatePlusTenth(parameter(3));
    mapCounts[0] = truncatePlusTenth(parameter(4));
    jacket.specificHeat = parameter(5);
    oil.specificHeat = parameter(6);
    exhaustSpecificHeat = parameter(7);
    aftercooler.specificHeat = parameter(8);
    ratedExhaust_kgh = parameter(9);
  }

  void startTime() {
    readParameters();
    if (maximumPower_kJh <= 0.0) badParameter(1, kBadMaximumPower);
    if (logicalUnit < 10) badParameter(2, kBadLogicalUnit);
    if (mapCounts[1] < 2) badParameter(3, kTooFewTemperatures);
    if (mapCounts[0] < 2) badParameter(4, kTooFewPartLoads);
    if (jacket.specificHeat <= 0.0) badParameter(5, kBadJacketHeat);
    if (oil.specificHeat <= 0.0) badParameter(6, kBadOilHeat);
    if (exhaustSpecificHeat <= 0.0) badParameter(7, kBadExhaustHeat);
    if (aftercooler.specificHeat <= 0.0) badParameter(8, kBadAftercoolerHeat);
    if (ratedExhaust_kgh <= 0.0) badParameter(9, kBadRatedExhaust);
    setOutput(1, input(1));
    setOutput(2, 0.0);
    for (int i = 3; i <= 8; ++i) setOutput(i, input(i));
    for (int i = 9; i <= kOutputCount; ++i) setOutput(i, 0.0);
  }

  void readInputs() {
    intake_C = input(1);
    demand_kJh = input(2);
    jacket.inlet_C = input(3);
    jacket.flow_kgh = input(4);
    oil.inlet_C = input(5);
    oil.flow_kgh = input(6);
    aftercooler.inlet_C = input(7);
    aftercooler.flow_kgh = input(8);
  }

  void checkInputs() {
    if (demand_kJh < 0.0) badInput(2, kNegativeDemand);
    if (jacket.flow_kgh < 0.0) badInput(4, kNegativeJacketFlow);
    if (oil.flow_kgh < 0.0) badInput(6, kNegativeOilFlow);
    if (aftercooler.flow_kgh < 0.0) badInput(8, kNegativeAftercoolerFlow);
  }

  void compute() {
    if (!(demand_kJh > 0.0)) return writeStopped(0.0);
    const double partLoad = std::min(1.0, demand_kJh / maximumPower_kJh);
    if (!readMap(partLoad)) return;

    double fractions[kFractionCount];
    normaliseFractions(fractions);
    const double fJacket = fractions[0], fOil = fractions[1], fExhaust = fractions[2];
    const double fAftercooler = fractions[3], fEnvironment = fractions[4];
    if (jacket.starved(fJacket) || oil.starved(fOil) || aftercooler.starved(fAftercooler)) {
      return writeStopped(partLoad);
    }

    const double power_kJh = map[kPowerFraction] * maximumPower_kJh;
    const double shaft_kJh = power_kJh / map[kElectricalEfficiency];
    const double fuel_kJh = shaft_kJh / map[kMechanicalEfficiency];
    const double rejected_kJh = fuel_kJh - shaft_kJh;
    const double qJacket = fJacket > 0.0 ? fJacket * rejected_kJh : 0.0;
    const double qOil = fOil > 0.0 ? fOil * rejected_kJh : 0.0;
    const double qAftercooler = fAftercooler > 0.0 ? fAftercooler * rejected_kJh : 0.0;
    const double exhaust_kgh = map[kExhaustFlowFraction] * ratedExhaust_kgh;
    const double qExhaust = fExhaust * rejected_kJh;
    // Heat sent to an exhaust the map gives no flow: reported, with the exhaust at the intake.
    const double exhaust_C =
        exhaust_kgh > 0.0 ? intake_C + qExhaust / (exhaust_kgh * exhaustSpecificHeat) : intake_C;

    setOutput(1, exhaust_C);
    setOutput(2, exhaust_kgh);
    writeLoops(jacket.outlet_C(fJacket, qJacket), oil.outlet_C(fOil, qOil),
               aftercooler.outlet_C(fAftercooler, qAftercooler));
    setOutput(9, power_kJh);
    setOutput(10, shaft_kJh);
    setOutput(11, fuel_kJh);
    setOutput(12, map[kMechanicalEfficiency]);
    setOutput(13, map[kElectricalEfficiency]);
    setOutput(14, partLoad);
    setOutput(15, qExhaust);
    setOutput(16, qJacket);
    setOutput(17, qOil);
    setOutput(18, qAftercooler);
    setOutput(19, fEnvironment * rejected_kJh);
  }

  // The map at (part load, intake temperature); false after a failed interpolation or at the
  // first faulty value, which is reported as FATAL. A FATAL message sets ERRORFOUND, so the call
  // always ends there: no efficiency outside (0, 1] reaches the divisions.
  bool readMap(double partLoad) {
    mapPoint[0] = partLoad;
    mapPoint[1] = intake_C;
    if (!interpolateData(logicalUnit, kMapVariables, mapCounts, kMapValues, mapPoint, map)) {
      return false;
    }
    const char* fault = firstMapFault(map);
    if (fault == nullptr) return true;
    field.set(fault);
    message(call, field.view(), kFatalMessage);
    return false;
  }

  // The five heat-loss fractions of the map scaled to add up to 1.
  void normaliseFractions(double* fractions) const {
    double sum = 0.0;
    for (int k = 0; k < kFractionCount; ++k) sum += map[kFirstFraction + k];
    for (int k = 0; k < kFractionCount; ++k) fractions[k] = map[kFirstFraction + k] / sum;
  }

  // Not running (no demand, or a heat share with no coolant flow): every fluid leaves as it came,
  // the flows pass, and all powers and heats are 0; the part-load ratio shows the demand.
  void writeStopped(double partLoad) const {
    setOutput(1, intake_C);
    setOutput(2, 0.0);
    writeLoops(jacket.inlet_C, oil.inlet_C, aftercooler.inlet_C);
    for (int i = 9; i <= kOutputCount; ++i) setOutput(i, 0.0);
    setOutput(14, partLoad);
  }

  void writeLoops(double jacket_C, double oil_C, double aftercooler_C) const {
    setOutput(3, jacket_C);
    setOutput(4, jacket.flow_kgh);
    setOutput(5, oil_C);
    setOutput(6, oil.flow_kgh);
    setOutput(7, aftercooler_C);
    setOutput(8, aftercooler.flow_kgh);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(907, vx::components::Type907)
