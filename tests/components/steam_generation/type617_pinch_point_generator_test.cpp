// Pinch-point steam generator. Expected states are IAPWS-IF97 values from python3-iapws 1.5.2
// (IAPWS97(P=, T=), (P=, h=), (P=, x=)) at 4 MPa, combined by hand with the exchanger balances:
// first Q = m_s (h_t - h_in) and T_so = T_si - Q / (m_src c_p); where a difference falls below the
// pinch, the binding end is set to the pinch and the heat follows from that side: hot end T_o =
// T_si - dT_p, start of evaporation T_so = T_sat + dT_p - Q_liq / (m_src c_p), cold end T_so =
// T_wi + dT_p. The parallel-flow reference is the largest outlet enthalpy with T_so - T_o at least
// the pinch, found by bisection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "components/steam_generation/generator_test_support.h"
#include "kernel/steam/steam.h"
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

constexpr double kHSteam300_kJkg = 2961.651479970108;  // h(4 MPa, 300 °C)
constexpr double kHTarget50_kJkg = 2962.659019114916;  // h(4 MPa, T_sat + 50 K)
constexpr double kNoWaterState = -1.0;                 // input 3 is the inlet state's temperature

// Inputs: source T, source flow, water T, steam flow, pressure, enthalpy.
std::vector<double> generatorInputs(double tSource, double sourceFlow, double steamFlow,
                                    double hInlet = kHWater105_kJkg, double tWater = 105.0) {
  return {tSource, sourceFlow, tWater, steamFlow, kPressure_kPa, hInlet};
}

int addGenerator(ScriptedKernel& kernel, double superheat, double configuration,
                 double pinch = kPinch, double cp = kCp) {
  const int unit = kernel.addUnit(617, {pinch, cp, superheat, configuration});
  kernel.initialize(unit, generatorInputs(500.0, 1e5, 1e4));
  return unit;
}

TEST(Type617, DeclaresItsInterfaceAndStartTimeOutputs) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 50.0, 1.0);
  vornax::testing::expectInterface(kernel, unit, 4, {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1"},
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "PW1"});
  EXPECT_EQ(kernel.outputs(unit),
            (std::vector<double>{500.0, 0.0, 105.0, 0.0, kPressure_kPa, kHWater105_kJkg, 0.0}));
}

struct ParameterCase {
  const char* name;
  std::vector<double> parameters;
  vornax::testing::ExpectedReports reports;
};
void PrintTo(const ParameterCase& c, std::ostream* os) {
  *os << c.name;
}

const ParameterCase kParameterCases[] = {
    {"ZeroPinchAndSuperheatPass", {0.0, 1.1, 0.0, 1.0}, {}},
    {"ConfigurationOnePointNineFiveIsTwo", {10.0, 1.1, 5.0, 1.95}, {}},
    {"NegativePinch",
     {-0.1, 1.1, 5.0, 1.0},
     {{1, "The pinchpoint temperature difference cannot be less than 0."}}},
    {"ZeroSpecificHeat",
     {10.0, 0.0, 5.0, 1.0},
     {{2, "The specific heat of the source fluid must be greater than 0."}}},
    {"NegativeSuperheat",
     {10.0, 1.1, -1.0, 1.0},
     {{3, "The degrees of superheat cannot be less than 0."}}},
    {"ConfigurationBelowOne",
     {10.0, 1.1, 5.0, 0.85},
     {{4, "The heat exchanger configuration cannot be less than 1."}}},
    {"ConfigurationAboveTwo",
     {10.0, 1.1, 5.0, 2.9},
     {{4, "The heat exchanger configuration cannot be greater than 2."}}},
    {"AllBad",
     {-1.0, -1.0, -1.0, 3.0},
     {{1, "The pinchpoint temperature difference cannot be less than 0."},
      {2, "The specific heat of the source fluid must be greater than 0."},
      {3, "The degrees of superheat cannot be less than 0."},
      {4, "The heat exchanger configuration cannot be greater than 2."}}},
};

