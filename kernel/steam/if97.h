// Constants, region limits and the state record shared by the IAPWS-IF97 region equations. Units
// throughout the steam code: T in K, p in MPa, h in kJ/kg, s in kJ/(kg·K), v in m³/kg, ρ in kg/m³;
// the conversion to °C happens only at the service boundary (steam.cpp).
#pragma once

#include "kernel/steam/powers.h"
#include "kernel/steam/steam.h"

namespace vornax::steam::detail {

inline constexpr double kZeroCelsius_K = 273.15;
inline constexpr double kR = kSpecificGasConstant;  // kJ/(kg·K)
inline constexpr double kTc_K = kCriticalTemperature_K;
inline constexpr double kPc_MPa = kCriticalPressure_MPa;
inline constexpr double kRhoc = kCriticalDensity;

// Range of validity, IAPWS-IF97 section 4: 273.15 K ≤ T ≤ 1073.15 K for p ≤ 100 MPa and
// 1073.15 K < T ≤ 2273.15 K for p ≤ 50 MPa. The low pressure end is the triple point (section 2).
inline constexpr double kTmin_K = 273.15;
inline constexpr double kTmax_K = 1073.15;
inline constexpr double kTmaxRegion5_K = 2273.15;
inline constexpr double kPmax_MPa = 100.0;
inline constexpr double kPmaxRegion5_MPa = 50.0;
inline constexpr double kTriplePressure_MPa = 0.000611657;

// Boundary between regions 1 and 3 (and the lowest temperature of region 3).
inline constexpr double kT13_K = 623.15;
// p_s(623.15 K) from Eq. (30): saturation states below it come from regions 1 and 2, above it
// from region 3.
inline constexpr double kPsat623_MPa = 16.529164252604478;
// Highest pressure of a saturation state. Closer than 2e-5 MPa to the critical pressure the
// isotherm of the region-3 equation at T_s(p) is flat to within 1e-9 MPa over several kg/m³, so
// its liquid and vapour branches no longer both reach p_s: saturated liquid and vapour cannot be
// told apart there. The service treats such pressures as critical.
inline constexpr double kPsatMax_MPa = 22.06398;
// Highest temperature of region 3: the B23 line reaches 100 MPa at 863.15 K.
inline constexpr double kT23max_K = 863.15;

// What an evaluation of a Gibbs free energy equation forms; the others stay 0. Each output costs
// one or two more term sums, so the hot paths ask only for what they use.
enum Output : unsigned {
  kEnthalpy = 1u,
  kEntropy = 2u,
  kVolume = 4u,
  kHeatCapacity = 8u,
  kExpansion = 16u,  // (∂v/∂T)_p
  kProperties = kEnthalpy | kEntropy | kVolume,
  kAllOutputs = kProperties | kHeatCapacity | kExpansion,
};

// A single-phase state from a Gibbs free energy equation (regions 1, 2 and 5), with the slopes at
// constant pressure that Newton steps and first-order corrections need.
struct IsobaricState {
  double h = 0.0;     // kJ/kg
  double s = 0.0;     // kJ/(kg·K)
  double v = 0.0;     // m³/kg
  double cp = 0.0;    // (∂h/∂T)_p, kJ/(kg·K)
  double dvdT = 0.0;  // (∂v/∂T)_p, m³/(kg·K)
};

// The term sums that a set of outputs needs: γ for s, γ_π for v, γ_τ for h and s, γ_ττ for c_p,
// γ_π and γ_πτ for (∂v/∂T)_p.
constexpr unsigned sumsFor(unsigned outputs) {
  unsigned sums = 0;
  if ((outputs & (kEnthalpy | kEntropy)) != 0) sums |= kSumJ;
  if ((outputs & kEntropy) != 0) sums |= kSum;
  if ((outputs & (kVolume | kExpansion)) != 0) sums |= kSumI;
  if ((outputs & kHeatCapacity) != 0) sums |= kSumJJ;
  if ((outputs & kExpansion) != 0) sums |= kSumIJ;
  return sums;
}

}  // namespace vornax::steam::detail
