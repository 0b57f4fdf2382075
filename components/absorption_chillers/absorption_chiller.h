// What the steam-fired absorption chillers share. Every machine of the family cools a chilled-water
// stream towards a set point, rejects heat to a cooling-water stream and draws the steam its heat
// input needs, returning it as condensate; only the performance files that give the available
// capacity and the heat input, and the source of the condensate state, differ from one machine to
// the next. Written once here: the eleven inputs with their checks, the on/off rule, the design
// figures, the steam inlet and condensate states, the energy balance and the outputs it sets, the
// off state, the steam-quality output and the end-of-step wet-steam warning.
//
// The balance closes by construction on the machine's boundary:
//   Q_chilled + Q_steam + P_auxiliary = Q_rejected,
// with the auxiliary power (solution pumps, controls) ending up as heat in the cooling water, and
// the steam flow Q_steam / (h_steam - h_condensate) carrying the heat input.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "framework/component.h"

namespace vx::components::chillers {

// Texts of the checks that several machines share, exactly as the machines report them.
inline constexpr const char* kBadDesignSize =
    "The design size of the chiller must be greater than 0.";
inline constexpr const char* kBadDesignCop =
    "The design COP of the chiller must be greater than 0.";
inline constexpr const char* kBadChilledSpecificHeat =
    "The specific heat of the chilled water stream must be greater than 0.";
inline constexpr const char* kBadCoolingSpecificHeat =
    "The specific heat of the cooling water stream must be greater than 0.";
inline constexpr const char* kAuxiliaryBelowZero =
    "The auxiliary rated power draw cannot be less than 0.";
inline constexpr const char* kAuxiliaryNegative =
    "The rated power draw of the auxiliary equipment is negative.";
inline constexpr const char* kCondensateFileUnitBySteamPressure =
    "The logical unit number of the file through which the condensate outlet conditions will be "
    "read as a function of the inlet generator pressure cannot be less than 10.";
inline constexpr const char* kTooFewCondensatePressures =
    "The number of steam pressures provided in the data file cannot be less than 2.";
inline constexpr const char* kTooFewSteamConditions =
    "The number of steam inlet conditions that are provided in the data file cannot be less than "
    "2.";
inline constexpr const char* kTooFewCoolingTemperatures =
    "The number of inlet cooling water temperature conditions that are provided in the data file "
    "cannot be less than 2.";
inline constexpr const char* kTooFewSetPoints =
    "The number of chilled water setpoints provided in the data file cannot be less than 2.";
inline constexpr const char* kTooFewLoadFractions =
    "The number of load fraction conditions provided in the data file cannot be less than 2.";
inline constexpr const char* kS1FileUnit =
    "The logical unit of the S1 data file cannot be less than 10.";
inline constexpr const char* kS2FileUnit =
    "The logical unit number of the S2 data file cannot be less than 10.";

inline constexpr const char* kSingleEffectWetSteam =
    "The single-effect steam-fired absorption chiller model has reported that the inlet steam flow "
    "to the device is below the dry saturated condition required by the device to operate "
    "properly.";
inline constexpr const char* kDoubleEffectWetSteam =
    "The double-effect steam-fired absorption chiller model has reported that the inlet steam flow "
    "to the device is below the dry saturated condition required by the device to operate "
    "properly.";

// Descriptor tables. Inputs 1 to 11 are those of every machine; the machines with a given
// condensate temperature add input 12. Outputs 1 to 12 are common; the machines with one map
// report two fractions (16 outputs), those with split maps three (17 outputs).
template <std::size_t N, std::size_t M>
constexpr std::array<VornaxVariable, N + M> joined(const std::array<VornaxVariable, N>& head,
                                                   const std::array<VornaxVariable, M>& tail) {
  std::array<VornaxVariable, N + M> all{};
  for (std::size_t i = 0; i < N; ++i) all[i] = head[i];
  for (std::size_t i = 0; i < M; ++i) all[N + i] = tail[i];
  return all;
}

template <std::size_t N>
constexpr VornaxInterface fixedArray(const std::array<VornaxVariable, N>& variables) {
  return {variables.data(), static_cast<int>(N), nullptr, 0};
}

// Parameters that several machines have, each at its own number.
inline constexpr VornaxVariable kDesignCapacityParameter = {"design_capacity", "PW1",
                                                            "Rated cooling capacity"};
inline constexpr VornaxVariable kDesignCopParameter = {
    "design_cop", "DM1", "Design COP: rated capacity over the design heat input"};
inline constexpr VornaxVariable kCondensateFileParameter = {
    "condensate_file_unit", "DM1", "Logical unit of the condensate file, at least 10"};
inline constexpr VornaxVariable kCondensatePointsParameter = {
    "condensate_pressure_points", "DM1",
    "Number of steam gauge pressures in the condensate file, at least 2"};
inline constexpr VornaxVariable kChilledSpecificHeatParameter = {
    "chilled_water_specific_heat", "DM1", "Specific heat of the chilled water, kJ/(kg K)"};
inline constexpr VornaxVariable kCoolingSpecificHeatParameter = {
    "cooling_water_specific_heat", "DM1", "Specific heat of the cooling water, kJ/(kg K)"};
// The machines that accept a specific heat of 0 leave that water stream unchanged with it.
inline constexpr VornaxVariable kChilledSpecificHeatOrZeroParameter = {
    "chilled_water_specific_heat", "DM1",
    "Specific heat of the chilled water, kJ/(kg K); 0 leaves the stream unchanged"};
inline constexpr VornaxVariable kCoolingSpecificHeatOrZeroParameter = {
    "cooling_water_specific_heat", "DM1",
    "Specific heat of the cooling water, kJ/(kg K); 0 leaves the stream unchanged"};
inline constexpr VornaxVariable kAuxiliaryPowerParameter = {
    "auxiliary_power", "PW1", "Rated power draw of the auxiliary equipment"};

inline constexpr std::array<VornaxVariable, 11> kInputs = {{
    {"chilled_water_inlet_temperature", "TE1", "Chilled-water inlet (return) temperature"},
    {"chilled_water_flow", "MF1", "Chilled-water flow rate"},
    {"cooling_water_inlet_temperature", "TE1", "Cooling-water inlet temperature"},
    {"cooling_water_flow", "MF1", "Cooling-water flow rate"},
    {"steam_inlet_temperature", "TE1", "Steam inlet temperature"},
    {"steam_inlet_flow", "MF1", "Steam inlet flow rate (checked, not used: output 6 is the need)"},
    {"steam_inlet_pressure", "PR2", "Steam inlet pressure (absolute)"},
    {"steam_inlet_enthalpy", "SE1", "Steam inlet specific enthalpy"},
    {"chilled_water_set_point", "TE1", "Chilled-water outlet set-point temperature"},
    {"control", "CF1", "Control signal: the machine may run at 0.5 and above"},
    {"atmospheric_pressure", "PR2", "Atmospheric pressure, for the steam gauge pressure"},
}};
inline constexpr std::array<VornaxVariable, 12> kInputsWithCondensateTemperature = joined(
    kInputs, std::array<VornaxVariable, 1>{
                 {{"condensate_temperature", "TE1",
                   "Condensate outlet temperature; the condensate leaves as saturated liquid"}}});

inline constexpr std::array<VornaxVariable, 12> kCommonOutputs = {{
    {"chilled_water_outlet_temperature", "TE1", "Chilled-water outlet temperature"},
    {"chilled_water_outlet_flow", "MF1", "Chilled-water flow rate, input 2 passed through"},
    {"cooling_water_outlet_temperature", "TE1", "Cooling-water outlet temperature"},
    {"cooling_water_outlet_flow", "MF1", "Cooling-water flow rate, input 4 passed through"},
    {"condensate_temperature", "TE1", "Condensate outlet temperature"},
    {"required_steam_flow", "MF1", "Steam flow the machine needs; it leaves as the condensate"},
    {"condensate_pressure", "PR2", "Condensate outlet pressure"},
    {"condensate_enthalpy", "SE1", "Condensate outlet specific enthalpy"},
    {"cooling_rate", "PW1", "Cooling delivered: heat removed from the chilled water"},
    {"heat_rejected", "PW1", "Heat rejected to the cooling water"},
    {"steam_heat_input", "PW1", "Heat input from the steam"},
    {"auxiliary_power", "PW1", "Auxiliary power (pumps, controls), rejected with the heat"},
}};
inline constexpr std::array<VornaxVariable, 16> kSingleMapOutputs =
    joined(kCommonOutputs,
           std::array<VornaxVariable, 4>{{
               {"capacity_fraction", "DM1", "Available capacity as a fraction of the design"},
               {"energy_input_fraction", "DM1", "Steam heat input as a fraction of the design"},
               {"cop", "DM1", "Cooling delivered over the steam heat input plus auxiliary power"},
               {"steam_quality", "DM1", "Steam inlet quality, limited to -2 to 2"},
           }});
inline constexpr std::array<VornaxVariable, 17> kSplitMapOutputs =
    joined(kCommonOutputs,
           std::array<VornaxVariable, 5>{{
               {"full_load_capacity_fraction", "DM1",
                "Fraction of full-load capacity: the steam-pressure correction"},
               {"nominal_capacity_fraction", "DM1",
                "Fraction of nominal capacity: the water-temperature correction"},
               {"energy_input_fraction", "DM1", "Steam heat input as a fraction of the design"},
               {"cop", "DM1", "Cooling delivered over the steam heat input plus auxiliary power"},
               {"steam_quality", "DM1", "Steam inlet quality, limited to -2 to 2"},
           }});

// Where the fractions, the COP and the steam quality stand: after the 12 common outputs, with two
// fractions (one map) or three (split maps).
struct OutputLayout {
  int fractions = 2;
  int firstFraction() const { return 13; }
  int cop() const { return 13 + fractions; }
  int quality() const { return 14 + fractions; }
};
inline constexpr OutputLayout kSingleMapLayout{2};
inline constexpr OutputLayout kSplitMapLayout{3};

// The design figures every machine has, from parameters whose numbers differ by machine.
struct Design {
  double capacity_kJh = 0.0;
  double cop = 0.0;
  double cpChilled_kJkgK = 0.0;
  double cpCooling_kJkgK = 0.0;
  double auxiliary_kJh = 0.0;