class Type617Parameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(Type617Parameters, AreCheckedAtStartTime) {
  const ParameterCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(617, c.parameters);
  kernel.initialize(unit, generatorInputs(500.0, 1e5, 1e4));
  vornax::testing::expectFatalReports(kernel.reports(unit), Report::Kind::BadParameter, c.reports);
  // The start-time outputs are set even with bad parameters.
  EXPECT_EQ(kernel.output(unit, 1), 500.0);
}

INSTANTIATE_TEST_SUITE_P(Type617, Type617Parameters, ::testing::ValuesIn(kParameterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type617, EveryBadInputIsReportedAndNoOutputChanges) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 50.0, 1.0);
  kernel.compute(unit, generatorInputs(500.0, 2e5, 1e4));
  const auto before = kernel.outputs(unit);
  const long steamCalls = kernel.serviceCalls(Service::Steam);
  kernel.compute(unit, {-1.0, -1.0, -1.0, -1.0, 0.0, 0.0});
  EXPECT_EQ(kernel.outputs(unit), before);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), steamCalls);
  vornax::testing::expectFatalReports(kernel.reports(unit), Report::Kind::BadInput,
                                      {{2, "The source fluid inlet flow rate is negative."},
                                       {4, "The steam inlet flow rate is negative."},
                                       {5, "The steam inlet pressure must be greater than 0."},
                                       {6, "The steam inlet enthalpy must be greater than 0."}});
}

struct ExchangeCase {
  const char* name;
  double superheat;
  double configuration;
  std::vector<double> inputs;
  double tSourceOut, tSteamOut, hSteamOut;
  // The differences that must stand exactly at the pinch (the binding ends) or above it.
  bool hotEndBinds, evaporationBinds, coldEndBinds;
  // The temperature of the inlet state (P, h), where input 3 disagrees with it.
  double tWaterState = kNoWaterState;
};
void PrintTo(const ExchangeCase& c, std::ostream* os) {
  *os << c.name;
}

const ExchangeCase kCounterflowCases[] = {
    // A strong source: the first solution stands, the steam leaves 50 K superheated.
    {"StrongSourceReachesTheTarget", 50.0, 1.0, generatorInputs(500.0, 2e5, 1e4), 385.4738698643754,
     kTSat_C + 50.0, kHTarget50_kJkg, false, false, false},
    // Source inlet 305 °C, target 300.36 °C: the steam leaves the pinch below the source inlet.
    {"HotEnd", 50.0, 1.0, generatorInputs(305.0, 2e6, 1e4), 293.6166530361129, 295.0,
     2947.420488186337, true, false, false},
    // The source would cross the evaporation temperature: it stands the pinch above T_sat where
    // the water reaches saturation, and the steam leaves wet (x = 0.717).
    {"StartOfEvaporation", 50.0, 1.0, generatorInputs(400.0, 4e4, 5e3), 187.13685233615502, kTSat_C,
     2316.279855573011, false, true, false},
    // After the evaporation correction the source would leave 8.9 K above the water inlet: the
    // cold end binds last.
    {"StartOfEvaporationThenColdEnd", 50.0, 1.0, generatorInputs(500.0, 4e4, 1e4), 115.0, kTSat_C,
     2137.084156131175, false, false, true},
    // The same with input 3 at 20 °C: the cold end stands the pinch above the inlet state's
    // temperature T(P, h) = 105 °C, not above input 3.
    {"ColdEndAboveTheInletStateNotInput3", 50.0, 1.0,
     generatorInputs(500.0, 4e4, 1e4, kHWater105_kJkg, 20.0), 115.0, kTSat_C, 2137.084156131175,
     false, false, true, 105.0},
    // Wet inlet (x = 0.2) and a weak source: the cold end binds and the steam leaves wet.
    {"WetInletColdEnd", 50.0, 1.0, generatorInputs(400.0, 2e4, 1e4, kHWet20_kJkg, kTSat_C),
     kTSat_C + kPinch, kTSat_C, 1737.3337414620137, false, false, true},
    // Superheated inlet (300 °C) to 100 K of superheat with a source at 355 °C.
    {"SuperheatedInletHotEnd", 100.0, 1.0, generatorInputs(355.0, 1e5, 1e4, kHSteam300_kJkg, 300.0),
     344.16977822820246, 345.0, 3080.783919459881, true, false, false},
    // A source at 200 °C cannot evaporate at 250.36 °C: the water is heated to 190 °C and stays
    // liquid. Taken literally, the start-of-evaporation correction would hold the source at
    // 231.07 °C, above its own inlet, and report a heat of -6.8e6 kJ/h.
    {"SourceTooColdToEvaporate", 50.0, 1.0, generatorInputs(200.0, 2e5, 1e4), 183.3752410859551,
     190.0, 808.8288522401629, true, false, false},
    // Superheat 0: the target is 0.001 K above saturation, vapour.
    {"NoSuperheatTargetsJustAboveSaturation", 0.0, 1.0, generatorInputs(500.0, 2e5, 1e4),
     392.82649146373063, kTSat_C + 0.001, 2800.9013439291016, false, false, false},
    // Wet inlet to 0.5 K of superheat (quality 1.0012, superheated however little) with a source
    // 0.3 K short of it at the hot end: the steam leaves at T_sat + 0.3 K.
    {"WetInletToJustSuperheatedHotEnd", 0.5, 1.0,
     generatorInputs(kTSat_C + kPinch + 0.3, 1e8, 1e4, kHWet20_kJkg, kTSat_C), 260.53279361559896,
     kTSat_C + 0.3, 2802.1008766674627, true, false, false},
};

