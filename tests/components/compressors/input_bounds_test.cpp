// Both sides of the bounds the compressors check: a value of exactly 0 is not "negative", an
// efficiency or humidity of exactly 1 (100 %) is not "above" it, and one unit in the last place
// beyond is. Valid units are those of the components' own tests.
#include <gtest/gtest.h>

#include "components/common/boundary_support.h"

namespace {

using boundaries::Bound;
using boundaries::justAbove;
using boundaries::Unit;
using boundaries::Where;

const Unit kIdealGas{623, {1.005, 0.287}, {20.0, 100.0, 1000.0, 400.0, 0.8, 1.0}};
const Unit kMoistAir{629, {2.0}, {25.0, 0.0, 50.0, 1000.0, 101.325, 400.0, 0.8, 1.0}};
const Unit kDryAir{630, {}, {20.0, 101.325, 3600.0, 800.0, 0.82, 1.0}};
const Unit kExpander{634, {}, {400.0, 800.0, 2000.0, 101.325, 0.85, 1.0}};

TEST(CompressorBounds, ZeroIsNotNegativeAndOneIsNotAboveOne) {
  const struct {
    const Unit& unit;
    Bound bound;
  } cases[] = {
      {kIdealGas, {"specific heat", Where::Parameter, 1, 0.0, false}},
      {kIdealGas, {"gas constant", Where::Parameter, 2, 0.0, false}},
      {kIdealGas, {"efficiency", Where::Input, 5, 1.0, false}},
      {kIdealGas, {"efficiency", Where::Input, 5, justAbove(1.0), true}},
      {kMoistAir, {"relative humidity", Where::Input, 3, 100.0, false}},
      {kMoistAir, {"relative humidity", Where::Input, 3, justAbove(100.0), true}},
      {kMoistAir, {"efficiency", Where::Input, 7, 1.0, false}},
      {kMoistAir, {"efficiency", Where::Input, 7, justAbove(1.0), true}},
      {kDryAir, {"efficiency", Where::Input, 5, 1.0, false}},
      {kDryAir, {"efficiency", Where::Input, 5, justAbove(1.0), true}},
      {kExpander, {"efficiency", Where::Input, 5, 1.0, false}},
      {kExpander, {"efficiency", Where::Input, 5, justAbove(1.0), true}},
  };
  for (const auto& c : cases) boundaries::expectBound(c.unit, c.bound);
}

TEST(CompressorBounds, AControlSignalOfHalfRuns) {
  boundaries::expectRunsFromHalf(kIdealGas, 6, 4);
  boundaries::expectRunsFromHalf(kDryAir, 6, 4);
  boundaries::expectRunsFromHalf(kExpander, 6, 4);
  boundaries::expectRunsFromHalf(kMoistAir, 8, 6);
}

}  // namespace
