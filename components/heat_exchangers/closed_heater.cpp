// The computation of the closed feedwater heaters (TYPE621, TYPE622): inlet states, the target
// outlet temperature, the two ways of heating (condensing to the target, or drawing the maximum
// when the steam cannot reach it), the zone split and pinch points, the idle states, and the
// end-of-step flow-balance watch and pinch warnings.
#include "components/heat_exchangers/closed_heater.h"

#include <algorithm>

#include "components/common/streams.h"

namespace vx::components::closed_heater {

namespace {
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

// The feedwater is kept this far below its own saturation temperature, so that it stays liquid;
// a cooled drain is kept as far below the steam's.
constexpr double kBelowSaturation_K = 0.001;

// IAPWS-IF97 critical pressure: feedwater at or above it cannot boil.
constexpr double kCriticalPressure_MPa = 22.064;

// (T_t - T_c) / (T_sat - T_c) within 0 to 1; a feedwater at or above the steam's saturation
// temperature (reachable only with a negative terminal difference) counts as fully effective.
double effectivenessAtTarget(double tTarget_C, double tFeed_C, double tSat_C) {
  const double span_K = tSat_C - tFeed_C;
  if (!(span_K > 0.0)) return 1.0;
  return std::clamp((tTarget_C - tFeed_C) / span_K, 0.0, 1.0);
}
}  // namespace

void Heater::startTime() {
  readParameters();
  if (steamMax_kgh < 0.0) badParameter(1, kNegativeMaximum);
  steam::setInletStartOutputs(1, 1);
  steam::setInletStartOutputs(5, 5, 14);
  kWatch.reset();
}

void Heater::readInputs() {
  steamFlow_kgh = input(2);
  pSteam_kPa = input(3);
  hSteam_kJkg = input(4);
  feedFlow_kgh = input(6);
  pFeed_kPa = input(7);
  hFeed_kJkg = input(8);
  terminalDifference_K = input(9);
}

void Heater::checkInputs() {
  if (steamFlow_kgh < 0.0) badInput(2, kNegativeSteamFlow);
  if (pSteam_kPa < 0.0) badInput(3, kNegativeSteamPressure);
  if (hSteam_kJkg < 0.0) badInput(4, kNegativeSteamEnthalpy);
  if (feedFlow_kgh < 0.0) badInput(6, kNegativeFeedFlow);
  if (pFeed_kPa < 0.0) badInput(7, kNegativeFeedPressure);
  if (hFeed_kJkg < 0.0) badInput(8, kNegativeFeedEnthalpy);
}

void Heater::heat(std::optional<double> drainCooler_K) {
  State steamIn, feedIn;
  if (!steam.fromPressureEnthalpy(pSteam_kPa / 1000.0, hSteam_kJkg, steamIn)) return;
  if (!steam.fromPressureEnthalpy(pFeed_kPa / 1000.0, hFeed_kJkg, feedIn)) return;
  if (!(feedFlow_kgh > 0.0)) return writeIdle(steamIn, feedIn, 0.0);

  State saturatedVapour, target;
  if (!steam.saturatedAtPressure(steamIn.p_MPa, 1.0, saturatedVapour)) return;
  double tTarget_C = saturatedVapour.t_C - terminalDifference_K;
  if (feedIn.p_MPa < kCriticalPressure_MPa) {
    State feedBoiling;
    if (!steam.saturatedAtPressure(feedIn.p_MPa, 0.0, feedBoiling)) return;
    tTarget_C = std::min(feedBoiling.t_C - kBelowSaturation_K, tTarget_C);
  }
  if (!steam.fromTemperaturePressure(tTarget_C, feedIn.p_MPa, target)) return;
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
  } else if (!condenseToTarget(steamIn, feedIn, target, saturatedVapour.t_C, drainCooler_K,
                               exchange)) {
    return;
  }

  double pinches[3];
  if (!pinchPoints(steamIn, feedIn, saturatedVapour, exchange, pinches)) return;
  writeOutputs(exchange, pinches, effectiveness, feedFlow_kgh);
}

