// Generator. Efficiency curves written by the test, linear between their points; expected values
// by hand: P_e = P_in eta, losses P_e (1 - eta) (taken from the electrical power), PLR = P_in / C.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Absolute for efficiencies and part loads. The power checks scale it by the shaft power, so at 60
// % load it allows about 0.002 kJ/h on 2.16e6.
constexpr double kTol = 1e-9;
constexpr int kCurveUnit = 10;
// 1000 kW at 3600 kJ/h per kW.
constexpr double kCapacity_kJh = 3.6e6;

// Efficiency rising from 0.90 at quarter load to 0.96 at full load.
double efficiency(double plr) {
  // At 0.6 this gives 0.928, the same as interpolating between the written points 0.5 (0.92) and
  // 0.75 (0.94). A function that is not linear between the points would make the expected values
  // differ from the looked-up ones.
  return 0.88 + 0.08 * plr;
}

// Each test gets its own kernel with the curve already assigned to kCurveUnit. A unit finds the
// curve through parameter 2, and parameter 3 must match the number of points written, four here.
class Type599Test : public ::testing::Test {
 protected:
  void SetUp() override {
    maps.write(kernel, kCurveUnit, {{0.25, 0.5, 0.75, 1.0}}, 1,
               [](const std::vector<double>& x) { return std::vector<double>{efficiency(x[0])}; });
  }
  // Only initializes the unit, with no shaft power. The parameter test reads its reports straight
  // after this, while the other tests call compute themselves.
  int addGenerator(std::vector<double> parameters = {kCapacity_kJh, kCurveUnit, 4}) {
    const int unit = kernel.addUnit(599, parameters);
    kernel.initialize(unit, {0.0});
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  MapFolder maps;
};

TEST_F(Type599Test, DeclaresItsInterfaceAndStartsAtZero) {
  const int generator = kernel.addUnit(599, {kCapacity_kJh, kCurveUnit, 4});
  // Started with shaft power on the input instead of through addGenerator, so the zero outputs
  // expected below cannot be the result of a zero input.
  kernel.initialize(generator, {1.0e6});
  const auto& d = kernel.declarations(generator);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, 3);
  EXPECT_EQ(d.inputs, 1);
  EXPECT_EQ(d.outputs, 4);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"PW1"}));
  EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"PW1", "PW1", "DM1", "DM1"}));
  EXPECT_EQ(kernel.outputs(generator), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(Type599Test, ConvertsShaftPowerWithTheEfficiencyOfItsPartLoad) {
  const int generator = addGenerator();
  struct Case {
    const char* name;
    // The first is the true part load, the second the point at which the curve is expected to be
    // read. They differ only above the last point of the curve.
    double plr, curvePlr;
  };
  // Between points, and at twice the capacity, where the kernel holds the last point.
  const Case cases[] = {{"60 % load", 0.6, 0.6}, {"twice the capacity", 2.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double shaft = c.plr * kCapacity_kJh;
    kernel.compute(generator, {shaft});
    ASSERT_FALSE(kernel.errorFound());
    // At 60 % load the shaft gives 2.16e6 kJ/h, the output is 2.16e6 x 0.928 = 2004480 and the
    // losses are 2004480 x 0.072 = 144322.56.
    const double eta = efficiency(c.curvePlr);
    EXPECT_NEAR(kernel.output(generator, 1), shaft * eta, kTol * shaft);
    EXPECT_NEAR(kernel.output(generator, 2), shaft * eta * (1.0 - eta), kTol * shaft);
    EXPECT_NEAR(kernel.output(generator, 3), eta, kTol);
    // The reported part load is not held at the end of the curve: at twice the capacity it is 2.0,
    // although the efficiency is the one for 1.0.
    EXPECT_NEAR(kernel.output(generator, 4), c.plr, kTol);
  }
}

TEST_F(Type599Test, AnEfficiencyOfNinetyPercentGivesNinetyAndLosesNine) {
  // Replaces the curve from SetUp on the same logical unit with a single point, hence the count of
  // 1 in the parameters below. The part load 100 / 200 = 0.5 falls exactly on that point.
  maps.write(kernel, kCurveUnit, {{0.5}}, 1,
             [](const std::vector<double>&) { return std::vector<double>{0.9}; });
  const int generator = addGenerator({200.0, kCurveUnit, 1});
  kernel.compute(generator, {100.0});
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(generator, 1), 90.0, kTol);
  EXPECT_NEAR(kernel.output(generator, 2), 9.0, kTol);
  EXPECT_NEAR(kernel.output(generator, 4), 0.5, kTol);
}

TEST_F(Type599Test, NoShaftPowerGivesZerosWithoutReadingTheCurve) {
  const int generator = addGenerator();
  // A running call first, so that the zeros below must be written by the second call and cannot be
  // left from initialization.
  kernel.compute(generator, {0.5 * kCapacity_kJh});
  ASSERT_GT(kernel.output(generator, 1), 0.0);
  // Counted after the running call, which may look up the curve. An unchanged count then belongs
  // to the zero-power call alone.
  const long lookups = kernel.serviceCalls(Service::Interpolation);
  kernel.compute(generator, {0.0});
  EXPECT_EQ(kernel.outputs(generator), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), lookups);
}

TEST_F(Type599Test, ChecksItsParametersWithAtMostTwentyCurvePoints) {
  const std::string count =
      "The number of part-load ratio values for which electrical conversion efficiency data is "
      "provided must be at least 20.";
  struct Case {
    std::vector<double> parameters;
    ExpectedReports expected;
  };
  // The unit number is truncated after adding 0.1 as well: 9.85 becomes 9 and is refused, 9.95
  // becomes 10 and is accepted. The first case breaks all three rules at once, so one bad
  // parameter must not hide the others.
  const Case cases[] = {
      {{0.0, 9.85, 0.85},
       {{1, "The electrical capacity of the generator must be greater than 0."},
        {2, "The logical unit number of the data file must be greater than 10."},
        {3, count}}},
      // 20.95 + 0.1 truncates to 21: refused; 20.85 to 20 and 0.95 to 1: accepted, as is unit 10.
      {{1.0, 9.95, 20.95}, {{3, count}}},
      {{1.0, 9.95, 20.85}, {}},
      {{1.0, 10.0, 0.95}, {}}};
  for (const Case& c : cases) {
    const int generator = addGenerator(c.parameters);
    expectFatalReports(kernel.reports(generator), Report::Kind::BadParameter, c.expected);
    kernel.clearErrors();
  }
}

TEST_F(Type599Test, ANegativeInputOrAFailedLookupLeavesTheOutputs) {
  const int generator = addGenerator();
  kernel.compute(generator, {0.5 * kCapacity_kJh});
  const auto before = kernel.outputs(generator);
  kernel.compute(generator, {-1.0});
  EXPECT_EQ(kernel.outputs(generator), before);
  expectFatalReports(kernel.reports(generator), Report::Kind::BadInput,
                     {{1, "The input power to the generator is negative."}});
  // Without this, the errorFound check below would pass on the error left by the negative input.
  kernel.clearErrors();
  kernel.failService(Service::Interpolation);
  // A different load from the first call, so outputs computed in spite of the failed lookup would
  // not equal the saved ones.
  kernel.compute(generator, {0.7 * kCapacity_kJh});
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(generator), before);
}

}  // namespace
