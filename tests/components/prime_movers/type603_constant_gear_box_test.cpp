// Gear box with a constant efficiency: P_out = P_in eta, losses P_out (1 - eta), speed N_in / G,
// worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/prime_movers/gear_box_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::testing::ExpectedReports;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

// An absolute tolerance, tighter than in the tests that read a curve: the expected values here are
// at most 900 and need only a few multiplications.
constexpr double kTol = 1e-12;

// Needs no map folder, since the efficiency is itself a parameter and no data file is read.
class Type603Test : public ::testing::Test {
 protected:
  int addGearBox(std::vector<double> parameters = {0.95, 2.0}) {
    const int unit = kernel.addUnit(603, parameters);
    // Starts with power and speed on the inputs. A box that calculated during initialization would
    // show 95 at output 1, so the zeros the interface test expects prove that it does not.
    kernel.initialize(unit, {100.0, 1800.0});
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type603Test, DeclaresItsInterfaceAndStartsAtZero) {
  const int box = addGearBox();
  vornax::testing::expectGearBoxInterface(kernel, box, 2);
}

// The losses are taken from the output power, P_out (1 - eta) = 4.75, not P_in - P_out = 5.
TEST_F(Type603Test, PassesOnThePowerTimesTheEfficiencyAndLosesItsShareOfTheOutput) {
  const int box = addGearBox();
  kernel.compute(box, {100.0, 1800.0});
  EXPECT_NEAR(kernel.output(box, 1), 95.0, kTol);
  EXPECT_NEAR(kernel.output(box, 2), 4.75, kTol);
  // Exact comparisons: the efficiency is passed through unchanged, and 1800 / 2 has no rounding
  // error.
  EXPECT_EQ(kernel.output(box, 3), 0.95);
  EXPECT_EQ(kernel.output(box, 4), 900.0);
}

// A lossless gear box (efficiency exactly 1) reports no loss at all; one ulp above 1 is refused.
TEST_F(Type603Test, ALosslessGearBoxLosesNothingAndNoEfficiencyExceedsOne) {
  const int lossless = addGearBox({1.0, 2.0});
  kernel.compute(lossless, {100.0, 1800.0});
  // With an efficiency of 1 the factor 1 - eta is exactly 0, so the whole row can be compared
  // without a tolerance.
  EXPECT_EQ(kernel.outputs(lossless), (std::vector<double>{100.0, 0.0, 1.0, 900.0}));
  // The smallest double above 1. It shows that the upper limit is compared without any slack,
  // unlike a check that allows for rounding.
  const int above = addGearBox({std::nextafter(1.0, 2.0), 2.0});
  expectFatalReports(kernel.reports(above), Report::Kind::BadParameter,
                     {{1, "The efficiency of the gear box cannot be greater than 1."}});
}

TEST_F(Type603Test, AtRestWithoutPowerOrWithoutSpeed) {
  const int box = addGearBox();
  // Either input at zero is enough for rest, so each case leaves the other one at its running
  // value.
  for (const std::vector<double>& in : {std::vector<double>{100.0, 0.0}, {0.0, 1800.0}}) {
    // Repeated in every round, so that each case has nonzero outputs to clear. At rest the
    // efficiency output also goes to 0 instead of staying at 0.95.
    kernel.compute(box, {100.0, 1800.0});
    ASSERT_GT(kernel.output(box, 1), 0.0);
    kernel.compute(box, in);
    EXPECT_EQ(kernel.outputs(box), (std::vector<double>{0, 0, 0, 0}));
  }
}

TEST_F(Type603Test, ChecksItsParametersAndInputs) {
  struct Case {
    std::vector<double> parameters;
    ExpectedReports expected;
  };
  // Both ends of the efficiency range, 0 and 1, are accepted, whereas a gear ratio of 0 is
  // refused. A ratio below 1, such as 0.5, is valid and makes the output shaft turn faster than
  // the input.
  const Case cases[] = {{{-0.01, 0.0},
                         {{1, "The efficiency of the gear box cannot be less than 0."},
                          {2, "The gear ratio for the gear box must be greater than 0."}}},
                        {{1.01, -1.0},
                         {{1, "The efficiency of the gear box cannot be greater than 1."},
                          {2, "The gear ratio for the gear box must be greater than 0."}}},
                        {{0.0, 0.5}, {}},
                        {{1.0, 0.5}, {}}};
  for (const Case& c : cases) {
    const int box = addGearBox(c.parameters);
    expectFatalReports(kernel.reports(box), Report::Kind::BadParameter, c.expected);
    // Each case adds a new unit to the same kernel, so errors from a refused box are removed
    // before the next one starts.
    kernel.clearErrors();
  }

  // A new box with valid parameters, since those above serve only the parameter checks.
  const int box = addGearBox();
  kernel.compute(box, {100.0, 1800.0});
  const auto before = kernel.outputs(box);
  // Both inputs are negative in a single call, which must report each of them and leave the
  // outputs of the good call standing.
  kernel.compute(box, {-1.0, -1.0});
  EXPECT_EQ(kernel.outputs(box), before);
  expectFatalReports(kernel.reports(box), Report::Kind::BadInput,
                     {{1, "The input power to the gear box is negative."},
                      {2, "The rotational speed of the input shaft is negative."}});
}

}  // namespace
