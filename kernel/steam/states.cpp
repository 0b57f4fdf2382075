// Newton refinement of states on the IAPWS-IF97 forward equations. In regions 1, 2 and 5 the
// unknown is T at fixed p (slope c_p, or c_p/T for entropy); in region 3 it is ρ at fixed T for
// given (T, p), and (ρ, T) for given (p, h) or (p, s). Each iteration ends with a step applied to
// the other properties with the first-order slopes at hand, which leaves an error of the order of
// the step squared without another evaluation: in regions 1, 2 and 5 once the step is below
// kStepTolerance, in region 3 once it is below kFirstOrderStep (about 1e-16 left). The saturated
// phases of region 3 start from tabulated densities (region3_saturation_table.h) close enough for
// one evaluation of the equation to finish them.
#include "kernel/steam/states.h"

#include <algorithm>
#include <cmath>

#include "kernel/steam/backward12.h"
#include "kernel/steam/backward3.h"
#include "kernel/steam/isobar.h"
#include "kernel/steam/region1.h"
#include "kernel/steam/region2.h"
#include "kernel/steam/region3.h"
#include "kernel/steam/region3_saturation_table.h"
#include "kernel/steam/region4.h"
#include "kernel/steam/region5.h"
#include "kernel/steam/region5_start.h"

