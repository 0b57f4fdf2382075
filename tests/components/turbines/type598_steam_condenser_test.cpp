// Steam condenser. Expected states come from an independent computation of the condenser's
// configurations with python3-iapws: saturation from the IF97 region-4 equations, liquid and steam
// from the forward region-1 and region-2 equations (a state given by (p, h) solved for T on the
// forward equation), and the stepping searches carried out on those values. Heat balances are
// checked as identities: Q = m_s (h_s - h_k) and T_co = T_ci + Q / (c_c m_c).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

constexpr double kTolTemperature_C = 1e-6;
constexpr double kTolPressure_kPa = 1e-6;
constexpr double kTolEnthalpy_kJkg = 1e-6;
constexpr double kTolHeatRelative = 1e-8;

// Steam inlets at 10 kPa (python3-iapws): wet steam of quality 0.9, superheated steam at 100 °C,
// subcooled water at 20 °C.
constexpr double kHWet_10kPa = 2344.6794729754592;
constexpr double kHSuperheated_10kPa_100C = 2687.430931347866;
constexpr double kHSubcooled_10kPa_20C = 83.92710665596374;
// Saturated liquid at 5 kPa (python3-iapws): 0.5 kJ/kg above it is just wet.
constexpr double kHf_5kPa = 137.76511898849057;

constexpr double kPinch_K = 5.0;
constexpr double kSpecificHeat = 4.19;
constexpr double kMinimumPressure_kPa = 5.0;
constexpr double kSteamFlow_kgh = 3000.0;

std::vector<double> parameters(int configuration, double subcooling_K = 2.0) {
  return {kPinch_K,      kSpecificHeat,
          kSpecificHeat, kMinimumPressure_kPa,
          subcooling_K,  static_cast<double>(configuration)};
}

// Inputs: T_ci, m_c, T_s (ignored), m_s, p_s, h_s.
std::vector<double> condenserInputs(double tCoolingIn_C, double coolingFlow_kgh, double hSteam,
                                    double steamFlow_kgh = kSteamFlow_kgh,
                                    double pSteam_kPa = 10.0) {
  return {tCoolingIn_C, coolingFlow_kgh, 45.0, steamFlow_kgh, pSteam_kPa, hSteam};
}

struct Expected {
  double tCoolingOut_C, coolingFlow_kgh, tCondensate_C, steamFlow_kgh, pCondensing_kPa,
      hCondensate_kJkg, heat_kJh;
};

