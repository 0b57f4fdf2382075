// Open feedwater heater. Expected states are IAPWS-IF97 values from python3-iapws 1.5.2
// (IAPWS97(P=, T=), (P=, h=), (P=, x=)), combined by hand with the mixing balance
// m_s = m_in (h_t - h_in) / (h_st - h_t) and h_out = (m_in h_in + m_s h_st) / (m_in + m_s).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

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

// python3-iapws: h(0.5 MPa, 200 °C), h(0.8 MPa, 200 °C), h(0.6 MPa, 80 °C), h(0.4 MPa, 80 °C),
// T_sat(0.5 MPa).
constexpr double kHSteam_500kPa_200C = 2855.896195893032;
constexpr double kHSteam_800kPa_200C = 2839.7703910348573;
constexpr double kHWater_600kPa_80C = 335.38847009137066;
constexpr double kHWater_400kPa_80C = 335.229298314323;
constexpr double kTSat_500kPa = 151.83624387684512;

constexpr double kWaterFlow = 10000.0;

// Inputs: steam T, flow, p, h; water T, flow, p, h; target (subcooling or enthalpy).
std::vector<double> mixerInputs(double steamFlow, double pSteam, double hSteam, double tWater,
                                double waterFlow, double pWater, double hWater, double target) {
  return {200.0, steamFlow, pSteam, hSteam, tWater, waterFlow, pWater, hWater, target};
}

std::vector<double> usualInputs(double target, double steamFlow = 0.0) {
  return mixerInputs(steamFlow, 500.0, kHSteam_500kPa_200C, 80.0, kWaterFlow, 600.0,
                     kHWater_600kPa_80C, target);
}

int addHeater(ScriptedKernel& kernel, double maximumSteam, double mode) {
  const int heater = kernel.addUnit(619, {maximumSteam, mode});
  kernel.initialize(heater, usualInputs(5.0));
  return heater;
}

TEST(Type619, DeclaresItsInterfaceAndStartTimeOutputs) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = addHeater(kernel, 1e5, 1.0);
  vornax::testing::expectInterface(kernel, heater, 2,
                                   {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1", "TE1"},
                                   {"TE1", "MF1", "PR2", "SE1", "MF1", "PW1", "MF1", "DM1"});
  // The steam inlet's temperature, pressure and enthalpy, no flow, everything else 0.
  EXPECT_EQ(kernel.outputs(heater),
            (std::vector<double>{200.0, 0.0, 500.0, kHSteam_500kPa_200C, 0.0, 0.0, 0.0, 0.0}));
}

struct ParameterCase {
  const char* name;
  double maximumSteam;
  double mode;
  std::vector<std::pair<int, std::string>> reports;
};
void PrintTo(const ParameterCase& c, std::ostream* os) {
  *os << c.name;
}

const ParameterCase kParameterCases[] = {
    {"Valid", 0.0, 2.0, {}},
    {"ModeTruncatedDown", 1e5, 2.9, {}},
    {"NegativeMaximum", -1.0, 1.0, {{1, "The maximum steam flow rate cannot be negative."}}},
    {"ModeBelowOneAfterTruncation", 1e5, 0.9, {{2, "The mode cannot be less than 1."}}},
    {"ModeAboveTwo", 1e5, 3.0, {{2, "The mode cannot be greater than 2."}}},
    {"BothBad",
     -1.0,
     -4.0,
     {{1, "The maximum steam flow rate cannot be negative."},
      {2, "The mode cannot be less than 1."}}},
};

class Type619Parameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(Type619Parameters, AreCheckedAtStartTime) {
  const ParameterCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = addHeater(kernel, c.maximumSteam, c.mode);
  expectFatalReports(kernel, heater, Report::Kind::BadParameter, c.reports);
}

