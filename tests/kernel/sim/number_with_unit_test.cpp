// The search for a number written with a unit in an expression, on the texts a fuzzed model file
// found to end the loader by an exception: a run of points and a number too large for a double.
#include <gtest/gtest.h>

#include "kernel/sim/display_units.h"

namespace {

using vornax::sim::findNumberWithUnit;

TEST(NumberWithUnit, PointsAndHugeNumbersEndInAnAnswerNotAnException) {
  EXPECT_FALSE(findNumberWithUnit("turbine.power .... kg").has_value());
  EXPECT_FALSE(findNumberWithUnit("1.2.3 kg").has_value());
  const auto huge = findNumberWithUnit("1e999 kg");
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(huge->written, "1e999 kg");
  const auto plain = findNumberWithUnit("2 * 10 bar");
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->written, "10 bar");
  EXPECT_NE(plain->fix.find("1000"), std::string::npos) << plain->fix;  // 10 bar = 1000 kPa
}

}  // namespace
