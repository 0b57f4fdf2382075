// Heat recovery steam generator. Expected states are IAPWS-IF97 values from python3-iapws 1.5.2
// at 4 MPa, and the steam raised is worked by hand: the heat the source gives above the binding
// pinch over the enthalpy rise. Counterflow with one limit: T_so = T_wi + dT_p, m_s = m_src c_p
// (T_si - T_so) / (h_set - h_in); subcooled water that boils: the smaller of that and m_2 =
// m_src c_p (T_si - T_sat - dT_p) / (h_set - h_f); parallel flow: T_so = T_set + dT_p. The
// exhaust: 288 000 kg/h at 540 °C with c_p 1.1 kJ/(kg K).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "components/steam_generation/generator_test_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;
using namespace vornax::testing;  // the 4 MPa reference states and the pinch

constexpr double kH400_kJkg = 3214.3735088712324;   // h(4 MPa, 400 °C)
constexpr double kH300_kJkg = 2961.651479970108;    // h(4 MPa, 300 °C)
constexpr double kH240_kJkg = 1037.5816590262623;   // h(4 MPa, 240 °C)
constexpr double kH200_kJkg = 853.3874440024088;    // h(4 MPa, 200 °C)
constexpr double kHWet80_kJkg = 2458.203062545469;  // h(4 MPa, x = 0.8)
constexpr double kExhaustFlow = 288000.0;
constexpr double kExhaustTemperature = 540.0;

// Inputs: source T, source flow, water T, water flow received, pressure, enthalpy, desired h.
std::vector<double> hrsgInputs(double tSource, double sourceFlow, double waterFlow,
                               double hDesired = kH400_kJkg, double hInlet = kHWater105_kJkg,
                               double tWater = 105.0) {
  return {tSource, sourceFlow, tWater, waterFlow, kPressure_kPa, hInlet, hDesired};
}
std::vector<double> exhaustInputs(double waterFlow = 0.0) {
  return hrsgInputs(kExhaustTemperature, kExhaustFlow, waterFlow);
}

int addHrsg(ScriptedKernel& kernel, double configuration = 1.0, double pinch = kPinch) {
  const int unit = kernel.addUnit(637, {pinch, kCp, configuration});
  kernel.initialize(unit, exhaustInputs());
  return unit;
}

TEST(Type637, DeclaresItsInterfaceAndStartTimeOutputs) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addHrsg(kernel);
  vornax::testing::expectInterface(kernel, unit, 3,
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "SE1"},
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "PW1", "DM1"});
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{kExhaustTemperature, 0.0, 105.0, 0.0,
                                                       kPressure_kPa, kHWater105_kJkg, 0.0, 0.0}));
}

TEST(Type637, ParametersAndInputsAreChecked) {
  const struct {
    std::vector<double> parameters;
    ExpectedReports reports;
  } cases[] = {
      {{0.0, 0.5, 1.95}, {}},
      {{-0.5, 1.1, 1.0}, {{1, "The pinchpoint cannot be negative."}}},
      {{10.0, 0.0, 1.0}, {{2, "The source fluid specific heat must be greater than 0."}}},
      {{10.0, 1.1, 0.85}, {{3, "The heat exchanger configuration mode cannot be less than 1."}}},
      {{10.0, 1.1, 3.0}, {{3, "The heat exchanger configuration mode cannot be greater than 2."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters[2]);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(637, c.parameters);
    kernel.initialize(unit, exhaustInputs());
    expectFatalReports(kernel.reports(unit), Report::Kind::BadParameter, c.reports);
  }

  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addHrsg(kernel);
  kernel.compute(unit, exhaustInputs());
  const auto before = kernel.outputs(unit);
  const long calls = kernel.serviceCalls(Service::Steam);
  kernel.compute(unit, {-1.0, -1.0, -1.0, -1.0, 0.0, 0.0, -5.0});
  EXPECT_EQ(kernel.outputs(unit), before);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), calls);
  expectFatalReports(kernel.reports(unit), Report::Kind::BadInput,
                     {{2, "The source fluid inlet flow rate is negative."},
                      {4, "The steam inlet flow rate is negative."},
                      {5, "The inlet steam pressure must be greater than 0."},
                      {6, "The inlet steam enthalpy must be greater than 0."},
                      {7, "The desired steam enthalpy must be greater than 0."}});
}

