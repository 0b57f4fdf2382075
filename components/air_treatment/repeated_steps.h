// The value a loop of repeated subtraction leaves, `for (k times) t -= step;`, found without the
// loop, bit for bit. A component that steps a temperature down in fixed increments until a test
// passes can then bisect over the steps instead of walking them, and still stop exactly where the
// walk stops.
//
// Why it can: while t and the result stay in one binade [2^(e-1), 2^e) of one sign, t is a multiple
// of that binade's ulp u, so t - step rounds to t - u * round(step / u) whatever t is (unless
// step / u ends in exactly one half, where the rounding to even depends on t). A run of such steps
// therefore moves t by the same rounded step each time, exactly, and n of them at once are one
// exact multiplication and subtraction. Near a binade's edges, near zero and at a tie the steps are
// taken one by one, as the loop takes them.
#pragma once

#include <cmath>

namespace vx::air {

inline double afterRepeatedSteps(double t, double step, long count) {
  while (count > 0) {
    if (!std::isfinite(t) || std::fabs(t) < 4.0 * step) {
      t -= step;
      --count;
      continue;
    }
    int exponent = 0;
    std::frexp(t, &exponent);  // |t| in [2^(exponent-1), 2^exponent)
    const double low = std::ldexp(1.0, exponent - 1);
    const double high = std::ldexp(1.0, exponent);
    const double ulp = std::ldexp(1.0, exponent - 53);
    const double units = step / ulp;  // exact: a power-of-two scaling
    const bool tie = units - std::floor(units) == 0.5;
    const double rounded = ulp * std::nearbyint(units);
    // Steps whose results all stay strictly inside the binade, one kept in hand at each edge.
    const double room = t > 0.0 ? t - low : high + t;
    const double run = tie || rounded <= 0.0 ? 0.0 : std::floor(room / rounded) - 2.0;
    if (run < 1.0) {
      t -= step;
      --count;
      continue;
    }
    const long n = run < static_cast<double>(count) ? static_cast<long>(run) : count;
    t -= static_cast<double>(n) * rounded;
    count -= n;
  }
  return t;
}

}  // namespace vx::air
