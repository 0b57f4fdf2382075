// Air-to-liquid heat exchanger. Expected heats and outlets come from air_reference_values.py in
// tests/components/common: the root of Q = eps min(m_h c_h, m_c c_l) (T_hi - T_ci) with the air
// outlet from its enthalpy balance (specific heat averaged by Simpson's rule), and, where the
// liquid side binds, the air outlet of the pass at which the liquid outlet has settled.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::testing::expectBadInputs;
using vornax::testing::expectFatalReports;
using vornax::testing::kTolRelativeHeat;
using vornax::testing::kTolSubstitution_C;
using vornax::testing::ScriptedKernel;

constexpr double kWater_kJkgK = 4.19;

struct Streams {
  double tHot, pHot, mHot, tCold, mCold, effectiveness, dropHot;
  std::vector<double> inputs() const {
    return {tHot, pHot, mHot, tCold, mCold, effectiveness, dropHot};
  }
};
const Streams kStreams{180.0, 800.0, 1000.0, 40.0, 5.0e4, 0.8, 20.0};

class Type632Test : public ::testing::Test {
 protected:
  int addExchanger(double liquidCp = kWater_kJkgK) {
    const int unit = kernel.addUnit(632, {liquidCp});
    kernel.initialize(unit, kStreams.inputs());
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type632Test, DeclaresItsInterfaceAndStartsWithoutFlow) {
  const int unit = addExchanger();
  const auto& d = kernel.declarations(unit);
  EXPECT_EQ(d.parameters, 1);
  EXPECT_EQ(d.inputUnits,
            (std::vector<std::string>{"TE1", "PR2", "MF1", "TE1", "MF1", "DM1", "PR2"}));
  EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"TE1", "PR2", "MF1", "TE1", "MF1", "PW1"}));
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{180.0, 800.0, 0.0, 40.0, 0.0, 0.0}));
}

TEST_F(Type632Test, ExchangesWithTheAirsMeanSpecificHeat) {
  struct Case {
    const char* name;
    Streams s;
    double heat, tHotOut, tColdOut, tolHotOut;
  };
  const Case cases[] = {
      // A liquid capacity far above the air's: the air leaves at T_hi - eps (T_hi - T_ci).
      {"air side binds", kStreams, 115405.85633131341, 68.0, 40.55086327604445, kTolSubstitution_C},
      // The liquid side binds: Q is fixed from the first pass, the liquid outlet settles at the
      // second, and the air outlet is the second pass's, 0.15 K from the exact balance's 129.211.
      {"liquid side binds",
       {400.0, 800.0, 1000.0, 20.0, 200.0, 0.9, 20.0},
       286596.0,
       129.36030789434596,
       362.0,
       1e-9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addExchanger();
    kernel.compute(unit, c.s.inputs());
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double>& out = kernel.outputs(unit);
    EXPECT_NEAR(out[0], c.tHotOut, c.tolHotOut);
    EXPECT_EQ(out[1], c.s.pHot - c.s.dropHot);
    EXPECT_EQ(out[2], c.s.mHot);
    EXPECT_NEAR(out[3], c.tColdOut, kTolSubstitution_C);
    EXPECT_EQ(out[4], c.s.mCold);
    EXPECT_NEAR(out[5], c.heat, kTolRelativeHeat * c.heat);
  }
}

// Each case follows an exchanging call, so stale outputs would show.
TEST_F(Type632Test, WithoutFlowOnASideNothingIsExchanged) {
  struct Case {
    const char* name;
    double mHot, mCold;
    std::vector<double> expected;
  };
  const Case cases[] = {{"liquid flow 0", 1000.0, 0.0, {180.0, 780.0, 1000.0, 40.0, 0.0, 0.0}},
                        {"air flow 0", 0.0, 5.0e4, {180.0, 800.0, 0.0, 40.0, 5.0e4, 0.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addExchanger();
    kernel.compute(unit, kStreams.inputs());
    Streams s = kStreams;
    s.mHot = c.mHot;
    s.mCold = c.mCold;
    kernel.compute(unit, s.inputs());
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(unit), c.expected);
  }
}

TEST_F(Type632Test, ChecksItsParameterAndInputs) {
  for (const double cp : {0.0, -1.0}) {
    const int unit = addExchanger(cp);
    expectFatalReports(kernel, unit, Report::Kind::BadParameter,
                       {{1, "The specific heat of the cold-side fluid must be greater than 0."}});
    kernel.clearErrors();
  }
  const int unit = addExchanger();
  EXPECT_FALSE(kernel.errorFound());
  expectBadInputs(kernel, unit, {20.0, -1.0, -1.0, 20.0, -1.0, 0.0, -0.5},
                  {{2, "The hot-side inlet air pressure is negative."},
                   {3, "The hot-side inlet air flow rate is negative."},
                   {5, "The cold-side inlet fluid flow rate is negative."},
                   {6, "The effectiveness must be greater than 0."},
                   {7,
                    "The hot-side pressure drop must be less than the hot-side inlet air "
                    "pressure."},
                   {7, "The hot-side pressure drop is negative."}});
  expectBadInputs(kernel, unit, {20.0, 100.0, 1.0, 20.0, 1.0, 1.0001, 100.0},
                  {{6, "The effectiveness cannot be greater than 1."},
                   {7,
                    "The hot-side pressure drop must be less than the hot-side inlet air "
                    "pressure."}});
  kernel.compute(unit, {NAN, NAN, NAN, NAN, NAN, NAN, NAN});
  EXPECT_FALSE(kernel.errorFound());
}

}  // namespace
