// The steam property service: `evaluate` takes the two given slots of the 7-slot property vector,
// decides the phase and the IAPWS-IF97 region, solves for the state and fills the other slots.
// The phase is always decided on the saturation line of the forward equations: h (or s) is
// compared with h_f(p) and h_g(p) evaluated at T_s(p), and T with T_s(p), so that states a hair
// off saturation land on the side they belong to. The quality below the saturation limit is the
// extended quality x = (h − h_f)/(h_g − h_f), exactly 0 and 1 on the saturation lines; at higher
// pressures it is −1 below the critical temperature and 2 at or above it.
#include "kernel/steam/steam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/steam/boundaries.h"
#include "kernel/steam/if97.h"
#include "kernel/steam/isobar.h"
#include "kernel/steam/region1.h"
#include "kernel/steam/region2.h"
#include "kernel/steam/region4.h"
#include "kernel/steam/region5.h"
#include "kernel/steam/states.h"

namespace vornax::steam {
namespace {

using detail::GibbsRegion;
using detail::Isobar;
using detail::PhaseState;
using detail::SaturationSide;
using detail::SaturationStates;
using detail::Wanted;

// Positions in the property vector.
enum Slot { kTemperature = 0, kPressure, kEnthalpy, kEntropy, kQuality, kVolume, kUnused };

struct Answer {
  double T_K;
  double p_MPa;
  double h;
  double s;
  double x;
  double v;
};

constexpr double kMinTemperature_C = 0.0;
constexpr double kMaxTemperature_C = 800.0;
constexpr double kMaxTemperatureRegion5_C = 2000.0;
constexpr double kMinTemperatureSaturation_C = -40.0;
constexpr double kCriticalTemperature_C = 373.946;
// Temperatures are accepted this far beyond the limits of flag 12, so that a temperature that
// flags 23 or 24 found at the edge of the range (0 °C, 800 °C, 2000 °C) can be passed back.
constexpr double kTemperatureSlack_C = 1e-9;

// Cheap screens before the exact range limits are evaluated: h_1(273.15 K, p) never exceeds
// 95.39 kJ/kg, h at the upper temperature limit is never below 3715.19 kJ/kg (at 100 MPa),
// s_1(273.15 K, p) never exceeds 0.00048 kJ/(kg·K), s at the upper temperature limit never falls
// below 6.0405 kJ/(kg·K).
constexpr double kEnthalpyAlwaysAboveMinimum = 96.0;
constexpr double kEnthalpyAlwaysBelowMaximum = 3715.0;
constexpr double kEntropyAlwaysAboveMinimum = 0.001;
constexpr double kEntropyAlwaysBelowMaximum = 6.04;

bool belowSaturationLimit(double p_MPa) noexcept {
  return p_MPa < detail::kPsatMax_MPa;
}

bool pressureInRange(double p_MPa) noexcept {
  return p_MPa >= detail::kTriplePressure_MPa && p_MPa <= detail::kPmax_MPa;
}

bool qualityInRange(double x) noexcept {
  return x >= 0.0 && x <= 1.0;
}

double supercriticalQuality(double T_K) noexcept {
  return T_K < detail::kTc_K ? -1.0 : 2.0;
}

Answer answerFrom(const PhaseState& state, double p_MPa, double x) noexcept {
  return {state.T_K, p_MPa, state.h, state.s, x, state.v};
}

// The phases a saturated mixture of quality x needs.
detail::SaturatedPhases phasesFor(double x) noexcept {
  if (x == 0.0) return detail::SaturatedPhases::Liquid;
  if (x == 1.0) return detail::SaturatedPhases::Vapour;
  return detail::SaturatedPhases::Both;
}

// The saturated mixture of quality x; (1 − x)·a + x·b keeps x = 0 and x = 1 exact (and a phase
// left zero for them does not count).
Answer mixture(const SaturationStates& sat, double T_K, double p_MPa, double x) noexcept {
  const double y = 1.0 - x;
  return {T_K,
          p_MPa,
          y * sat.liquid.h + x * sat.vapour.h,
          y * sat.liquid.s + x * sat.vapour.s,
          x,
          y * sat.liquid.v + x * sat.vapour.v};
}

// ---- given temperature and pressure ------------------------------------------------------------

Status liquidAt(double T_K, double p_MPa, PhaseState& state) noexcept {
  if (T_K <= detail::kT13_K) {
    state = detail::gibbsState(GibbsRegion::One, T_K, p_MPa);
    return Status::Ok;
  }
  return detail::region3StateAt(T_K, p_MPa, SaturationSide::Liquid, state);
}

bool region3Fluid(double T_K, double p_MPa) noexcept {
  return T_K > detail::kT13_K && T_K <= detail::kT23max_K && p_MPa > detail::b23Pressure(T_K);
}

// Vapour or supercritical fluid outside region 1.
Status fluidAt(double T_K, double p_MPa, bool region5, PhaseState& state) noexcept {
  if (region5) {
    state = detail::gibbsState(GibbsRegion::Five, T_K, p_MPa);
    return Status::Ok;
  }
  if (region3Fluid(T_K, p_MPa)) {
    return detail::region3StateAt(T_K, p_MPa, SaturationSide::Vapour, state);
  }
  state = detail::gibbsState(GibbsRegion::Two, T_K, p_MPa);
  return Status::Ok;
}

// Up to p_s(623.15 K) a liquid (region 1) or a steam state of region 2, and the saturated liquid
// and vapour for its quality, come from the same two equations at the same pressure: their factors
// of the pressure are formed once. The results are bit for bit those of separate evaluations.
Answer gibbsStateWithQuality(double T_K, double Ts_K, double p_MPa, bool liquid) noexcept {
  const detail::Region1AtPressure one(p_MPa);
  const detail::Region2AtPressure two(p_MPa);
  const detail::IsobaricState g =
      liquid ? one.at<detail::kProperties>(T_K) : two.at<detail::kProperties>(T_K);
  const double hLiquid = one.at<detail::kEnthalpy>(Ts_K).h;
  const double hVapour = two.at<detail::kEnthalpy>(Ts_K).h;
  const double x = (g.h - hLiquid) / (hVapour - hLiquid);
  // The side is decided by T against T_s; the clamp keeps rounding at a region boundary from
  // contradicting it.
  return {T_K, p_MPa, g.h, g.s, liquid ? std::min(x, 0.0) : std::max(x, 1.0), g.v};
}

Status temperaturePressure(double T_C, double p_MPa, Answer& answer) noexcept {
  if (!pressureInRange(p_MPa) || !(T_C >= kMinTemperature_C - kTemperatureSlack_C &&
                                   T_C <= kMaxTemperatureRegion5_C + kTemperatureSlack_C)) {
    return Status::OutOfRange;
  }
  const bool region5 = T_C > kMaxTemperature_C + kTemperatureSlack_C;
  if (region5 && p_MPa > detail::kPmaxRegion5_MPa) return Status::OutOfRange;
  const double T_K = T_C + detail::kZeroCelsius_K;
  PhaseState state{};
  if (!belowSaturationLimit(p_MPa)) {
    const Status status =
        T_K <= detail::kT13_K ? liquidAt(T_K, p_MPa, state) : fluidAt(T_K, p_MPa, region5, state);
    answer = answerFrom(state, p_MPa, supercriticalQuality(T_K));
    return status;
  }
  // Classified in °C against the same T_s(p) that flag 25 returns in slot 1.
  const double Ts_K = detail::saturationTemperature(p_MPa);
  const double Ts_C = Ts_K - detail::kZeroCelsius_K;
  if (T_C == Ts_C) {
    SaturationStates sat{};
    const Status status =
        detail::saturationStates(Ts_K, p_MPa, sat, detail::SaturatedPhases::Liquid);
    answer = answerFrom(sat.liquid, p_MPa, 0.0);
    return status;
  }
  const bool liquid = T_C < Ts_C;
  if (detail::saturationInRegions12(Ts_K) && !region5 && (liquid || !region3Fluid(T_K, p_MPa))) {
    answer = gibbsStateWithQuality(T_K, Ts_K, p_MPa, liquid);
    return Status::Ok;
  }
  Status status = liquid ? liquidAt(T_K, p_MPa, state) : fluidAt(T_K, p_MPa, region5, state);
  if (status != Status::Ok) return status;
  double hLiquid = 0.0;
  double hVapour = 0.0;
  status = detail::saturationEnthalpiesForQuality(Ts_K, p_MPa, hLiquid, hVapour);
  const double x = (state.h - hLiquid) / (hVapour - hLiquid);
  // The side is decided by T against T_s; the clamp keeps rounding at a region boundary from
  // contradicting it.
  answer = answerFrom(state, p_MPa, liquid ? std::min(x, 0.0) : std::max(x, 1.0));
  return status;
}

// ---- given pressure and enthalpy or entropy
// ------------------------------------------------------

double maximumEnthalpy(double p_MPa) noexcept {
  return p_MPa <= detail::kPmaxRegion5_MPa
             ? detail::region5(detail::kTmaxRegion5_K, p_MPa).h
             : detail::region2<detail::kEnthalpy>(detail::kTmax_K, p_MPa).h;
}

double maximumEntropy(double p_MPa) noexcept {
  return p_MPa <= detail::kPmaxRegion5_MPa
             ? detail::region5(detail::kTmaxRegion5_K, p_MPa).s
             : detail::region2<detail::kProperties>(detail::kTmax_K, p_MPa).s;
}

using Bound = Isobar::Bound;

// The values at fixed temperatures that bound the range, the phases and the regions at a pressure.
double formBound(Bound which, double p_MPa) noexcept {
  using detail::kEnthalpy;
  using detail::kProperties;
  switch (which) {
    case Bound::LowestEnthalpy:
      return detail::region1<kEnthalpy>(detail::kTmin_K, p_MPa).h;
    case Bound::LowestEntropy:
      return detail::region1<kProperties>(detail::kTmin_K, p_MPa).s;
    case Bound::HighestEnthalpy:
      return maximumEnthalpy(p_MPa);
    case Bound::HighestEntropy:
      return maximumEntropy(p_MPa);
    case Bound::Region1EnthalpyAt623K:
      return detail::region1<kEnthalpy>(detail::kT13_K, p_MPa).h;
    case Bound::Region1EntropyAt623K:
      return detail::region1<kProperties>(detail::kT13_K, p_MPa).s;
    case Bound::Region2EnthalpyOnB23:
      return detail::region2<kEnthalpy>(detail::b23Temperature(p_MPa), p_MPa).h;
    case Bound::Region2EntropyOnB23:
      return detail::region2<kProperties>(detail::b23Temperature(p_MPa), p_MPa).s;
    case Bound::Region2EnthalpyAtTmax:
      return detail::region2<kEnthalpy>(detail::kTmax_K, p_MPa).h;
    case Bound::Region2EntropyAtTmax:
      return detail::region2<kProperties>(detail::kTmax_K, p_MPa).s;
    case Bound::kCount:
      break;
  }
  return 0.0;
}

// A bound at the isobar's pressure, formed once per isobar.
double bound(Isobar& isobar, Bound which) noexcept {
  return isobar.remembered(which, [&] { return formBound(which, isobar.pressure()); });
}

bool enthalpyInRange(Isobar& isobar, double h) noexcept {
  const double p_MPa = isobar.pressure();
  if (h < kEnthalpyAlwaysAboveMinimum && h < bound(isobar, Bound::LowestEnthalpy)) return false;
  // Up to 50 MPa the limit is h(2273.15 K, p) ≥ 7365.8 kJ/kg.
  if (h <= kEnthalpyAlwaysBelowMaximum || (p_MPa <= detail::kPmaxRegion5_MPa && h <= 7365.0)) {
    return true;
  }
  return h <= bound(isobar, Bound::HighestEnthalpy);
}

// Lower bounds of the entropy at the upper temperature limit, which falls with pressure: for p up
// to each pressure here, s(2273.15 K, p) is at least the entropy given (region 5).
struct EntropyBound {
  double p_MPa;
  double s;
};
constexpr EntropyBound kMaximumEntropyBounds[] = {
    {0.01, 12.615}, {0.1, 11.552}, {1.0, 10.489}, {10.0, 9.423}, {50.0, 8.668}};

bool entropyInRange(Isobar& isobar, double s) noexcept {
  const double p_MPa = isobar.pressure();
  if (s < kEntropyAlwaysAboveMinimum && s < bound(isobar, Bound::LowestEntropy)) return false;
  if (s <= kEntropyAlwaysBelowMaximum) return true;
  for (const EntropyBound& bound : kMaximumEntropyBounds) {
    if (p_MPa <= bound.p_MPa && s <= bound.s) return true;
  }
  return s <= bound(isobar, Bound::HighestEntropy);
}

// Steam in region 2, or region 5 when the region-2 answer lies beyond 1073.15 K (h and s rise
// with T, so this is the comparison with h or s at 1073.15 K, without its cost in the common
// case). A state found at 1073.15 K itself may come out a rounding above it; it stays in region 2,
// as does every state above 50 MPa, where region 5 does not reach (the range check has already
// kept those at or below 1073.15 K).
template <class Solve>
Status region2Or5(Isobar& isobar, double y, Solve solve, PhaseState& state) noexcept {
  const double p_MPa = isobar.pressure();
  const Status status = solve(GibbsRegion::Two, isobar, y, state);
  if (status == Status::Ok &&
      (state.T_K <= detail::kTmax_K + kTemperatureSlack_C || p_MPa > detail::kPmaxRegion5_MPa)) {
    return Status::Ok;
  }
  if (p_MPa > detail::kPmaxRegion5_MPa) return status;
  return solve(GibbsRegion::Five, isobar, y, state);
}

// Up to 50 MPa h_2 and s_2 at 1073.15 K never fall below 3925.96 kJ/kg and 6.52264 kJ/(kg·K)
// (their values at 50 MPa), so below these no state is in region 5. Above them the bound at the
// pressure decides: a state clearly beyond it (by far more than the slack of region2Or5 and the
// rounding of the bound) goes to region 5 at once, without the region-2 iteration that would only
// find it beyond 1073.15 K; one at the bound is left to region2Or5.
constexpr double kEnthalpyAlwaysBelowRegion5 = 3925.0;
constexpr double kEntropyAlwaysBelowRegion5 = 6.52;
constexpr double kEnthalpyBeyondRegion2 = 1e-6;  // kJ/kg, some 3e-7 K at 1073.15 K
constexpr double kEntropyBeyondRegion2 = 1e-9;   // kJ/(kg·K), some 4e-7 K

bool clearlyInRegion5(Isobar& isobar, double y, double alwaysBelow, Bound atTmax,
                      double beyond) noexcept {
  return isobar.pressure() <= detail::kPmaxRegion5_MPa && y > alwaysBelow &&
         y > bound(isobar, atTmax) + beyond;
}

Status steamFromEnthalpy(Isobar& isobar, double h, PhaseState& state, Wanted wanted) noexcept {
  if (clearlyInRegion5(isobar, h, kEnthalpyAlwaysBelowRegion5, Bound::Region2EnthalpyAtTmax,
                       kEnthalpyBeyondRegion2)) {
    return detail::gibbsStateFromEnthalpy(GibbsRegion::Five, isobar, h, state, wanted);
  }
  const auto solve = [wanted](GibbsRegion region, Isobar& on, double y, PhaseState& found) {
    return detail::gibbsStateFromEnthalpy(region, on, y, found, wanted);
  };
  return region2Or5(isobar, h, solve, state);
}

Status steamFromEntropy(Isobar& isobar, double s, PhaseState& state) noexcept {
  if (clearlyInRegion5(isobar, s, kEntropyAlwaysBelowRegion5, Bound::Region2EntropyAtTmax,
                       kEntropyBeyondRegion2)) {
    return detail::gibbsStateFromEntropy(GibbsRegion::Five, isobar, s, state);
  }
  return region2Or5(isobar, s, detail::gibbsStateFromEntropy, state);
}

// Cheap screens before the boundaries of region 3 are evaluated: above p_s(623.15 K), h_1 and s_1
// at 623.15 K never exceed 1670.8583 kJ/kg and 3.778282 kJ/(kg·K) (their values at that pressure),
// and on the B23 line h_2 never falls below 2563.592 kJ/kg, s_2 below 5.0480968 kJ/(kg·K) (nor
// below 5.2108878 kJ/(kg·K) up to the critical pressure).
constexpr double kEnthalpyAlwaysAboveRegion1 = 1671.0;
constexpr double kEntropyAlwaysAboveRegion1 = 3.779;
constexpr double kEnthalpyAlwaysBelowB23 = 2563.0;
constexpr double kEntropyAlwaysBelowB23 = 5.048;
constexpr double kEntropyAlwaysBelowSubcriticalB23 = 5.2108;

double entropyAlwaysBelowB23(double p_MPa) noexcept {
  return p_MPa < detail::kPc_MPa ? kEntropyAlwaysBelowSubcriticalB23 : kEntropyAlwaysBelowB23;
}

// Liquid below h_f(p), or supercritical up to h_1(623.15 K, p) and above.
Status liquidFromEnthalpy(Isobar& isobar, double h, PhaseState& state, Wanted wanted) noexcept {
  if (isobar.pressure() <= detail::kPsat623_MPa ||
      (h <= kEnthalpyAlwaysAboveRegion1 && h <= bound(isobar, Bound::Region1EnthalpyAt623K))) {
    return detail::gibbsStateFromEnthalpy(GibbsRegion::One, isobar, h, state, wanted);
  }
  return detail::region3StateFromEnthalpy(isobar.pressure(), h, state);
}

// Vapour above h_g(p), or supercritical fluid above h_1(623.15 K, p).
Status fluidFromEnthalpy(Isobar& isobar, double h, PhaseState& state, Wanted wanted) noexcept {
  if (isobar.pressure() > detail::kPsat623_MPa &&
      (h < kEnthalpyAlwaysBelowB23 || h < bound(isobar, Bound::Region2EnthalpyOnB23))) {
    return detail::region3StateFromEnthalpy(isobar.pressure(), h, state);
  }
  return steamFromEnthalpy(isobar, h, state, wanted);
}

Status liquidFromEntropy(Isobar& isobar, double s, PhaseState& state) noexcept {
  if (isobar.pressure() <= detail::kPsat623_MPa ||
      (s <= kEntropyAlwaysAboveRegion1 && s <= bound(isobar, Bound::Region1EntropyAt623K))) {
    return detail::gibbsStateFromEntropy(GibbsRegion::One, isobar, s, state);
  }
  return detail::region3StateFromEntropy(isobar.pressure(), s, state);
}

Status fluidFromEntropy(Isobar& isobar, double s, PhaseState& state) noexcept {
  const double p_MPa = isobar.pressure();
  if (p_MPa > detail::kPsat623_MPa &&
      (s < entropyAlwaysBelowB23(p_MPa) || s < bound(isobar, Bound::Region2EntropyOnB23))) {
    return detail::region3StateFromEntropy(p_MPa, s, state);
  }
  return steamFromEntropy(isobar, s, state);
}

// The state at (p, h); with `wanted` TemperatureOnly its s and v from regions 1, 2 and 5 are NaN
// (the other regions and wet steam form them as ever, at little cost).
Status stateFromPressureEnthalpy(Isobar& isobar, double h, Answer& answer, Wanted wanted) noexcept {
  const double p_MPa = isobar.pressure();
  if (!pressureInRange(p_MPa) || !enthalpyInRange(isobar, h)) return Status::OutOfRange;
  PhaseState state{};
  if (!belowSaturationLimit(p_MPa)) {
    const Status status =
        h <= bound(isobar, Bound::Region1EnthalpyAt623K)
            ? detail::gibbsStateFromEnthalpy(GibbsRegion::One, isobar, h, state, wanted)
            : fluidFromEnthalpy(isobar, h, state, wanted);
    answer = answerFrom(state, p_MPa, supercriticalQuality(state.T_K));
    return status;
  }
  if (wanted == Wanted::TemperatureOnly && h > detail::kEnthalpyAboveEverySaturatedVapour &&
      p_MPa <= detail::kPsat623_MPa) {
    // Superheated at any pressure: the saturated enthalpies would give only the quality, which is
    // not wanted, and up to p_s(623.15 K) they come from regions 1 and 2, which never fail.
    const Status status = fluidFromEnthalpy(isobar, h, state, wanted);
    answer = answerFrom(state, p_MPa, std::nan(""));
    return status;
  }
  double Ts_K = 0.0;
  SaturationStates sat{};
  Status status = detail::saturationForState(isobar, detail::GivenProperty::Enthalpy, h, Ts_K, sat);
  if (status != Status::Ok) return status;
  const double hLiquid = sat.liquid.h;
  const double hVapour = sat.vapour.h;
  const double x = (h - hLiquid) / (hVapour - hLiquid);
  if (h >= hLiquid && h <= hVapour) {
    answer = mixture(sat, Ts_K, p_MPa, x);
    return Status::Ok;
  }
  status = h < hLiquid ? liquidFromEnthalpy(isobar, h, state, wanted)
                       : fluidFromEnthalpy(isobar, h, state, wanted);
  answer = answerFrom(state, p_MPa, x);
  return status;
}

Status pressureEnthalpy(Isobar& isobar, double h, Answer& answer) noexcept {
  return stateFromPressureEnthalpy(isobar, h, answer, Wanted::Everything);
}

Status temperatureFromPressureEnthalpy(Isobar& isobar, double h, Answer& answer) noexcept {
  return stateFromPressureEnthalpy(isobar, h, answer, Wanted::TemperatureOnly);
}

Status pressureEntropy(Isobar& isobar, double s, Answer& answer) noexcept {
  const double p_MPa = isobar.pressure();
  if (!pressureInRange(p_MPa) || !entropyInRange(isobar, s)) return Status::OutOfRange;
  PhaseState state{};
  if (!belowSaturationLimit(p_MPa)) {
    const Status status = s <= bound(isobar, Bound::Region1EntropyAt623K)
                              ? detail::gibbsStateFromEntropy(GibbsRegion::One, isobar, s, state)
                              : fluidFromEntropy(isobar, s, state);
    answer = answerFrom(state, p_MPa, supercriticalQuality(state.T_K));
    return status;
  }
  double Ts_K = 0.0;
  SaturationStates sat{};
  Status status = detail::saturationForState(isobar, detail::GivenProperty::Entropy, s, Ts_K, sat);
  if (status != Status::Ok) return status;
  if (s >= sat.liquid.s && s <= sat.vapour.s) {
    answer = mixture(sat, Ts_K, p_MPa, (s - sat.liquid.s) / (sat.vapour.s - sat.liquid.s));
    return Status::Ok;
  }
  status =
      s < sat.liquid.s ? liquidFromEntropy(isobar, s, state) : fluidFromEntropy(isobar, s, state);
  answer = answerFrom(state, p_MPa, (state.h - sat.liquid.h) / (sat.vapour.h - sat.liquid.h));
  return status;
}

// ---- saturation: given temperature or pressure and quality
// ---------------------------------------

Status temperatureQuality(double T_C, double x, Answer& answer) noexcept {
  if (!(T_C >= kMinTemperatureSaturation_C && T_C < kCriticalTemperature_C) || !qualityInRange(x)) {
    return Status::OutOfRange;
  }
  const double T_K = T_C + detail::kZeroCelsius_K;
  const double p_MPa = detail::saturationPressure(T_K);
  if (!belowSaturationLimit(p_MPa)) return Status::OutOfRange;
  SaturationStates sat{};
  const Status status = detail::saturationStates(T_K, p_MPa, sat, phasesFor(x));
  answer = mixture(sat, T_K, p_MPa, x);
  return status;
}

Status pressureQuality(double p_MPa, double x, Answer& answer) noexcept {
  if (!(p_MPa >= detail::kTriplePressure_MPa && belowSaturationLimit(p_MPa)) ||
      !qualityInRange(x)) {
    return Status::OutOfRange;
  }
  double Ts_K = 0.0;
  SaturationStates sat{};
  const Status status = detail::saturationAtPressure(p_MPa, Ts_K, sat, phasesFor(x));
  answer = mixture(sat, Ts_K, p_MPa, x);
  return status;
}

// ---- given enthalpy and quality: search along the saturation line -------------------------------

// The search runs in u = ln p, with T = T_s(p) as in flag 25, so that flag 25 at the pressure found
// evaluates the very function that was solved. (Searching in T instead would go through
// T_s(p_s(T)) ≠ T, and near the critical point, where c_p is huge, that rounding alone moves h by
// 1e-6 kJ/kg.)
double lowestSaturationPressure() noexcept {
  return detail::kTriplePressure_MPa;
}

double highestSaturationPressure() noexcept {
  return std::nextafter(detail::kPsatMax_MPa, 0.0);
}

// f(u) = h_mixture(p = e^u, x) − h along the saturation line.
struct MixtureEnthalpyGap {
  double h;
  double x;
  Status status = Status::Ok;

