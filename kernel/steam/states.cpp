// Newton refinement of states on the IAPWS-IF97 forward equations. In regions 1, 2 and 5 the
// unknown is T at fixed p (slope c_p, or c_p/T for entropy); in region 3 it is ρ at fixed T for
// given (T, p), and (ρ, T) for given (p, h) or (p, s). An iteration stops once its last step is
// below kStepTolerance relative. In regions 1, 2, 5 and for region 3 at (p, h) or (p, s) that
// last step is then applied to the other properties with the first-order slopes at hand, which
// leaves an error of the order of the step squared (about 1e-14) without another evaluation; the
// density iteration at (T, p) evaluates h and s once at the density found.
#include "kernel/steam/states.h"

#include <cmath>

#include "kernel/steam/backward12.h"
#include "kernel/steam/backward3.h"
#include "kernel/steam/region1.h"
#include "kernel/steam/region2.h"
#include "kernel/steam/region3.h"
#include "kernel/steam/region4.h"
#include "kernel/steam/region5.h"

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

// Where the Newton iteration on T starts. Region 5 has no backward equation; it starts at its
// lower end, from where h(T) and s(T) are smooth and nearly linear.
double startFromEnthalpy(GibbsRegion region, double p_MPa, double h) noexcept {
  switch (region) {
    case GibbsRegion::One:
      return region1TemperatureFromEnthalpy(p_MPa, h);
    case GibbsRegion::Two:
      return region2TemperatureFromEnthalpy(p_MPa, h);
    case GibbsRegion::Five:
      break;
  }
  return kTmax_K;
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
  return kTmax_K;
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

// Newton steps on p(ρ, T) = p need only p and its slope; h and s are evaluated once, at the
// density found.
Status region3StateFromDensity(double T_K, double p_MPa, double rho, PhaseState& state) noexcept {
  double rhoOnBranch = 0.0;  // last density with (∂p/∂ρ)_T > 0
  double previousStep = 0.0;
  double previousResidual = 0.0;
  for (int step = 0; step < kMaxDensitySteps; ++step) {
    const Region3Pressure r = region3Pressure(rho, T_K);
    if (!(r.dpdrho > 0.0)) {
      // Inside the spinodal: the iteration has left the branch it started on.
      if (!(rhoOnBranch > 0.0)) return Status::NoConvergence;
      return closestOnBranch(T_K, p_MPa, rhoOnBranch, rho, state);
    }
    rhoOnBranch = rho;
    const double residual = p_MPa - r.p;
    const double dRho = residual / r.dpdrho;
    if (!std::isfinite(dRho)) return Status::NoConvergence;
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
    previousStep = dRho;
    previousResidual = residual;
  }
  return Status::NoConvergence;
}

// Two-dimensional Newton on (ρ, T) for given p and a second property y (h or s); `pick` takes y
// and its two slopes out of the region-3 state.
template <class Pick>
Status region3StateFrom(double p_MPa, double y, Region3Guess guess, Pick pick,
                        PhaseState& state) noexcept {
  double rho = 1.0 / guess.v;
  double T = guess.T_K;
  for (int step = 0; step < kMaxSteps; ++step) {
    const Region3State r = region3(rho, T);
    double value = 0.0;
    double dValueDrho = 0.0;
    double dValueDT = 0.0;
    pick(r, value, dValueDrho, dValueDT);
    double dRho = 0.0;
    double dT = 0.0;
    if (!solve2x2(r.dpdrho, r.dpdT, dValueDrho, dValueDT, p_MPa - r.p, y - value, dRho, dT)) {
      return Status::NoConvergence;
    }
    if (converged(dRho, rho) && converged(dT, T)) {
      rho += dRho;
      T += dT;
      // The given property is exact by construction; the other one gets the first-order step.
      state.T_K = T;
      state.v = 1.0 / rho;
      state.h = r.h + r.dhdrho * dRho + r.dhdT * dT;
      state.s = r.s + r.dsdrho * dRho + r.dsdT * dT;
      return Status::Ok;
    }
    rho += dRho;
    T += dT;
    if (!(rho > 0.0) || !(T > 0.0)) return Status::NoConvergence;
  }
  return Status::NoConvergence;
}

// Region 5 has no factors worth sharing: its residual part has six terms.
struct Region5AtPressure {
  double p_MPa;

  template <unsigned Outputs>
  IsobaricState at(double T_K) const noexcept {
    return region5(T_K, p_MPa);
  }
};

// The first Newton step needs only the property and c_p: from the backward equations T is some
// millikelvin off, so that step never ends the iteration. The later ones evaluate everything,
// since any of them may be the last. Every step is at the same pressure, so the region's factors
// of the pressure are formed once.
template <class Region>
Status newtonOnEnthalpy(const Region& region, double T, double h, PhaseState& state) noexcept {
  const IsobaricState first = region.template at<kEnthalpy | kHeatCapacity>(T);
  T += (h - first.h) / first.cp;
  for (int step = 0; step < kMaxSteps && T > 0.0; ++step) {
    const IsobaricState g = region.template at<kAllOutputs>(T);
    const double dT = (h - g.h) / g.cp;
    if (!std::isfinite(dT)) return Status::NoConvergence;
    if (converged(dT, T)) {
      state = {T + dT, h, g.s + g.cp * dT / T, g.v + g.dvdT * dT};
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

// Calls solve(equation) with the equation of the region bound to the pressure.
template <class Solve>
Status withRegionAtPressure(GibbsRegion region, double p_MPa, Solve solve) noexcept {
  switch (region) {
    case GibbsRegion::One:
      return solve(Region1AtPressure(p_MPa));
    case GibbsRegion::Two:
      return solve(Region2AtPressure(p_MPa));
    case GibbsRegion::Five:
      break;
  }
  return solve(Region5AtPressure{p_MPa});
}

}  // namespace

PhaseState gibbsState(GibbsRegion region, double T_K, double p_MPa) noexcept {
  const IsobaricState g = evaluateGibbs<kProperties>(region, T_K, p_MPa);
  return {T_K, g.h, g.s, g.v};
}

Status region3StateAt(double T_K, double p_MPa, SaturationSide side, PhaseState& state) noexcept {
  return region3StateFromDensity(T_K, p_MPa, 1.0 / region3BackwardVolume(p_MPa, T_K, side), state);
}

Status gibbsStateFromEnthalpy(GibbsRegion region, double p_MPa, double h,
                              PhaseState& state) noexcept {
  const double start = startFromEnthalpy(region, p_MPa, h);
  return withRegionAtPressure(region, p_MPa, [&](const auto& equation) {
    return newtonOnEnthalpy(equation, start, h, state);
  });
}

Status gibbsStateFromEntropy(GibbsRegion region, double p_MPa, double s,
                             PhaseState& state) noexcept {
  const double start = startFromEntropy(region, p_MPa, s);
  return withRegionAtPressure(region, p_MPa, [&](const auto& equation) {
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

Status saturationStates(double T_K, double p_MPa, SaturationStates& states,
                        SaturatedPhases phases) noexcept {
  const bool liquid = phases != SaturatedPhases::Vapour;
  const bool vapour = phases != SaturatedPhases::Liquid;
  states = {};
  if (p_MPa <= kPsat623_MPa) {
    if (liquid) {
      const IsobaricState g = region1<kProperties>(T_K, p_MPa);
      states.liquid = {T_K, g.h, g.s, g.v};
    }
    if (vapour) {
      const IsobaricState g = region2<kProperties>(T_K, p_MPa);
      states.vapour = {T_K, g.h, g.s, g.v};
    }
    return Status::Ok;
  }
  // Region 3: p_s and T_s from region 4, the densities from the region-3 equation on the branch
  // where the backward volume puts them.
  if (liquid) {
    const double v = region3SaturatedVolume(p_MPa, T_K, SaturationSide::Liquid);
    const Status status = region3StateFromDensity(T_K, p_MPa, 1.0 / v, states.liquid);
    if (status != Status::Ok) return status;
  }
  if (vapour) {
    const double v = region3SaturatedVolume(p_MPa, T_K, SaturationSide::Vapour);
    return region3StateFromDensity(T_K, p_MPa, 1.0 / v, states.vapour);
  }
  return Status::Ok;
}

Status saturationEnthalpies(double T_K, double p_MPa, double& hLiquid, double& hVapour) noexcept {
  if (p_MPa <= kPsat623_MPa) {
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