class Type617Counterflow : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(Type617Counterflow, MatchesTheReferenceAndHoldsThePinch) {
  const ExchangeCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, c.superheat, c.configuration);
  kernel.compute(unit, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  const double tSi = c.inputs[0], sourceFlow = c.inputs[1];
  const double tWi = c.tWaterState == kNoWaterState ? c.inputs[2] : c.tWaterState;
  const double steamFlow = c.inputs[3], hIn = c.inputs[5];
  expectClose(kernel.output(unit, 1), c.tSourceOut, "source outlet temperature");
  expectClose(kernel.output(unit, 3), c.tSteamOut, "steam outlet temperature");
  expectClose(kernel.output(unit, 6), c.hSteamOut, "steam outlet enthalpy");
  EXPECT_EQ(kernel.output(unit, 2), sourceFlow);
  EXPECT_EQ(kernel.output(unit, 4), steamFlow);
  expectClose(kernel.output(unit, 5), kPressure_kPa, "outlet pressure");
  // Both sides give the same heat.
  const double q = kernel.output(unit, 7);
  expectClose(q, steamFlow * (kernel.output(unit, 6) - hIn), "steam-side heat");
  expectClose(q, sourceFlow * kCp * (tSi - kernel.output(unit, 1)), "source-side heat");
  // Each difference stands at the pinch where it binds and above it elsewhere; the start of
  // evaporation only where the water gets that far, from a subcooled inlet.
  const bool evaporates = hIn < kHf_kJkg && kernel.output(unit, 6) >= kHf_kJkg;
  const double liquidHeat = std::max(0.0, steamFlow * (kHf_kJkg - hIn));
  const double differences[] = {tSi - kernel.output(unit, 3),
                                kernel.output(unit, 1) + liquidHeat / (sourceFlow * kCp) - kTSat_C,
                                kernel.output(unit, 1) - tWi};
  const bool binds[] = {c.hotEndBinds, c.evaporationBinds, c.coldEndBinds};
  const char* names[] = {"hot end", "start of evaporation", "cold end"};
  for (int i = 0; i < 3; ++i) {
    if (i == 1 && !evaporates) continue;
    if (binds[i]) {
      EXPECT_NEAR(differences[i], kPinch, 1e-6) << names[i];
    } else {
      EXPECT_GT(differences[i], kPinch) << names[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Type617, Type617Counterflow, ::testing::ValuesIn(kCounterflowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type617, ParallelFlowLowersTheOutletUntilTheOutletsStandThePinchApart) {
  // Configuration 1.95 is 2. The first solution leaves the source at 271 °C and the steam at
  // 300 °C; the largest feasible outlet is h* = 2869.336 kJ/kg (T_o 269.43 °C, T_so 279.43 °C).
  constexpr double kHStar_kJkg = 2869.3362446136225;
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 50.0, 1.95);
  const auto inputs = generatorInputs(500.0, 1e5, 1e4);
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound());
  const double h = kernel.output(unit, 6);
  EXPECT_LE(h, kHStar_kJkg + 1e-6);
  EXPECT_GT(h, kHStar_kJkg - kLastSearchStep_kJkg);
  // The search itself, steps of 200 kJ/kg shrunk to a quarter at each feasible state until one of
  // 0.1 or less has been taken, walked in python over IAPWS97(P=4, h=): it ends on 2869.2996
  // kJ/kg (no state it visits lies within 0.004 K of the pinch, so rounding decides none).
  EXPECT_NEAR(h, 2869.299644114916, 1e-6) << "the outlet of the stepped search";
  EXPECT_GE(kernel.output(unit, 1) - kernel.output(unit, 3), kPinch);
  const double q = kernel.output(unit, 7);
  expectClose(q, 1e4 * (h - kHWater105_kJkg), "steam-side heat");
  expectClose(q, 1e5 * kCp * (500.0 - kernel.output(unit, 1)), "source-side heat");

  // With the outlets far enough apart the first solution stands.
  kernel.compute(unit, generatorInputs(500.0, 1e6, 1e4));
  expectClose(kernel.output(unit, 6), kHTarget50_kJkg, "target enthalpy");
  expectClose(kernel.output(unit, 3), kTSat_C + 50.0, "target temperature");
}

TEST(Type617, ParallelFlowSearchEndsNearTheInletForAVeryWeakSource) {
  // 1e6 kg/h of water against 1e4 kg/h of source: the first solution is 229 000 K too cold and the
  // search steps down almost to the inlet enthalpy (h* = 447.308 kJ/kg). Every state at or below
  // the inlet enthalpy is feasible, so it ends within (h_t - h_in) / 200 + 1 passes of the first
  // step size and a few of each smaller one, one property call a pass.
  constexpr double kHStar_kJkg = 447.30813236860297;
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 50.0, 2.0);
  const long before = kernel.serviceCalls(Service::Steam);
  kernel.compute(unit, generatorInputs(500.0, 1e4, 1e6));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_LE(kernel.serviceCalls(Service::Steam) - before, 4 + 14 + 6 * 4);
  EXPECT_LE(kernel.output(unit, 6), kHStar_kJkg + 1e-6);
  EXPECT_GT(kernel.output(unit, 6), kHStar_kJkg - kLastSearchStep_kJkg);
  EXPECT_GE(kernel.output(unit, 1) - kernel.output(unit, 3), kPinch);
}

// The first solution's source outlet, computed in the order the component combines it.
double sourceOutlet(double tSource, double sourceFlow, double steamFlow, double hIn, double h) {
  return tSource - steamFlow * (h - hIn) / (sourceFlow * kCp);
}

// Parallel flow on both sides of its two boundaries. The outlets exactly the pinch apart at the
// first solution: it stands; a hair closer: the search steps down, and every state below is
// feasible, so it ends one last step (200 / 4^6 kJ/kg) below. A visited state exactly the pinch
// apart (here the first, 200 kJ/kg down) is feasible and ends the search there; a hair short of
// it, the search ends one last step below it.
TEST(Type617, ParallelFlowTakesAStateExactlyThePinchApart) {
  const ServiceWater st(kPressure_kPa, kHWater105_kJkg);
  const double tTarget = st.tSat + 50.0, hTarget = st.enthalpyAt(tTarget);
  const double strong = 1e6, weak = 1e5, steamFlow = 1e4;
  const double atFirst = sourceOutlet(500.0, strong, steamFlow, st.hInlet, hTarget) - tTarget;
  const double hDown = hTarget - 200.0;
  const double atDown =
      sourceOutlet(500.0, weak, steamFlow, st.hInlet, hDown) - st.temperatureAt(hDown);
  const double above = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    double pinch, sourceFlow, hOutlet;
  } cases[] = {
      {"first solution at the pinch", atFirst, strong, hTarget},
      {"first solution just short", std::nextafter(atFirst, above), strong,
       hTarget - kLastSearchStep_kJkg},
      {"visited state at the pinch", atDown, weak, hDown},
      {"visited state just short", std::nextafter(atDown, above), weak,
       hDown - kLastSearchStep_kJkg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = addGenerator(kernel, 50.0, 2.0, c.pinch);
    kernel.compute(unit, generatorInputs(500.0, c.sourceFlow, steamFlow));
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 6), c.hOutlet, 1e-9);
    EXPECT_GE(kernel.output(unit, 1) - kernel.output(unit, 3), c.pinch);
  }
}

