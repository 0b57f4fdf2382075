// Air-to-air heat exchanger. Expected heats and outlets come from air_reference_values.py in
// tests/components/common: the heat Q that satisfies Q = eps min(m_h c_h, m_c c_c) (T_hi - T_ci),
// each outlet from its own enthalpy balance, found by bisection with the specific heat averaged by
// Simpson's rule, independently of the component's substitution.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::testing::expectBadInputs;
using vornax::testing::kTolRelativeHeat;
using vornax::testing::kTolSubstitution_C;
using vornax::testing::ScriptedKernel;

struct Streams {
  double tHot, pHot, mHot, tCold, pCold, mCold, effectiveness, dropHot, dropCold;
  std::vector<double> inputs() const {
    return {tHot, pHot, mHot, tCold, pCold, mCold, effectiveness, dropHot, dropCold};
  }
};
const Streams kStreams{120.0, 110.0, 2000.0, 10.0, 105.0, 1500.0, 0.7, 1.5, 0.8};

class Type631Test : public ::testing::Test {
 protected:
  int addExchanger(const Streams& s = kStreams) {
    const int unit = kernel.addUnit(631);
    kernel.initialize(unit, s.inputs());
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type631Test, DeclaresItsInterfaceAndStartsWithoutFlow) {
  const int unit = addExchanger();
  const auto& d = kernel.declarations(unit);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, 0);
  EXPECT_EQ(d.inputs, 9);
  EXPECT_EQ(d.outputs, 7);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"TE1", "PR2", "MF1", "TE1", "PR2", "MF1", "DM1",
                                                    "PR2", "PR2"}));
  EXPECT_EQ(d.outputUnits,
            (std::vector<std::string>{"TE1", "PR2", "MF1", "TE1", "PR2", "MF1", "PW1"}));
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{120.0, 110.0, 0.0, 10.0, 105.0, 0.0, 0.0}));
}

TEST_F(Type631Test, ExchangesWithTheMeanSpecificHeatOfEachStream) {
  struct Case {
    const char* name;
    Streams s;
    double heat, tHotOut, tColdOut;
    // The hot outlet of the exchanger's own substitution, from 25 K off each inlet until both
    // outlets settle ("T_ho_stepped"): a start 1 % further or a stop on one side alone moves it
    // by more than 5e-9 K.
    double tHotOutStepped;
  };
  const Case cases[] = {
      // Equal flows and eps = 1: each stream leaves at the other's inlet temperature.
      {"balanced, eps 1",
       {150.0, 110.0, 1000.0, 20.0, 105.0, 1000.0, 1.0, 1.5, 0.8},
       132950.13081329083,
       20.0,
       150.0,
       20.00000482308235},
      {"cold side the smaller", kStreams, 117296.03995020091, 62.71968257422634, 87.0,
       62.71968265010614},
      // A cold stream hotter than the hot one: Q < 0 and the heat moves the other way.
      {"reversed",
       {10.0, 110.0, 1000.0, 60.0, 105.0, 800.0, 0.6, 1.5, 0.8},
       -24356.270293373113,
       34.10298132605293,
       30.0,
       34.10298249965989},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addExchanger(c.s);
    kernel.compute(unit, c.s.inputs());
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double>& out = kernel.outputs(unit);
    EXPECT_NEAR(out[0], c.tHotOut, kTolSubstitution_C);
    EXPECT_NEAR(out[0], c.tHotOutStepped, 1e-9);
    EXPECT_EQ(out[1], c.s.pHot - c.s.dropHot);
    EXPECT_EQ(out[2], c.s.mHot);
    EXPECT_NEAR(out[3], c.tColdOut, kTolSubstitution_C);
    EXPECT_EQ(out[4], c.s.pCold - c.s.dropCold);
    EXPECT_EQ(out[5], c.s.mCold);
    EXPECT_NEAR(out[6], c.heat, kTolRelativeHeat * std::fabs(c.heat));
  }
}

