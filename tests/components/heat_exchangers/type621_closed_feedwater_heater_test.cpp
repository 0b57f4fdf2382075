// Closed feedwater heater. Expected states are IAPWS-IF97 values from python3-iapws 1.5.2
// (IAPWS97(P=, T=), (P=, h=), (P=, x=), (T=, x=)), combined by hand with the heater's rules: the
// target T_t = min(T_sat,c - 0.001, T_sat - dT), Q = m_c (h_t - h_c), m_s = Q / (h_s - h_f(T_sat)),
// the zone split Q_ds = m_s (h_s - h_g). The steam is at 1 MPa throughout, T_sat = 179.886 °C.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "components/heat_exchangers/closed_heater_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

using vornax::testing::expectClose;
using vornax::testing::kTolRelative;

// python3-iapws: h(1 MPa, 250 °C), T_sat(1 MPa), h_g(1 MPa), h_f(T_sat(1 MPa)), h(5 MPa, 100 °C),
// h(5 MPa, 180 °C), h(0.5 MPa, 100 °C).
constexpr double kHSteam_1MPa_250C = 2943.2221652336634;
constexpr double kTSat_1MPa = 179.88563239146663;
constexpr double kHg_1MPa = 2777.1195376846617;
constexpr double kHf_1MPa = 762.6828443354106;
constexpr double kHFeed_5MPa_100C = 422.78187511925773;
constexpr double kHFeed_5MPa_180C = 765.2192319234343;
constexpr double kHFeed_500kPa_100C = 419.3985304553952;

// Inputs: steam T, flow, p, h; feedwater T, flow, p, h; terminal difference.
std::vector<double> heaterInputs(double steamFlow, double pSteam, double hSteam, double feedFlow,
                                 double pFeed, double hFeed, double terminal) {
  return {0.0, steamFlow, pSteam, hSteam, 0.0, feedFlow, pFeed, hFeed, terminal};
}

const std::vector<double> kStartInputs = {
    250.0, 40.0, 1000.0, kHSteam_1MPa_250C, 100.0, 30.0, 5000.0, kHFeed_5MPa_100C, 3.0};

class Type621Test : public vornax::testing::ClosedHeaterTest {
 protected:
  explicit Type621Test(double maximumSteam = 1e5)
      : ClosedHeaterTest(621, maximumSteam, kStartInputs) {}
};

TEST_F(Type621Test, DeclaresItsInterface) {
  vornax::testing::expectInterface(kernel, heater, 1,
                                   {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1", "TE1"},
                                   {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1", "PW1",
                                    "TE1", "TE1", "TE1", "DM1", "MF1", "DM1"});
}

TEST_F(Type621Test, StartTimeCopiesBothInletStatesWithNoFlow) {
  std::vector<double> expected = {250.0, 0.0, 1000.0, kHSteam_1MPa_250C,
                                  100.0, 0.0, 5000.0, kHFeed_5MPa_100C};
  expected.resize(15, 0.0);
  EXPECT_EQ(kernel.outputs(heater), expected);
  EXPECT_TRUE(kernel.reports(heater).empty());
}

TEST(Type621Parameter, ANegativeMaximumIsFatalAndZeroPasses) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int negative = kernel.addUnit(621, {-1.0});
  const int zero = kernel.addUnit(621, {0.0});
  kernel.initialize(negative, kStartInputs);
  kernel.initialize(zero, kStartInputs);
  const auto reports = kernel.reports(negative);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::BadParameter);
  EXPECT_EQ(reports[0].index, 1);
  EXPECT_EQ(reports[0].severity, "Fatal");
  EXPECT_EQ(reports[0].text, "The maximum steam flow rate cannot be negative.");
  EXPECT_EQ(kernel.outputs(negative)[2], 1000.0) << "start-time outputs are still set";
  EXPECT_TRUE(kernel.reports(zero).empty());
}

TEST_F(Type621Test, EveryNegativeInputIsReportedAndNoOutputChanges) {
  const auto before = kernel.outputs(heater);
  kernel.compute(heater, {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0});
  EXPECT_EQ(kernel.outputs(heater), before);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0);
  const vornax::testing::IndexedTexts expected = {
      {2, "The steam flow rate is negative."},     {3, "The steam pressure is negative."},
      {4, "The steam enthalpy is negative."},      {6, "The condensate flow rate is negative."},
      {7, "The condensate pressure is negative."}, {8, "The condensate enthalpy is negative."}};
  expectFatalReports(kernel, heater, Report::Kind::BadInput, expected);
}

