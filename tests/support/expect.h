// Comparisons shared by the component tests: values against independent references within a
// relative tolerance that fits the property library (a floor of 1 keeps small values absolute).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vornax::testing {

inline constexpr double kTolRelative = 1e-6;

inline void expectClose(double actual, double expected, const std::string& what) {
  EXPECT_NEAR(actual, expected, kTolRelative * std::max(1.0, std::fabs(expected))) << what;
}

}  // namespace vornax::testing