struct RaisingCase {
  const char* name;
  double configuration;
  std::vector<double> inputs;
  double steamFlow, tSourceOut;
  double tSteamOut;
};
void PrintTo(const RaisingCase& c, std::ostream* os) {
  *os << c.name;
}

const RaisingCase kRaisingCases[] = {
    // Feedwater at 105 °C to 400 °C: the start of evaporation binds (m_1 = 48 583.9 kg/h).
    {"EvaporationLimit", 1.0, exhaustInputs(), 41651.58687085666, 175.64204791687933, 400.0},
    // Feedwater at 240 °C and exhaust at 800 °C: the cold end binds (m_2 = 80 377.5 kg/h).
    {"ColdEndLimit", 1.0, hrsgInputs(800.0, kExhaustFlow, 0.0, kH400_kJkg, kH240_kJkg, 240.0),
     80044.40112747082, 250.0, 400.0},
    // Wet (x = 0.2) and superheated inlets: one limit, the cold end.
    {"WetInlet", 1.0, hrsgInputs(540.0, kExhaustFlow, 0.0, kH400_kJkg, kHWet20_kJkg, kTSat_C),
     49651.43774634316, kTSat_C + kPinch, 400.0},
    {"SuperheatedInlet", 1.0, hrsgInputs(540.0, kExhaustFlow, 0.0, kH400_kJkg, kH300_kJkg, 300.0),
     288316.77363791474, 310.0, 400.0},
    {"WetToWet", 1.0, hrsgInputs(540.0, kExhaustFlow, 0.0, kHWet80_kJkg, kHWet20_kJkg, kTSat_C),
     86170.82179584907, kTSat_C + kPinch, kTSat_C},
    // Hot water: 105 °C to 200 °C with a source at 250 °C.
    {"SubcooledToSubcooled", 1.0, hrsgInputs(250.0, kExhaustFlow, 0.0, kH200_kJkg),
     104235.08966231332, 115.0, 200.0},
    // Parallel flow (mode 1.95 is 2): the exhaust leaves the pinch above the steam.
    {"ParallelFlow", 1.95, exhaustInputs(), 14860.952703939101, 410.0, 400.0},
};

class Type637Raising : public ::testing::TestWithParam<RaisingCase> {};

TEST_P(Type637Raising, RaisesWhatTheHeatAboveThePinchCanRaise) {
  const RaisingCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addHrsg(kernel, c.configuration);
  kernel.setOutput(unit, 8, 3.0);
  // The flow received (here 12 345 kg/h) plays no part while the generator produces.
  auto inputs = c.inputs;
  inputs[3] = 12345.0;
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  expectClose(kernel.output(unit, 4), c.steamFlow, "steam raised");
  expectClose(kernel.output(unit, 1), c.tSourceOut, "source outlet temperature");
  expectClose(kernel.output(unit, 3), c.tSteamOut, "steam outlet temperature");
  EXPECT_EQ(kernel.output(unit, 2), inputs[1]);
  expectClose(kernel.output(unit, 5), kPressure_kPa, "outlet pressure");
  expectClose(kernel.output(unit, 6), inputs[6], "steam leaves at the desired enthalpy");
  // The heat of both sides agrees.
  const double q = kernel.output(unit, 7);
  expectClose(q, kernel.output(unit, 4) * (inputs[6] - inputs[5]), "steam-side heat");
  expectClose(q, inputs[1] * kCp * (inputs[0] - kernel.output(unit, 1)), "source-side heat");
  EXPECT_EQ(kernel.output(unit, 8), 3.0) << "a computing call never sets the count";
}

