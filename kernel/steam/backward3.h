// Backward equations of region 3: T(p, h), v(p, h), T(p, s) and v(p, s) for the subregions 3a and
// 3b. They give the starting point of the two-dimensional Newton iteration on the region-3 basic
// equation (states.cpp).
#pragma once

namespace vornax::steam::detail {

struct Region3Guess {
  double T_K;
  double v;  // m³/kg
};

Region3Guess region3FromEnthalpy(double p_MPa, double h) noexcept;
Region3Guess region3FromEntropy(double p_MPa, double s) noexcept;

// The subregion equations themselves, for the verification tests.
Region3Guess region3aFromEnthalpy(double p_MPa, double h) noexcept;
Region3Guess region3bFromEnthalpy(double p_MPa, double h) noexcept;
Region3Guess region3aFromEntropy(double p_MPa, double s) noexcept;
Region3Guess region3bFromEntropy(double p_MPa, double s) noexcept;

}  // namespace vornax::steam::detail