class Type598Test : public ::testing::Test {
 protected:
  int addCondenser(std::vector<double> p) {
    const int unit = kernel.addUnit(598, std::move(p));
    kernel.initialize(unit, condenserInputs(25.0, 200000.0, kHWet_10kPa));
    return unit;
  }
  void expectOutputs(int unit, const Expected& e, const std::string& name) {
    ASSERT_FALSE(kernel.errorFound()) << name << ": " << kernel.firstText(unit);
    EXPECT_NEAR(kernel.output(unit, 1), e.tCoolingOut_C, kTolTemperature_C) << name;
    EXPECT_EQ(kernel.output(unit, 2), e.coolingFlow_kgh) << name;
    EXPECT_NEAR(kernel.output(unit, 3), e.tCondensate_C, kTolTemperature_C) << name;
    EXPECT_EQ(kernel.output(unit, 4), e.steamFlow_kgh) << name;
    EXPECT_NEAR(kernel.output(unit, 5), e.pCondensing_kPa, kTolPressure_kPa) << name;
    EXPECT_NEAR(kernel.output(unit, 6), e.hCondensate_kJkg, kTolEnthalpy_kJkg) << name;
    EXPECT_NEAR(kernel.output(unit, 7), e.heat_kJh, kTolHeatRelative * (1.0 + std::abs(e.heat_kJh)))
        << name;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type598Test, DeclaresItsInterfaceAndStartTimeOutputs) {
  const int condenser = addCondenser(parameters(1));
  const auto& d = kernel.declarations(condenser);
  EXPECT_EQ(d.parameters, 6);
  EXPECT_EQ(d.inputs, 6);
  EXPECT_EQ(d.outputs, 7);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"TE1", "MF1", "TE1", "MF1", "PR2", "SE1"}));
  EXPECT_EQ(d.outputUnits,
            (std::vector<std::string>{"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "PW1"}));
  EXPECT_EQ(kernel.outputs(condenser),
            (std::vector<double>{25.0, 0.0, 45.0, 0.0, 10.0, kHWet_10kPa, 0.0}));
}

TEST_F(Type598Test, WithoutFlowTheCondensateSitsBelowSaturationAtThePinchOrMinimumPressure) {
  struct Case {
    const char* name;
    int configuration;
    double subcooling_K, tCoolingIn_C, coolingFlow, steamFlow;
    Expected expected;
  };
  const Case cases[] = {
      // psat(35 °C) = 5.63 kPa is above the minimum: condensate at 35 - 2 °C.
      {"no steam, warm cooling water",
       2,
       2.0,
       30.0,
       200000.0,
       0.0,
       {30.0, 200000.0, 33.0, 0.0, 5.62862014412138, 138.28608579156213, 0.0}},
      // psat(20 °C) is below 5 kPa: condensate 2 K below Tsat(5 kPa) = 32.8755 °C.
      {"no cooling flow, cold cooling water",
       1,
       2.0,
       15.0,
       0.0,
       3000.0,
       {15.0, 0.0, 30.875489523760166, 3000.0, 5.0, 129.40553333429366, 0.0}},
      {"no cooling flow, configuration 3",
       3,
       2.0,
       15.0,
       0.0,
       3000.0,
       {15.0, 0.0, 30.875489523760166, 3000.0, 5.0, 129.40553333429366, 0.0}},
      // No subcooling: the condensate is still taken 0.01 K below saturation.
      {"no steam, no subcooling",
       3,
       0.0,
       30.0,
       200000.0,
       0.0,
       {30.0, 200000.0, 34.99, 0.0, 5.62862014412138, 146.60300969269449, 0.0}},
  };
  for (const Case& c : cases) {
    const int condenser = addCondenser(parameters(c.configuration, c.subcooling_K));
    kernel.compute(condenser,
                   condenserInputs(c.tCoolingIn_C, c.coolingFlow, kHWet_10kPa, c.steamFlow));
    expectOutputs(condenser, c.expected, c.name);
  }
}

TEST_F(Type598Test, ComputesEachConfiguration) {
  struct Case {
    const char* name;
    int configuration;
    double subcooling_K, tCoolingIn_C, coolingFlow, hSteam;
    Expected expected;
  };
  const Case cases[] = {
      // Wet steam: p1 = p2 = 0, and p3, p4 lie below the minimum pressure, which wins.
      {"1, wet steam",
       1,
       2.0,
       25.0,
       200000.0,
       kHWet_10kPa,
       {32.93057496291587, 200000.0, 30.875489523760166, 3000.0, 5.0, 129.40553333429366,
        6645821.818923498}},
      // Subcooling 0 is taken as 0.001 K.
      {"1, wet steam, no subcooling",
       1,
       0.0,
       25.0,
       200000.0,
       kHWet_10kPa,
       {32.90066300795331, 200000.0, 32.87448952376017, 3000.0, 5.0, 137.76093942050116,
        6620755.600664875}},
      // Superheated steam: the stepped candidate p2 = 7.02 kPa is the largest.
      {"1, superheated steam",
       1,
       2.0,
       25.0,
       200000.0,
       kHSuperheated_10kPa_100C,
       {34.06506927142341, 200000.0, 37.06000000000006, 3000.0, 7.022261959971401,
        155.25491486359346, 7596528.049452818}},
      // Weak cooling: the superheat candidate p1 (saturated liquid of the enthalpy left) wins.
      {"1, superheated steam, weak cooling",
       1,
       2.0,
       25.0,
       20000.0,
       kHSuperheated_10kPa_100C,
       {95.0137988475688, 20000.0, 172.84694461340905, 3000.0, 889.2322755100237, 731.7121502057779,
        5867156.343426265}},
      // Subcooled water is processed in configuration 1: it gives up negative heat.
      {"1, subcooled water",
       1,
       2.0,
       25.0,
       200000.0,
       kHSubcooled_10kPa_20C,
       {24.837189403299536, 200000.0, 30.875489523760166, 3000.0, 5.0, 129.40553333429366,
        -136435.28003498976}},
      {"2, wet steam",
       2,
       2.0,
       25.0,
       200000.0,
       kHWet_10kPa,
       {32.82666464446469, 200000.0, 37.82000000000001, 3000.0, 7.3138544199369715,
        158.43114895498815, 6558744.972061413}},
      {"2, superheated steam",
       2,
       2.0,
       25.0,
       200000.0,
       kHSuperheated_10kPa_100C,
       {34.03559527957372, 200000.0, 39.029999999999994, 3000.0, 7.799679331480749,
        163.48798325360735, 7571828.844282777}},
      // Cold plentiful cooling water: the search ends on its smallest step below the minimum
      // pressure, and the condensate is taken at the minimum pressure.
      {"2, cold cooling water, minimum pressure",
       2,
       2.0,
       10.0,
       2000000.0,
       kHWet_10kPa,
       {10.793057496291587, 2000000.0, 30.875489523760166, 3000.0, 5.0, 129.40553333429366,
        6645821.818923498}},
      // Plentiful cooling water warms by under 1 K: the search ends on its smallest step and
      // keeps the cooling-fluid outlet temperature of that pass.
      {"2, plentiful cooling water",
       2,
       2.0,
       30.0,
       2000000.0,
       kHWet_10kPa,
       {30.781000000000024, 2000000.0, 35.78100000000002, 3000.0, 6.5541927725607625,
        149.90953960228543, 6584309.800119522}},
      // Configuration 3: saturated-liquid enthalpy at 35 °C, temperature lowered by 2 K.
      {"3, warm cooling water",
       3,
       2.0,
       30.0,
       200000.0,
       kHWet_10kPa,
       {30.0, 200000.0, 33.0, 3000.0, 5.62862014412138, 146.64480163534077, 6594104.014020355}},
      {"3, no subcooling",
       3,
       0.0,
       30.0,
       200000.0,
       kHWet_10kPa,
       {30.0, 200000.0, 34.99, 3000.0, 5.62862014412138, 146.64480163534077, 6594104.014020355}},
      // Below the minimum pressure the steam condenses at 5 kPa, the cooling water not warmed.
      {"3, cold cooling water, minimum pressure",
       3,
       2.0,
       10.0,
       200000.0,
       kHWet_10kPa,
       {10.0, 200000.0, 30.875489523760166, 3000.0, 5.0, 129.40553333429366, 6645821.818923498}},
      {"3, subcooled water",
       3,
       2.0,
       30.0,
       200000.0,
       kHSubcooled_10kPa_20C,
       {30.0, 200000.0, 33.0, 3000.0, 5.62862014412138, 146.64480163534077, -188153.0849381311}},
  };
  for (const Case& c : cases) {
    const int condenser = addCondenser(parameters(c.configuration, c.subcooling_K));
    kernel.compute(condenser, condenserInputs(c.tCoolingIn_C, c.coolingFlow, c.hSteam));
    expectOutputs(condenser, c.expected, c.name);
  }
}

TEST_F(Type598Test, SteppedBalanceConvergesBeforeTheOutletIsRecomputed) {
  const int condenser = addCondenser(parameters(2));
  kernel.compute(condenser, condenserInputs(25.0, 200000.0, kHWet_10kPa));
  const double heat = kernel.output(condenser, 7);
  const double tLastPass_C = kernel.output(condenser, 3) - kPinch_K;
  EXPECT_DOUBLE_EQ(heat, kSteamFlow_kgh * (kHWet_10kPa - kernel.output(condenser, 6)));
  EXPECT_LT(std::abs(heat - 200000.0 * kSpecificHeat * (tLastPass_C - 25.0)), 0.001 * heat);
  EXPECT_DOUBLE_EQ(kernel.output(condenser, 1), 25.0 + heat / kSpecificHeat / 200000.0);
}

TEST_F(Type598Test, SteamThatGivesUpNoHeatAtTheFirstPassLeavesInTheNoFlowState) {
  // Steam just wet at 5 kPa (32.9 °C) meets a condensate at 20 + 10 + 5 °C at the first pass.
  const int condenser = addCondenser(parameters(2));
  kernel.compute(condenser, condenserInputs(20.0, 200000.0, kHf_5kPa + 0.5, 3000.0, 5.0));
  expectOutputs(condenser,
                {20.0, 200000.0, 30.875489523760166, 3000.0, 5.0, 129.40553333429366, 0.0},
                "saturated liquid");
}

// Wet steam at 5 kPa whose enthalpy is exactly that of the first pass's condensate (35 °C at the
// saturation pressure of 37 °C, as the property service has them): no heat at all, so the
// no-flow state, not a search that can never balance.
TEST_F(Type598Test, SteamThatGivesUpExactlyNoHeatAtTheFirstPassLeavesInTheNoFlowState) {
  double saturation[7] = {37.0, 0, 0, 0, 0.0, 0, 0};
  ASSERT_EQ(vornax::steam::evaluate(15, saturation), vornax::steam::Status::Ok);
  double condensate[7] = {35.0, saturation[1], 0, 0, 0, 0, 0};
  ASSERT_EQ(vornax::steam::evaluate(12, condensate), vornax::steam::Status::Ok);
  const int condenser = addCondenser(parameters(2));
  kernel.compute(condenser, condenserInputs(20.0, 200000.0, condensate[2], 3000.0, 5.0));
  expectOutputs(condenser,
                {20.0, 200000.0, 30.875489523760166, 3000.0, 5.0, 129.40553333429366, 0.0},
                "no heat");
  EXPECT_TRUE(kernel.messages(condenser).empty());
}

TEST_F(Type598Test, FatalConditionsOfTheSearchesSetNoOutputs) {
  struct Case {
    const char* name;
    int configuration;
    std::vector<double> inputs;
    const char* message;
  };
  const Case cases[] = {
      {"subcooled water in configuration 2", 2,
       condenserInputs(30.0, 200000.0, kHSubcooled_10kPa_20C),
       "The steam condenser routine has reported that liquid water (and not steam) is being "
       "passed into the condenser."},
      // 1 kg/h of cooling water: every pass steps up by 10 K until the saturation cap.
      {"weak cooling in configuration 2", 2, condenserInputs(16.0, 1.0, kHWet_10kPa),
       "The steam condenser routine has calculated a saturated steam temperature above 373."},
      // 300 kg/h of steam at 10 kPa and 500 °C (h from python3-iapws) against 300 kg/h of
      // cooling water from 18 °C: the superheat candidate exists, and the stepped one reaches a
      // saturation temperature of exactly 373 °C (18 + 350 + 5), which ends it.
      {"weak cooling in configuration 1, saturation at exactly 373", 1,
       condenserInputs(18.0, 300.0, 3489.6733524461415, 300.0),
       "The steam condenser routine has calculated a saturated steam temperature above 373."},
  };
  for (const Case& c : cases) {
    const int condenser = addCondenser(parameters(c.configuration));
    const auto before = kernel.outputs(condenser);
    kernel.compute(condenser, c.inputs);
    EXPECT_TRUE(kernel.errorFound()) << c.name;
    EXPECT_EQ(kernel.outputs(condenser), before) << c.name;
    const auto messages = kernel.messages(condenser);
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0].severity, "FATAL");
    EXPECT_EQ(messages[0].text, c.message);
    kernel.clearErrors();
  }
}