TEST_F(Type621Test, ZeroPressuresAndEnthalpiesPassTheChecks) {
  kernel.compute(heater, heaterInputs(0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0));
  for (const Report& r : kernel.reports(heater)) {
    EXPECT_NE(r.kind, Report::Kind::BadInput) << r.text;
  }
}

// One heating case: inputs and the expected outputs 1 to 13.
struct HeatingCase {
  const char* name;
  double maximumSteam;
  std::vector<double> inputs;
  std::vector<double> expected;
  bool energyBalances;  // m_s h_s + m_c h_c = m_s h_d + m_c h_co
};
void PrintTo(const HeatingCase& c, std::ostream* os) {
  *os << c.name;
}

// Case values from python3-iapws as described at the top of the file.
const HeatingCase kHeatingCases[] = {
    // Superheated steam condenses to saturated liquid; the feedwater reaches T_sat - 3.
    {"SuperheatedSteamToTarget",
     1e5,
     heaterInputs(1507.8360607152188, 1000.0, kHSteam_1MPa_250C, 10000.0, 5000.0, kHFeed_5MPa_100C,
                  3.0),
     {kTSat_1MPa, 1507.8360607152188, 1000.0, kHf_1MPa, 176.88563239146663, 10000.0, 5000.0,
      751.5714571050437, 3287895.8198578595, 79.88563239146663, 8.73579637800293, 73.11436760853371,
      0.9624463134334471},
     true},
    // Demand above the maximum: Q = m_max (h_s - h_f) and the feedwater stays below the target;
    // the effectiveness still reports the target's.
    {"DemandAboveTheMaximum",
     500.0,
     heaterInputs(500.0, 1000.0, kHSteam_1MPa_250C, 10000.0, 5000.0, kHFeed_5MPa_100C, 3.0),
     {kTSat_1MPa, 500.0, 1000.0, kHf_1MPa, 125.8131561959741, 10000.0, 5000.0, 531.8088411641704,
      1090269.6604491263, 79.88563239146663, 56.030034554088786, 124.18684380402624,
      0.9624463134334471},
     true},
    // The feedwater boils at 151.836 °C at 0.5 MPa, below T_sat - 3: it leaves 0.001 K below.
    {"TargetCappedByFeedwaterBoiling",
     1e5,
     heaterInputs(1012.5132242018952, 1000.0, kHSteam_1MPa_250C, 10000.0, 500.0, kHFeed_500kPa_100C,
                  3.0),
     {kTSat_1MPa, 1012.5132242018952, 1000.0, kHf_1MPa, 151.8352438768451, 10000.0, 500.0,
      640.1810202855653, 2207824.898301701, 79.88563239146663, 31.952582859834195,
      98.16475612315523, 0.6488681672172898},
     true},
    // Liquid "steam" (h_s = 700 < h_t): the maximum is drawn, Q = m_c c_p eps (T_sat - T_c)
    // = m_c (h_t - h_c), and the drain leaves at h_s - Q / m_max. Pinch 3 is negative.
    {"SteamCannotReachTheTarget",
     5000.0,
     heaterInputs(5000.0, 1000.0, 700.0, 1000.0, 5000.0, kHFeed_5MPa_100C, 3.0),
     {150.38689583896968, 5000.0, 1000.0, 634.2420836028429, 176.8856323914667, 1000.0, 5000.0,
      751.5714571050437, 328789.5819857859, 50.38689583896968, 3.0, -11.315562502347063,
      0.9624463134334471},
     true},
    // A negative terminal difference puts the target above T_sat: eps is limited to 1 and the
    // heat to m_c c_p (T_sat - T_c) with c_p the mean up to the target.
    {"EffectivenessLimitedToOne",
     5000.0,
     heaterInputs(5000.0, 1000.0, 800.0, 1000.0, 5000.0, kHFeed_5MPa_100C, -20.0),
     {172.70244217764645, 5000.0, 1000.0, 731.1386149521663, 180.42599265690933, 1000.0, 5000.0,
      767.0888003584263, 344306.9252391686, 72.70244217764645, -0.5403602654427004,
      -0.5403602654427004, 1.0},
     true},
    // Feedwater above T_sat (185 °C) with T_t = T_sat + 10: the effectiveness denominator is
    // negative and eps = 1; saturated steam has no desuperheating zone; all pinches negative.
    {"FeedwaterAboveSaturation",
     1e5,
     heaterInputs(107.13334085481807, 1000.0, kHg_1MPa, 10000.0, 5000.0, 787.2067374135098, -10.0),
     {kTSat_1MPa, 107.13334085481807, 1000.0, kHf_1MPa, 189.88563239146663, 10000.0, 5000.0,
      808.7880707034136, 215813.33289903795, -5.114367608533371, -10.0, -10.0, 1.0},
     true},
    // h_t < h_s = 760 < h_f(T_sat): condensing to saturated liquid gives nothing, so no steam is
    // drawn (the drain is saturated liquid with no flow) while the feedwater is heated.
    {"SteamNoRicherThanItsDrain",
     1e5,
     heaterInputs(0.0, 1000.0, 760.0, 10000.0, 5000.0, kHFeed_5MPa_100C, 3.0),
     {kTSat_1MPa, 0.0, 1000.0, kHf_1MPa, 176.88563239146663, 10000.0, 5000.0, 751.5714571050437,
      3287895.8198578595, 79.88563239146663, 3.0, 2.3908043582605956, 0.9624463134334471},
     false},
};