// Steam that cannot reach the target by condensing: the maximum flow is drawn and the heat is the
// effectiveness times the duty that would bring the feedwater to the saturation temperature, with
// the feedwater's mean specific heat up to the target.
bool Heater::drawMaximum(const State& steamIn, const State& feedIn, const State& target,
                         double tSat_C, double effectiveness, Exchange& x) {
  x.steamFlow_kgh = steamMax_kgh;
  const double cp_kJkgK = (target.h_kJkg - feedIn.h_kJkg) / (target.t_C - feedIn.t_C);
  x.heat_kJh = effectiveness * feedFlow_kgh * cp_kJkgK * (tSat_C - feedIn.t_C);
  if (!steam.fromPressureEnthalpy(feedIn.p_MPa, feedIn.h_kJkg + x.heat_kJh / feedFlow_kgh,
                                  x.feedOut)) {
    return false;
  }
  return steam.fromPressureEnthalpy(steamIn.p_MPa, steamIn.h_kJkg - x.heat_kJh / x.steamFlow_kgh,
                                    x.drain);
}

// The feedwater leaves at the target and the steam leaves as the drain; the steam flow follows
// from the energy balance. Steam no richer than its drain can give nothing, so none is drawn. A
// demand above the maximum draws the maximum and the feedwater leaves below the target.
bool Heater::condenseToTarget(const State& steamIn, const State& feedIn, const State& target,
                              double tSat_C, std::optional<double> drainCooler_K, Exchange& x) {
  x.feedOut = target;
  x.heat_kJh = feedFlow_kgh * (x.feedOut.h_kJkg - feedIn.h_kJkg);
  if (!drainState(steamIn, feedIn, tSat_C, drainCooler_K, x.drain)) return false;
  const double drop_kJkg = steamIn.h_kJkg - x.drain.h_kJkg;
  x.steamFlow_kgh = drop_kJkg > 0.0 ? std::max(0.0, x.heat_kJh / drop_kJkg) : 0.0;
  if (x.steamFlow_kgh > steamMax_kgh) {
    x.steamFlow_kgh = steamMax_kgh;
    x.heat_kJh = x.steamFlow_kgh * drop_kJkg;
    return steam.fromPressureEnthalpy(feedIn.p_MPa, feedIn.h_kJkg + x.heat_kJh / feedFlow_kgh,
                                      x.feedOut);
  }
  return true;
}

// Saturated liquid at the steam's saturation temperature; or, past a drain cooler, liquid at the
// steam pressure a set difference above the feedwater inlet, but still below saturation.
bool Heater::drainState(const State& steamIn, const State& feedIn, double tSat_C,
                        std::optional<double> drainCooler_K, State& drain) {
  if (!drainCooler_K) return steam.saturatedAtTemperature(tSat_C, 0.0, drain);
  const double tDrain_C = std::min(feedIn.t_C + *drainCooler_K, tSat_C - kBelowSaturation_K);
  return steam.fromTemperaturePressure(tDrain_C, steamIn.p_MPa, drain);
}

// The desuperheating zone sits at the feedwater outlet end; the feedwater temperature where it
// begins sets the second pinch point.
bool Heater::pinchPoints(const State& steamIn, const State& feedIn, const State& saturatedVapour,
                         const Exchange& x, double (&pinches)[3]) {
  const double desuperheating_kJh =
      std::max(0.0, x.steamFlow_kgh * (steamIn.h_kJkg - saturatedVapour.h_kJkg));
  State zoneStart;
  if (!steam.fromPressureEnthalpy(
          feedIn.p_MPa, x.feedOut.h_kJkg - desuperheating_kJh / feedFlow_kgh, zoneStart)) {
    return false;
  }
  pinches[0] = x.drain.t_C - feedIn.t_C;
  pinches[1] = saturatedVapour.t_C - zoneStart.t_C;
  pinches[2] = steamIn.t_C - x.feedOut.t_C;
  return true;
}

void Heater::writeIdle(const State& steamIn, const State& feedIn, double feedFlow) {
  Exchange idle;
  idle.drain = steamIn;
  idle.feedOut = feedIn;
  const double noPinches[3] = {0.0, 0.0, 0.0};
  writeOutputs(idle, noPinches, 0.0, feedFlow);
}

void Heater::writeOutputs(const Exchange& x, const double (&pinches)[3], double effectiveness,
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

void Heater::endOfStep() {
  const double drawn_kgh = output(kDrainFlowOutput);
  kWatch.endOfStep(drawn_kgh - output(kReceivedFlowOutput), drawn_kgh, call.tolerance);
  for (int i = 0; i < 3; ++i) {
    if (output(kFirstPinchOutput + i) < 0.0) message(call, kNegativePinch[i], kWarning);
  }
}

void Heater::lastCall() {
  kWatch.lastCall(call, field);
}

}  // namespace vx::components::closed_heater
