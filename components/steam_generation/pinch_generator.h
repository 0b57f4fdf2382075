// What the pinch-point steam generators share: a water stream raised towards a steam state by a
// source fluid of constant specific heat, with the temperature difference between the two fluids
// kept at or above a pinch-point difference. TYPE617 drives the steam to a superheat, TYPE636 to a
// desired enthalpy, TYPE637 computes the steam flow the source can raise. They share the stream
// layout of their first six inputs and seven outputs, the regions of the inlet and outlet states,
// the choice of counterflow corrections by those regions, the three counterflow corrections (hot
// end, start of evaporation, cold end) and the parallel-flow enthalpy search.
#pragma once

#include <cstddef>
#include <string_view>

#include "framework/component.h"

namespace vx::components::pinch {

// Temperature, pressure (MPa, as the property service works), specific enthalpy and the vapour
// quality, which the service reports below 0 for compressed liquid and above 1 for superheated
// vapour.
struct State {
  double t_C = 0.0;
  double p_MPa = 0.0;
  double h_kJkg = 0.0;
  double quality = 0.0;
};

enum class Region { Subcooled, TwoPhase, Superheated };
Region regionOf(double quality);

// The counterflow corrections a pair of inlet and outlet regions calls for.
enum class Zones {
  Sensible,  // superheated or two-phase → superheated, subcooled → subcooled: hot end, cold end
  Boiling,   // subcooled → two-phase or superheated: hot end, start of evaporation, cold end
  Evaporating,  // two-phase → two-phase: cold end only
  Unhandled,    // any other pair: no heat transfer
};
Zones counterflowZones(Region inlet, Region outlet);

// The component's steam property vector and the three property flags the generators use. Each
// call answers whether it succeeded (ERRORFOUND false after it).
class SteamTable {
 public:
  bool fromPressureEnthalpy(double p_MPa, double h_kJkg, State& out);
  bool fromTemperaturePressure(double t_C, double p_MPa, State& out);
  bool saturatedAtPressure(double p_MPa, double quality, State& out);
  // Saturated liquid at p (flag 25, x = 0), then saturated vapour at the returned pressure
  // (x = 1), whose result none of the generators uses further.
  bool saturation(double p_MPa, State& liquid);

 private:
  bool evaluate(int flag, State& out);
  double vector_[7] = {};
};

// Saturated liquid at the inlet pressure (and saturated vapour, unused), then the desired outlet
// state at the saturation pressure (flag 23), as TYPE636 and TYPE637 evaluate them.
bool desiredStates(SteamTable& steam, const State& inlet, double hDesired_kJkg, State& liquid,
                   State& desired);

// Inputs 1 to 6, common to the three generators.
struct StreamInputs {
  double tSourceIn_C = 0.0;
  double sourceFlow_kgh = 0.0;
  double tWaterIn_C = 0.0;
  double steamFlow_kgh = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;

  void read();
};

// The two check texts that differ between the generators.
struct InletMessages {
  std::string_view pressure;
  std::string_view enthalpy;
};
// Checks of inputs 2, 4, 5 and 6, in that order; all run.
void checkStreamInputs(const StreamInputs& in, const InletMessages& messages);

// The inputs of TYPE617 (the first six) and TYPE636 (all seven), and the outputs of both.
inline constexpr VornaxVariable kGeneratorInputs[] = {
    {"source_inlet_temperature", "TE1", "Source fluid inlet temperature"},
    {"source_flow", "MF1", "Source fluid mass flow rate"},
    {"water_inlet_temperature", "TE1", "Water (steam side) inlet temperature"},
    {"steam_flow", "MF1", "Steam-side mass flow rate"},
    {"water_inlet_pressure", "PR2", "Steam-side inlet pressure"},
    {"water_inlet_enthalpy", "SE1", "Steam-side inlet specific enthalpy"},
    {"desired_outlet_enthalpy", "SE1", "Desired steam outlet specific enthalpy"},
};
inline constexpr VornaxVariable kGeneratorOutputs[] = {
    {"source_outlet_temperature", "TE1", "Source fluid outlet temperature"},
    {"source_flow", "MF1", "Source fluid mass flow rate"},
    {"steam_outlet_temperature", "TE1", "Steam outlet temperature"},
    {"steam_flow", "MF1", "Steam-side mass flow rate"},
    {"steam_outlet_pressure", "PR2", "Steam outlet pressure (the saturation pressure)"},
    {"steam_outlet_enthalpy", "SE1", "Steam outlet specific enthalpy"},
    {"heat_transfer_rate", "PW1", "Heat given by the source to the steam side"},
};
// The first `count` variables of a table.
template <std::size_t N>
constexpr VornaxInterface firstOf(const VornaxVariable (&variables)[N], int count) {
  return {variables, count, nullptr, 0};
}

// The parameters of TYPE636 and TYPE637: pinch, specific heat, configuration mode.
inline constexpr VornaxVariable kModeParameters[] = {
    {"pinch_point_difference", "DT1", "Smallest temperature difference between the fluids"},
    {"source_specific_heat", "DM1", "Specific heat of the source fluid, kJ/(kg K)"},
    {"configuration", "DM1", "1: counterflow; 2: parallel flow"},
};
struct ModeParameters {
  double pinch_K = 0.0;
  double sourceCp_kJkgK = 0.0;
  int configuration = 1;

