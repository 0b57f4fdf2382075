// The stop rule that the air components' successive substitutions share: a pass that moves an
// outlet temperature by less than 1 mK settles it; otherwise the pass whose count exceeds 100 is
// the last, so there are at most 101 passes and the last values are taken without a message.
#pragma once

#include <cmath>

namespace vx::air {

inline constexpr double kSettledChange_K = 0.001;
inline constexpr int kPassLimit = 100;

inline bool isSettled(double change) {
  return std::fabs(change) < kSettledChange_K;
}
inline bool isLastPass(int pass) {
  return pass > kPassLimit;
}

}  // namespace vx::air
