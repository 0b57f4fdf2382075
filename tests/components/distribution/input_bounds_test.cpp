// Both sides of the bounds the distribution components check: a value of exactly 0 is not
// "negative", exactly 1 is not "above 1", and one unit in the last place beyond 1 is. Valid units
// are those of the components' own tests (water at 100 kPa and 40 °C, steam at 1 MPa and 250 °C;
// enthalpies from python3-iapws).
#include <gtest/gtest.h>

#include "components/common/boundary_support.h"

namespace {

using boundaries::Bound;
using boundaries::justAbove;
using boundaries::Unit;
using boundaries::Where;

constexpr double kH_100kPa_40C = 167.6231388238471;
constexpr double kH_1MPa_250C = 2943.2221652336634;
constexpr double kHg_500kPa = 2748.107614657969;

TEST(DistributionBounds, ZeroIsNotNegativeAndOneIsNotAboveOne) {
  const struct {
    Unit unit;
    Bound bound;
  } cases[] = {
      // Pump: efficiencies up to 1, flow, enthalpy and outlet pressure from 0, control up to 1.
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"overall efficiency", Where::Parameter, 1, 1.0, false}},
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"overall efficiency", Where::Parameter, 1, justAbove(1.0), true}},
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"motor efficiency", Where::Parameter, 2, 1.0, false}},
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"motor efficiency", Where::Parameter, 2, justAbove(1.0), true}},
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"flow", Where::Input, 2, 0.0, false}},
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"enthalpy", Where::Input, 4, 0.0, false}},
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"outlet pressure", Where::Input, 5, 0.0, false}},
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"control", Where::Input, 6, 1.0, false}},
      {{597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"control", Where::Input, 6, justAbove(1.0), true}},
      // Condensate pump: efficiency and loss fraction up to 1.
      {{618, {0.6, 0.9}, {40.0, 1000.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"pump efficiency", Where::Parameter, 1, 1.0, false}},
      {{618, {0.6, 0.9}, {40.0, 1000.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"pump efficiency", Where::Parameter, 1, justAbove(1.0), true}},
      {{618, {0.6, 0.9}, {40.0, 1000.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"loss fraction", Where::Parameter, 2, 1.0, false}},
      {{618, {0.6, 0.9}, {40.0, 1000.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}},
       {"loss fraction", Where::Parameter, 2, justAbove(1.0), true}},
      // Condensate-return load: the return fraction up to 1.
      {{606, {}, {151.83624387684512, 1000.0, 500.0, kHg_500kPa, 400.0, 500.0, 0.5}},
       {"return fraction", Where::Input, 7, 1.0, false}},
      {{606, {}, {151.83624387684512, 1000.0, 500.0, kHg_500kPa, 400.0, 500.0, 0.5}},
       {"return fraction", Where::Input, 7, justAbove(1.0), true}},
      // Pipe, headers and pressure-drop element: flows, pressures and drops from 0.
      {{613, {0.15, 1000.0, 7.2, 4.0}, {250.0, 1000.0, 1000.0, kH_1MPa_250C, 100.0, 10.0}},
       {"pressure drop", Where::Input, 5, 0.0, false}},
      {{594, {1.0}, {250.0, 1000.0, 1000.0, kH_1MPa_250C, 1.0}},
       {"flow", Where::Input, 2, 0.0, false}},
      {{620, {}, {250.0, 1000.0, 1000.0, kH_1MPa_250C, 300.0}},
       {"inlet pressure", Where::Input, 3, 0.0, false}},
  };
  for (const auto& c : cases) boundaries::expectBound(c.unit, c.bound);
}

}  // namespace