// Without flow on a side nothing is exchanged; a side with flow keeps its pressure drop, a side
// without shows its inlet pressure and no flow. Each case follows an exchanging call.
TEST_F(Type631Test, WithoutFlowOnASideNothingIsExchanged) {
  struct Case {
    const char* name;
    double mHot, mCold;
  };
  const Case cases[] = {{"hot flow 0", 0.0, 1500.0},
                        {"cold flow 0", 2000.0, 0.0},
                        {"both 0", 0.0, 0.0},
                        {"hot flow not a number, cold 0", NAN, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addExchanger();
    kernel.compute(unit, kStreams.inputs());
    Streams s = kStreams;
    s.mHot = c.mHot;
    s.mCold = c.mCold;
    kernel.compute(unit, s.inputs());
    ASSERT_FALSE(kernel.errorFound());
    const bool hotFlows = c.mHot > 0.0, coldFlows = c.mCold > 0.0;
    EXPECT_EQ(kernel.outputs(unit),
              (std::vector<double>{120.0, hotFlows ? 108.5 : 110.0, hotFlows ? c.mHot : 0.0, 10.0,
                                   coldFlows ? 104.2 : 105.0, coldFlows ? c.mCold : 0.0, 0.0}));
  }
}

// A flow that is not a number is not "no flow": the exchange runs and its results show it.
TEST_F(Type631Test, AFlowThatIsNotANumberExchanges) {
  for (const bool hotIsNan : {true, false}) {
    SCOPED_TRACE(hotIsNan);
    const int unit = addExchanger();
    Streams s = kStreams;
    (hotIsNan ? s.mHot : s.mCold) = NAN;
    kernel.compute(unit, s.inputs());
    ASSERT_FALSE(kernel.errorFound());
    // Both pressure drops apply (without the exchange the side would show its inlet pressure),
    // and an outlet temperature is not a number.
    EXPECT_EQ(kernel.output(unit, 2), 108.5);
    EXPECT_EQ(kernel.output(unit, 5), 104.2);
    EXPECT_TRUE(std::isnan(kernel.output(unit, hotIsNan ? 1 : 4)));
  }
}

TEST_F(Type631Test, ChecksRunInTheirOwnOrder) {
  const int unit = addExchanger();
  // Pressures, flows, effectiveness, both comparisons of the drops, then both signs.
  expectBadInputs(kernel, unit, {20.0, -5.0, -1.0, 20.0, -5.0, -1.0, 0.0, -1.0, -1.0},
                  {{2, "The hot-side inlet air pressure is negative."},
                   {5, "The cold-side inlet air pressure is negative."},
                   {3, "The hot-side inlet air flow rate is negative."},
                   {6, "The cold-side inlet air flow rate is negative."},
                   {7, "The effectiveness must be greater than 0."},
                   {8,
                    "The hot-side pressure drop must be less than the hot-side inlet air "
                    "pressure."},
                   {9,
                    "The cold-side pressure drop must be less than the cold-side inlet air "
                    "pressure."},
                   {8, "The hot-side pressure drop is negative."},
                   {9, "The cold-side pressure drop is negative."}});
  // A drop equal to its inlet pressure fails; an effectiveness just above 1 fails.
  expectBadInputs(kernel, unit, {20.0, 100.0, 1.0, 20.0, 90.0, 1.0, 1.0001, 100.0, 90.0},
                  {{7, "The effectiveness cannot be greater than 1."},
                   {8,
                    "The hot-side pressure drop must be less than the hot-side inlet air "
                    "pressure."},
                   {9,
                    "The cold-side pressure drop must be less than the cold-side inlet air "
                    "pressure."}});
  // Just inside every boundary, and values that are not numbers, pass.
  kernel.compute(unit, {20.0, 0.0, 0.0, 20.0, 0.0, 0.0, 1.0, -0.0, -0.0});
  EXPECT_TRUE(kernel.errorFound()) << "a drop of 0 is not less than an inlet pressure of 0";
  kernel.clearErrors();
  kernel.compute(unit, {20.0, 100.0, 0.0, 20.0, 90.0, 0.0, 1.0, 99.999, 0.0});
  EXPECT_FALSE(kernel.errorFound());
  kernel.compute(unit, {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN});
  EXPECT_FALSE(kernel.errorFound());
}

}  // namespace
