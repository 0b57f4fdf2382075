// The B23, B2bc and 3ab boundary equations, with their published coefficients.
#include "kernel/steam/boundaries.h"

#include <cmath>

namespace vornax::steam::detail {
namespace {

// IAPWS-IF97, Table 1.
constexpr double kB23[6] = {0.0,
                            0.34805185628969e3,
                            -0.11671859879975e1,
                            0.10192970039326e-2,
                            0.57254459862746e3,
                            0.13918839778870e2};

// IAPWS-IF97, Table 19.
constexpr double kB2bc[6] = {0.0,
                             0.90584278514723e3,
                             -0.67955786399241,
                             0.12809002730136e-3,
                             0.26526571908428e4,
                             0.45257578905948e1};

// Supplementary Release on T(p,h), v(p,h), T(p,s), v(p,s) for region 3 (2014), coefficients of
// Eq. (1).
constexpr double kB3ab[4] = {0.201464004206875e4, 0.374696550136983e1, -0.219921901054187e-1,
                             0.875131686009950e-4};

}  // namespace

double b23Pressure(double T_K) noexcept {
  return kB23[1] + kB23[2] * T_K + kB23[3] * T_K * T_K;
}

double b23Temperature(double p_MPa) noexcept {
  return kB23[4] + std::sqrt((p_MPa - kB23[5]) / kB23[3]);
}

double b2bcEnthalpy(double p_MPa) noexcept {
  return kB2bc[4] + std::sqrt((p_MPa - kB2bc[5]) / kB2bc[3]);
}

double b3abEnthalpy(double p_MPa) noexcept {
  return kB3ab[0] + p_MPa * (kB3ab[1] + p_MPa * (kB3ab[2] + p_MPa * kB3ab[3]));
}

}  // namespace vornax::steam::detail
