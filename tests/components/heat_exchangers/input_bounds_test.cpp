// Both sides of the bounds the heat exchangers check: a value of exactly 0 is not "negative", an
// effectiveness of exactly 1 is not "above 1", and one unit in the last place beyond is. Valid
// units are those of the components' own tests (enthalpies from python3-iapws).
#include <gtest/gtest.h>

#include "components/common/boundary_support.h"

namespace {

using boundaries::Bound;
using boundaries::justAbove;
using boundaries::Unit;
using boundaries::Where;

constexpr double kHSteam_500kPa_200C = 2855.896195893032;
constexpr double kHWater_600kPa_80C = 335.38847009137066;

const Unit kCondensateHeater{
    608, {10.0, 2.0, 4.19, 5.0, 1.0}, {180.0, 3000.0, 55.0, 900.0, 500.0, 230.0}};
const Unit kEffectivenessHeater{
    609, {2.0, 4.19, 5.0}, {180.0, 3000.0, 55.0, 900.0, 500.0, 230.0, 0.7}};
const Unit kOpenHeater{
    619,
    {5000.0, 1.0},
    {200.0, 0.0, 500.0, kHSteam_500kPa_200C, 80.0, 10000.0, 600.0, kHWater_600kPa_80C, 5.0}};
const Unit kSteamToSteam{
    635, {10.0, 1.0}, {300.0, 10.0, 2000.0, 3000.0, 50.0, 20.0, 100.0, 200.0, 0.0, 0.0, 0.8}};

TEST(HeatExchangerBounds, ZeroIsNotNegativeAndOneIsNotAboveOne) {
  const struct {
    const Unit& unit;
    Bound bound;
  } cases[] = {
      {kCondensateHeater, {"condensate pressure", Where::Input, 5, 0.0, false}},
      {kCondensateHeater, {"condensate enthalpy", Where::Input, 6, 0.0, false}},
      {kEffectivenessHeater, {"source specific heat", Where::Parameter, 1, 0.0, false}},
      {kEffectivenessHeater, {"condensate specific heat", Where::Parameter, 2, 0.0, false}},
      {kEffectivenessHeater, {"effectiveness", Where::Input, 7, 1.0, false}},
      {kEffectivenessHeater, {"effectiveness", Where::Input, 7, justAbove(1.0), true}},
      {kOpenHeater, {"steam pressure", Where::Input, 3, 0.0, false}},
      {kOpenHeater, {"steam enthalpy", Where::Input, 4, 0.0, false}},
      {kOpenHeater, {"water pressure", Where::Input, 7, 0.0, false}},
      {kOpenHeater, {"water enthalpy", Where::Input, 8, 0.0, false}},
      {kSteamToSteam, {"effectiveness", Where::Input, 11, 1.0, false}},
      {kSteamToSteam, {"effectiveness", Where::Input, 11, justAbove(1.0), true}},
  };
  for (const auto& c : cases) boundaries::expectBound(c.unit, c.bound);
}

}  // namespace