INSTANTIATE_TEST_SUITE_P(Type637, Type637Raising, ::testing::ValuesIn(kRaisingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type637, TheBindingPinchIsHeldExactly) {
  // Evaporation limit: the exhaust stands the pinch above T_sat where the water boils, and more
  // than that above the water inlet. Cold-end limit: the other way round.
  const struct {
    std::vector<double> inputs;
    bool evaporationBinds;
  } cases[] = {{exhaustInputs(), true},
               {hrsgInputs(800.0, kExhaustFlow, 0.0, kH400_kJkg, kH240_kJkg, 240.0), false}};
  for (const auto& c : cases) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = addHrsg(kernel);
    kernel.compute(unit, c.inputs);
    const double steam = kernel.output(unit, 4), tSo = kernel.output(unit, 1);
    const double evaporation =
        tSo + steam * (kHf_kJkg - c.inputs[5]) / (kExhaustFlow * kCp) - kTSat_C;
    const double coldEnd = tSo - c.inputs[2];
    EXPECT_NEAR(c.evaporationBinds ? evaporation : coldEnd, kPinch, 1e-9);
    EXPECT_GT(c.evaporationBinds ? coldEnd : evaporation, kPinch);
  }
}

TEST(Type637, ADesiredStateOfSaturatedLiquidIsLimitedByTheColdEndOnly) {
  // h_set = h_f makes the evaporation limit 0/0-like (a division by h_set - h_f = 0); it does not
  // bind, and the cold end gives m_1 = 208 957.4 kg/h. The kernel's own h_f, so that the desired
  // state is exactly saturated liquid.
  double state[7] = {0.0, kPressure_kPa / 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(25, state), vornax::steam::Status::Ok);
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addHrsg(kernel);
  kernel.compute(unit, hrsgInputs(kExhaustTemperature, kExhaustFlow, 0.0, state[2]));
  ASSERT_FALSE(kernel.errorFound());
  expectClose(kernel.output(unit, 4), 208957.39783847728, "steam raised");
  expectClose(kernel.output(unit, 1), 115.0, "source outlet temperature");
}