TEST_F(Type598Test, ReportsBadParametersInOrder) {
  const std::pair<std::vector<double>, std::vector<std::pair<int, std::string>>> cases[] = {
      {{-1.0, 0.0, 0.0, 0.0, -1.0, 0.4},
       {{1, "The pinchpoint temperature difference cannot be negative."},
        {2, "The specific heat of the cooling fluid must be greater than 0."},
        {3, "The specific heat of the steam condensate must be greater than 0."},
        {4, "The minimum condensing pressure must be greater than 0."},
        {5, "The degrees of subcooling cannot be negative."},
        {6, "The configuration indicator cannot be less than 1."}}},
      {{5.0, 4.19, 4.19, 5.0, 2.0, 3.5},
       {{6, "The configuration indicator cannot be greater than 3."}}},
      {{5.0, 4.19, 4.19, 5.0, 2.0, 3.4}, {}},
  };
  for (const auto& [p, expected] : cases) {
    const int condenser = addCondenser(p);
    expectFatalReports(kernel, condenser, Report::Kind::BadParameter, expected);
    kernel.clearErrors();
  }
}

TEST_F(Type598Test, ReportsEveryFailedInputCheckAndKeepsItsOutputs) {
  const int condenser = addCondenser(parameters(1));
  const auto before = kernel.outputs(condenser);
  kernel.compute(condenser, {25.0, -1.0, 45.0, -1.0, 0.0, 0.0});
  EXPECT_EQ(kernel.outputs(condenser), before);
  const vornax::testing::IndexedTexts expected = {
      {2, "The cooling fluid inlet flow rate is negative."},
      {4, "The steam inlet flow rate is negative."},
      {5, "The steam inlet pressure must be greater than 0."},
      {6, "The steam inlet enthalpy must be greater than 0."}};
  expectFatalReports(kernel, condenser, Report::Kind::BadInput, expected);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0);
}

