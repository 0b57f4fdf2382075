// The physics the pinch-point steam generators share: regions, counterflow corrections and the
// parallel-flow search (see pinch_generator.h).
#include "components/steam_generation/pinch_generator.h"

#include <algorithm>

namespace vx::components::pinch {

Region regionOf(double quality) {
  if (quality < 0.0) return Region::Subcooled;
  if (quality > 1.0) return Region::Superheated;
  return Region::TwoPhase;
}

Zones counterflowZones(Region inlet, Region outlet) {
  using enum Region;
  if (outlet == Superheated) return inlet == Subcooled ? Zones::Boiling : Zones::Sensible;
  if (outlet == TwoPhase && inlet == Subcooled) return Zones::Boiling;
  if (outlet == TwoPhase && inlet == TwoPhase) return Zones::Evaporating;
  if (outlet == Subcooled && inlet == Subcooled) return Zones::Sensible;
  return Zones::Unhandled;
}

bool SteamTable::fromPressureEnthalpy(double p_MPa, double h_kJkg, State& out) {
  vector_[1] = p_MPa;
  vector_[2] = h_kJkg;
  return evaluate(23, out);
}

bool SteamTable::fromTemperaturePressure(double t_C, double p_MPa, State& out) {
  vector_[0] = t_C;
  vector_[1] = p_MPa;
  return evaluate(12, out);
}

bool SteamTable::saturatedAtPressure(double p_MPa, double quality, State& out) {
  vector_[1] = p_MPa;
  vector_[4] = quality;
  return evaluate(25, out);
}

bool SteamTable::saturation(double p_MPa, State& liquid) {
  State vapour;
  return saturatedAtPressure(p_MPa, 0.0, liquid) && saturatedAtPressure(liquid.p_MPa, 1.0, vapour);
}

bool SteamTable::evaluate(int flag, State& out) {
  if (!steamProperties(vector_, flag)) return false;
  out = {vector_[0], vector_[1], vector_[2], vector_[4]};
  return true;
}

bool desiredStates(SteamTable& steam, const State& inlet, double hDesired_kJkg, State& liquid,
                   State& desired) {
  return steam.saturation(inlet.p_MPa, liquid) &&
         steam.fromPressureEnthalpy(liquid.p_MPa, hDesired_kJkg, desired);
}

void StreamInputs::read() {
  tSourceIn_C = input(1);
  sourceFlow_kgh = input(2);
  tWaterIn_C = input(3);
  steamFlow_kgh = input(4);
  pInlet_kPa = input(5);
  hInlet_kJkg = input(6);
}

void checkStreamInputs(const StreamInputs& in, const InletMessages& messages) {
  if (in.sourceFlow_kgh < 0.0) badInput(2, "The source fluid inlet flow rate is negative.");
  if (in.steamFlow_kgh < 0.0) badInput(4, "The steam inlet flow rate is negative.");
  if (in.pInlet_kPa <= 0.0) badInput(5, messages.pressure);
  if (in.hInlet_kJkg <= 0.0) badInput(6, messages.enthalpy);
}

void ModeParameters::read() {
  pinch_K = parameter(1);
  sourceCp_kJkgK = parameter(2);
  configuration = truncatePlusTenth(parameter(3));
}

void ModeParameters::check(std::string_view badSpecificHeat) const {
  if (pinch_K < 0.0) badParameter(1, kNegativePinch);
  if (sourceCp_kJkgK <= 0.0) badParameter(2, badSpecificHeat);
  if (configuration < 1) badParameter(3, kModeTooSmall);
  if (configuration > 2) badParameter(3, kModeTooLarge);
}

void DesiredEnthalpyInputs::read() {
  StreamInputs::read();
  hDesired_kJkg = input(7);
}

void DesiredEnthalpyInputs::check() const {
  checkStreamInputs(*this, {"The inlet steam pressure must be greater than 0.",
                            "The inlet steam enthalpy must be greater than 0."});
  if (hDesired_kJkg <= 0.0) badInput(7, "The desired steam enthalpy must be greater than 0.");
}

Solution offState(double tSourceIn_C, double tWaterIn_C, double p_MPa, double hInlet_kJkg) {
  Solution s;
  s.tSourceOut_C = tSourceIn_C;
  s.outlet = {tWaterIn_C, p_MPa, hInlet_kJkg, 0.0};
  s.heat_kJh = 0.0;
  return s;
}

void writeOutputs(const Solution& s, double sourceFlow_kgh, double steamFlow_kgh) {
  setOutput(1, s.tSourceOut_C);
  setOutput(2, sourceFlow_kgh);
  setOutput(3, s.outlet.t_C);
  setOutput(4, steamFlow_kgh);
  setOutput(5, s.outlet.p_MPa * 1000.0);
  setOutput(6, s.outlet.h_kJkg);
  setOutput(7, s.heat_kJh);
}

void writeOffState(const StreamInputs& in, double tWaterIn_C, double p_MPa, double hInlet_kJkg) {
  writeOutputs(offState(in.tSourceIn_C, tWaterIn_C, p_MPa, hInlet_kJkg), in.sourceFlow_kgh,
               in.steamFlow_kgh);
}

Exchanger::Exchanger(double pinch, double sourceCp, const StreamInputs& in, const State& inlet,
                     const State& liquid)
    : pinch_K(pinch),
      sourceCp_kJkgK(sourceCp),
      sourceFlow_kgh(in.sourceFlow_kgh),
      steamFlow_kgh(in.steamFlow_kgh),
      tSourceIn_C(in.tSourceIn_C),
      tWaterIn_C(inlet.t_C),
      hInlet_kJkg(inlet.h_kJkg),
      tSat_C(liquid.t_C),
      pSat_MPa(liquid.p_MPa),
      liquidHeat_kJh(std::max(0.0, in.steamFlow_kgh * (liquid.h_kJkg - inlet.h_kJkg))) {}

double hotEndDifference(const Exchanger& x, const Solution& s) {
  return x.tSourceIn_C - s.outlet.t_C;
}

// The source temperature where the water reaches saturated liquid, less the saturation
// temperature.
double evaporationStartDifference(const Exchanger& x, const Solution& s) {
  return s.tSourceOut_C + x.liquidHeat_kJh / x.sourceCapacity_kJhK() - x.tSat_C;
}

double coldEndDifference(const Exchanger& x, const Solution& s) {
  return s.tSourceOut_C - x.tWaterIn_C;
}

// The steam leaves the pinch below the source inlet; the heat follows from the steam side.
bool correctHotEnd(const Exchanger& x, SteamTable& steam, Solution& s) {
  if (!steam.fromTemperaturePressure(x.tSourceIn_C - x.pinch_K, x.pSat_MPa, s.outlet)) {
    return false;
  }
  s.heat_kJh = x.steamFlow_kgh * (s.outlet.h_kJkg - x.hInlet_kJkg);
  s.tSourceOut_C = x.sourceOutletAfter(s.heat_kJh);
  return true;
}

// The source leaves at `tSourceOut_C`; the steam outlet follows from the heat it gave.
static bool rebalanceFromSource(const Exchanger& x, double tSourceOut_C, SteamTable& steam,
                                Solution& s) {
  s.tSourceOut_C = tSourceOut_C;
  s.heat_kJh = x.sourceCapacity_kJhK() * (x.tSourceIn_C - tSourceOut_C);
  return steam.fromPressureEnthalpy(x.pSat_MPa, x.hInlet_kJkg + s.heat_kJh / x.steamFlow_kgh,
                                    s.outlet);
}

double evaporationStartSourceOutlet(const Exchanger& x) {
  return x.tSat_C + x.pinch_K - x.liquidHeat_kJh / x.sourceCapacity_kJhK();
}

bool correctEvaporationStart(const Exchanger& x, SteamTable& steam, Solution& s) {
  return rebalanceFromSource(x, evaporationStartSourceOutlet(x), steam, s);
}

// The source leaves the pinch above the water inlet.
bool correctColdEnd(const Exchanger& x, SteamTable& steam, Solution& s) {
  return rebalanceFromSource(x, x.tWaterIn_C + x.pinch_K, steam, s);
}

double coldEndHeat(const Exchanger& x) {
  return x.sourceCapacity_kJhK() * (x.tSourceIn_C - (x.tWaterIn_C + x.pinch_K));
}

// The search ends: an infeasible pass lowers the outlet enthalpy by a fixed step, and every state
// at or below the inlet enthalpy is feasible (the source then leaves no colder than it came and
// the steam no warmer than the water, which the callers have found more than the pinch apart), so
// each step size takes at most (h_start - h_in) / step + 1 passes, and there are seven sizes. A
// state outside the property range ends it through the failed property call.
bool searchParallelFlow(const Exchanger& x, SteamTable& steam, Solution& s) {
  constexpr double kFirstStep_kJkg = 200.0;
  constexpr double kShrink = 0.25;
  constexpr double kLastStep_kJkg = 0.1;
  if (s.tSourceOut_C - s.outlet.t_C >= x.pinch_K) return true;
  double step = kFirstStep_kJkg;
  for (;;) {
    const double hOutlet = s.outlet.h_kJkg - step;
    s.heat_kJh = x.steamFlow_kgh * (hOutlet - x.hInlet_kJkg);
    s.tSourceOut_C = x.sourceOutletAfter(s.heat_kJh);
    if (!steam.fromPressureEnthalpy(x.pSat_MPa, hOutlet, s.outlet)) return false;
    if (s.tSourceOut_C - s.outlet.t_C < x.pinch_K) continue;
    if (!(step > kLastStep_kJkg)) return true;
    s.outlet.h_kJkg += step;
    step *= kShrink;
  }
}

}  // namespace vx::components::pinch
