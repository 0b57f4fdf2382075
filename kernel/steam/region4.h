// IAPWS-IF97 region 4, the saturation line: the saturation pressure p_s(T), Eq. (30), and the
// saturation temperature T_s(p), Eq. (31), both closed forms of the implicit quadratic Eq. (29).
// IF97 defines them from 273.15 K to the critical point; p_s(T) is also used down to 233.15 K
// (supercooled water, flag 15), where the equation extrapolates smoothly. They are inline: every
// saturation state starts with one of them, and inlined their latency overlaps with the work on
// the pressure that does not wait for T.
//
// T_s(p) starts nearly every property call, and Eq. (31) is a chain of four square roots and a
// division, each waiting for the one before: some 100 cycles before any region equation can
// start. Up to 16 MPa it is therefore taken from piecewise polynomials of Eq. (31)
// (saturation_temperature_table.h, 60 parts of degree 12) that reproduce it to about one unit in
// the last place, more closely than Eq. (31) itself comes out in double arithmetic; above, Eq. (31)
// is evaluated. Either way there is one function T_s(p), so every flag classifies against the same
// temperature that flag 25 returns.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "kernel/steam/saturation_temperature_table.h"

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

// Eq. (31). The last step is written as (D − n₁₀)² − 4n₉ under the root rather than the published
// (n₁₀ + D)² − 4(n₉ + n₁₀D), which is the same quantity without the cancellation of two numbers
// near 1.7e6 close to the critical point (25 times less rounding there).
inline double saturationTemperatureEquation(double p_MPa) noexcept {
  using region4_coefficients::kN;
  const double beta = std::sqrt(std::sqrt(p_MPa));
  const double beta2 = beta * beta;
  const double E = beta2 + kN[3] * beta + kN[6];
  const double F = kN[1] * beta2 + kN[4] * beta + kN[7];
  const double G = kN[2] * beta2 + kN[5] * beta + kN[8];
  const double D = 2.0 * G / (-F - std::sqrt(F * F - 4.0 * E * G));
  const double gap = D - kN[10];
  return 0.5 * (kN[10] + D - std::sqrt(gap * gap - 4.0 * kN[9]));
}

// The part of the table and the position t ∈ [−1, 1) in it come straight from the bits of p: the
// exponent and the top two bits of the mantissa pick the part, the other 50 bits give t exactly.
inline double saturationTemperature(double p_MPa) noexcept {
  namespace table = saturation_table;
  constexpr int kExponentBias = 1023;
  constexpr int kPartBits = 2;  // log2 of kPartsPerOctave
  static_assert(table::kPartsPerOctave == 1 << kPartBits && table::kDegree == 12);
  constexpr std::uint64_t kFirstPart = std::uint64_t{kExponentBias + table::kLowestExponent}
                                       << kPartBits;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(p_MPa);
  // Below the table (and for negative or not-a-number inputs) this wraps to a large index.
  const std::uint64_t part = (bits >> (52 - kPartBits)) - kFirstPart;
  if (part >= static_cast<std::uint64_t>(table::kParts)) {
    return saturationTemperatureEquation(p_MPa);
  }
  constexpr std::uint64_t kPositionBits = (std::uint64_t{1} << (52 - kPartBits)) - 1;
  constexpr std::uint64_t kOne = std::bit_cast<std::uint64_t>(1.0);
  // 1 + position/4 ∈ [1, 1.25), so t = 8·(that) − 9 is exact.
  const double t = 8.0 * std::bit_cast<double>((bits & kPositionBits) | kOne) - 9.0;
  const double* const c = table::kCoefficients[part];
  // Estrin's scheme keeps the chain short; c₀ is added last so that only one rounding happens at
  // the scale of T itself.
  const double t2 = t * t;
  const double t4 = t2 * t2;
  const double t8 = t4 * t4;
  const double low = c[1] * t + (c[2] + c[3] * t) * t2;
  const double middle = (c[4] + c[5] * t) + (c[6] + c[7] * t) * t2;
  const double high = (c[8] + c[9] * t) + (c[10] + c[11] * t) * t2 + c[12] * t4;
  return c[0] + ((low + middle * t4) + high * t8);
}

}  // namespace vornax::steam::detail