INSTANTIATE_TEST_SUITE_P(Type619, Type619Parameters, ::testing::ValuesIn(kParameterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type619, EveryBadInputIsReportedAndNoOutputChanges) {
  const vornax::testing::IndexedTexts common = {
      {2, "The source steam flow rate is negative."}, {3, "The source steam pressure is negative."},
      {4, "The source steam enthalpy is negative."},  {6, "The inlet steam flow rate is negative."},
      {7, "The inlet steam pressure is negative."},   {8, "The inlet steam enthalpy is negative."}};
  // Mode 1 fails a negative subcooling (0 passes); mode 2 fails an enthalpy of 0 or below.
  const struct {
    double mode;
    double badTarget;
    const char* message;
  } modes[] = {{1.0, -0.5, "The degress of subcooling at the outlet is negative."},
               {2.0, 0.0, "The desired outlet enthalpy must be above 0."}};
  for (const auto& m : modes) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int heater = addHeater(kernel, 1e5, m.mode);
    const auto before = kernel.outputs(heater);
    kernel.compute(heater, {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, m.badTarget});
    EXPECT_EQ(kernel.outputs(heater), before);
    EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0);
    vornax::testing::IndexedTexts expected = common;
    expected.emplace_back(9, m.message);
    expectFatalReports(kernel, heater, Report::Kind::BadInput, expected,
                       "mode " + std::to_string(static_cast<int>(m.mode)));
  }
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = addHeater(kernel, 1e5, 1.0);
  kernel.compute(heater, usualInputs(0.0));
  for (const Report& r : kernel.reports(heater)) {
    EXPECT_NE(r.kind, Report::Kind::BadInput) << "a subcooling of 0 passes: " << r.text;
  }
}

struct MixingCase {
  const char* name;
  double maximumSteam;
  double mode;
  std::vector<double> inputs;
  double tOut, pOut, hOut, steamTaken;
};
void PrintTo(const MixingCase& c, std::ostream* os) {
  *os << c.name;
}

const MixingCase kMixingCases[] = {
    // Mixed at the steam's 0.5 MPa (below the water's 0.6 MPa) to 5 K below saturation.
    {"SubcooledTarget", 1e5, 1.0, usualInputs(5.0, 1266.081028734373), kTSat_500kPa - 5.0, 500.0,
     618.6428694052727, 1266.081028734373},
    // Subcooling 0: saturated liquid at the mixing pressure.
    {"SaturatedTarget", 1e5, 1.0, usualInputs(0.0), kTSat_500kPa, 500.0, 640.1853353633861,
     1375.6166054949808},
    // Mode 1.9 is mode 1.
    {"ModeTruncated", 1e5, 1.9, usualInputs(5.0), kTSat_500kPa - 5.0, 500.0, 618.6428694052727,
     1266.081028734373},
    // The water's 0.4 MPa is the lower pressure; the target enthalpy is given.
    {"EnthalpyTargetAtTheWaterPressure", 1e5, 2.0,
     mixerInputs(0.0, 800.0, kHSteam_800kPa_200C, 80.0, kWaterFlow, 400.0, kHWater_400kPa_80C,
                 500.0),
     119.0751479687803, 400.0, 500.0, 704.2173980704173},
    // The demand exceeds the maximum: the outlet stays below the target.
    {"DemandAboveTheMaximum", 500.0, 1.0, usualInputs(5.0, 500.0), 108.5313255142459, 500.0,
     455.41264751049744, 500.0},
    // Hot water "steam" (550 kJ/kg) cannot reach 600 kJ/kg: the maximum is taken.
    {"SteamBelowTheTarget", 2000.0, 2.0,
     mixerInputs(0.0, 500.0, 550.0, 80.0, kWaterFlow, 600.0, kHWater_600kPa_80C, 600.0),
     88.53832544881072, 500.0, 371.15705840947555, 2000.0},
};

class Type619Mixing : public ::testing::TestWithParam<MixingCase> {};