TEST_F(Type598Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  for (int configuration = 1; configuration <= 3; ++configuration) {
    const int condenser = addCondenser(parameters(configuration));
    const auto before = kernel.outputs(condenser);
    kernel.failService(Service::Steam);
    kernel.compute(condenser, condenserInputs(25.0, 200000.0, kHWet_10kPa));
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(condenser), before) << configuration;
    kernel.clearErrors();
  }
}

// ---- the boundaries of the configurations and the ends of their searches -----------------------

// Saturated liquid (x = 0) or vapour (x = 1) at 10 kPa, as the property service has it, so that
// flag 23 at that enthalpy gives the quality exactly.
double saturatedAt10kPa(double quality) {
  double slots[7] = {0, 0.01, 0, 0, quality, 0, 0};
  EXPECT_EQ(vornax::steam::evaluate(25, slots), vornax::steam::Status::Ok);
  return slots[2];
}

// References: configuration 1 carried out with python3-iapws (SatT, SatP and Liq from IAPWS97),
// the stepped candidate included, as at the top of the file.
TEST_F(Type598Test, CandidatesAndExitsOfConfigurationOne) {
  struct Case {
    const char* name;
    double subcooling_K, tCoolingIn_C, coolingFlow, hSteam;
    Expected expected;
  };
  const Case cases[] = {
      // Little cooling water warmed by the subcooling heat: p3 = p_s(25 + 6 + 5 °C) = 5.947 kPa
      // beats p4 = p_s(32 °C) and the minimum pressure.
      {"the third candidate wins",
       2.0,
       25.0,
       1000.0,
       kHWet_10kPa,
       {1601.763953450093, 1000.0, 34.0, 3000.0, 5.947473657118741, 142.46581799016246,
        6606640.96495589}},
      // Plentiful cooling water: the stepped candidate ends on a step below 0.001 K (0.0001 K),
      // not on the heat balance, and wins.
      {"the stepped candidate ends on its smallest step",
       0.0,
       30.0,
       5.0e6,
       kHSuperheated_10kPa_100C,
       {30.363619009646808, 5.0e6, 35.362100000000034, 3000.0, 5.74263951294627, 148.15818064765853,
        7617818.252100623}},
      // Plentiful cooling water from 30 °C: the candidate of the pinch and the subcooling, p4 =
      // p_sat(30 + 5 + 2 °C) = 6.28 kPa, beats p3 = p_sat(35.003 °C) and the minimum 5 kPa.
      {"the pinch and subcooling candidate wins",
       2.0,
       30.0,
       2.0e6,
       kHWet_10kPa,
       {30.786885710294964, 2.0e6, 35.000000000000114, 3000.0, 6.281849402496863, 146.6453888848566,
        6594102.252271809}},
  };
  for (const Case& c : cases) {
    const int condenser = addCondenser(parameters(1, c.subcooling_K));
    kernel.compute(condenser, condenserInputs(c.tCoolingIn_C, c.coolingFlow, c.hSteam));
    expectOutputs(condenser, c.expected, c.name);
  }
}

