// Closed (shell-and-tube) feedwater heater: extraction steam condenses on the shell side and heats
// the feedwater in the tubes to a set terminal temperature difference below the steam's saturation
// temperature, never closer than 0.001 K to the feedwater's own boiling point. The heater draws the
// steam this needs, Q / (h_steam - h_f(T_sat)), up to a maximum; when the steam cannot reach the
// target by condensing it draws the maximum and the drain takes what is left. The drain carries the
// steam drawn. Three pinch-point differences (drain end, start of desuperheating, steam end) are
// reported and warned about at the end of a step when negative. The steam flow drawn is an output
// while the steam flow received is an input, so a flow-balance watch counts the time steps in
// which the two disagree.
#include <algorithm>

#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"maximum_steam_flow", "MF1", "Maximum steam flow rate the heater can draw"},
};
constexpr VornaxVariable kInputs[] = {
    {"steam_inlet_temperature", "TE1", "Steam inlet temperature (start-time outputs only)"},
    {"steam_inlet_flow", "MF1", "Steam inlet mass flow rate as received"},
    {"steam_inlet_pressure", "PR2", "Steam inlet pressure"},
    {"steam_inlet_enthalpy", "SE1", "Steam inlet specific enthalpy"},
    {"feedwater_inlet_temperature", "TE1",
     "Feedwater (tube side) inlet temperature (start-time outputs only)"},
    {"feedwater_inlet_flow", "MF1", "Feedwater mass flow rate"},
    {"feedwater_inlet_pressure", "PR2", "Feedwater inlet pressure"},
    {"feedwater_inlet_enthalpy", "SE1", "Feedwater inlet specific enthalpy"},
    {"terminal_temperature_difference", "TE1",
     "How far below the steam's saturation temperature the feedwater is to leave"},
};
constexpr VornaxVariable kOutputs[] = {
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

constexpr const char* kNegativeMaximum = "The maximum steam flow rate cannot be negative.";
constexpr const char* kNegativeSteamFlow = "The steam flow rate is negative.";
constexpr const char* kNegativeSteamPressure = "The steam pressure is negative.";
constexpr const char* kNegativeSteamEnthalpy = "The steam enthalpy is negative.";
constexpr const char* kNegativeFeedFlow = "The condensate flow rate is negative.";
constexpr const char* kNegativeFeedPressure = "The condensate pressure is negative.";
constexpr const char* kNegativeFeedEnthalpy = "The condensate enthalpy is negative.";

constexpr const char* kNegativePinch[3] = {
    "The closed feedwater heater model has reported that the calculated value of the first "
    "pinchpoint temperature difference is less than zero.  The terminal temperature will have to "
    "be adjusted to avoid this physical impossibility.",
    "The closed feedwater heater model has reported that the calculated value of the second "
    "pinchpoint temperature difference is less than zero.  The terminal temperature will have to "
    "be adjusted to avoid this physical impossibility.",
    "The closed feedwater heater model has reported that the calculated value of the third "
    "pinchpoint temperature difference is less than zero.  The terminal temperature will have to "
    "be adjusted to avoid this physical impossibility.",
};

constexpr int kDrainFlowOutput = 2;
constexpr int kFirstPinchOutput = 10;
constexpr int kReceivedFlowOutput = 14;
constexpr int kCountOutput = 15;

constexpr FlowBalanceWatch kWatch = {ToleranceForm::AbsoluteWhenNegative,
                                     CountStore::Output,
                                     kCountOutput,
                                     CountConversion::Truncate,
                                     "Closed feedwater heater mass balance failed during ",
                                     " timesteps. Please check the connections."};

// The feedwater is kept this far below its own saturation temperature, so that it stays liquid.
constexpr double kBelowFeedSaturation_K = 0.001;
}  // namespace