// The evaporation guard at its boundary: a source inlet exactly at T_sat + pinch - Q_liq / (m_src
// c_p) cannot evaporate anything, and the start-of-evaporation correction is not made: the hot end
// binds and the water leaves as liquid at the pinch below the source (191.78 °C). One ulp warmer,
// the correction is made as the method states it: the source leaves where it stands the pinch over
// saturation, which is then its inlet temperature, and gives (all but) no heat.
TEST(Type617, TheEvaporationGuardHoldsAtTheSourceTemperatureItself) {
  const ServiceWater st(kPressure_kPa, kHWater105_kJkg);
  const double sourceFlow = 1e5, steamFlow = 1e4;
  const double liquidHeat = steamFlow * (st.hf - st.hInlet);
  const double boundary = st.tSat + kPinch - liquidHeat / (sourceFlow * kCp);
  // python3-iapws: T_sat + 10 - 1e4 (h_f - h(105 °C)) / 1.1e5, and h(4 MPa, 191.78 °C).
  ASSERT_NEAR(boundary, 201.78098569373714, 1e-8);
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 50.0, 1.0);
  kernel.compute(unit, generatorInputs(boundary, sourceFlow, steamFlow));
  ASSERT_FALSE(kernel.errorFound());
  expectClose(kernel.output(unit, 3), boundary - kPinch, "steam at the hot-end pinch");
  expectClose(kernel.output(unit, 6), 816.7308694039195, "liquid at 191.78 °C");
  expectClose(kernel.output(unit, 7), steamFlow * (816.7308694039195 - kHWater105_kJkg), "heat");

  const double warmer = std::nextafter(boundary, 1e9);
  kernel.compute(unit, generatorInputs(warmer, sourceFlow, steamFlow));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_GE(kernel.output(unit, 7), 0.0);
  EXPECT_LT(kernel.output(unit, 7), 1e-6);
  EXPECT_NEAR(kernel.output(unit, 6), st.hInlet, 1e-9);
  EXPECT_EQ(kernel.output(unit, 1), boundary);
}