// Saturated vapour is not superheated (x = 1 is not above 1): no p1, no p2, and the condensate
// is that of wet steam at the minimum pressure (the values of the case "1, wet steam").
TEST_F(Type598Test, SaturatedVapourTakesNoSuperheatCandidate) {
  const double hVapour = saturatedAt10kPa(1.0);
  const int condenser = addCondenser(parameters(1));
  kernel.compute(condenser, condenserInputs(25.0, 200000.0, hVapour));
  const double heat = kSteamFlow_kgh * (hVapour - 129.40553333429366);
  expectOutputs(condenser,
                {25.0 + heat / kSpecificHeat / 200000.0, 200000.0, 30.875489523760166, 3000.0, 5.0,
                 129.40553333429366, heat},
                "saturated vapour");
}

// One unit in the last place of quality above saturated vapour is superheated: both superheat
// candidates are evaluated, and the stepped one (6.89 kPa) wins over the minimum pressure that
// saturated vapour condenses at. Reference: configuration 1 with python3-iapws at h_g(10 kPa).
TEST_F(Type598Test, SteamJustAboveSaturatedVapourIsSuperheated) {
  double h = saturatedAt10kPa(1.0);
  double quality = 1.0;
  for (int ulps = 0; ulps < 16 && !(quality > 1.0); ++ulps) {
    h = std::nextafter(h, 1.0e4);
    double slots[7] = {0, 0.01, h, 0, 0, 0, 0};
    ASSERT_EQ(vornax::steam::evaluate(23, slots), vornax::steam::Status::Ok);
    quality = slots[4];
  }
  ASSERT_EQ(quality, std::nextafter(1.0, 2.0));
  const int condenser = addCondenser(parameters(1));
  kernel.compute(condenser, condenserInputs(25.0, 200000.0, h));
  expectOutputs(condenser,
                {33.69977292097121, 200000.0, 36.69999999999993, 3000.0, 6.887682324906315,
                 153.75036791548771, 7290409.707773879},
                "quality one ulp above 1");
}

