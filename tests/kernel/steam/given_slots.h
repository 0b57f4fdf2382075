// The slots of the property vector (from 0) that a flag gives: its two digits name them, so flag
// 23 gives slots 2 and 3 (pressure and enthalpy). Unknown flags get the slots of flag 12.
#pragma once

#include <utility>

namespace vornax::steam::testing {

inline std::pair<int, int> givenSlots(int flag) {
  const int first = flag / 10;
  const int second = flag % 10;
  if (first < 1 || first > 5 || second < 1 || second > 5) return {0, 1};
  return {first - 1, second - 1};
}

}  // namespace vornax::steam::testing
