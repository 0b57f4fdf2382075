// Both sides of the effectiveness bound of the liquid exchangers: exactly 1 is accepted, one unit
// in the last place above it is not.
#include <gtest/gtest.h>

#include "components/common/boundary_support.h"

namespace {

using boundaries::Bound;
using boundaries::justAbove;
using boundaries::Unit;
using boundaries::Where;

TEST(LiquidBounds, AnEffectivenessOfOneIsNotAboveOne) {
  const Unit limited{626, {0.6, 4.19, 4.19}, {80.0, 1000.0, 20.0, 1000.0, 70.0, 25.0}};
  const Unit setPoint{627, {0.8, 4.19, 4.19, 1000.0}, {90.0, 2000.0, 20.0, 0.0, 60.0}};
  for (const Unit* unit : {&limited, &setPoint}) {
    boundaries::expectBound(*unit, {"effectiveness", Where::Parameter, 1, 1.0, false});
    boundaries::expectBound(*unit, {"effectiveness", Where::Parameter, 1, justAbove(1.0), true});
  }
}

}  // namespace