TEST(Type637, OffStatesPassTheFeedwaterReceived) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addHrsg(kernel);
  double state[7] = {0.0, kPressure_kPa / 1000.0, kH400_kJkg, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(23, state), vornax::steam::Status::Ok);
  const double tDesired = state[0];  // 400 °C as the kernel returns it
  const struct {
    const char* name;
    std::vector<double> inputs;
  } cases[] = {
      {"no source flow", hrsgInputs(540.0, 0.0, 5000.0)},
      {"desired enthalpy below the inlet", hrsgInputs(540.0, kExhaustFlow, 5000.0, 300.0)},
      // Equal enthalpies would raise an unbounded flow.
      {"desired enthalpy equal to the inlet",
       hrsgInputs(540.0, kExhaustFlow, 5000.0, kHWater105_kJkg)},
      {"source within the pinch of the water", hrsgInputs(114.0, kExhaustFlow, 5000.0)},
      {"source just within the pinch of the desired state",
       hrsgInputs(std::nextafter(tDesired + kPinch, 0.0), kExhaustFlow, 5000.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(unit, exhaustInputs(7000.0));
    ASSERT_GT(kernel.output(unit, 7), 0.0);
    // Input 3 is wrong on purpose: the off state gives the inlet state the service returns.
    auto inputs = c.inputs;
    inputs[2] = 20.0;
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    expectClose(kernel.output(unit, 1), inputs[0], "source outlet");
    EXPECT_EQ(kernel.output(unit, 2), inputs[1]);
    expectClose(kernel.output(unit, 3), 105.0, "water temperature");
    EXPECT_EQ(kernel.output(unit, 4), 5000.0) << "the flow received passes";
    expectClose(kernel.output(unit, 5), kPressure_kPa, "pressure");
    expectClose(kernel.output(unit, 6), kHWater105_kJkg, "enthalpy");
    EXPECT_EQ(kernel.output(unit, 7), 0.0);
  }
  // Exactly the pinch above the desired state is not below it: steam is raised.
  kernel.compute(unit, hrsgInputs(tDesired + kPinch, kExhaustFlow, 5000.0));
  EXPECT_GT(kernel.output(unit, 7), 0.0);
  EXPECT_NE(kernel.output(unit, 4), 5000.0);
}

// Boiling water (x = 0.2 to 0.8) stays at T_sat: a source exactly the pinch above it is not
// "above the pinch" and the generator is off, passing the flow received; one ulp hotter it
// raises steam (a trace of it). T_sat is the steam service's own, and T_sat + 10 - T_sat is 10
// exactly at 4 MPa.
TEST(Type637, ASourceExactlyThePinchAboveBoilingWaterIsOff) {
  double saturated[7] = {0.0, kPressure_kPa / 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(25, saturated), vornax::steam::Status::Ok);
  const double tSource = saturated[0] + kPinch;
  ASSERT_EQ(tSource - saturated[0], kPinch);
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addHrsg(kernel);
  for (const double t : {tSource, std::nextafter(tSource, 1000.0)}) {
    SCOPED_TRACE(t - tSource);
    kernel.compute(unit, hrsgInputs(t, kExhaustFlow, 5000.0, kHWet80_kJkg, kHWet20_kJkg, kTSat_C));
    ASSERT_FALSE(kernel.errorFound());
    const bool off = t == tSource;
    EXPECT_EQ(kernel.output(unit, 4) == 5000.0, off);
    EXPECT_EQ(kernel.output(unit, 7) > 0.0, !off);
    expectClose(kernel.output(unit, 1), t, "source outlet");
  }
}

TEST(Type637, EveryFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  // Inlet, two saturation states and the desired state.
  expectEachFailedSteamCallKeepsTheOutputs(
      [](ScriptedKernel& kernel) {
        const int unit = addHrsg(kernel);
        kernel.compute(unit, hrsgInputs(500.0, kExhaustFlow, 0.0));
        return unit;
      },
      exhaustInputs(), 4);
}

// The watch at the end of a step, on output 4 (steam raised) and input 4 (flow received).
struct WatchCase {
  const char* name;
  double raised;
  double received;
  double tolerance;
  bool counted;
};
void PrintTo(const WatchCase& c, std::ostream* os) {
  *os << c.name;
}

const WatchCase kWatchCases[] = {
    {"RelativeEqualIsNotCounted", 16.0, 15.0, 0.0625, false},
    {"RelativeAboveIsCounted", 16.0, 17.5, 0.0625, true},
    {"RelativeReferenceIsTheSteamRaised", 16.0, 17.0, 0.0625, false},
    {"AbsoluteEqualIsNotCounted", 1000.0, 1000.25, -0.25, false},
    {"AbsoluteAboveIsCounted", 1000.0, 999.5, -0.25, true},
    {"AbsoluteIsNotANegativeRelativeThreshold", 1000.0, 1000.125, -0.25, false},
};

class Type637Watch : public ::testing::TestWithParam<WatchCase> {};

TEST_P(Type637Watch, CountsAStepWhenTheFlowsDisagree) {
  const WatchCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addHrsg(kernel);
  kernel.setOutput(unit, 4, c.raised);
  kernel.setInput(unit, 4, c.received);
  kernel.setTolerance(c.tolerance);
  kernel.endOfStep(unit);
  EXPECT_EQ(kernel.output(unit, 8), c.counted ? 1.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(Type637, Type637Watch, ::testing::ValuesIn(kWatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type637, AFeedwaterFlowTenPercentOffForFourStepsIsReportedOnce) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int fed = addHrsg(kernel);
  const int starved = addHrsg(kernel);
  kernel.setTolerance(0.01);
  constexpr double kRaised = 41651.58687085666;
  for (int step = 0; step < 4; ++step) {
    kernel.compute(fed, exhaustInputs(kRaised));
    kernel.compute(starved, exhaustInputs(0.9 * kRaised));
    kernel.endOfStep(fed);
    kernel.endOfStep(starved);
  }
  EXPECT_EQ(kernel.output(fed, 8), 0.0);
  EXPECT_EQ(kernel.output(starved, 8), 4.0);
  kernel.lastCall(fed);
  kernel.lastCall(starved);
  EXPECT_TRUE(kernel.messages(fed).empty());
  const auto messages = kernel.messages(starved);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "WARNING");
  EXPECT_EQ(messages[0].text,
            "Heat recovery steam generator mass balance failed during 4 timesteps. Please check "
            "the flow rate connections carefully.");
}

}  // namespace