// Configuration 3 with a minimum pressure exactly at the saturation pressure of T_ci + pinch (35
// °C, as the property service has it): that is not below the minimum, so the condensate keeps
// the saturated liquid's enthalpy and sits 2 K below saturation, with the heat it gives.
TEST_F(Type598Test, AtExactlyTheMinimumPressureConfigurationThreeKeepsItsCondensate) {
  double saturation[7] = {35.0, 0, 0, 0, 0.0, 0, 0};
  ASSERT_EQ(vornax::steam::evaluate(15, saturation), vornax::steam::Status::Ok);
  double minimum_kPa = saturation[1] * 1000.0;
  while (minimum_kPa / 1000.0 < saturation[1]) minimum_kPa = std::nextafter(minimum_kPa, 1e3);
  while (minimum_kPa / 1000.0 > saturation[1]) minimum_kPa = std::nextafter(minimum_kPa, 0.0);
  ASSERT_EQ(minimum_kPa / 1000.0, saturation[1]);
  std::vector<double> p = parameters(3);
  p[3] = minimum_kPa;
  const int condenser = addCondenser(p);
  kernel.compute(condenser, condenserInputs(30.0, 200000.0, kHWet_10kPa));
  // The values of the case "3, warm cooling water", whose minimum pressure is 5 kPa.
  expectOutputs(
      condenser,
      {30.0, 200000.0, 33.0, 3000.0, 5.62862014412138, 146.64480163534077, 6594104.014020355},
      "minimum pressure at the condensing pressure");
}

// Saturated liquid (x = 0) is not liquid water for configuration 2 ("below 0"): it is condensed
// (here it still gives up heat to water at 10 °C), with no message.
TEST_F(Type598Test, SaturatedLiquidIsCondensedInConfigurationTwo) {
  const double hLiquid = saturatedAt10kPa(0.0);
  const int condenser = addCondenser(parameters(2));
  kernel.compute(condenser, condenserInputs(10.0, 200000.0, hLiquid));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(condenser);
  EXPECT_TRUE(kernel.messages(condenser).empty());
  const double heat = kernel.output(condenser, 7);
  EXPECT_GT(heat, 0.0);
  EXPECT_DOUBLE_EQ(heat, kSteamFlow_kgh * (hLiquid - kernel.output(condenser, 6)));
}

// The saturation temperature of configuration 2 is capped at 373: with 1 kg/h of cooling water
// from 20 °C it steps 357, 367, then 377 °C, which the cap turns into 373 (a saturation state
// still exists there), so the search ends with the component's own message rather than with
// the property service's error beyond the critical point.
TEST_F(Type598Test, ConfigurationTwoCapsTheSaturationTemperatureAt373) {
  const int condenser = addCondenser(parameters(2));
  const auto before = kernel.outputs(condenser);
  kernel.compute(condenser, condenserInputs(20.0, 1.0, kHWet_10kPa));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(condenser), before);
  const auto reports = kernel.reports(condenser);
  ASSERT_EQ(reports.size(), 1u) << kernel.firstText(condenser);
  EXPECT_EQ(reports[0].kind, Report::Kind::Message);
  EXPECT_EQ(reports[0].severity, "FATAL");
  EXPECT_EQ(reports[0].text,
            "The steam condenser routine has calculated a saturated steam temperature above 373.");
}

