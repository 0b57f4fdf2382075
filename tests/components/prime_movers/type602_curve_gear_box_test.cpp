// Gear box with an efficiency curve against the speed ratio N_in / N_rated. Curves written by the
// test, linear between their points; expected values by hand: P_out = P_in eta, losses
// max(0, P_out (1 - eta)), speed N_in / G.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/prime_movers/gear_box_support.h"
#include "components/prime_movers/map_files.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::ExpectedReports;
using vornax::testing::expectFatalReports;
using vornax::testing::MapFolder;
using vornax::testing::ScriptedKernel;

constexpr double kTol = 1e-9;
constexpr int kCurveUnit = 11;
constexpr double kRatedSpeed = 12000.0;
constexpr double kGearRatio = 8.0;

double efficiency(double speedRatio) {
  // At 0.8 this gives 0.97, halfway between the written points 0.6 (0.96) and 1.0 (0.98), so
  // interpolation reproduces it.
  return 0.93 + 0.05 * speedRatio;
}

// SetUp assigns the rising curve. A test that needs another one calls useCurve before it adds its
// gear box, as the replacement goes to the same logical unit.
class Type602Test : public ::testing::Test {
 protected:
  void SetUp() override {
    useCurve([](double s) { return efficiency(s); });
  }
  // Takes a plain function pointer, so a lambda passed here cannot capture anything. The grid
  // always has three speed ratios, which is why addGearBox gives 3 as its third parameter.
  void useCurve(double (*eta)(double)) {
    maps.write(kernel, kCurveUnit, {{0.2, 0.6, 1.0}}, 1,
               [eta](const std::vector<double>& x) { return std::vector<double>{eta(x[0])}; });
  }
  // The parameters are the rated speed, the logical unit of the curve, its number of points and
  // the gear ratio, in that order.
  int addGearBox(std::vector<double> parameters = {kRatedSpeed, kCurveUnit, 3, kGearRatio}) {
    const int unit = kernel.addUnit(602, parameters);
    kernel.initialize(unit, {0.0, 0.0});
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  MapFolder maps;
};

TEST_F(Type602Test, DeclaresItsInterfaceAndStartsAtZero) {
  const int box = addGearBox();
  vornax::testing::expectGearBoxInterface(kernel, box, 4);
}

TEST_F(Type602Test, TakesTheEfficiencyAtItsSpeedRatioAndLosesItsShareOfTheOutput) {
  const int box = addGearBox();
  // 0.8 of the rated speed, between points; 1.25, held at the curve's last point.
  for (const double ratio : {0.8, 1.25}) {
    SCOPED_TRACE(ratio);
    kernel.compute(box, {2.7e7, ratio * kRatedSpeed});
    ASSERT_FALSE(kernel.errorFound());
    // Only the curve lookup is held at 1.0. For a ratio of 1.25 the efficiency is 0.98, the output
    // 2.646e7 and the losses 2.646e7 x 0.02 = 529200.
    const double eta = efficiency(std::min(ratio, 1.0));
    EXPECT_NEAR(kernel.output(box, 1), 2.7e7 * eta, kTol * 2.7e7);
    EXPECT_NEAR(kernel.output(box, 2), 2.7e7 * eta * (1.0 - eta), kTol * 2.7e7);
    EXPECT_NEAR(kernel.output(box, 3), eta, kTol);
    // The output speed follows the true input speed even beyond the curve: 15000 / 8 = 1875 at a
    // ratio of 1.25, and 9600 / 8 = 1200 at 0.8.
    EXPECT_NEAR(kernel.output(box, 4), ratio * kRatedSpeed / kGearRatio, kTol);
  }
}

TEST_F(Type602Test, AnEfficiencyAboveOneFromTheCurveReportsNoLosses) {
  useCurve([](double) { return 1.05; });
  const int box = addGearBox();
  kernel.compute(box, {100.0, kRatedSpeed});
  EXPECT_NEAR(kernel.output(box, 1), 105.0, kTol);
  // The formula alone would give 105 x (1 - 1.05) = -5.25. The comparison is exact because the
  // result is held at 0, not rounded to it.
  EXPECT_EQ(kernel.output(box, 2), 0.0);
  EXPECT_NEAR(kernel.output(box, 3), 1.05, kTol);
}

TEST_F(Type602Test, AtRestWithoutSpeedTheCurveIsNotRead) {
  const int box = addGearBox();
  kernel.compute(box, {100.0, kRatedSpeed});
  ASSERT_GT(kernel.output(box, 1), 0.0);
  const long lookups = kernel.serviceCalls(Service::Interpolation);
  // The power stays at 100, so the missing speed alone must bring the box to rest, and all four
  // outputs have to be cleared from the running call.
  kernel.compute(box, {100.0, 0.0});
  EXPECT_EQ(kernel.outputs(box), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), lookups);
}

TEST_F(Type602Test, ChecksItsParametersWithTheTenthRounding) {
  struct Case {
    std::vector<double> parameters;
    ExpectedReports expected;
  };
  // The unit number and the point count are truncated after adding 0.1: 9.85 gives 9 and 1.85
  // gives 1, both too small, while 9.95 gives 10 and 1.95 gives 2, the least values accepted.
  const Case cases[] = {
      {{0.0, 9.85, 1.85, 0.0},
       {{1, "The rated speed of the gear box must be greater than 0."},
        {2, "The logical unit number of the data file cannot be less than 10."},
        {3,
         "The number of fractions of current speed to rated speed values in the data file "
         "cannot be less than 2."},
        {4, "The gear ratio for the gear box must be greater than 0."}}},
      {{1.0, 9.95, 1.95, 1.0}, {}}};
  for (const Case& c : cases) {
    const int box = addGearBox(c.parameters);
    expectFatalReports(kernel.reports(box), Report::Kind::BadParameter, c.expected);
    kernel.clearErrors();
  }
}

TEST_F(Type602Test, BadInputsOrAFailedLookupLeaveTheOutputs) {
  const int box = addGearBox();
  kernel.compute(box, {100.0, kRatedSpeed});
  const auto before = kernel.outputs(box);
  // Both inputs are bad in one call, and both reports are expected: the check of the speed still
  // runs after the power has been refused.
  kernel.compute(box, {-1.0, -1.0});
  EXPECT_EQ(kernel.outputs(box), before);
  expectFatalReports(kernel.reports(box), Report::Kind::BadInput,
                     {{1, "The input power to the gear box is negative."},
                      {2, "The rotational speed of the input shaft is negative."}});
  // Clears the input errors so that the error found below can only come from the failed lookup.
  kernel.clearErrors();
  kernel.failService(Service::Interpolation);
  // Twice the earlier power at the same speed: a computed output would be 196 instead of 98, so
  // unchanged outputs show that nothing was written.
  kernel.compute(box, {200.0, kRatedSpeed});
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(box), before);
}

}  // namespace
