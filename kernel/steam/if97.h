// Constants, region limits and the state record shared by the IAPWS-IF97 region equations. Units
// throughout the steam code: T in K, p in MPa, h in kJ/kg, s in kJ/(kg·K), v in m³/kg, ρ in kg/m³;
// the conversion to °C happens only at the service boundary (steam.cpp).
#pragma once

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
// Flag 15 extends the saturation line to supercooled water down to −40 °C.
inline constexpr double kTminSaturationExtended_K = 233.15;

// Boundary between regions 1 and 3 (and the lowest temperature of region 3).
inline constexpr double kT13_K = 623.15;
// p_s(623.15 K) from Eq. (30): saturation states below it come from regions 1 and 2, above it
// from region 3.
inline constexpr double kPsat623_MPa = 16.529164252604478;
// Highest temperature of region 3: the B23 line reaches 100 MPa at 863.15 K.
inline constexpr double kT23max_K = 863.15;

// A single-phase state from a Gibbs free energy equation (regions 1, 2 and 5), with the slopes at
// constant pressure that Newton steps and first-order corrections need.
struct IsobaricState {
  double h;     // kJ/kg
  double s;     // kJ/(kg·K)
  double v;     // m³/kg
  double cp;    // (∂h/∂T)_p, kJ/(kg·K)
  double dvdT;  // (∂v/∂T)_p, m³/(kg·K)
};

}  // namespace vornax::steam::detail
