// The integer conversions of real-valued parameters (counts, modes, logical units): the value plus
// 0.1 or plus 0.5, truncated toward zero (so -0.7 + 0.5 gives 0). Values that are not numbers or
// lie beyond the int range are clamped instead of invoking undefined behaviour: NaN gives 0.
#pragma once

#include <climits>
#include <cmath>

namespace vx {

inline int truncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}
inline int truncatePlusTenth(double value) {
  return truncateToInt(value + 0.1);
}
inline int truncatePlusHalf(double value) {
  return truncateToInt(value + 0.5);
}

}  // namespace vx