extern const VornaxDescriptor kType621 = {
    621,
    "steam",
    "Closed feedwater heater",
    "Heats feedwater with condensing extraction steam to a terminal temperature difference, "
    "drawing the steam it needs up to a maximum.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

// Temperature, pressure (MPa, as the property service works) and specific enthalpy.
struct State {
  double t_C = 0.0;
  double p_MPa = 0.0;
  double h_kJkg = 0.0;
};

// What a heating computation hands to the outputs.
struct Exchange {
  State drain;
  double steamFlow_kgh = 0.0;
  State feedOut;
  double heat_kJh = 0.0;
};

struct Type621 {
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
  double steam[7] = {};
  MessageField field;

  void declare() { vx::declare(kType621); }

  void readParameters() { steamMax_kgh = parameter(1); }

  void startTime() {
    readParameters();
    if (steamMax_kgh < 0.0) badParameter(1, kNegativeMaximum);
    setOutput(1, input(1));
    setOutput(2, 0.0);
    setOutput(3, input(3));
    setOutput(4, input(4));
    setOutput(5, input(5));
    setOutput(6, 0.0);
    setOutput(7, input(7));
    setOutput(8, input(8));
    for (int i = 9; i <= 14; ++i) setOutput(i, 0.0);
    kWatch.reset();
  }

  void readInputs() {
    steamFlow_kgh = input(2);
    pSteam_kPa = input(3);
    hSteam_kJkg = input(4);
    feedFlow_kgh = input(6);
    pFeed_kPa = input(7);
    hFeed_kJkg = input(8);
    terminalDifference_K = input(9);
  }

  void checkInputs() {
    if (steamFlow_kgh < 0.0) badInput(2, kNegativeSteamFlow);
    if (pSteam_kPa < 0.0) badInput(3, kNegativeSteamPressure);
    if (hSteam_kJkg < 0.0) badInput(4, kNegativeSteamEnthalpy);
    if (feedFlow_kgh < 0.0) badInput(6, kNegativeFeedFlow);
    if (pFeed_kPa < 0.0) badInput(7, kNegativeFeedPressure);
    if (hFeed_kJkg < 0.0) badInput(8, kNegativeFeedEnthalpy);
  }

  void compute() {
    State steamIn, feedIn;
    if (!fromPressureEnthalpy(pSteam_kPa / 1000.0, hSteam_kJkg, steamIn)) return;
    if (!fromPressureEnthalpy(pFeed_kPa / 1000.0, hFeed_kJkg, feedIn)) return;
    if (!(feedFlow_kgh > 0.0)) return writeIdle(steamIn, feedIn, 0.0);

    State saturatedVapour, feedBoiling, target;
    if (!saturatedAtPressure(steamIn.p_MPa, 1.0, saturatedVapour)) return;
    if (!saturatedAtPressure(feedIn.p_MPa, 0.0, feedBoiling)) return;
    const double tTarget_C = std::min(feedBoiling.t_C - kBelowFeedSaturation_K,
                                      saturatedVapour.t_C - terminalDifference_K);
    if (!fromTemperaturePressure(tTarget_C, feedIn.p_MPa, target)) return;
    if (!(steamIn.h_kJkg > feedIn.h_kJkg) || !(feedIn.t_C < tTarget_C)) {
      return writeIdle(steamIn, feedIn, feedFlow_kgh);
    }

    const double effectiveness = effectivenessAtTarget(tTarget_C, feedIn.t_C, saturatedVapour.t_C);
    Exchange exchange;
    if (!(steamIn.h_kJkg > target.h_kJkg)) {
      // A heater that may draw no steam cannot take the maximum-flow branch: it stays idle.
      if (!(steamMax_kgh > 0.0)) return writeIdle(steamIn, feedIn, feedFlow_kgh);
      if (!drawMaximum(steamIn, feedIn, target, saturatedVapour.t_C, effectiveness, exchange)) {
        return;
      }
    } else if (!condenseToTarget(steamIn, feedIn, target, saturatedVapour.t_C, exchange)) {
      return;
    }

    double pinches[3];
    if (!pinchPoints(steamIn, feedIn, saturatedVapour, exchange, pinches)) return;
    writeOutputs(exchange, pinches, effectiveness, feedFlow_kgh);
  }

  // Steam that cannot reach the target by condensing: the maximum flow is drawn and the heat is
  // the effectiveness times the duty that would bring the feedwater to the saturation temperature,
  // with the feedwater's mean specific heat up to the target.
  bool drawMaximum(const State& steamIn, const State& feedIn, const State& target, double tSat_C,
                   double effectiveness, Exchange& x) {
    x.steamFlow_kgh = steamMax_kgh;
    const double cp_kJkgK = (target.h_kJkg - feedIn.h_kJkg) / (target.t_C - feedIn.t_C);
    x.heat_kJh = effectiveness * feedFlow_kgh * cp_kJkgK * (tSat_C - feedIn.t_C);
    if (!fromPressureEnthalpy(feedIn.p_MPa, feedIn.h_kJkg + x.heat_kJh / feedFlow_kgh, x.feedOut)) {
      return false;
    }
    return fromPressureEnthalpy(steamIn.p_MPa, steamIn.h_kJkg - x.heat_kJh / x.steamFlow_kgh,
                                x.drain);
  }

  // The feedwater leaves at the target and the steam leaves as saturated liquid; the steam flow
  // follows from the energy balance. Steam no richer than that liquid can give nothing, so none is
  // drawn. A demand above the maximum draws the maximum and the feedwater leaves below the target.
  bool condenseToTarget(const State& steamIn, const State& feedIn, const State& target,
                        double tSat_C, Exchange& x) {
    x.feedOut = target;
    x.heat_kJh = feedFlow_kgh * (x.feedOut.h_kJkg - feedIn.h_kJkg);
    if (!saturatedAtTemperature(tSat_C, 0.0, x.drain)) return false;
    const double drop_kJkg = steamIn.h_kJkg - x.drain.h_kJkg;
    x.steamFlow_kgh = drop_kJkg > 0.0 ? std::max(0.0, x.heat_kJh / drop_kJkg) : 0.0;
    if (x.steamFlow_kgh > steamMax_kgh) {
      x.steamFlow_kgh = steamMax_kgh;
      x.heat_kJh = x.steamFlow_kgh * drop_kJkg;
      return fromPressureEnthalpy(feedIn.p_MPa, feedIn.h_kJkg + x.heat_kJh / feedFlow_kgh,
                                  x.feedOut);
    }
    return true;
  }

  // The desuperheating zone sits at the feedwater outlet end; the feedwater temperature where it
  // begins sets the second pinch point.
  bool pinchPoints(const State& steamIn, const State& feedIn, const State& saturatedVapour,
                   const Exchange& x, double (&pinches)[3]) {
    const double desuperheating_kJh =
        std::max(0.0, x.steamFlow_kgh * (steamIn.h_kJkg - saturatedVapour.h_kJkg));
    State zoneStart;
    if (!fromPressureEnthalpy(feedIn.p_MPa, x.feedOut.h_kJkg - desuperheating_kJh / feedFlow_kgh,
                              zoneStart)) {
      return false;
    }
    pinches[0] = x.drain.t_C - feedIn.t_C;
    pinches[1] = saturatedVapour.t_C - zoneStart.t_C;
    pinches[2] = steamIn.t_C - x.feedOut.t_C;
    return true;
  }

  // (T_t - T_c) / (T_sat - T_c) within 0 to 1; a feedwater at or above the steam's saturation
  // temperature (reachable only with a negative terminal difference) counts as fully effective.
  static double effectivenessAtTarget(double tTarget_C, double tFeed_C, double tSat_C) {
    const double span_K = tSat_C - tFeed_C;
    if (!(span_K > 0.0)) return 1.0;
    return std::clamp((tTarget_C - tFeed_C) / span_K, 0.0, 1.0);
  }

  void writeIdle(const State& steamIn, const State& feedIn, double feedFlow) {
    Exchange idle;
    idle.drain = steamIn;
    idle.feedOut = feedIn;
    const double noPinches[3] = {0.0, 0.0, 0.0};
    writeOutputs(idle, noPinches, 0.0, feedFlow);
  }

  void writeOutputs(const Exchange& x, const double (&pinches)[3], double effectiveness,
                    double feedFlow) {
    setOutput(1, x.drain.t_C);
    setOutput(2, x.steamFlow_kgh);
    setOutput(3, x.drain.p_MPa * 1000.0);
    setOutput(4, x.drain.h_kJkg);
    setOutput(5, x.feedOut.t_C);
    setOutput(6, feedFlow);
    setOutput(7, x.feedOut.p_MPa * 1000.0);
    setOutput(8, x.feedOut.h_kJkg);
    setOutput(9, x.heat_kJh);
    for (int i = 0; i < 3; ++i) setOutput(kFirstPinchOutput + i, pinches[i]);
    setOutput(13, effectiveness);
    // The steam received, read again now, is what the watch compares with the steam drawn.
    setOutput(kReceivedFlowOutput, input(2));
  }

  void endOfStep() {
    const double drawn_kgh = output(kDrainFlowOutput);
    kWatch.endOfStep(drawn_kgh - output(kReceivedFlowOutput), drawn_kgh, call.tolerance);
    for (int i = 0; i < 3; ++i) {
      if (output(kFirstPinchOutput + i) < 0.0) message(call, kNegativePinch[i], kWarning);
    }
  }

  void lastCall() { kWatch.lastCall(call, field); }

  bool fromPressureEnthalpy(double p_MPa, double h_kJkg, State& out) {
    steam[1] = p_MPa;
    steam[2] = h_kJkg;
    return evaluate(23, out);
  }
  bool fromTemperaturePressure(double t_C, double p_MPa, State& out) {
    steam[0] = t_C;
    steam[1] = p_MPa;
    return evaluate(12, out);
  }
  bool saturatedAtPressure(double p_MPa, double quality, State& out) {
    steam[1] = p_MPa;
    steam[4] = quality;
    return evaluate(25, out);
  }
  bool saturatedAtTemperature(double t_C, double quality, State& out) {
    steam[0] = t_C;
    steam[4] = quality;
    return evaluate(15, out);
  }
  bool evaluate(int flag, State& out) {
    if (!steamProperties(steam, flag)) return false;
    out = {steam[0], steam[1], steam[2]};
    return true;
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(621, vx::components::Type621)
