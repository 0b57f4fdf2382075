// Condenser with set condensing pressure and subcooling. Expected states are IAPWS-IF97 values
// from python3-iapws 1.5.2: T_sat at 10 and 20 kPa from IAPWS97(P=, x=0), the condensate
// enthalpies from IAPWS97(P=, T=T_sat − ΔT_sub), and h(20 kPa, 20 °C) from IAPWS97(P=0.02,
// T=293.15). The heat removed is Q = m (h_in − h_out). Wet steam of 2600 kJ/kg enters at 20 kPa.
#include <gtest/gtest.h>

#include "components/common/distribution_support.h"
#include "support/expect.h"

namespace {

using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;

// Subtracting the subcooling from this gives the expected condensate temperature: with 2 K it is
// 45.8075 − 2 = 43.8075 °C.
constexpr double kTSat_10kPa = 45.8075482070235;
constexpr double kH_10kPa_2KBelowSat = 183.4543545437738;
constexpr double kH_10kPa_1mKBelowSat = 191.80811612040605;
constexpr double kH_10kPa_1p5mKBelowSat = 191.80602658387122;
constexpr double kTSat_20kPa = 60.05864266005824;
constexpr double kH_20kPa_2KBelowSat = 243.03462733363963;
constexpr double kH_20kPa_20C = 83.93651861992232;

constexpr double kFlow_kgh = 5000.0;
constexpr double kHIn_kJkg = 2600.0;

// Inputs: T_in, m, p_in, h_in, p_condensing, ΔT_sub.
std::vector<double> steamIn(double pCondensing_kPa, double subcooling_K,
                            double flow_kgh = kFlow_kgh, double hIn_kJkg = kHIn_kJkg) {
  // The inlet stays at 60 °C and 20 kPa in each test built from this helper, so 20 kPa is the
  // steam's own pressure that a requested condensing pressure is measured against.
  return {60.0, flow_kgh, 20.0, hIn_kJkg, pCondensing_kPa, subcooling_K};
}

// The flow is compared exactly, the states within the helper's tolerance. The heat is worked out
// from the expected enthalpy, not from output 4, so a wrong enthalpy cannot hide a wrong heat:
// 5000 · (2600 − 183.454) ≈ 12,082,728 kJ/h. Pass hIn_kJkg whenever the inlet differs from 2600
// kJ/kg.
void expectCondensate(const ScriptedKernel& kernel, int unit, double t_C, double flow_kgh,
                      double p_kPa, double h_kJkg, double hIn_kJkg = kHIn_kJkg) {
  expectClose(kernel.output(unit, 1), t_C, "condensate temperature");
  EXPECT_EQ(kernel.output(unit, 2), flow_kgh);
  expectClose(kernel.output(unit, 3), p_kPa, "condensate pressure");
  expectClose(kernel.output(unit, 4), h_kJkg, "condensate enthalpy");
  expectClose(kernel.output(unit, 5), flow_kgh * (hIn_kJkg - h_kJkg), "heat removed");
}

// GoogleTest builds a new fixture for each test, so outputs and the count of service calls never
// carry over. The unit is initialized but not computed, which leaves its start outputs in place
// until a test calls compute.
class Type593Test : public ::testing::Test {
 protected:
  Type593Test() {
    condenser = kernel.addUnit(593);
    kernel.initialize(condenser, steamIn(10.0, 2.0));
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  int condenser = 0;
};

TEST_F(Type593Test, DeclaresItsInterfaceAndStartsAtTheInletWithNoFlow) {
  distribution::expectInterface(kernel, condenser, 0, {"TE1", "MF1", "PR2", "SE1", "PR2", "TD1"},
                                {"TE1", "MF1", "PR2", "SE1", "PW1"});
  // Temperature, pressure and enthalpy are those of the inlet passed to initialize; flow and heat
  // are zero although the inlet flow is 5000 kg/h.
  EXPECT_EQ(kernel.outputs(condenser), (std::vector<double>{60.0, 0.0, 20.0, kHIn_kJkg, 0.0}));
}

TEST_F(Type593Test, CondensesToSubcooledLiquidAtTheCondensingPressure) {
  kernel.compute(condenser, steamIn(10.0, 2.0));
  ASSERT_FALSE(kernel.errorFound());
  expectCondensate(kernel, condenser, kTSat_10kPa - 2.0, kFlow_kgh, 10.0, kH_10kPa_2KBelowSat);
}

TEST_F(Type593Test, NeverCondensesAboveTheSteamsOwnPressure) {
  // The requested 30 kPa exceeds the inlet's 20 kPa, so saturation is taken at 20 kPa: 60.0586 − 2
  // = 58.0586 °C.
  kernel.compute(condenser, steamIn(30.0, 2.0));
  expectCondensate(kernel, condenser, kTSat_20kPa - 2.0, kFlow_kgh, 20.0, kH_20kPa_2KBelowSat);
}

// The working subcooling is at least 0.001 K: 0 and 0.0005 are raised to it, 0.0015 is kept.
TEST_F(Type593Test, SubcoolingIsNeverBelowOneMillikelvin) {
  const struct {
    double subcooling_K, expectedSubcooling_K, h_kJkg;
  } cases[] = {{0.0, 0.001, kH_10kPa_1mKBelowSat},
               {0.0005, 0.001, kH_10kPa_1mKBelowSat},
               {0.0015, 0.0015, kH_10kPa_1p5mKBelowSat}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subcooling_K);
    kernel.compute(condenser, steamIn(10.0, c.subcooling_K));
    ASSERT_FALSE(kernel.errorFound());
    // The tolerance has to be tight: 0.001 K and 0.0015 K of subcooling put the condensate only
    // 0.0005 K apart.
    EXPECT_NEAR(kernel.output(condenser, 1), kTSat_10kPa - c.expectedSubcooling_K, 1e-9);
    expectClose(kernel.output(condenser, 4), c.h_kJkg, "condensate enthalpy");
  }
}

TEST_F(Type593Test, NoFlowStillGivesTheCondensateStateAndNoHeat) {
  // A pass with flow comes first, so the zero flow and heat checked below must come from the
  // second call and not from the start outputs.
  kernel.compute(condenser, steamIn(10.0, 2.0));
  kernel.compute(condenser, steamIn(10.0, 2.0, 0.0));
  expectCondensate(kernel, condenser, kTSat_10kPa - 2.0, 0.0, 10.0, kH_10kPa_2KBelowSat);
  EXPECT_EQ(kernel.output(condenser, 5), 0.0);
}

TEST_F(Type593Test, AColdLiquidInletGivesANegativeHeatRemoved) {
  // The heat follows from the enthalpies alone: 5000 · (83.937 − 183.454) ≈ −497,589 kJ/h,
  // although the inlet temperature input still reads 60 °C.
  kernel.compute(condenser, steamIn(10.0, 2.0, kFlow_kgh, kH_20kPa_20C));
  expectCondensate(kernel, condenser, kTSat_10kPa - 2.0, kFlow_kgh, 10.0, kH_10kPa_2KBelowSat,
                   kH_20kPa_20C);
  EXPECT_LT(kernel.output(condenser, 5), 0.0);
}

TEST_F(Type593Test, InputChecksReportEveryFailureAndChangeNothing) {
  // Nothing has been computed yet, so these are the start outputs.
  const auto before = kernel.outputs(condenser);
  // Five inputs fail at once, which shows that checking goes on after the first failure. Both
  // pressures are exactly 0, the boundary that must still be refused.
  kernel.compute(condenser, {0.0, -1.0, 0.0, -1.0, 0.0, -0.1});
  distribution::expectReports(kernel, condenser,
                              {{2, "The inlet flow rate of the steam is negative."},
                               {3, "The inlet pressure of the steam must be greater than 0."},
                               {4, "The inlet steam enthalpy is negative."},
                               {5, "The condensing pressure of the steam must be greater than 0."},
                               {6, "The degrees of subcooling is negative."}});
  EXPECT_EQ(kernel.outputs(condenser), before);
  // The checks come before any steam property is requested.
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0);
}

// Zero flow, enthalpy and subcooling pass the checks ("negative" means below 0): the condensate
// still forms, with no heat.
TEST_F(Type593Test, ZeroIsNotNegative) {
  kernel.compute(condenser, steamIn(10.0, 0.0, 0.0, 0.0));
  EXPECT_TRUE(kernel.reports(condenser).empty());
  // The product is 0 · (0 − 191.8), which is −0.0 in floating point; EXPECT_EQ accepts it because
  // −0.0 equals 0.0.
  EXPECT_EQ(kernel.output(condenser, 5), 0.0);
}

TEST_F(Type593Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(condenser, steamIn(10.0, 2.0));
  const auto before = kernel.outputs(condenser);
  kernel.failService(Service::Steam);
  // Pressure and subcooling differ from the successful pass, so an output written before the
  // failure would show up in the comparison.
  kernel.compute(condenser, steamIn(15.0, 1.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(condenser), before);
  // Without this the error flag from the first failure would satisfy the next check. The second
  // case asks for 45.81 − 60 = −14.19 °C.
  kernel.clearErrors();
  // The condensate state fails: subcooled below the triple point.
  kernel.compute(condenser, steamIn(10.0, 60.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(condenser), before);
}

}  // namespace