TEST_P(Type619Mixing, MatchesTheReferenceAndBalances) {
  const MixingCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = addHeater(kernel, c.maximumSteam, c.mode);
  kernel.setOutput(heater, 8, 4.0);
  kernel.compute(heater, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
  const double waterFlow = c.inputs[5], hWater = c.inputs[7], hSteam = c.inputs[3];
  expectClose(kernel.output(heater, 1), c.tOut, "outlet temperature");
  expectClose(kernel.output(heater, 3), c.pOut, "outlet pressure");
  expectClose(kernel.output(heater, 4), c.hOut, "outlet enthalpy");
  expectClose(kernel.output(heater, 5), c.steamTaken, "steam taken");
  // Mass and energy balances of the mixing.
  const double steamTaken = kernel.output(heater, 5);
  expectClose(kernel.output(heater, 2), waterFlow + steamTaken, "outlet flow");
  expectClose(kernel.output(heater, 2) * kernel.output(heater, 4),
              waterFlow * hWater + steamTaken * hSteam, "enthalpy flow");
  expectClose(kernel.output(heater, 6), steamTaken * (hSteam - hWater), "heat");
  EXPECT_EQ(kernel.output(heater, 7), c.inputs[1] + waterFlow) << "flow supplied";
  EXPECT_EQ(kernel.output(heater, 8), 4.0) << "a computing call never sets the count";
}

INSTANTIATE_TEST_SUITE_P(Type619, Type619Mixing, ::testing::ValuesIn(kMixingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type619, NoSteamIsTakenWhenItCannotHeat) {
  // Water already at the target, and steam no richer than the water (poorer, or exactly as
  // rich): the water passes at its own state and pressure, not at the mixing pressure.
  const std::vector<double> cases[] = {
      mixerInputs(30.0, 500.0, kHSteam_500kPa_200C, 80.0, kWaterFlow, 600.0, kHWater_600kPa_80C,
                  kHWater_600kPa_80C),
      mixerInputs(30.0, 500.0, 300.0, 80.0, kWaterFlow, 600.0, kHWater_600kPa_80C, 600.0),
      mixerInputs(30.0, 500.0, kHWater_600kPa_80C, 80.0, kWaterFlow, 600.0, kHWater_600kPa_80C,
                  600.0)};
  for (const auto& inputs : cases) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int heater = addHeater(kernel, 1e5, 2.0);
    kernel.compute(heater, inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(heater),
              (std::vector<double>{80.0, kWaterFlow, 600.0, kHWater_600kPa_80C, 0.0, 0.0,
                                   30.0 + kWaterFlow, 0.0}));
  }
  // A little richer than the water, but short of the target: the maximum is taken.
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = addHeater(kernel, 1e5, 2.0);
  kernel.compute(heater, mixerInputs(30.0, 500.0, kHWater_600kPa_80C + 1.0, 80.0, kWaterFlow, 600.0,
                                     kHWater_600kPa_80C, 600.0));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(heater, 5), 1e5);
}

// The two branches that take no steam, right after a call that heated: every output the heating
// call set (steam taken, heat, the mixing pressure) must be replaced, output 8 excepted.
TEST(Type619, BranchesWithoutSteamReplaceTheResultsOfAHeatingCall) {
  struct Case {
    const char* name;
    std::vector<double> inputs;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"water already at the target",
       mixerInputs(30.0, 500.0, kHSteam_500kPa_200C, 80.0, kWaterFlow, 600.0, kHWater_600kPa_80C,
                   kHWater_600kPa_80C),
       {80.0, kWaterFlow, 600.0, kHWater_600kPa_80C, 0.0, 0.0, 30.0 + kWaterFlow, 0.0}},
      {"no water flow",
       mixerInputs(25.0, 500.0, kHSteam_500kPa_200C, 80.0, 0.0, 600.0, kHWater_600kPa_80C, 5.0),
       {80.0, 0.0, 600.0, kHWater_600kPa_80C, 0.0, 0.0, 25.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int heater = addHeater(kernel, 1e5, 2.0);
    kernel.compute(heater, mixerInputs(0.0, 500.0, kHSteam_500kPa_200C, 80.0, kWaterFlow, 600.0,
                                       kHWater_600kPa_80C, 500.0));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
    ASSERT_GT(kernel.output(heater, 5), 0.0) << "the first call takes steam";
    kernel.compute(heater, c.inputs);
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
    EXPECT_EQ(kernel.outputs(heater), c.expected);
  }
}

// Two heaters with different parameters, called in turn: each computes from its own (the kernel
// asks for a re-read whenever the other unit was called last).
TEST(Type619, TwoUnitsComputeFromTheirOwnParameters) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int limited = addHeater(kernel, 500.0, 1.0);
  const int free = addHeater(kernel, 1e5, 2.0);
  const auto subcooled = usualInputs(5.0, 500.0);
  const auto enthalpyTarget = mixerInputs(0.0, 800.0, kHSteam_800kPa_200C, 80.0, kWaterFlow, 400.0,
                                          kHWater_400kPa_80C, 500.0);
  for (int round = 0; round < 2; ++round) {
    kernel.compute(limited, subcooled);
    kernel.compute(free, enthalpyTarget);
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(limited);
    // The values of the cases DemandAboveTheMaximum and EnthalpyTargetAtTheWaterPressure.
    expectClose(kernel.output(limited, 5), 500.0, "steam taken by the limited heater");
    expectClose(kernel.output(limited, 4), 455.41264751049744, "its outlet enthalpy");
    expectClose(kernel.output(free, 5), 704.2173980704173, "steam taken by the other");
    expectClose(kernel.output(free, 4), 500.0, "its outlet enthalpy");
  }
}

