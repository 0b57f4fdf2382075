// Region boundaries of IAPWS-IF97 that are lines in the p–T or p–h plane: the B23 line between
// regions 2 and 3 (Eqs. 5 and 6), the B2bc line between the subregions 2b and 2c of the backward
// equations (Eqs. 20 and 21), and the boundary h_3ab(p) between the subregions 3a and 3b of the
// region-3 backward equations (Supplementary Release on T(p,h), v(p,h), T(p,s), v(p,s) for
// region 3, Eq. 1). The 3a/3b boundary in entropy is the critical entropy.
#pragma once

namespace vornax::steam::detail {

double b23Pressure(double T_K) noexcept;
double b23Temperature(double p_MPa) noexcept;
// Only defined above 6.546699678 MPa, where the line leaves the saturation line.
double b2bcEnthalpy(double p_MPa) noexcept;
inline constexpr double kP2bcMin_MPa = 6.546699678;
// The 2a/2b boundary of the region-2 backward equations.
inline constexpr double kP2ab_MPa = 4.0;
// The 2b/2c boundary of the region-2 backward equations T(p, s).
inline constexpr double kS2bc = 5.85;
double b3abEnthalpy(double p_MPa) noexcept;
inline constexpr double kS3ab = 4.41202148223476;  // critical entropy, kJ/(kg·K)

}  // namespace vornax::steam::detail