  double operator()(double u) noexcept {
    const double p_MPa = std::exp(u);
    double hLiquid = 0.0;
    double hVapour = 0.0;
    double Ts_K = 0.0;
    const Status s = detail::saturationEnthalpiesAtPressure(p_MPa, Ts_K, hLiquid, hVapour);
    if (s != Status::Ok) status = s;
    return (1.0 - x) * hLiquid + x * hVapour - h;
  }
};

// Illinois variant of regula falsi on a bracket [a, b] with gap(a) and gap(b) of opposite signs.
double refineRoot(MixtureEnthalpyGap& gap, double a, double fa, double b, double fb) noexcept {
  const double tolerance = 1e-13 * std::max(1.0, std::fabs(gap.h));
  for (int step = 0; step < 200; ++step) {
    double c = (a * fb - b * fa) / (fb - fa);
    if (!(c > std::min(a, b) && c < std::max(a, b))) c = 0.5 * (a + b);
    const double fc = gap(c);
    if (std::fabs(fc) <= tolerance || std::fabs(b - a) <= 1e-15) return c;
    if (fc * fb < 0.0) {
      a = b;
      fa = fb;
    } else {
      fa *= 0.5;
    }
    b = c;
    fb = fc;
  }
  return b;
}

// Golden-section search for the extremum of the gap on [a, b]; `sign` +1 finds the maximum.
double extremum(MixtureEnthalpyGap& gap, double a, double b, double sign) noexcept {
  constexpr double kRatio = 0.6180339887498949;
  double c = b - kRatio * (b - a);
  double d = a + kRatio * (b - a);
  double fc = sign * gap(c);
  double fd = sign * gap(d);
  for (int step = 0; step < 100 && (b - a) > 1e-13; ++step) {
    if (fc > fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - kRatio * (b - a);
      fc = sign * gap(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + kRatio * (b - a);
      fd = sign * gap(d);
    }
  }
  return 0.5 * (a + b);
}

// The lowest saturation pressure at which the mixture of quality x has enthalpy h. For x = 0
// the mixture enthalpy h_f rises monotonically with p; for other x it may pass through a maximum
// (h_g peaks near 3 MPa) or a minimum, so a scan over evenly spaced saturation temperatures
// brackets the first crossing and, when it finds none, the extremum nearest to h is located
// before giving up.
Status saturationPressureOfMixture(double h, double x, double& p_MPa) noexcept {
  MixtureEnthalpyGap gap{h, x};
  const double uLow = std::log(lowestSaturationPressure());
  const double uHigh = std::log(highestSaturationPressure());
  const double Tlow = detail::saturationTemperature(lowestSaturationPressure());
  const double Thigh = detail::saturationTemperature(highestSaturationPressure());
  constexpr int kIntervals = 32;
  double u[kIntervals + 1];
  double f[kIntervals + 1];
  const int last = x == 0.0 ? 1 : kIntervals;  // h_f(p) is monotonic: the whole line is a bracket
  for (int k = 0; k <= last; ++k) {
    u[k] = k == 0      ? uLow
           : k == last ? uHigh
                       : std::log(detail::saturationPressure(Tlow + (Thigh - Tlow) * k / last));
    f[k] = gap(u[k]);
  }
  if (gap.status != Status::Ok) return gap.status;
  double root = 0.0;
  bool found = false;
  for (int k = 0; k <= last && !found; ++k) {
    if (f[k] == 0.0) {
      root = u[k];
      found = true;
    } else if (k < last && f[k] * f[k + 1] < 0.0) {
      root = refineRoot(gap, u[k], f[k], u[k + 1], f[k + 1]);
      found = true;
    }
  }
  if (!found) {
    if (last == 1) return Status::OutOfRange;
    // No crossing on the grid: h lies beyond every grid value on one side. Look at the grid point
    // nearest to h and the true extremum around it.
    const double sign = f[0] < 0.0 ? 1.0 : -1.0;  // all below h: search the maximum
    int nearest = 0;
    for (int k = 1; k <= last; ++k) {
      if (sign * f[k] > sign * f[nearest]) nearest = k;
    }
    const int left = std::max(nearest - 1, 0);
    const int right = std::min(nearest + 1, last);
    const double uExtreme = extremum(gap, u[left], u[right], sign);
    const double fExtreme = gap(uExtreme);
    if (gap.status != Status::Ok) return gap.status;
    if (!(sign * fExtreme >= 0.0)) return Status::OutOfRange;
    // The first crossing lies between the grid point left of the extremum and the extremum.
    const int from = uExtreme > u[nearest] ? nearest : left;
    root = fExtreme == 0.0 || u[from] >= uExtreme
               ? uExtreme
               : refineRoot(gap, u[from], f[from], uExtreme, fExtreme);
  }
  if (gap.status != Status::Ok) return gap.status;
  p_MPa = std::exp(root);
  // Rounding of exp at the ends of the line.
  p_MPa = std::clamp(p_MPa, lowestSaturationPressure(), highestSaturationPressure());
  return Status::Ok;
}

Status enthalpyQuality(double h, double x, Answer& answer) noexcept {
  if (!qualityInRange(x)) return Status::OutOfRange;
  double p_MPa = 0.0;
  Status status = saturationPressureOfMixture(h, x, p_MPa);
  if (status != Status::Ok) return status;
  return pressureQuality(p_MPa, x, answer);
}

// ---- the service
// ---------------------------------------------------------------------------------

bool finite(double a, double b) noexcept {
  return std::isfinite(a) && std::isfinite(b);
}

bool finite(const Answer& a) noexcept {
  return std::isfinite(a.T_K) && std::isfinite(a.p_MPa) && std::isfinite(a.h) &&
         std::isfinite(a.s) && std::isfinite(a.x) && std::isfinite(a.v);
}

// Writes every slot that the flag does not give.
void fill(double slots[7], const Answer& answer, Slot givenA, Slot givenB) noexcept {
  const double values[7] = {answer.T_K - detail::kZeroCelsius_K,
                            answer.p_MPa,
                            answer.h,
                            answer.s,
                            answer.x,
                            answer.v,
                            0.0};
  for (int slot = 0; slot < 7; ++slot) {
    if (slot != givenA && slot != givenB) slots[slot] = values[slot];
  }
}

// The answer of a request for the temperature alone: slot 1, and NaN in slots 4 to 7, whose
// values were not formed (a stale value there would pass for an answer).
Status fillTemperature(double slots[7], const Answer& answer) noexcept {
  if (!std::isfinite(answer.T_K)) return Status::NoConvergence;
  slots[kTemperature] = answer.T_K - detail::kZeroCelsius_K;
  for (int slot = kEntropy; slot <= kUnused; ++slot) slots[slot] = std::nan("");
  return Status::Ok;
}

// A (p, h) or (p, s) request on the remembered isobar, reset to p unless it holds p already, or
// without one on an isobar of its own.
template <Status (*Solve)(Isobar&, double, Answer&)>
Status onIsobar(double p_MPa, double y, Isobar* remembered, Answer& answer) noexcept {
  if (remembered == nullptr) {
    Isobar own(p_MPa);
    return Solve(own, y, answer);
  }
  if (!remembered->holds(p_MPa)) remembered->reset(p_MPa);
  return Solve(*remembered, y, answer);
}

}  // namespace

Status evaluate(int flag, double slots[7]) noexcept {
  return detail::evaluateWith(flag, slots, nullptr);
}

Status detail::evaluateWith(int flag, double slots[7], Isobar* remembered) noexcept {
  int first = 0;
  int second = 0;
  if (!givenSlots(flag, first, second)) return Status::UnknownFlag;
  const auto givenA = static_cast<Slot>(first);
  const auto givenB = static_cast<Slot>(second);
  const double a = slots[givenA];
  const double b = slots[givenB];
  if (!finite(a, b)) return Status::NotANumber;
  Answer answer{};
  Status status = Status::UnknownFlag;
  switch (static_cast<Flag>(flag)) {
    case Flag::TemperaturePressure:
      status = temperaturePressure(a, b, answer);
      break;
    case Flag::TemperatureQuality:
      status = temperatureQuality(a, b, answer);
      break;
    case Flag::PressureEnthalpy:
      status = onIsobar<pressureEnthalpy>(a, b, remembered, answer);
      break;
    case Flag::TemperatureFromPressureEnthalpy:
      status = onIsobar<temperatureFromPressureEnthalpy>(a, b, remembered, answer);
      if (status == Status::Ok) return fillTemperature(slots, answer);
      break;
    case Flag::PressureEntropy:
      status = onIsobar<pressureEntropy>(a, b, remembered, answer);
      break;
    case Flag::PressureQuality:
      status = pressureQuality(a, b, answer);
      break;
    case Flag::EnthalpyQuality:
      status = enthalpyQuality(a, b, answer);
      break;
  }
  if (status != Status::Ok) return status;
  if (!finite(answer)) return Status::NoConvergence;
  fill(slots, answer, givenA, givenB);
  return Status::Ok;
}

std::string describeRange(int flag) {
  char text[400];
  switch (static_cast<Flag>(flag)) {
    case Flag::TemperaturePressure:
      return "temperature from 0 to 800 °C at pressures from 0.000611657 to 100 MPa, and above "
             "800 up to 2000 °C at pressures up to 50 MPa";
    case Flag::TemperatureQuality:
      std::snprintf(
          text, sizeof text,
          "temperature from -40 °C up to %.5f °C (saturation pressure below %.5f MPa, "
          "just short of the critical point) and quality from 0 to 1",
          detail::saturationTemperature(highestSaturationPressure()) - detail::kZeroCelsius_K,
          detail::kPsatMax_MPa);
      return text;
    case Flag::PressureEnthalpy:
    case Flag::TemperatureFromPressureEnthalpy:
      return "pressure from 0.000611657 to 100 MPa and enthalpy from that of liquid water at 0 °C "
             "to that of steam at 800 °C (at 2000 °C for pressures up to 50 MPa)";
    case Flag::PressureEntropy:
      return "pressure from 0.000611657 to 100 MPa and entropy from that of liquid water at 0 °C "
             "to that of steam at 800 °C (at 2000 °C for pressures up to 50 MPa)";
    case Flag::PressureQuality:
      std::snprintf(text, sizeof text,
                    "pressure from 0.000611657 MPa to below %.5f MPa (just short of the critical "
                    "pressure 22.064 MPa) and quality from 0 to 1",
                    detail::kPsatMax_MPa);
      return text;
    case Flag::EnthalpyQuality: {
      MixtureEnthalpyGap gap{0.0, 0.0};
      std::snprintf(text, sizeof text,
                    "quality from 0 to 1 and an enthalpy that the saturated mixture of that "
                    "quality reaches between the triple point and %.5f MPa (for quality 0: from "
                    "%.6f to %.3f kJ/kg)",
                    detail::kPsatMax_MPa, gap(std::log(lowestSaturationPressure())),
                    gap(std::log(highestSaturationPressure())));
      return text;
    }
  }
  return "flags 12 (temperature, pressure), 15 (temperature, quality), 23 (pressure, enthalpy), "
         "24 (pressure, entropy), 25 (pressure, quality) and 35 (enthalpy, quality)";
}

Phase phaseOf(double temperature_C, double pressure_MPa, double quality) noexcept {
  if (!belowSaturationLimit(pressure_MPa)) {
    return temperature_C + detail::kZeroCelsius_K >= detail::kTc_K ? Phase::Supercritical
                                                                   : Phase::CompressedLiquid;
  }
  if (quality < 0.0) return Phase::CompressedLiquid;
  if (quality > 1.0) return Phase::Superheated;
  return Phase::WetSteam;
}

const char* phaseName(Phase phase) noexcept {
  switch (phase) {
    case Phase::CompressedLiquid:
      return "compressed liquid";
    case Phase::WetSteam:
      return "wet steam";
    case Phase::Superheated:
      return "superheated";
    case Phase::Supercritical:
      return "supercritical";
  }
  return "unknown";
}

}  // namespace vornax::steam
