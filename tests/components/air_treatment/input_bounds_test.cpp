// Both sides of the bounds the air-treatment components check: a value of exactly 0 is not
// "negative", exactly 1 (or 100 %) is not "above" it, and one unit in the last place beyond is.
// Valid units are those of the components' own tests.
#include <gtest/gtest.h>

#include "components/common/boundary_support.h"

namespace {

using boundaries::Bound;
using boundaries::justAbove;
using boundaries::Unit;
using boundaries::Where;

// Each constant is a working set of parameters and inputs for one component, and the tests change
// one value of it at a time. A table row names the unit, the place and 1-based position of the
// value, the value itself and whether it must be refused; expectBound takes each row in turn. The
// second test uses four of the same units to check the control signal. A constant must therefore
// stay valid in all its other values, or a report could come from something other than the bound
// under test.
const Unit kCooler{506, {2.0, 1800.0}, {35.0, 0.0, 20.0, 3000.0, 1.0, 0.001, 1.0, 0.8}};
const Unit kHumidifier{507, {2.0, 900.0}, {30.0, 0.0, 30.0, 3000.0, 1.0, 0.001, 1.0, 60.0}};
const Unit kCoil{508, {0.0, 2.0, 4.19}, {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0}};
// The second parameter sets how input 11 is read: with 2 it is a relative humidity, here 50 %, and
// with 1, as in the next constant, a humidity ratio, here 0.010. The two bounds on input 11 need
// separate units for this reason.
const Unit kInjection{
    624, {0.1, 2.0}, {20.0, 0.0, 30.0, 5000.0, 1.0, 110.0, 100.0, 143, 2691.0, 1.0, 50.0}};
const Unit kInjectionByRatio{
    624, {0.1, 1.0}, {35.0, 0.005, 0.0, 3000.0, 1.0, 20.0, 100.0, 300.0, 84.0, 1.0, 0.010}};
// A pressure drop of 1 atm: the air pressure must exceed it.
const Unit kInjectionDropOneAtm{
    624, {101.325, 2.0}, {20.0, 0.0, 30.0, 5000.0, 2.0, 110.0, 100.0, 143, 2691.0, 1.0, 50.0}};
// Has no parameters, so its rows can only test inputs; the pressures are inputs 2 and 5 and the
// effectiveness is input 7.
const Unit kAirToAir{631, {}, {120.0, 110.0, 2000.0, 10.0, 105.0, 1500.0, 0.7, 1.5, 0.8}};
const Unit kAirToLiquid{632, {4.19}, {180.0, 800.0, 1000.0, 40.0, 5.0e4, 0.8, 20.0}};
const Unit kHeater{633, {1.0e5}, {10.0, 101.325, 1000.0, 0.9, 0.3, 40.0, 1.0}};

TEST(AirTreatmentBounds, ZeroIsNotNegativeAndOneIsNotAboveOne) {
  // The last member is true where the value must be refused. Most upper limits are inclusive, so
  // 1.0 passes and the next double fails. The pressure drop rows run the other way: an air
  // pressure of 1.0 atm equals the drop of 101.325 kPa and is refused, and the next double above
  // it is accepted.
  const struct {
    const Unit& unit;
    Bound bound;
  } cases[] = {
      {kCooler, {"efficiency", Where::Input, 8, 1.0, false}},
      {kCooler, {"efficiency", Where::Input, 8, justAbove(1.0), true}},
      {kCooler, {"relative humidity", Where::Input, 3, 100.0, false}},
      {kCooler, {"relative humidity", Where::Input, 3, justAbove(100.0), true}},
      {kCooler, {"parasitic power", Where::Parameter, 2, 0.0, false}},
      {kHumidifier, {"desired humidity", Where::Input, 8, 0.0, false}},
      {kHumidifier, {"desired humidity", Where::Input, 8, 100.0, false}},
      {kHumidifier, {"desired humidity", Where::Input, 8, justAbove(100.0), true}},
      {kCoil, {"air bypass", Where::Input, 9, 1.0, false}},
      {kCoil, {"air bypass", Where::Input, 9, justAbove(1.0), true}},
      {kInjection, {"water pressure", Where::Input, 8, 0.0, false}},
      {kInjection, {"water enthalpy", Where::Input, 9, 0.0, false}},
      {kInjection, {"desired humidity", Where::Input, 11, 0.0, false}},
      {kInjection, {"desired humidity", Where::Input, 11, 100.0, false}},
      {kInjection, {"desired humidity", Where::Input, 11, justAbove(100.0), true}},
      {kInjectionByRatio, {"desired humidity ratio", Where::Input, 11, 0.0, false}},
      {kInjectionDropOneAtm, {"air pressure at the drop", Where::Input, 5, 1.0, true}},
      {kInjectionDropOneAtm,
       {"air pressure above the drop", Where::Input, 5, justAbove(1.0), false}},
      {kAirToAir, {"hot pressure", Where::Input, 2, 0.0, false}},
      {kAirToAir, {"cold pressure", Where::Input, 5, 0.0, false}},
      {kAirToAir, {"effectiveness", Where::Input, 7, 1.0, false}},
      {kAirToAir, {"effectiveness", Where::Input, 7, justAbove(1.0), true}},
      {kAirToLiquid, {"hot pressure", Where::Input, 2, 0.0, false}},
      {kAirToLiquid, {"effectiveness", Where::Input, 6, 1.0, false}},
      {kAirToLiquid, {"effectiveness", Where::Input, 6, justAbove(1.0), true}},
      {kHeater, {"pressure", Where::Input, 2, 0.0, false}},
      {kHeater, {"efficiency", Where::Input, 4, 1.0, false}},
      {kHeater, {"efficiency", Where::Input, 4, justAbove(1.0), true}},
  };
  for (const auto& c : cases) boundaries::expectBound(c.unit, c.bound);
}

// The first number after the unit is the position of the control signal among its inputs, which is
// 1.0 in each constant. It must follow any change in the order of a component's inputs.
TEST(AirTreatmentBounds, AControlSignalOfHalfRuns) {
  boundaries::expectRunsFromHalf(kCooler, 7, 7);
  boundaries::expectRunsFromHalf(kHumidifier, 7, 7);
  boundaries::expectRunsFromHalf(kInjection, 10, 10);
  boundaries::expectRunsFromHalf(kHeater, 7, 4);
}

}  // namespace