namespace vornax::steam::detail {
namespace {

constexpr double kStepTolerance = 1e-9;
constexpr int kMaxSteps = 40;
// Near the critical point the density iteration converges only linearly.
constexpr int kMaxDensitySteps = 200;

template <unsigned Outputs>
IsobaricState evaluateGibbs(GibbsRegion region, double T_K, double p_MPa) noexcept {
  switch (region) {
    case GibbsRegion::One:
      return region1<Outputs>(T_K, p_MPa);
    case GibbsRegion::Two:
      return region2<Outputs>(T_K, p_MPa);
    case GibbsRegion::Five:
      break;
  }
  return region5(T_K, p_MPa);
}

// Where the Newton iteration on T starts: from the backward equations in regions 1 and 2, from
// fits of the region-5 equation in region 5, which has no backward equations.
double startFromEnthalpy(GibbsRegion region, double p_MPa, double h) noexcept {
  switch (region) {
    case GibbsRegion::One:
      return region1TemperatureFromEnthalpy(p_MPa, h);
    case GibbsRegion::Two:
      return region2TemperatureFromEnthalpy(p_MPa, h);
    case GibbsRegion::Five:
      break;
  }
  return region5StartFromEnthalpy(p_MPa, h);
}

double startFromEntropy(GibbsRegion region, double p_MPa, double s) noexcept {
  switch (region) {
    case GibbsRegion::One:
      return region1TemperatureFromEntropy(p_MPa, s);
    case GibbsRegion::Two:
      return region2TemperatureFromEntropy(p_MPa, s);
    case GibbsRegion::Five:
      break;
  }
  return region5StartFromEntropy(p_MPa, s);
}

bool converged(double step, double value) noexcept {
  return std::fabs(step) <= kStepTolerance * std::fabs(value);
}

// Solves the 2×2 system [a b; c d]·(x, y) = (e, f) by Cramer's rule.
bool solve2x2(double a, double b, double c, double d, double e, double f, double& x,
              double& y) noexcept {
  const double det = a * d - b * c;
  if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
  x = (e * d - b * f) / det;
  y = (a * f - c * e) / det;
  return std::isfinite(x) && std::isfinite(y);
}

// Very close to the critical point (within about 1e-5 MPa of p_c) the isotherm of the region-3
// equation at T_s(p) is so flat that one branch may not reach p_s(T) at all: the vapour branch
// tops out, or the liquid branch bottoms out, a few 1e-9 MPa short. The Newton iteration then runs
// into the spinodal. Here the state is the point of the branch closest to p, the spinodal itself,
// found by bisection on the sign of (∂p/∂ρ)_T between the last density on the branch and the first
// one beyond it; if the branch does cross p between the two, the crossing is taken instead.
Status closestOnBranch(double T_K, double p_MPa, double rhoOnBranch, double rhoBeyond,
                       PhaseState& state) noexcept {
  double inside = rhoOnBranch;
  double outside = rhoBeyond;
  for (int step = 0; step < 200 && std::fabs(outside - inside) > 1e-13 * inside; ++step) {
    const double middle = 0.5 * (inside + outside);
    (region3Pressure(middle, T_K).dpdrho > 0.0 ? inside : outside) = middle;
  }
  double rho = inside;
  const double startResidual = region3Pressure(rhoOnBranch, T_K).p - p_MPa;
  if ((region3Pressure(rho, T_K).p - p_MPa) * startResidual < 0.0) {
    // p(ρ) is monotonic between the two: bisect for the crossing.
    double a = rhoOnBranch;
    double b = rho;
    for (int step = 0; step < 200 && std::fabs(b - a) > 1e-13 * a; ++step) {
      const double middle = 0.5 * (a + b);
      ((region3Pressure(middle, T_K).p - p_MPa) * startResidual > 0.0 ? a : b) = middle;
    }
    rho = 0.5 * (a + b);
  }
  const Region3State r = region3(rho, T_K);
  state = {T_K, r.h, r.s, 1.0 / rho};
  return Status::Ok;
}

// Newton steps on p(ρ, T) = p. While the steps are large they need only p and its slope. Once a
// step has come below kCloseIn, the next one is expected below kFirstOrderStep (the convergence
// is quadratic), so the equation is then evaluated in full: if its step is that small, it is
// applied to h and s with the first-order slopes at hand, which leaves an error of the order of
// the step squared, and the iteration ends with no further evaluation. A start known to be that
// close (`closeStart`) goes straight to the full evaluation.
constexpr double kCloseIn = 1e-5;
constexpr double kFirstOrderStep = 1e-8;

Status region3StateFromDensity(double T_K, double p_MPa, double rho, PhaseState& state,
                               bool closeStart = false) noexcept {
  double rhoOnBranch = 0.0;  // last density with (∂p/∂ρ)_T > 0
  double previousStep = 0.0;
  double previousResidual = 0.0;
  bool closeIn = closeStart;
  for (int step = 0; step < kMaxDensitySteps; ++step) {
    Region3State full{};
    Region3Pressure r{};
    if (closeIn) {
      full = region3(rho, T_K);
      r = {full.p, full.dpdrho};
    } else {
      r = region3Pressure(rho, T_K);
    }
    if (!(r.dpdrho > 0.0)) {
      // Inside the spinodal: the iteration has left the branch it started on.
      if (!(rhoOnBranch > 0.0)) return Status::NoConvergence;
      return closestOnBranch(T_K, p_MPa, rhoOnBranch, rho, state);
    }
    rhoOnBranch = rho;
    const double residual = p_MPa - r.p;
    const double dRho = residual / r.dpdrho;
    if (!std::isfinite(dRho)) return Status::NoConvergence;
    if (closeIn && std::fabs(dRho) <= kFirstOrderStep * rho) {
      state = {T_K, full.h + full.dhdrho * dRho, full.s + full.dsdrho * dRho, 1.0 / (rho + dRho)};
      return Status::Ok;
    }
    // Near the critical point (∂p/∂ρ)_T → 0 and the steps stall at the rounding noise of p
    // before they fall below the tolerance: once the residual is down to 1e-12·p and it changes
    // sign or the step no longer shrinks (where a slow but steady approach does neither), the
    // density is as good as double arithmetic allows.
    const bool stalled =
        step > 0 && std::fabs(residual) <= 1e-12 * p_MPa &&
        (residual * previousResidual < 0.0 || std::fabs(dRho) >= std::fabs(previousStep));
    rho += dRho;
    if (!(rho > 0.0)) return Status::NoConvergence;
    if (converged(dRho, rho) || stalled) {
      const Region3State final = region3(rho, T_K);
      state = {T_K, final.h, final.s, 1.0 / rho};
      return Status::Ok;
    }
    closeIn = std::fabs(dRho) <= kCloseIn * rho;
    previousStep = dRho;
    previousResidual = residual;
  }
  return Status::NoConvergence;
}

// Estrin's scheme for a polynomial of degree 10.
double polynomial10(const double* c, double t) noexcept {
  const double t2 = t * t;
  const double t4 = t2 * t2;
  const double t8 = t4 * t4;
  const double low = (c[0] + c[1] * t) + (c[2] + c[3] * t) * t2;
  const double middle = (c[4] + c[5] * t) + (c[6] + c[7] * t) * t2;
  const double high = (c[8] + c[9] * t) + c[10] * t2;
  return low + middle * t4 + high * t8;
}

// Where a pressure lies in the tables of the saturated phases of region 3 (polynomials in
// w = √(22.064 MPa − p)): false above their range.
struct TablePosition {
  int part;
  double t;
};
bool region3TablePosition(double p_MPa, TablePosition& at) noexcept {
  namespace table = region3_saturation_table;
  if (!(p_MPa <= table::kHighestPressure_MPa)) return false;
  const double w = std::sqrt(table::kCriticalPressure_MPa - p_MPa);
  const double position = (table::kHighestW - w) / table::kPartWidth;
  // Rounding at the two ends may put the position a hair outside the parts.
  at.part = std::clamp(static_cast<int>(position), 0, table::kParts - 1);
  at.t = 1.0 - 2.0 * (position - at.part);
  return true;
}

// A tabulated value of one saturated phase, to about 1e-11.
double tabulated(
    const double (&rows)[region3_saturation_table::kParts][region3_saturation_table::kDegree + 1],
    const TablePosition& at) noexcept {
  static_assert(region3_saturation_table::kDegree == 10);
  return polynomial10(rows[at.part], at.t);
}

// A saturated phase of region 3. From the table its density is close enough for one evaluation
// of the equation to finish it (should that step be larger than expected, the Newton iteration
// goes on from there); above the table the iteration starts from the backward equation's volume.
Status region3SaturatedState(double T_K, double p_MPa, SaturationSide side,
                             PhaseState& state) noexcept {
  namespace table = region3_saturation_table;
  if (TablePosition at{}; region3TablePosition(p_MPa, at)) {
    const double rho = tabulated(
        side == SaturationSide::Liquid ? table::kLiquidDensity : table::kVapourDensity, at);
    return region3StateFromDensity(T_K, p_MPa, rho, state, true);
  }
  return region3StateFromDensity(T_K, p_MPa, 1.0 / region3SaturatedVolume(p_MPa, T_K, side), state);
}

// ln((ρ + Δρ)/ρc) from ln(ρ/ρc): for |Δρ/ρ| up to 1e-4 the series of ln(1 + r) to r³ is exact to
// 3e-17, for larger steps the logarithm is formed anew.
double nextLogarithm(double logDelta, double rho, double dRho) noexcept {
  const double r = dRho / rho;
  if (!(std::fabs(r) <= 1e-4)) return std::log((rho + dRho) / kRhoc);
  return logDelta + r * (1.0 - r * (0.5 - r * (1.0 / 3.0)));
}

// Two-dimensional Newton on (ρ, T) for given p and a second property y (h or s); `pick` takes y
// and its two slopes out of the region-3 state.
template <class Pick>
Status region3StateFrom(double p_MPa, double y, Region3Guess guess, Pick pick,
                        PhaseState& state) noexcept {
  double rho = 1.0 / guess.v;
  double T = guess.T_K;
  double logDelta = std::log(rho / kRhoc);
  for (int step = 0; step < kMaxSteps; ++step) {
    const Region3State r = region3(rho, T, logDelta);
    double value = 0.0;
    double dValueDrho = 0.0;
    double dValueDT = 0.0;
    pick(r, value, dValueDrho, dValueDT);
    double dRho = 0.0;
    double dT = 0.0;
    if (!solve2x2(r.dpdrho, r.dpdT, dValueDrho, dValueDT, p_MPa - r.p, y - value, dRho, dT)) {
      return Status::NoConvergence;
    }
    if (std::fabs(dRho) <= kFirstOrderStep * rho && std::fabs(dT) <= kFirstOrderStep * T) {
      rho += dRho;
      T += dT;
      // The given property is exact by construction; the other one gets the first-order step.
      state.T_K = T;
      state.v = 1.0 / rho;
      state.h = r.h + r.dhdrho * dRho + r.dhdT * dT;
      state.s = r.s + r.dsdrho * dRho + r.dsdT * dT;
      return Status::Ok;
    }
    logDelta = nextLogarithm(logDelta, rho, dRho);
    rho += dRho;
    T += dT;
    if (!(rho > 0.0) || !(T > 0.0)) return Status::NoConvergence;
  }
  return Status::NoConvergence;
}

// The first Newton step needs only the property and c_p: from the backward equations T is some
// millikelvin off, so that step never ends the iteration. The later ones evaluate everything,
// since any of them may be the last, unless only the temperature is wanted: then h and c_p are
// all any step needs. Every step is at the same pressure, so the region's factors of the pressure
// are formed once.
template <Wanted Of, class Region>
Status newtonOnEnthalpy(const Region& region, double T, double h, PhaseState& state) noexcept {
  constexpr unsigned kStepOutputs =
      Of == Wanted::TemperatureOnly ? (kEnthalpy | kHeatCapacity) : kAllOutputs;
  const IsobaricState first = region.template at<kEnthalpy | kHeatCapacity>(T);
  T += (h - first.h) / first.cp;
  for (int step = 0; step < kMaxSteps && T > 0.0; ++step) {
    const IsobaricState g = region.template at<kStepOutputs>(T);
    const double dT = (h - g.h) / g.cp;
    if (!std::isfinite(dT)) return Status::NoConvergence;
    if (converged(dT, T)) {
      if constexpr (Of == Wanted::TemperatureOnly) {
        state = {T + dT, h, std::nan(""), std::nan("")};
      } else {
        state = {T + dT, h, g.s + g.cp * dT / T, g.v + g.dvdT * dT};
      }
      return Status::Ok;
    }
    T += dT;
  }
  return Status::NoConvergence;
}

template <class Region>
Status newtonOnEntropy(const Region& region, double T, double s, PhaseState& state) noexcept {
  const IsobaricState first = region.template at<kEntropy | kHeatCapacity>(T);
  T += (s - first.s) * T / first.cp;
  for (int step = 0; step < kMaxSteps && T > 0.0; ++step) {
    const IsobaricState g = region.template at<kAllOutputs>(T);
    const double dT = (s - g.s) * T / g.cp;
    if (!std::isfinite(dT)) return Status::NoConvergence;
    if (converged(dT, T)) {
      state = {T + dT, g.h + g.cp * dT, s, g.v + g.dvdT * dT};
      return Status::Ok;
    }
    T += dT;
  }
  return Status::NoConvergence;
}

// Calls solve(equation) with the equation of the region bound to the isobar's pressure.
template <class Solve>
Status withRegionAtPressure(GibbsRegion region, Isobar& isobar, Solve solve) noexcept {
  switch (region) {
    case GibbsRegion::One:
      return solve(isobar.region1());
    case GibbsRegion::Two:
      return solve(isobar.region2());
    case GibbsRegion::Five:
      break;
  }
  return solve(Region5AtPressure(isobar.pressure()));
}

}  // namespace

PhaseState gibbsState(GibbsRegion region, double T_K, double p_MPa) noexcept {
  const IsobaricState g = evaluateGibbs<kProperties>(region, T_K, p_MPa);
  return {T_K, g.h, g.s, g.v};
}

Status region3StateAt(double T_K, double p_MPa, SaturationSide side, PhaseState& state) noexcept {
  return region3StateFromDensity(T_K, p_MPa, 1.0 / region3BackwardVolume(p_MPa, T_K, side), state);
}

Status gibbsStateFromEnthalpy(GibbsRegion region, Isobar& isobar, double h, PhaseState& state,
                              Wanted wanted) noexcept {
  const double start = startFromEnthalpy(region, isobar.pressure(), h);
  return withRegionAtPressure(region, isobar, [&](const auto& equation) {
    return wanted == Wanted::TemperatureOnly
               ? newtonOnEnthalpy<Wanted::TemperatureOnly>(equation, start, h, state)
               : newtonOnEnthalpy<Wanted::Everything>(equation, start, h, state);
  });
}

Status gibbsStateFromEntropy(GibbsRegion region, Isobar& isobar, double s,
                             PhaseState& state) noexcept {
  const double start = startFromEntropy(region, isobar.pressure(), s);
  return withRegionAtPressure(region, isobar, [&](const auto& equation) {
    return newtonOnEntropy(equation, start, s, state);
  });
}

Status region3StateFromEnthalpy(double p_MPa, double h, PhaseState& state) noexcept {
  const auto pickEnthalpy = [](const Region3State& r, double& value, double& dRho, double& dT) {
    value = r.h;
    dRho = r.dhdrho;
    dT = r.dhdT;
  };
  return region3StateFrom(p_MPa, h, region3FromEnthalpy(p_MPa, h), pickEnthalpy, state);
}

Status region3StateFromEntropy(double p_MPa, double s, PhaseState& state) noexcept {
  const auto pickEntropy = [](const Region3State& r, double& value, double& dRho, double& dT) {
    value = r.s;
    dRho = r.dsdrho;
    dT = r.dsdT;
  };
  return region3StateFrom(p_MPa, s, region3FromEntropy(p_MPa, s), pickEntropy, state);
}

Status saturatedPhase(double T_K, double p_MPa, SaturationSide side, PhaseState& phase) noexcept {
  const bool liquid = side == SaturationSide::Liquid;
  if (saturationInRegions12(T_K)) {
    const IsobaricState g =
        liquid ? region1<kProperties>(T_K, p_MPa) : region2<kProperties>(T_K, p_MPa);
    phase = {T_K, g.h, g.s, g.v};
    return Status::Ok;
  }
  // Region 3: p_s and T_s from region 4, the density from the region-3 equation on the branch of
  // the phase.
  phase = {};
  return region3SaturatedState(T_K, p_MPa, side, phase);
}

Status saturationStates(double T_K, double p_MPa, SaturationStates& states,
                        SaturatedPhases phases) noexcept {
  states = {};
  if (phases != SaturatedPhases::Vapour) {
    const Status status = saturatedPhase(T_K, p_MPa, SaturationSide::Liquid, states.liquid);
    if (status != Status::Ok) return status;
  }
  if (phases != SaturatedPhases::Liquid) {
    return saturatedPhase(T_K, p_MPa, SaturationSide::Vapour, states.vapour);
  }
  return Status::Ok;
}

Status saturationEnthalpies(double T_K, double p_MPa, double& hLiquid, double& hVapour) noexcept {
  if (saturationInRegions12(T_K)) {
    hLiquid = region1<kEnthalpy>(T_K, p_MPa).h;
    hVapour = region2<kEnthalpy>(T_K, p_MPa).h;
    return Status::Ok;
  }
  SaturationStates states{};
  const Status status = saturationStates(T_K, p_MPa, states, SaturatedPhases::Both);
  if (status != Status::Ok) return status;
  hLiquid = states.liquid.h;
  hVapour = states.vapour.h;
  return Status::Ok;
}

namespace {

// Critical enthalpy and entropy of IAPWS-IF97: h_f and s_f rise to them, h_g and s_g fall to them.
constexpr double kCriticalEnthalpy = 2087.546845;      // kJ/kg
constexpr double kCriticalEntropy = 4.41202148223476;  // kJ/(kg·K)

}  // namespace

// Only the enthalpy of a saturated phase, for the quality of a state that it does not classify:
// in region 3 from the table when there is one, otherwise from the equation.
Status saturatedEnthalpyForQuality(double Ts_K, double p_MPa, SaturationSide side,
                                   double& h) noexcept {
  const bool liquid = side == SaturationSide::Liquid;
  if (saturationInRegions12(Ts_K)) {
    h = liquid ? region1<kEnthalpy>(Ts_K, p_MPa).h : region2<kEnthalpy>(Ts_K, p_MPa).h;
    return Status::Ok;
  }
  namespace table = region3_saturation_table;
  if (TablePosition at{}; region3TablePosition(p_MPa, at)) {
    h = tabulated(liquid ? table::kLiquidEnthalpy : table::kVapourEnthalpy, at);
    return Status::Ok;
  }
  PhaseState state{};
  const Status status = region3SaturatedState(Ts_K, p_MPa, side, state);
  h = state.h;
  return status;
}

// In region 3 a given value farther than this (relative) from the tabulated saturated one lies on
// the same side of the saturated value of the equation: the tables are good to 1e-11.
constexpr double kClearlyOffTheLine = 1e-9;

// A single-phase state of region 3 that lies clearly beyond one of the tabulated saturated phases:
// its h_f, s_f, h_g and s_g from the tables, which then decide nothing but its side and quality.
bool clearlySinglePhaseInRegion3(double p_MPa, GivenProperty given, double value,
                                 SaturationStates& states) noexcept {
  namespace table = region3_saturation_table;
  TablePosition at{};
  if (!region3TablePosition(p_MPa, at)) return false;
  const bool entropy = given == GivenProperty::Entropy;
  const double liquid = tabulated(entropy ? table::kLiquidEntropy : table::kLiquidEnthalpy, at);
  const double vapour = tabulated(entropy ? table::kVapourEntropy : table::kVapourEnthalpy, at);
  if (!(value < liquid * (1.0 - kClearlyOffTheLine) ||
        value > vapour * (1.0 + kClearlyOffTheLine))) {
    return false;
  }
  states.liquid.h = tabulated(table::kLiquidEnthalpy, at);
  states.liquid.s = tabulated(table::kLiquidEntropy, at);
  states.vapour.h = tabulated(table::kVapourEnthalpy, at);
  states.vapour.s = tabulated(table::kVapourEntropy, at);
  return true;
}

Status saturationForState(Isobar& isobar, GivenProperty given, double value, double& Ts_K,
                          SaturationStates& states) noexcept {
  Ts_K = isobar.saturationTemperature();
  const bool entropy = given == GivenProperty::Entropy;
  if (!entropy && value > kEnthalpyAboveEverySaturatedVapour) {
    const Status status = isobar.enthalpyForQuality(SaturationSide::Liquid, states.liquid.h);
    if (status != Status::Ok) return status;
    return isobar.enthalpyForQuality(SaturationSide::Vapour, states.vapour.h);
  }
  if (!saturationInRegions12(Ts_K) &&
      clearlySinglePhaseInRegion3(isobar.pressure(), given, value, states)) {
    return Status::Ok;
  }
  const bool liquidFirst = value < (entropy ? kCriticalEntropy : kCriticalEnthalpy);
  const auto of = [entropy](const PhaseState& phase) { return entropy ? phase.s : phase.h; };
  const SaturationSide first = liquidFirst ? SaturationSide::Liquid : SaturationSide::Vapour;
  const SaturationSide second = liquidFirst ? SaturationSide::Vapour : SaturationSide::Liquid;
  PhaseState& firstPhase = liquidFirst ? states.liquid : states.vapour;
  PhaseState& secondPhase = liquidFirst ? states.vapour : states.liquid;
  states = {};
  Status status = isobar.saturatedPhase(first, firstPhase);
  if (status != Status::Ok) return status;
  if (liquidFirst ? value < of(states.liquid) : value > of(states.vapour)) {
    return isobar.enthalpyForQuality(second, secondPhase.h);
  }
  // Wet steam or the phase beyond the one formed: the other phase in full.
  return isobar.saturatedPhase(second, secondPhase);
}

Status saturationEnthalpiesForQuality(double Ts_K, double p_MPa, double& hLiquid,
                                      double& hVapour) noexcept {
  const Status status = saturatedEnthalpyForQuality(Ts_K, p_MPa, SaturationSide::Liquid, hLiquid);
  if (status != Status::Ok) return status;
  return saturatedEnthalpyForQuality(Ts_K, p_MPa, SaturationSide::Vapour, hVapour);
}

Status saturationAtPressure(double p_MPa, double& Ts_K, SaturationStates& states,
                            SaturatedPhases phases) noexcept {
  Ts_K = saturationTemperature(p_MPa);
  return saturationStates(Ts_K, p_MPa, states, phases);
}

Status saturationEnthalpiesAtPressure(double p_MPa, double& Ts_K, double& hLiquid,
                                      double& hVapour) noexcept {
  Ts_K = saturationTemperature(p_MPa);
  return saturationEnthalpies(Ts_K, p_MPa, hLiquid, hVapour);
}

}  // namespace vornax::steam::detail