  void read();
  // The start-time checks; a specific heat of 0 or below fails with `badSpecificHeat`.
  void check(std::string_view badSpecificHeat) const;
};

// The inputs of TYPE636 and TYPE637: the stream inputs and, as input 7, the desired outlet
// enthalpy, with the check texts the two share.
struct DesiredEnthalpyInputs : StreamInputs {
  double hDesired_kJkg = 0.0;

  void read();
  void check() const;
};

// What the generators hand to outputs 1 to 7.
struct Solution {
  double tSourceOut_C = 0.0;
  State outlet;
  double heat_kJh = 0.0;
};

// Off: the source leaves at its inlet temperature, the water at its inlet state, no heat.
Solution offState(double tSourceIn_C, double tWaterIn_C, double p_MPa, double hInlet_kJkg);
void writeOutputs(const Solution& s, double sourceFlow_kgh, double steamFlow_kgh);
// The off state with both flows as received.
void writeOffState(const StreamInputs& in, double tWaterIn_C, double p_MPa, double hInlet_kJkg);

// The fixed data of one exchange, for the corrections and the search.
struct Exchanger {
  double pinch_K = 0.0;
  double sourceCp_kJkgK = 0.0;
  double sourceFlow_kgh = 0.0;
  double steamFlow_kgh = 0.0;
  double tSourceIn_C = 0.0;
  double tWaterIn_C = 0.0;
  double hInlet_kJkg = 0.0;
  double tSat_C = 0.0;
  double pSat_MPa = 0.0;
  double liquidHeat_kJh = 0.0;  // heat that brings the water to saturated liquid, at least 0

  Exchanger() = default;
  // From the parameters, the inputs, the inlet state and saturated liquid, as the property
  // service returned them.
  Exchanger(double pinch, double sourceCp, const StreamInputs& in, const State& inlet,
            const State& liquid);

  double sourceCapacity_kJhK() const { return sourceFlow_kgh * sourceCp_kJkgK; }
  // The source outlet temperature after giving up `heat_kJh`.
  double sourceOutletAfter(double heat_kJh) const {
    return tSourceIn_C - heat_kJh / (sourceFlow_kgh * sourceCp_kJkgK);
  }
};

// The temperature differences at which the pinch may bind, in counterflow.
double hotEndDifference(const Exchanger& x, const Solution& s);
double evaporationStartDifference(const Exchanger& x, const Solution& s);
double coldEndDifference(const Exchanger& x, const Solution& s);

// The counterflow corrections: each sets the binding difference to the pinch and rebalances the
// heat; false when a property call failed.
bool correctHotEnd(const Exchanger& x, SteamTable& steam, Solution& s);
bool correctEvaporationStart(const Exchanger& x, SteamTable& steam, Solution& s);
// The source outlet temperature at which the source stands the pinch above saturation where the
// water reaches saturated liquid. At or above the source inlet the source cannot evaporate any
// water with the pinch kept, and the correction would make the heat negative.
double evaporationStartSourceOutlet(const Exchanger& x);
bool correctColdEnd(const Exchanger& x, SteamTable& steam, Solution& s);
// The heat the cold-end correction would give: the source cooled to the pinch above the water
// inlet.
double coldEndHeat(const Exchanger& x);

// Parallel flow, when the outlets are closer than the pinch: the steam outlet enthalpy is lowered
// in steps of 200 kJ/kg, the step shrinking to a quarter at each feasible state until it is 0.1 or
// less. false when a property call failed.
bool searchParallelFlow(const Exchanger& x, SteamTable& steam, Solution& s);

// Configuration parameter messages shared by TYPE636 and TYPE637.
inline constexpr std::string_view kModeTooSmall =
    "The heat exchanger configuration mode cannot be less than 1.";
inline constexpr std::string_view kModeTooLarge =
    "The heat exchanger configuration mode cannot be greater than 2.";
inline constexpr std::string_view kNegativePinch = "The pinchpoint cannot be negative.";

inline constexpr int kCounterflow = 1;

}  // namespace vx::components::pinch
