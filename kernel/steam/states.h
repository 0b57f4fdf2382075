// Single-phase and saturated states of water from the IAPWS-IF97 forward equations, for given
// (T, p), (p, h) or (p, s). The backward equations only give the starting point: every result is
// refined with Newton steps on the forward equation of its region until the two agree to about
// 1e-10, so that (p, h) → T → h round trips close and states a millikelvin off the saturation line
// land on the right side. Region selection is the caller's (steam.cpp); these functions work
// inside the region they are asked for.
#pragma once

#include "kernel/steam/if97.h"
#include "kernel/steam/region3_volume.h"

namespace vornax::steam::detail {

class Isobar;

// A state of one phase.
struct PhaseState {
  double T_K;
  double h;  // kJ/kg
  double s;  // kJ/(kg·K)
  double v;  // m³/kg
};

// The saturated liquid and vapour at one point of the saturation line.
struct SaturationStates {
  PhaseState liquid;
  PhaseState vapour;
};

enum class GibbsRegion { One, Two, Five };

// Regions 1, 2, 5 at (T, p): plain evaluation of the basic equation.
PhaseState gibbsState(GibbsRegion region, double T_K, double p_MPa) noexcept;

// Region 3 at (T, p): density from the backward equation v(p, T) on the given side of the
// saturation line, refined by Newton steps on p(ρ, T).
Status region3StateAt(double T_K, double p_MPa, SaturationSide side, PhaseState& state) noexcept;

// What a (p, h) request needs of its state: all of it, or the temperature alone. For the
// temperature alone the Newton steps form only h and c_p, which are bit for bit those of a full
// evaluation: the steps, the temperature and the status are the same, and s and v are left NaN.
enum class Wanted { Everything, TemperatureOnly };

// Temperature from (p, h) or (p, s) in region 1, 2 or 5 by Newton steps on h(T, p) or s(T, p), with
// the factors of the pressure of regions 1 and 2 from the isobar.
Status gibbsStateFromEnthalpy(GibbsRegion region, Isobar& isobar, double h, PhaseState& state,
                              Wanted wanted = Wanted::Everything) noexcept;
Status gibbsStateFromEntropy(GibbsRegion region, Isobar& isobar, double s,
                             PhaseState& state) noexcept;

// Density and temperature from (p, h) or (p, s) in region 3 by two-dimensional Newton steps on
// p(ρ, T) and h(ρ, T) or s(ρ, T), starting from the region-3 backward equations.
Status region3StateFromEnthalpy(double p_MPa, double h, PhaseState& state) noexcept;
Status region3StateFromEntropy(double p_MPa, double s, PhaseState& state) noexcept;

// Which of the two saturated phases to form; the other one is left zero. Most saturation calls
// ask for x = 0 or x = 1, and then one phase is all the answer needs.
enum class SaturatedPhases { Both, Liquid, Vapour };

// Whether a saturated state at temperature T (on the line) comes from regions 1 and 2 (up to
// 623.15 K) or from region 3. Decided on the temperature, not the pressure: p_s(623.15 K) comes
// out of Eq. (30) one unit in the last place above the published 16.529164252604478 MPa, and T_s
// of both is a rounding below 623.15 K, so a test on the pressure sends flag 15 at 350 °C and
// flag 25 at the published pressure to different regions, 0.03 kJ/kg apart.
inline bool saturationInRegions12(double T_K) noexcept {
  return T_K <= kT13_K;
}

// The saturated liquid and vapour at (T, p) on the saturation line (regions 1 and 2 up to
// 623.15 K, region 3 above, up to the critical point exclusive).
Status saturationStates(double T_K, double p_MPa, SaturationStates& states,
                        SaturatedPhases phases = SaturatedPhases::Both) noexcept;
// One of the two, the other left alone.
Status saturatedPhase(double T_K, double p_MPa, SaturationSide side, PhaseState& phase) noexcept;
// Only the two enthalpies, which the extended quality needs.
Status saturationEnthalpies(double T_K, double p_MPa, double& hLiquid, double& hVapour) noexcept;
// The same at a pressure, with T = T_s(p) computed alongside.
Status saturationAtPressure(double p_MPa, double& Ts_K, SaturationStates& states,
                            SaturatedPhases phases = SaturatedPhases::Both) noexcept;
Status saturationEnthalpiesAtPressure(double p_MPa, double& Ts_K, double& hLiquid,
                                      double& hVapour) noexcept;
// The saturated liquid and vapour that a state given by (p, h) or (p, s) below the saturation
// limit needs: h_f and h_g (or s_f and s_g) to decide its side, h_f and h_g for its quality, and
// all of both phases for wet steam. The phase on the side of the given value (liquid below the
// critical value, vapour above) is formed in full first; when the value lies beyond it, the other
// phase gets only its enthalpy, which then serves the quality alone. So no phase is formed twice,
// and a phase that decides the side is formed as flag 25 forms it. T_s and the phases come from the
// isobar, which forms each once.
enum class GivenProperty { Enthalpy, Entropy };
// h_g(p) peaks at 2803.2853 kJ/kg near 3.08 MPa: steam richer than that is superheated whatever
// its pressure, and its quality needs only the two enthalpies.
inline constexpr double kEnthalpyAboveEverySaturatedVapour = 2803.3;
Status saturationForState(Isobar& isobar, GivenProperty given, double value, double& Ts_K,
                          SaturationStates& states) noexcept;
// h_f and h_g at (T_s(p), p) for the quality of a single-phase state whose side is already known
// (in region 3 from a table, to about 1e-11 relative).
Status saturationEnthalpiesForQuality(double Ts_K, double p_MPa, double& hLiquid,
                                      double& hVapour) noexcept;
// One of the two.
Status saturatedEnthalpyForQuality(double Ts_K, double p_MPa, SaturationSide side,
                                   double& h) noexcept;

}  // namespace vornax::steam::detail
