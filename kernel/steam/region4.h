// IAPWS-IF97 region 4, the saturation line: the saturation pressure p_s(T), Eq. (30), and the
// saturation temperature T_s(p), Eq. (31), both closed forms of the implicit quadratic Eq. (29).
// IF97 defines them from 273.15 K to the critical point; p_s(T) is also used down to 233.15 K
// (supercooled water, flag 15), where the equation extrapolates smoothly. They are inline: every
// saturation state starts with one of them, and inlined their square roots overlap with the work
// on the pressure that does not wait for T.
#pragma once

#include <cmath>

namespace vornax::steam::detail {
namespace region4_coefficients {

// IAPWS-IF97, Table 34: n₁ to n₁₀ (index 0 unused so the names match the release).
inline constexpr double kN[11] = {0.0,
                                  0.11670521452767e4,
                                  -0.72421316703206e6,
                                  -0.17073846940092e2,
                                  0.12020824702470e5,
                                  -0.32325550322333e7,
                                  0.14915108613530e2,
                                  -0.48232657361591e4,
                                  0.40511340542057e6,
                                  -0.23855557567849,
                                  0.65017534844798e3};

}  // namespace region4_coefficients

inline double saturationPressure(double T_K) noexcept {
  using region4_coefficients::kN;
  const double theta = T_K + kN[9] / (T_K - kN[10]);
  const double theta2 = theta * theta;
  const double A = theta2 + kN[1] * theta + kN[2];
  const double B = kN[3] * theta2 + kN[4] * theta + kN[5];
  const double C = kN[6] * theta2 + kN[7] * theta + kN[8];
  const double root = 2.0 * C / (-B + std::sqrt(B * B - 4.0 * A * C));
  const double root2 = root * root;
  return root2 * root2;
}

inline double saturationTemperature(double p_MPa) noexcept {
  using region4_coefficients::kN;
  const double beta = std::sqrt(std::sqrt(p_MPa));
  const double beta2 = beta * beta;
  const double E = beta2 + kN[3] * beta + kN[6];
  const double F = kN[1] * beta2 + kN[4] * beta + kN[7];
  const double G = kN[2] * beta2 + kN[5] * beta + kN[8];
  const double D = 2.0 * G / (-F - std::sqrt(F * F - 4.0 * E * G));
  const double sum = kN[10] + D;
  return 0.5 * (sum - std::sqrt(sum * sum - 4.0 * (kN[9] + kN[10] * D)));
}

}  // namespace vornax::steam::detail