// A search that can never balance, on a made-up steam table: the first pass gives up heat, every
// later one a condensate richer than the steam (Q < 0), so the step is taken back and divided
// without end. The search stops after 1000 passes with the component's message, no outputs set.
namespace scripted {

int calls = 0;

vornax::steam::Status table(int flag, double slots[7]) noexcept {
  const int call = calls++;
  slots[0] = flag == 23 ? 45.0 : slots[0];
  slots[1] = flag == 15 ? 0.01 : slots[1];
  // Flag 23: the inlet, wet. Flag 15: the saturation pressure. Flag 12: the condensate, at 100
  // kJ/kg on the first pass (call 2) and above the steam from then on.
  slots[2] = flag == 23 ? slots[2] : flag == 12 && call > 2 ? 1.0e4 : 100.0;
  slots[3] = 1.0;
  slots[4] = flag == 23 ? 0.9 : slots[4];
  slots[5] = 1.0;
  slots[6] = 0.0;
  return vornax::steam::Status::Ok;
}

}  // namespace scripted

TEST_F(Type598Test, ASearchThatCannotBalanceStopsAfterAThousandPasses) {
  const int condenser = addCondenser(parameters(2));
  const auto before = kernel.outputs(condenser);
  kernel.kernel().steamEvaluator = &scripted::table;
  scripted::calls = 0;
  kernel.compute(condenser, condenserInputs(25.0, 200000.0, kHWet_10kPa));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(condenser), before);
  const auto messages = kernel.messages(condenser);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "FATAL");
  EXPECT_EQ(messages[0].text, "The steam condenser routine failed to converge.");
  EXPECT_EQ(scripted::calls, 1 + 2 * 1000) << "the inlet, then two calls in each of 1000 passes";
}

// ---- the boundaries of the searches, on a made-up steam table -----------------------------------

// Saturation at T is at p = T / 1000 MPa, liquid at T holds T kJ/kg, saturated liquid of h sits at
// 1 + h / 1000 MPa, and the inlet is at 100 °C with the quality the case gives (2: superheated).
// With these every heat of a pass is exact, so a balance can be put exactly on its boundary.
namespace linear {

int calls = 0;
double inletQuality = 0.5;

vornax::steam::Status table(int flag, double slots[7]) noexcept {
  ++calls;
  switch (flag) {
    case 23:  // the inlet: pressure and enthalpy kept
      slots[0] = 100.0;
      slots[4] = inletQuality;
      break;
    case 15:  // saturation at T
      slots[1] = slots[0] / 1000.0;
      slots[2] = slots[0];
      break;
    case 25:  // saturation at p
      slots[0] = slots[1] * 1000.0;
      slots[2] = slots[0];
      break;
    case 12:  // liquid at (T, p)
      slots[2] = slots[0];
      break;
    case 35:  // saturated liquid of a given enthalpy
      slots[1] = 1.0 + slots[2] / 1000.0;
      break;
    default:
      return vornax::steam::Status::OutOfRange;
  }
  slots[3] = 1.0;
  slots[5] = 1.0;
  slots[6] = 0.0;
  return vornax::steam::Status::Ok;
}

// Pinch 0, specific heats 1 (or c_k as given), a minimum pressure far below every state.
std::vector<double> parameters(int configuration, double subcooling_K, double cCondensate = 1.0) {
  return {0.0, 1.0, cCondensate, 0.001, subcooling_K, static_cast<double>(configuration)};
}

// Cooling fluid from 20 °C, 1 kg/h of steam at 10 kPa.
std::vector<double> inputs(double coolingFlow_kgh, double hSteam) {
  return {20.0, coolingFlow_kgh, 45.0, 1.0, 10.0, hSteam};
}

}  // namespace linear

class Type598LinearTest : public Type598Test {
 protected:
  int addLinearCondenser(const std::vector<double>& p, double inletQuality) {
    const int unit = addCondenser(p);
    kernel.kernel().steamEvaluator = &linear::table;
    linear::calls = 0;
    linear::inletQuality = inletQuality;
    return unit;
  }
};