// Superheat 0 aims at the smallest superheat the component allows, 0.001 K: T_sat(4 MPa) from
// python3-iapws, to 1e-8 K.
TEST(Type617, ASuperheatOfNothingAimsAThousandthOfAKelvinAboveSaturation) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 0.0, 1.0);
  kernel.compute(unit, generatorInputs(500.0, 2e5, 1e4));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(unit, 3) - kTSat_C, 0.001, 1e-8);
}

TEST(Type617, OffStatesPassTheStreamsWithNoHeat) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 50.0, 1.0);
  // Each off case follows a producing call, so that stale outputs would show.
  const auto producing = generatorInputs(500.0, 2e5, 1e4);
  struct {
    const char* name;
    std::vector<double> inputs;
    std::vector<double> outputs;
    bool propertyCalls;
  } cases[] = {
      // No steam-side or no source flow: the inputs pass as read, without a property call.
      {"no steam flow",
       {500.0, 2e5, 20.0, 0.0, 3000.0, 500.0},
       {500.0, 2e5, 20.0, 0.0, 3000.0, 500.0, 0.0},
       false},
      {"no source flow",
       {500.0, 0.0, 20.0, 1e4, 3000.0, 500.0},
       {500.0, 0.0, 20.0, 1e4, 3000.0, 500.0, 0.0},
       false},
      // Steam at 4 MPa and 3213.5 kJ/kg (399.63 °C) is already above the target of 300.36 °C:
      // the inlet state as the property service returns it, not input 3.
      {"water above the target",
       generatorInputs(500.0, 2e5, 1e4, 3213.5, 20.0),
       {500.0, 2e5, 399.63057888781543, 1e4, kPressure_kPa, 3213.5, 0.0},
       true},
      // A source at 110 °C, less than the pinch above the water at 105 °C (input 3, 20 °C, is
      // not the inlet state): no heat.
      {"source less than the pinch above the water",
       generatorInputs(110.0, 2e5, 1e4, kHWater105_kJkg, 20.0),
       {110.0, 2e5, 105.0, 1e4, kPressure_kPa, kHWater105_kJkg, 0.0},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(unit, producing);
    ASSERT_GT(kernel.output(unit, 7), 0.0);
    const long before = kernel.serviceCalls(Service::Steam);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.serviceCalls(Service::Steam) > before, c.propertyCalls);
    vornax::testing::expectOutputs(kernel, unit, c.outputs, c.name);
  }
}

