// Both sides of the bounds the turbines and condensers check: a value of exactly 0 is not
// "negative", an efficiency of exactly 1 is not "above 1", and one unit in the last place beyond
// is. Valid units are those of the components' own tests: inlet 400 °C at 4 MPa (h from
// python3-iapws), exhaust 10 kPa; the port turbines with one injection port at 1 MPa and one
// extraction port at 500 kPa.
#include <gtest/gtest.h>

#include "components/common/boundary_support.h"

namespace {

using boundaries::Bound;
using boundaries::justAbove;
using boundaries::Unit;
using boundaries::Where;

constexpr double kH_4MPa_400C = 3214.3735088712324;  // python3-iapws IAPWS97(P=4, T=673.15)
constexpr double kH_1MPa_300C = 3051.703185584021;   // python3-iapws IAPWS97(P=1, T=573.15)

// Load following, one injection and one extraction port: inputs 9 to 12 and 13, 14.
const Unit kLoadFollowing{591,
                          {1.0e7, 1.0, 1.0},
                          {400.0, 0.0, 4000.0, kH_4MPa_400C, 10.0, 3.0e6, 1.0, 0.85, 0.0, 100.0,
                           1000.0, kH_1MPa_300C, 100.0, 500.0}};
// The same with a back pressure of 0, which lets a port pressure of 0 through its range checks.
const Unit kLoadFollowingToVacuum{591,
                                  {1.0e7, 1.0, 1.0},
                                  {400.0, 0.0, 4000.0, kH_4MPa_400C, 0.0, 3.0e6, 0.0, 0.85, 0.0,
                                   100.0, 1000.0, kH_1MPa_300C, 100.0, 500.0}};
// Flow driven, one injection and one extraction port: inputs 8 to 11 and 12, 13.
const Unit kFlowDriven{592,
                       {1.0e7, 1.0, 1.0},
                       {400.0, 10000.0, 4000.0, kH_4MPa_400C, 10.0, 1.0, 0.85, 0.0, 100.0, 1000.0,
                        kH_1MPa_300C, 100.0, 500.0}};
// Flow driven and switched off: nothing after the checks looks at the port states.
const Unit kFlowDrivenOff{592,
                          {1.0e7, 1.0, 1.0},
                          {400.0, 10000.0, 4000.0, kH_4MPa_400C, 10.0, 0.0, 0.85, 0.0, 100.0,
                           1000.0, kH_1MPa_300C, 100.0, 500.0}};
const Unit kSingleStage{
    722, {1.0e7}, {400.0, 0.0, 4000.0, kH_4MPa_400C, 10.0, 3.0e6, 1.0, 0.85, 1.0e6}};
// Condenser, configuration 2: pinch 5 K, water 4.19, condensate 4.19, 5 kPa, 2 K subcooling.
const Unit kCondenser{
    598, {5.0, 4.19, 4.19, 5.0, 2.0, 2.0}, {20.0, 500000.0, 45.8, 10000.0, 10.0, 2500.0}};

TEST(TurbineBounds, ZeroIsNotNegativeAndOneIsNotAboveOne) {
  const struct {
    const Unit& unit;
    Bound bound;
  } cases[] = {
      {kLoadFollowing, {"inlet pressure", Where::Input, 3, 0.0, false}},
      {kLoadFollowing, {"inlet enthalpy", Where::Input, 4, 0.0, false}},
      {kLoadFollowing, {"back pressure", Where::Input, 5, 0.0, false}},
      {kLoadFollowing, {"load", Where::Input, 6, 0.0, false}},
      {kLoadFollowing, {"efficiency", Where::Input, 8, 1.0, false}},
      {kLoadFollowing, {"efficiency", Where::Input, 8, justAbove(1.0), true}},
      {kLoadFollowing, {"injection enthalpy", Where::Input, 12, 0.0, false}},
      {kLoadFollowingToVacuum, {"injection pressure", Where::Input, 11, 0.0, false}},
      {kLoadFollowingToVacuum, {"extraction pressure", Where::Input, 14, 0.0, false}},
      {kFlowDriven, {"efficiency", Where::Input, 7, 0.0, false}},
      {kFlowDriven, {"efficiency", Where::Input, 7, 1.0, false}},
      {kFlowDriven, {"efficiency", Where::Input, 7, justAbove(1.0), true}},
      {kFlowDrivenOff, {"injection enthalpy", Where::Input, 11, 0.0, false}},
      {kSingleStage, {"inlet pressure", Where::Input, 3, 0.0, false}},
      {kSingleStage, {"inlet enthalpy", Where::Input, 4, 0.0, false}},
      {kSingleStage, {"exhaust pressure", Where::Input, 5, 0.0, false}},
      {kSingleStage, {"load", Where::Input, 6, 0.0, false}},
      {kSingleStage, {"efficiency", Where::Input, 8, 1.0, false}},
      {kSingleStage, {"efficiency", Where::Input, 8, justAbove(1.0), true}},
      {kSingleStage, {"maximum flow", Where::Input, 9, 0.0, false}},
      {kCondenser, {"pinch", Where::Parameter, 1, 0.0, false}},
  };
  for (const auto& c : cases) boundaries::expectBound(c.unit, c.bound);
}

TEST(TurbineBounds, AControlSignalOfHalfRuns) {
  boundaries::expectRunsFromHalf(kFlowDriven, 6, 5);
  boundaries::expectRunsFromHalf(kSingleStage, 7, 5);
}

}  // namespace