// Configuration 2, first pass: T_co = 30 °C, condensate at 30 °C (30 kJ/kg), Q = h_s - 30 and
// Q_c = 10 m_c. With h_s = 1030 and m_c = 100.1, |Q - Q_c| = 1 is exactly 0.1 % of Q: not yet
// a balance, so the search steps back and ends below 30 °C. With h_s = 966.1152862646805 and
// m_c = 93.70514015509453, |Q - Q_c| is the largest difference below 0.1 % of that Q (one unit
// in the last place below 0.001 Q): the first pass balances.
TEST_F(Type598LinearTest, TheSteppedBalanceHoldsOnlyStrictlyWithinATenthOfAPercent) {
  {
    const int condenser = addLinearCondenser(linear::parameters(2, 0.0), 0.5);
    kernel.compute(condenser, linear::inputs(100.1, 1030.0));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(condenser);
    EXPECT_LT(kernel.output(condenser, 3), 30.0 - 1e-6) << "exactly 0.1 %: not a balance";
    EXPECT_GT(kernel.output(condenser, 3), 29.9);
  }
  {
    const double hSteam = 966.1152862646805, coolingFlow = 93.70514015509453;
    const double heat = hSteam - 30.0;
    ASSERT_LT(std::abs(heat - 10.0 * coolingFlow), 0.001 * heat);
    ASSERT_GE(std::abs(heat - 10.0 * coolingFlow), std::nextafter(0.001 * heat, 0.0));
    const int condenser = addLinearCondenser(linear::parameters(2, 0.0), 0.5);
    kernel.compute(condenser, linear::inputs(coolingFlow, hSteam));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(condenser);
    EXPECT_EQ(kernel.output(condenser, 3), 30.0) << "just within 0.1 %: the first pass";
    EXPECT_EQ(kernel.output(condenser, 7), heat);
    EXPECT_EQ(kernel.output(condenser, 1), 20.0 + heat / coolingFlow);
  }
}

// Configuration 1, superheated steam, subcooling 1 K: the stepped candidate's first pass has
// saturation at 30 °C, condensate at 29 °C, Q = h_s - 29 = 1000 and Q_c = 1001. Exactly 0.1 %
// apart is not a balance: the candidate (the largest here) ends below 30 kPa.
TEST_F(Type598LinearTest, TheSteppedCandidateHoldsOnlyStrictlyWithinATenthOfAPercent) {
  const int condenser = addLinearCondenser(linear::parameters(1, 1.0), 2.0);
  kernel.compute(condenser, linear::inputs(100.1, 1029.0));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(condenser);
  EXPECT_LT(kernel.output(condenser, 5), 30.0 - 1e-6);
  EXPECT_GT(kernel.output(condenser, 5), 29.9);
}

// The enthalpy left for the superheat candidate, h_s - m_c c_c (T_s - pinch - T_ci) / m_s + c_k
// ΔT_sub = 79 - 80 + 1000 · 0.001, is exactly 0: no candidate (a saturated liquid of 0 kJ/kg would
// sit at 1 MPa in this table). The stepped candidate wins at its balance, 79.001 - T = T - 20.
TEST_F(Type598LinearTest, NoSuperheatCandidateFromAnEnthalpyOfZero) {
  const int condenser = addLinearCondenser(linear::parameters(1, 0.0, 1000.0), 2.0);
  kernel.compute(condenser, linear::inputs(1.0, 79.0));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(condenser);
  EXPECT_NEAR(kernel.output(condenser, 5), 49.5005, 0.05);
}

// Superheated steam that gives up no heat at any pass of the stepped candidate (Q < 0): the step
// is taken back and divided without end, and the search stops after 1000 passes.
TEST_F(Type598LinearTest, TheSteppedCandidateStopsAfterAThousandPasses) {
  const int condenser = addLinearCondenser(linear::parameters(1, 1.0), 2.0);
  const auto before = kernel.outputs(condenser);
  kernel.compute(condenser, linear::inputs(1.0, 10.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(condenser), before);
  const auto messages = kernel.messages(condenser);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "The steam condenser routine failed to converge.");
  EXPECT_EQ(linear::calls, 1 + 2 * 1000) << "the inlet, then two calls in each of 1000 passes";
}

}  // namespace