TEST(Type619, NoWaterFlowEndsTheComputationAndTheSupplyIsCounted) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = addHeater(kernel, 1e5, 1.0);
  const auto inputs =
      mixerInputs(25.0, 500.0, kHSteam_500kPa_200C, 80.0, 0.0, 600.0, kHWater_600kPa_80C, 5.0);
  kernel.compute(heater, inputs);
  EXPECT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0) << "no mixing state is evaluated";
  EXPECT_EQ(kernel.outputs(heater),
            (std::vector<double>{80.0, 0.0, 600.0, kHWater_600kPa_80C, 0.0, 0.0, 25.0, 0.0}));
  kernel.endOfStep(heater);
  EXPECT_EQ(kernel.output(heater, 8), 1.0) << "25 kg/h supplied, none leaves";
}

// The watch on outputs 2 (outlet) and 7 (supplied), set directly.
struct WatchCase {
  const char* name;
  double outlet;
  double supplied;
  double tolerance;
  bool counted;
};
void PrintTo(const WatchCase& c, std::ostream* os) {
  *os << c.name;
}

const WatchCase kWatchCases[] = {
    {"RelativeEqualIsNotCounted", 16.0, 15.0, 0.0625, false},
    {"RelativeAboveIsCounted", 16.0, 17.5, 0.0625, true},
    {"RelativeZeroToleranceCountsAnyDifference", 16.0, 16.0 + 1e-9, 0.0, true},
    {"AbsoluteEqualIsNotCounted", 1000.0, 1000.25, -0.25, false},
    {"AbsoluteAboveIsCounted", 1000.0, 999.5, -0.25, true},
    {"AbsoluteIsNotANegativeRelativeThreshold", 1000.0, 1000.125, -0.25, false},
};

class Type619Watch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Type619Watch, CountsAStepWhenTheFlowsDisagree) {
  const WatchCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = addHeater(kernel, 1e5, 1.0);
  kernel.setOutput(heater, 2, c.outlet);
  kernel.setOutput(heater, 7, c.supplied);
  kernel.setTolerance(c.tolerance);
  kernel.endOfStep(heater);
  EXPECT_EQ(kernel.output(heater, 8), c.counted ? 1.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Type619, Type619Watch, ::testing::ValuesIn(kWatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type619, TheCountIsReportedOnceAtTheLastCall) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int balanced = addHeater(kernel, 1e5, 1.0);
  const int unbalanced = addHeater(kernel, 1e5, 1.0);
  // The balanced unit is supplied exactly the steam it takes; the other is supplied none.
  for (int i = 0; i < 2; ++i) {
    kernel.compute(balanced, usualInputs(5.0, 1266.081028734373));
    kernel.compute(unbalanced, usualInputs(5.0, 0.0));
    kernel.endOfStep(balanced);
    kernel.endOfStep(unbalanced);
  }
  kernel.lastCall(balanced);
  kernel.lastCall(unbalanced);
  EXPECT_TRUE(kernel.messages(balanced).empty());
  const auto messages = kernel.messages(unbalanced);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "WARNING");
  EXPECT_EQ(messages[0].text,
            "Open feedwater heater mass balance failed during 2 timesteps. Please check the "
            "connections.");
}

TEST(Type619, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int heater = addHeater(kernel, 1e5, 1.0);
  kernel.compute(heater, usualInputs(5.0, 1.0));
  const auto before = kernel.outputs(heater);
  kernel.failService(Service::Steam);
  kernel.compute(heater, usualInputs(10.0, 2.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(heater), before);
}

}  // namespace