TEST(Type617, ASourceNoMoreThanThePinchAboveTheWaterGivesNoHeat) {
  // The water temperature the component compares with is the one the property service returns
  // for the inlet state; input 3 is deliberately wrong.
  double state[7] = {0.0, kPressure_kPa / 1000.0, kHWater105_kJkg, 0, 0, 0, 0};
  ASSERT_EQ(vornax::steam::evaluate(23, state), vornax::steam::Status::Ok);
  const double tWater = state[0];
  const double atThePinch = tWater + kPinch;
  ASSERT_EQ(atThePinch - tWater, kPinch);
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 50.0, 1.0);
  kernel.compute(unit, generatorInputs(atThePinch, 2e5, 1e4, kHWater105_kJkg, 20.0));
  EXPECT_EQ(kernel.output(unit, 7), 0.0);
  EXPECT_EQ(kernel.output(unit, 1), atThePinch);
  EXPECT_EQ(kernel.output(unit, 3), tWater);
  // 0.01 K more: the water is heated to the pinch below the source inlet and stays liquid.
  const double justAbove = atThePinch + 0.01;
  kernel.compute(unit, generatorInputs(justAbove, 2e5, 1e4, kHWater105_kJkg, 20.0));
  EXPECT_GT(kernel.output(unit, 7), 0.0);
  EXPECT_NEAR(kernel.output(unit, 3), tWater + 0.01, 1e-9);
}

TEST(Type617, TwoUnitsEachUseTheirOwnParameters) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int superheated = addGenerator(kernel, 50.0, 1.0);
  const int saturated = addGenerator(kernel, 0.0, 1.0);
  const auto inputs = generatorInputs(500.0, 2e5, 1e4);
  for (int pass = 0; pass < 2; ++pass) {
    kernel.compute(superheated, inputs);
    kernel.compute(saturated, inputs);
    expectClose(kernel.output(superheated, 6), kHTarget50_kJkg, "50 K of superheat");
    expectClose(kernel.output(saturated, 6), 2800.9013439291016, "0.001 K of superheat");
  }
}

TEST(Type617, EveryFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  // The hot-end case makes five property calls: the inlet, two saturation states, the target and
  // the hot-end state. Whichever fails, the call returns without an output set.
  vornax::testing::expectEachFailedSteamCallKeepsTheOutputs(
      [](ScriptedKernel& kernel) {
        const int unit = addGenerator(kernel, 50.0, 1.0);
        kernel.compute(unit, generatorInputs(500.0, 2e5, 1e4));
        return unit;
      },
      generatorInputs(305.0, 2e6, 1e4), 5);
}

}  // namespace