  // The parameter numbers of capacity and COP are 1 and 2 for every machine.
  void read(int cpChilledParameter, int cpCoolingParameter, int auxiliaryParameter);
  double designHeatInput_kJh() const { return capacity_kJh / cop; }
  // The load as a fraction of the design capacity, at most 1.
  double loadFraction(double load_kJh) const;
  void checkCapacityAndCop() const;
};

// Inputs 1 to 11, and the condensate temperature of input 12 for the machines that take it.
struct ChillerInputs {
  double tChilledIn_C = 0.0;
  double chilledFlow_kgh = 0.0;
  double tCoolingIn_C = 0.0;
  double coolingFlow_kgh = 0.0;
  double tSteam_C = 0.0;
  double steamFlow_kgh = 0.0;
  double pSteam_kPa = 0.0;
  double hSteam_kJkg = 0.0;
  double tSetPoint_C = 0.0;
  double control = 0.0;
  double pAtmosphere_kPa = 0.0;
  double tCondensate_C = 0.0;

  void read(bool withCondensateTemperature = false);
  void check() const;
  // The machine runs on a control signal of at least 0.5, with both water flows and a chilled
  // water warmer than its set point. Every comparison is written positively, so that a value that
  // is not a number switches the machine off.
  bool running() const;
  // Steam inlet gauge pressure from the input pressure (the split-map machines).
  double gaugePressure_kPa() const { return pSteam_kPa - pAtmosphere_kPa; }
  // Heat to remove to bring the chilled water to its set point.
  double load_kJh(double cpChilled_kJkgK) const;
};

// The steam inlet state (property flag 23), as the steam service returns it.
struct SteamInlet {
  double p_kPa = 0.0;
  double h_kJkg = 0.0;
  double quality = 0.0;
};
bool steamInletState(double* steam, const ChillerInputs& in, SteamInlet& out);

// The condensate outlet stream's state.
struct Condensate {
  double t_C = 0.0;
  double p_kPa = 0.0;
  double h_kJkg = 0.0;
};
// Saturated liquid at a temperature (flag 15): the condensate of the single-map machines.
bool saturatedCondensateAt(double* steam, double t_C, Condensate& out);
// The condensate at a temperature and pressure (flag 12), or saturated liquid at that pressure
// (flag 25) when the property service finds it above the liquid line (quality above 0).
bool condensateAt(double* steam, double t_C, double p_kPa, Condensate& out);

// A running machine's result: the load, the capacity its maps leave, the steam heat input, the
// condensate and the steam inlet it came from.
struct Operation {
  double load_kJh = 0.0;
  double available_kJh = 0.0;
  double heatInput_kJh = 0.0;
  Condensate condensate;
  SteamInlet steam;
};
// The energy balance of a running machine and every output it sets, the fractions read from the
// maps in the layout's order.
void writeRunning(const ChillerInputs& in, const Design& design, const Operation& operation,
                  OutputLayout layout, std::span<const double> fractions);
// The machine off: the water passes unchanged, the condensate outlet shows the given temperature
// and the steam inlet's pressure and enthalpy, every rate and fraction is 0 and the quality output
// shows `quality`.
void writeOff(const ChillerInputs& in, double tCondensate_C, OutputLayout layout, double quality);

// Start-time outputs. The single- and double-effect machines with condensate files: the water
// outlets at their inlet temperatures without flow, the condensate outlet at the steam inlet state.
void setStartOutputsAtSteamState(OutputLayout layout);
// The machines with a given condensate temperature: outputs 1 to 4 repeat the water inputs and
// output 5 the condensate temperature (input 12); everything else is 0.
void setStartOutputsWithWater(OutputLayout layout);

// Output value of the steam quality: the returned quality limited to -2 to 2.
double limitedQuality(double quality);

// End of a time step: the wet-steam warning when the quality output of this unit is below 1.
void warnOnWetSteam(const CallInfo& call, MessageField& field, OutputLayout layout,
                    std::string_view text);

// A performance file of one independent variable (a steam gauge pressure in every machine): its
// logical unit and number of values, both parameters converted with + 0.1.
struct OneVariableFile {
  int unit = 0;
  int count = 0;

  void read(int unitParameter, int countParameter);
  // Interpolates `valueCount` dependent values at x; false after a failed interpolation.
  bool lookup(double x, double* values, int valueCount) const;
};

// A performance file of two independent variables (the cooling-water inlet temperature and the
// chilled-water set point in every machine that has one).
struct TwoVariableFile {
  int unit = 0;
  int counts[2] = {};

  void read(int unitParameter, int firstCountParameter, int secondCountParameter);
  // Interpolates `valueCount` dependent values at (cooling-water temperature, set point).
  bool lookupAtWaterTemperatures(const ChillerInputs& in, double* values, int valueCount) const;
};

// The double-effect machines, after their capacity and energy-input files: the condensate file
// (temperature and gauge pressure) read at the steam gauge pressure, then the steam inlet state,
// then the condensate at the file's temperature and absolute pressure. False after a failed call.
bool steamAndCondensateFromFile(double* steam, const ChillerInputs& in,
                                const OneVariableFile& condensateFile, Operation& run);

}  // namespace vx::components::chillers
