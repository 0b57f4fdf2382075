// The closed (shell-and-tube) feedwater heaters, TYPE621 and TYPE622 with its drain cooler: the
// interface they share and the heater computation itself. Extraction steam condenses on the shell
// side and heats the feedwater in the tubes to a terminal temperature difference below the steam's
// saturation temperature; the heater draws the steam this needs, up to a maximum, and returns it
// as the drain. The two heaters differ only in how the condensed steam leaves when it can reach the
// target: as saturated liquid (621) or cooled towards the incoming feedwater (622), which changes
// the drain state and so the steam drawn.
//
// Feedwater at or above the critical pressure has no boiling point: its target is then the steam's
// saturation temperature less the terminal difference alone.
#pragma once

#include <optional>

#include "components/heat_exchangers/steam_state.h"
#include "components/heat_exchangers/variable_tables.h"
#include "framework/component.h"

namespace vx::components::closed_heater {

inline constexpr VornaxVariable kParameters[] = {
    {"maximum_steam_flow", "MF1", "Maximum steam flow rate the heater can draw"},
};

// Inputs 1 to 8, the two inlet streams; each heater appends its own (`joined`).
inline constexpr VornaxVariable kStreamInputs[] = {
    {"steam_inlet_temperature", "TE1", "Steam inlet temperature (start-time outputs only)"},
    {"steam_inlet_flow", "MF1", "Steam inlet mass flow rate as received"},
    {"steam_inlet_pressure", "PR2", "Steam inlet pressure"},
    {"steam_inlet_enthalpy", "SE1", "Steam inlet specific enthalpy"},
    {"feedwater_inlet_temperature", "TE1",
     "Feedwater (tube side) inlet temperature (start-time outputs only)"},
    {"feedwater_inlet_flow", "MF1", "Feedwater mass flow rate"},
    {"feedwater_inlet_pressure", "PR2", "Feedwater inlet pressure"},
    {"feedwater_inlet_enthalpy", "SE1", "Feedwater inlet specific enthalpy"},
};

inline constexpr VornaxVariable kOutputs[] = {
    {"drain_temperature", "TE1", "Drain outlet temperature"},
    {"drain_flow", "MF1", "Drain mass flow rate, equal to the steam flow the heater draws"},
    {"drain_pressure", "PR2", "Drain outlet pressure"},
    {"drain_enthalpy", "SE1", "Drain outlet specific enthalpy"},
    {"feedwater_outlet_temperature", "TE1", "Feedwater outlet temperature"},
    {"feedwater_outlet_flow", "MF1", "Feedwater mass flow rate"},
    {"feedwater_outlet_pressure", "PR2", "Feedwater outlet pressure"},
    {"feedwater_outlet_enthalpy", "SE1", "Feedwater outlet specific enthalpy"},
    {"heat_transfer_rate", "PW1", "Heat transferred from the steam to the feedwater"},
    {"first_pinch_difference", "TE1", "Drain outlet temperature minus feedwater inlet temperature"},
    {"second_pinch_difference", "TE1",
     "Steam saturation temperature minus the feedwater temperature where desuperheating begins"},
    {"third_pinch_difference", "TE1", "Steam inlet temperature minus feedwater outlet temperature"},
    {"effectiveness", "DM1", "Heater effectiveness at the target outlet temperature"},
    {"steam_flow_received", "MF1", "Steam inlet mass flow rate as received"},
    {"imbalance_count", "DM1", "Time steps in which the steam drawn and received disagreed"},
};

using State = SteamState;

// What a heating computation hands to the outputs.
struct Exchange {
  State drain;
  double steamFlow_kgh = 0.0;
  State feedOut;
  double heat_kJh = 0.0;
};

// The private storage and the call-protocol members both heaters share. A heater derives from it,
// adds its declaration and its own inputs, and computes with `heat`, naming its drain rule.
struct Heater {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = true;

  CallInfo call;
  double steamMax_kgh = 0.0;
  double steamFlow_kgh = 0.0;
  double pSteam_kPa = 0.0;
  double hSteam_kJkg = 0.0;
  double feedFlow_kgh = 0.0;
  double pFeed_kPa = 0.0;
  double hFeed_kJkg = 0.0;
  double terminalDifference_K = 0.0;
  SteamVector steam;
  MessageField field;

  void readParameters() { steamMax_kgh = parameter(1); }
  void startTime();
  void readInputs();   // inputs 2 to 4 and 6 to 9
  void checkInputs();  // inputs 2 to 4 and 6 to 8
  void endOfStep();
  void lastCall();

  // The iteration call. Without a drain cooler the condensed steam leaves as saturated liquid at
  // the steam's saturation temperature; with one it leaves `drainCooler_K` above the feedwater
  // inlet temperature, but at least 0.001 K below that saturation temperature.
  void heat(std::optional<double> drainCooler_K);

 private:
  bool drawMaximum(const State& steamIn, const State& feedIn, const State& target, double tSat_C,
                   double effectiveness, Exchange& x);
  bool condenseToTarget(const State& steamIn, const State& feedIn, const State& target,
                        double tSat_C, std::optional<double> drainCooler_K, Exchange& x);
  bool drainState(const State& steamIn, const State& feedIn, double tSat_C,
                  std::optional<double> drainCooler_K, State& drain);
  bool pinchPoints(const State& steamIn, const State& feedIn, const State& saturatedVapour,
                   const Exchange& x, double (&pinches)[3]);
  void writeIdle(const State& steamIn, const State& feedIn, double feedFlow);
  void writeOutputs(const Exchange& x, const double (&pinches)[3], double effectiveness,
                    double feedFlow);
};

}  // namespace vx::components::closed_heater