class Type621Heating : public ::testing::TestWithParam<HeatingCase> {};

TEST_P(Type621Heating, MatchesTheReferenceAndBalances) {
  const HeatingCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = vornax::testing::expectHeatingCall(kernel, 621, c.maximumSteam, kStartInputs,
                                                        c.inputs, c.expected);

  const double steam = kernel.output(heater, 2);
  const double feed = kernel.output(heater, 6);
  const double heat = kernel.output(heater, 9);
  expectClose(heat, feed * (kernel.output(heater, 8) - c.inputs[7]), "heat taken up");
  if (c.energyBalances) {
    expectClose(heat, steam * (c.inputs[3] - kernel.output(heater, 4)), "heat given off");
  }
}

INSTANTIATE_TEST_SUITE_P(Type621, Type621Heating, ::testing::ValuesIn(kHeatingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Idle: the drain is the steam inlet state with no flow, the feedwater passes (with or without
// its flow) and outputs 9 to 13 are 0.
struct IdleCase {
  const char* name;
  double maximumSteam;
  std::vector<double> inputs;
  double tSteam;  // T(p_s, h_s), python3-iapws
  double tFeed;   // T(p_c, h_c)
  double feedFlowOut;
};
void PrintTo(const IdleCase& c, std::ostream* os) {
  *os << c.name;
}

const IdleCase kIdleCases[] = {
    {"NoFeedwaterFlow", 1e5,
     heaterInputs(50.0, 1000.0, kHSteam_1MPa_250C, 0.0, 5000.0, kHFeed_5MPa_100C, 3.0), 250.0,
     100.0, 0.0},
    {"FeedwaterAlreadyAboveTheTarget", 1e5,
     heaterInputs(50.0, 1000.0, kHSteam_1MPa_250C, 900.0, 5000.0, kHFeed_5MPa_180C, 3.0), 250.0,
     180.0, 900.0},
    {"SteamNoRicherThanTheFeedwater", 1e5,
     heaterInputs(50.0, 1000.0, 400.0, 900.0, 5000.0, kHFeed_5MPa_100C, 3.0), 95.30493965651146,
     100.0, 900.0},
    // The maximum-flow branch with a maximum of 0 has no drain state: the heater stays idle.
    {"NoSteamAllowedWhenItCannotReachTheTarget", 0.0,
     heaterInputs(50.0, 1000.0, 700.0, 900.0, 5000.0, kHFeed_5MPa_100C, 3.0), 165.57006988911962,
     100.0, 900.0},
};

class Type621Idle : public ::testing::TestWithParam<IdleCase> {};

TEST_P(Type621Idle, PassesTheStatesWithoutHeat) {
  const IdleCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = kernel.addUnit(621, {c.maximumSteam});
  kernel.initialize(heater, kStartInputs);
  kernel.compute(heater, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
  const std::vector<double> expected = {
      c.tSteam,    0.0, c.inputs[2], c.inputs[3], c.tFeed, c.feedFlowOut, c.inputs[6],
      c.inputs[7], 0.0, 0.0,         0.0,         0.0,     0.0,           c.inputs[1]};
  vornax::testing::expectOutputsClose(kernel, heater, expected);
}

// The same idle states right after a heating call whose three pinches were negative: the idle call
// must clear the heat, the pinches and the effectiveness that call set, so the end of the step
// gives no pinch warning.
TEST_P(Type621Idle, AfterAHeatingCallClearsItsResultsAndWarnsOfNoPinch) {
  const IdleCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = kernel.addUnit(621, {c.maximumSteam});
  kernel.initialize(heater, kStartInputs);
  kernel.compute(heater, heaterInputs(107.13334085481807, 1000.0, kHg_1MPa, 10000.0, 5000.0,
                                      787.2067374135098, -10.0));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
  ASSERT_LT(kernel.output(heater, 12), 0.0) << "the heating call leaves a negative pinch";
  kernel.compute(heater, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
  const double expected[] = {c.tSteam,      0.0,         c.inputs[2], c.inputs[3], c.tFeed,
                             c.feedFlowOut, c.inputs[6], c.inputs[7], 0.0,         0.0,
                             0.0,           0.0,         0.0,         c.inputs[1]};
  for (int i = 1; i <= 14; ++i) {
    expectClose(kernel.output(heater, i), expected[i - 1], "output " + std::to_string(i));
  }
  kernel.endOfStep(heater);
  for (const Report& m : kernel.messages(heater)) {
    EXPECT_EQ(m.text.find("pinchpoint"), std::string::npos) << m.text;
  }
}

INSTANTIATE_TEST_SUITE_P(Type621, Type621Idle, ::testing::ValuesIn(kIdleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The flow-balance watch on outputs 2 (steam drawn) and 14 (received), set directly.
struct WatchCase {
  const char* name;
  double drawn;
  double received;
  double tolerance;
  bool counted;
};
void PrintTo(const WatchCase& c, std::ostream* os) {
  *os << c.name;
}

const WatchCase kWatchCases[] = {
    {"RelativeEqualIsNotCounted", 8.0, 7.0, 0.125, false},
    {"RelativeAboveIsCounted", 8.0, 6.875, 0.125, true},
    {"RelativeTakesTheMagnitude", 8.0, 9.125, 0.125, true},
    {"RelativeScalesWithTheDrawnFlow", 1000.0, 999.25, 0.125, false},
    {"AbsoluteEqualIsNotCounted", 1000.0, 999.5, -0.5, false},
    {"AbsoluteAboveIsCountedWhateverTheFlow", 1000.0, 999.25, -0.5, true},
    {"AbsoluteIsNotANegativeRelativeThreshold", 1000.0, 1000.25, -0.5, false},
    {"NoSteamDrawnButSomeReceived", 0.0, 5.0, 0.001, true},
};

class Type621Watch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Type621Watch, CountsAStepWhenTheFlowsDisagree) {
  const WatchCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = kernel.addUnit(621, {1e5});
  kernel.initialize(heater, kStartInputs);
  kernel.setOutput(heater, 15, 2.0);
  kernel.setOutput(heater, 2, c.drawn);
  kernel.setOutput(heater, 14, c.received);
  kernel.setTolerance(c.tolerance);
  kernel.endOfStep(heater);
  EXPECT_EQ(kernel.output(heater, 15), c.counted ? 3.0 : 2.0);
}

INSTANTIATE_TEST_SUITE_P(Type621, Type621Watch, ::testing::ValuesIn(kWatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Type621Test, ThreeMismatchedStepsAreReportedOnceAtTheLastCall) {
  // The heater draws 1507.8 kg/h but receives 1000 kg/h.
  const auto inputs =
      heaterInputs(1000.0, 1000.0, kHSteam_1MPa_250C, 10000.0, 5000.0, kHFeed_5MPa_100C, 3.0);
  for (int i = 0; i < 3; ++i) step(inputs);
  EXPECT_EQ(kernel.output(heater, 15), 3.0);
  EXPECT_TRUE(kernel.messages(heater).empty());
  kernel.lastCall(heater);
  const auto messages = kernel.messages(heater);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "WARNING");
  EXPECT_EQ(messages[0].index, -1);
  EXPECT_EQ(messages[0].text,
            "Closed feedwater heater mass balance failed during 3 timesteps. Please check the "
            "connections.");
  EXPECT_FALSE(kernel.errorFound());
}

TEST_F(Type621Test, BalancedStepsGiveNoMessageAtTheLastCall) {
  step(heaterInputs(1507.8360607152188, 1000.0, kHSteam_1MPa_250C, 10000.0, 5000.0,
                    kHFeed_5MPa_100C, 3.0));
  kernel.lastCall(heater);
  EXPECT_EQ(kernel.output(heater, 15), 0.0);
  EXPECT_TRUE(kernel.messages(heater).empty());
}

TEST_F(Type621Test, NegativePinchesAreWarnedAtEveryEndOfStep) {
  const std::string texts[] = {
      "The closed feedwater heater model has reported that the calculated value of the first "
      "pinchpoint temperature difference is less than zero.  The terminal temperature will have "
      "to be adjusted to avoid this physical impossibility.",
      "The closed feedwater heater model has reported that the calculated value of the second "
      "pinchpoint temperature difference is less than zero.  The terminal temperature will have "
      "to be adjusted to avoid this physical impossibility.",
      "The closed feedwater heater model has reported that the calculated value of the third "
      "pinchpoint temperature difference is less than zero.  The terminal temperature will have "
      "to be adjusted to avoid this physical impossibility."};
  // Feedwater above saturation: all three pinches negative (see kHeatingCases).
  const auto allNegative =
      heaterInputs(107.13334085481807, 1000.0, kHg_1MPa, 10000.0, 5000.0, 787.2067374135098, -10.0);
  step(allNegative);
  auto messages = kernel.messages(heater);
  ASSERT_EQ(messages.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(messages[i].severity, "WARNING");
    EXPECT_EQ(messages[i].text, texts[i]);
  }
  EXPECT_FALSE(kernel.errorFound()) << "the run goes on";

  // Positive pinches give nothing; a negative third pinch alone gives its own warning each step.
  kernel.clearErrors();
  step(heaterInputs(1507.8360607152188, 1000.0, kHSteam_1MPa_250C, 10000.0, 5000.0,
                    kHFeed_5MPa_100C, 3.0));
  EXPECT_TRUE(kernel.messages(heater).empty());
  const auto thirdNegative =
      heaterInputs(5000.0, 1000.0, 700.0, 1000.0, 5000.0, kHFeed_5MPa_100C, 3.0);
  step(thirdNegative);
  step(thirdNegative);
  messages = kernel.messages(heater);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, texts[2]);
  EXPECT_EQ(messages[1].text, texts[2]);
}

TEST_F(Type621Test, TwoUnitsKeepTheirOwnMaximumAndCount) {
  const int limited = kernel.addUnit(621, {500.0});
  kernel.initialize(limited, kStartInputs);
  const auto inputs =
      heaterInputs(500.0, 1000.0, kHSteam_1MPa_250C, 10000.0, 5000.0, kHFeed_5MPa_100C, 3.0);
  for (int i = 0; i < 2; ++i) {
    kernel.compute(heater, inputs);
    kernel.compute(limited, inputs);
    kernel.endOfStep(heater);
    kernel.endOfStep(limited);
  }
  expectClose(kernel.output(heater, 2), 1507.8360607152188, "unlimited draw");
  EXPECT_EQ(kernel.output(limited, 2), 500.0);
  EXPECT_EQ(kernel.output(heater, 15), 2.0);
  EXPECT_EQ(kernel.output(limited, 15), 0.0);
}

TEST_F(Type621Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(heater, heaterInputs(1000.0, 1000.0, kHSteam_1MPa_250C, 10000.0, 5000.0,
                                      kHFeed_5MPa_100C, 3.0));
  const auto before = kernel.outputs(heater);
  kernel.failService(Service::Steam);
  kernel.compute(
      heater, heaterInputs(7.0, 1000.0, kHSteam_1MPa_250C, 900.0, 5000.0, kHFeed_5MPa_100C, 3.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(heater), before);
}

}  // namespace
