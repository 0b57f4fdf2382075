// Steam-to-steam heat exchanger. The computed cases come from tests/data/type635_cases.yaml,
// written by type635_reference.py beside this file: an independent rebuild of the exchanger on
// IAPWS-IF97 as python3-iapws gives it. They cover every region pairing of the counterflow table
// twice, with the pinch just below the smallest selected difference (the requested effectiveness
// must be accepted in one pass, so a check selected in excess would show) and just above it (the
// first pass must be rejected, so a missing check would show), and the edge cases of the search:
// the grid refined from 0.1 to 0.001, the floor, the outlet limits, parallel flow, the off states.
#include <gtest/gtest.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::expectFatalReports;
using vornax::testing::expectStartTimeReports;
using vornax::testing::ScriptedKernel;

const std::vector<double> kStartInputs = {300.0, 10.0,  2000.0, 3000.0, 50.0, 20.0,
                                          100.0, 200.0, 0.0,    0.0,    0.8};

struct ReferenceCase {
  std::string name;
  std::vector<double> parameters, inputs, outputs;
  std::string firstPass;  // "accepted", "rejected" or "" (edge cases)
};
void PrintTo(const ReferenceCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ReferenceCase> referenceCases() {
  std::vector<ReferenceCase> cases;
  for (const YAML::Node& node :
       YAML::LoadFile(VORNAX_SOURCE_DIR "/tests/data/type635_cases.yaml")) {
    ReferenceCase c;
    c.name = node["name"].as<std::string>();
    c.parameters = node["parameters"].as<std::vector<double>>();
    c.inputs = node["inputs"].as<std::vector<double>>();
    c.outputs = node["outputs"].as<std::vector<double>>();
    if (node["first_pass"]) c.firstPass = node["first_pass"].as<std::string>();
    cases.push_back(c);
  }
  return cases;
}

class Type635Reference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(Type635Reference, MatchesTheIndependentExchanger) {
  const ReferenceCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(635, c.parameters);
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  for (int i = 1; i <= 10; ++i) {
    expectClose(kernel.output(unit, i), c.outputs[i - 1], "output " + std::to_string(i));
  }
  const double requested = c.inputs[10];
  const double effectiveness = kernel.output(unit, 10);
  if (c.firstPass == "accepted") {
    EXPECT_NEAR(effectiveness, requested, 1e-12);
  } else if (c.firstPass == "rejected") {
    EXPECT_LT(effectiveness, requested - 1e-4);
  }
  // The search never goes above the request; the energy balance closes.
  EXPECT_LE(effectiveness, requested + 1e-12);
  const double heat = kernel.output(unit, 9);
  expectClose(heat, c.inputs[1] * (c.inputs[3] - kernel.output(unit, 4)), "heat given");
  expectClose(heat, c.inputs[5] * (kernel.output(unit, 8) - c.inputs[7]), "heat taken");
}

INSTANTIATE_TEST_SUITE_P(Type635, Type635Reference, ::testing::ValuesIn(referenceCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Type635, DeclaresItsInterfaceAndStartsWithTheInletStates) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(635, {10.0, 1.0});
  kernel.initialize(unit, kStartInputs);
  vornax::testing::expectInterface(
      kernel, unit, 2,
      {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1", "SE1", "SE1", "DM1"},
      {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1", "PW1", "DM1"});
  EXPECT_EQ(kernel.outputs(unit),
            (std::vector<double>{300.0, 0.0, 2000.0, 3000.0, 50.0, 0.0, 100.0, 200.0, 0.0, 0.0}));
  EXPECT_TRUE(kernel.reports(unit).empty());
}

TEST(Type635, BadParametersAreFatalWithTheirMessages) {
  struct Case {
    std::vector<double> parameters;
    int index;
    const char* text;
  };
  const Case cases[] = {
      {{-0.5, 1.0}, 1, "The pinchpoint cannot be negative."},
      {{10.0, 0.85}, 2, "The heat exchanger configuration mode cannot be less than 1."},
      {{10.0, 2.9}, 2, "The heat exchanger configuration mode cannot be greater than 2."},
  };
  for (const Case& c : cases) {
    expectStartTimeReports(VORNAX_COMPONENT_LIBRARY, 635, c.parameters, kStartInputs,
                           {{c.index, c.text}});
  }
  for (const auto& p : {std::vector<double>{0.0, 0.9}, std::vector<double>{10.0, 2.89}}) {
    expectStartTimeReports(VORNAX_COMPONENT_LIBRARY, 635, p, kStartInputs, {});
  }
}

TEST(Type635, EveryBadInputIsReportedAndNoOutputChanges) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(635, {10.0, 1.0});
  kernel.initialize(unit, kStartInputs);
  const auto before = kernel.outputs(unit);
  // Pressures and enthalpies of 0 fail, although the messages say "negative".
  kernel.compute(unit, {0.0, -1.0, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, -5.0, -5.0, -0.1});
  EXPECT_EQ(kernel.outputs(unit), before);
  expectFatalReports(kernel.reports(unit), Report::Kind::BadInput,
                     {{2, "The hot-side inlet steam flow rate is negative."},
                      {3, "The hot-side inlet steam pressure is negative."},
                      {4, "The hot-side inlet steam enthalpy is negative."},
                      {6, "The cold-side inlet steam flow rate is negative."},
                      {7, "The cold-side inlet steam pressure is negative."},
                      {8, "The cold-side inlet steam enthalpy is negative."},
                      {11, "The heat exchanger effectiveness cannot be less than 0."}});
  kernel.clearErrors();
  kernel.compute(unit, {0.0, 1.0, 1.0, 1.0, 0.0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.5});
  expectFatalReports(kernel.reports(unit), Report::Kind::BadInput,
                     {{11, "The heat exchanger effectiveness cannot be greater than 1."}});
}

TEST(Type635, AColdInletAtTheLimitGivesNoHeatAndEffectivenessZero) {
  // Hot wet steam at 1 MPa is at the saturation temperature of the cold stream at 1 MPa, so the
  // limit is saturated vapour there; a cold inlet of exactly that enthalpy leaves Q_ref = 0.
  double slots[7] = {0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(25, slots), vornax::steam::Status::Ok);
  const double hVapour_1MPa = slots[2];
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(635, {0.0, 1.0});
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit,
                 {0.0, 1000.0, 1000.0, 2000.0, 0.0, 1000.0, 1000.0, hVapour_1MPa, 0.0, 0.0, 0.8});
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(unit, 9), 0.0);
  EXPECT_EQ(kernel.output(unit, 10), 0.0) << "not the 0/0 of Q / Q_ref";
  EXPECT_EQ(kernel.output(unit, 4), 2000.0);
  EXPECT_EQ(kernel.output(unit, 8), hVapour_1MPa);
}

// Effectiveness 1 with a pinch of 0 heats the cold stream to the hot inlet temperature, a hot-end
// difference of 0 up to the round trip of the properties (here a little below 0): within 1e-9 K
// that stands the pinch, so the request is met in full, not cut to 0.99. The cold stream, steam
// at 100 kPa and 130 °C, reaches 300 °C (h from python3-iapws); the hot, at 1 MPa and 300 °C, is
// 100 times the flow.
TEST(Type635, EffectivenessOneAtPinchZeroIsMetInFull) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(635, {0.0, 1.0});
  const double hCold = 2736.7165926089083, hColdAtHotInlet = 3074.5403836253795;
  const std::vector<double> inputs = {
      300.0, 1e5, 1000.0, 3051.703185584021, 130.0, 1000.0, 100.0, hCold, 0.0, 0.0, 1.0};
  kernel.initialize(unit, inputs);
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  EXPECT_EQ(kernel.output(unit, 10), 1.0);
  EXPECT_NEAR(kernel.output(unit, 5), 300.0, 1e-6);
  expectClose(kernel.output(unit, 9), 1000.0 * (hColdAtHotInlet - hCold), "heat transfer rate");
}

// A hot inlet 2 K above the cold side's saturation temperature: the cold stream's limit is steam
// superheated to the hot inlet temperature, not saturated vapour, and the reference heat follows
// from it. Water at 100 kPa and 20 °C, 100 kg/h, against a large flow of water at 1 MPa and
// 101.606 °C; effectiveness 0.5, pinch 0 (enthalpies from python3-iapws).
TEST(Type635, AColdLimitJustAboveSaturationIsSuperheated) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(635, {0.0, 1.0});
  const double tHot = 101.60591861133764, hHot = 426.54406265847996;
  const double hCold = 84.01181116713626, hLimit = 2679.0925269236022;
  const std::vector<double> inputs = {tHot,  1e6,   1000.0, hHot, 20.0, 100.0,
                                      100.0, hCold, 0.0,    0.0,  0.5};
  kernel.initialize(unit, inputs);
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  EXPECT_EQ(kernel.output(unit, 10), 0.5);
  expectClose(kernel.output(unit, 9), 0.5 * 100.0 * (hLimit - hCold), "heat transfer rate");
}

// At the floor the effectiveness is recomputed as Q / Q_ref, and for some Q_ref that ratio rounds
// to one ulp above 0.001: the search must still stop there by its own record of having reached the
// floor, or it lowers to the floor and tries it again for ever. Both streams liquid, the pinch just
// short of the inlet difference (as in FloorFailsTooSoNoHeat), with a cold flow of 1514 kg/h, where
// the ratio rounds up. The unit runs in a child process with an alarm, so an endless search fails
// the test instead of hanging it.
TEST(Type635, TheFloorEndsTheSearchWhateverTheRoundingOfTheRatio) {
  const std::vector<double> inputs = {
      0.0, 1e5, 2000.0, 852.572483581938, 0.0, 1514.0, 100.0, 167.6231388238471, 0.0, 0.0, 0.9};
  auto run = [&](ScriptedKernel& kernel) {
    const int unit = kernel.addUnit(635, {159.9, 1.0});
    kernel.initialize(unit, kStartInputs);
    kernel.compute(unit, inputs);
    return unit;
  };
  EXPECT_EXIT(
      {
        alarm(20);
        ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
        run(kernel);
        std::_Exit(kernel.errorFound() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  if (HasFailure()) return;  // the search did not end: running it here would hang
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = run(kernel);
  ASSERT_GT(kernel.output(unit, 10), 0.001) << "the case no longer rounds the ratio up";
  EXPECT_LT(kernel.output(unit, 10), 0.001 + 1e-15);
  EXPECT_EQ(kernel.output(unit, 9), 0.0);
  EXPECT_EQ(kernel.output(unit, 4), inputs[3]);
  EXPECT_EQ(kernel.output(unit, 8), inputs[7]);
}

double saturatedEnthalpy(double p_MPa, double quality) {
  double slots[7] = {0.0, p_MPa, 0.0, 0.0, quality, 0.0, 0.0};
  EXPECT_EQ(vornax::steam::evaluate(25, slots), vornax::steam::Status::Ok);
  return slots[2];
}

// An outlet limited to exactly saturated liquid or vapour is still two-phase: its stream has not
// crossed into the next region, so the checks of the next region's row or column do not apply.
// Hot steam at 2 MPa and 350 °C against water at 100 kPa; each case's pinch lies between the
// smallest difference of the checks that apply and the smallest of those the next region would
// select (differences from the rebuild in type635_reference.py on python3-iapws), so the limited
// request passes in one pass. Flows are powers of two and the inlet enthalpies within a factor 2
// of the limit, so the outlet lands on the saturation enthalpy to the bit.
TEST(Type635, AnOutletExactlyAtSaturationStaysTwoPhase) {
  const double hHot = 3137.641214861265, hColdLimit = 3175.817393718022;
  const double hCold60 = 251.22162477561326;
  struct Case {
    const char* name;
    double pinch_K, hotFlow, coldFlow, hotMinimum, coldMaximum;
    double heat_kJh;
  };
  const double hVapour2MPa = saturatedEnthalpy(2.0, 1.0);
  const double hLiquid100kPa = saturatedEnthalpy(0.1, 0.0);
  const Case cases[] = {
      // The cold outlet at saturated liquid: the hot-end, cold-end and both saturated-liquid
      // points (smallest 136.7 K at the cold end), not the hot stream's saturated-vapour point
      // of a liquid cold outlet (118.6 K).
      {"cold outlet saturated liquid", 125.0, 74.0, 1024.0, 0.0, hLiquid100kPa,
       1024.0 * (hLiquid100kPa - hCold60)},
      // The hot outlet at saturated vapour: the hot end and its saturated-vapour point (152.4 K),
      // not the cold stream's saturated-liquid point of a superheated hot outlet (126.7 K).
      {"hot outlet saturated vapour", 140.0, 64.0, 16.0, hVapour2MPa, 0.0,
       64.0 * (hHot - hVapour2MPa)},
  };
  for (const Case& c : cases) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(635, {c.pinch_K, 1.0});
    const std::vector<double> inputs = {0.0,          c.hotFlow,     2000.0, hHot,
                                        0.0,          c.coldFlow,    100.0,  hCold60,
                                        c.hotMinimum, c.coldMaximum, 0.9};
    kernel.initialize(unit, kStartInputs);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound()) << c.name << ": " << kernel.firstText(unit);
    EXPECT_EQ(kernel.output(unit, 9), c.heat_kJh) << c.name;
    expectClose(kernel.output(unit, 10), c.heat_kJh / (c.coldFlow * (hColdLimit - hCold60)),
                std::string(c.name) + ": effectiveness");
  }
}

// A hot inlet whose temperature lies exactly the pinch above the cold inlet passes no heat; a
// thousandth of a kelvin more and the request is met in full. Wet steam condensing at 2 MPa
// against water boiling at 100 kPa: both stay at their saturation temperatures, so the cold-end
// difference the search checks is the inlet difference itself.
TEST(Type635, AnInletDifferenceExactlyThePinchPassesNoHeat) {
  double hot[7] = {0.0, 2.0, 0.0, 0.0, 0.5, 0.0, 0.0},
         cold[7] = {0.0, 0.1, 0.0, 0.0, 0.5, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(25, hot), vornax::steam::Status::Ok);
  ASSERT_EQ(vornax::steam::evaluate(25, cold), vornax::steam::Status::Ok);
  const double inletDifference_K = hot[0] - cold[0];
  const std::vector<double> inputs = {0.0,   5000.0, 2000.0, 1800.0, 0.0, 1000.0,
                                      100.0, 1500.0, 0.0,    0.0,    0.5};
  for (const double pinch_K : {inletDifference_K, inletDifference_K - 1e-3}) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(635, {pinch_K, 1.0});
    kernel.initialize(unit, kStartInputs);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
    EXPECT_EQ(kernel.output(unit, 9) > 0.0, pinch_K < inletDifference_K) << "pinch " << pinch_K;
  }
}

// A failed property call leaves the outputs as they were: at the inlets, and deep in the search
// (the last request of a search that cuts back, the case below at 10 kg/h).
TEST(Type635, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  const ReferenceCase c = referenceCases().front();
  const std::vector<double> cutBack = {300.0, 10.0,   1000.0, 3051.703185584021,
                                       20.0,  1000.0, 500.0,  84.38818957782259,
                                       0.0,   0.0,    0.9};
  long searchCalls = 0;
  {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(635, {5.0, 1.0});
    kernel.initialize(unit, cutBack);
    const long before = kernel.serviceCalls(Service::Steam);
    kernel.compute(unit, cutBack);
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
    searchCalls = kernel.serviceCalls(Service::Steam) - before;
  }
  for (const bool inSearch : {false, true}) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(635, inSearch ? std::vector<double>{5.0, 1.0} : c.parameters);
    kernel.initialize(unit, kStartInputs);
    kernel.compute(unit, c.inputs);
    const auto before = kernel.outputs(unit);
    kernel.failService(Service::Steam, 1, inSearch ? static_cast<int>(searchCalls) - 1 : 0);
    kernel.compute(unit, inSearch ? cutBack : kStartInputs);
    EXPECT_TRUE(kernel.errorFound()) << "in the search: " << inSearch;
    EXPECT_EQ(kernel.outputs(unit), before) << "in the search: " << inSearch;
  }
}

// The heat follows from the cold stream alone, so a small hot stream is asked for more than it
// holds. 10 kg/h of steam at 1 MPa and 300 °C against 1000 kg/h of water at 500 kPa and 20 °C
// would leave far below 0 °C at the requested 0.9, where the properties end: such a pass fails by
// its pinch, and the search cuts back. 0.01 leaves the hot stream at 16.8 °C, under the cold
// inlet; 0.009 at 88.1 °C stands every check. 22.6 kg/h of water at 20 MPa and 300 °C would leave
// at 0.01 with 15.5 kJ/kg, above 0 kJ/kg but below water at 0 °C there (20.03 kJ/kg): that pass
// too fails without asking the properties, and 0.009 leaves it at 30.8 °C. A hot stream of
// 1 kg/h can give no heat the grid holds: the exchanger is off. No property error stops the run.
// (States from python3-iapws.)
struct StarvedHotSide {
  double flow_kgh, pressure_kPa, enthalpy_kJkg;
  double outletTemperature_C;  // at 0.009; NaN: off
};

TEST(Type635, AHotStreamTooSmallForTheHeatAskedIsCutBackNotAPropertyError) {
  const double hCold = 84.38818957782259, hLimit = 3064.5962196258733;
  const double off = std::numeric_limits<double>::quiet_NaN();
  for (const StarvedHotSide& c :
       {StarvedHotSide{10.0, 1000.0, 3051.703185584021, 88.05522243616167},
        StarvedHotSide{22.6, 20000.0, 1334.1395250272174, 30.841460452312617},
        StarvedHotSide{1.0, 1000.0, 3051.703185584021, off}}) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(635, {5.0, 1.0});
    const std::vector<double> inputs = {
        300.0, c.flow_kgh, c.pressure_kPa, c.enthalpy_kJkg, 20.0, 1000.0, 500.0, hCold, 0.0,
        0.0,   0.9};
    kernel.initialize(unit, inputs);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
    if (std::isnan(c.outletTemperature_C)) {
      EXPECT_EQ(kernel.output(unit, 9), 0.0);
      EXPECT_EQ(kernel.output(unit, 4), c.enthalpy_kJkg);
      continue;
    }
    EXPECT_NEAR(kernel.output(unit, 10), 0.009, 1e-12) << c.flow_kgh;
    const double heat = 0.009 * 1000.0 * (hLimit - hCold);
    expectClose(kernel.output(unit, 9), heat, "heat transfer rate");
    EXPECT_NEAR(kernel.output(unit, 4), c.enthalpy_kJkg - heat / c.flow_kgh, 1e-6);
    EXPECT_NEAR(kernel.output(unit, 1), c.outletTemperature_C, 1e-6) << c.flow_kgh;
    EXPECT_NEAR(kernel.output(unit, 5), 26.414109895952777, 1e-6);
  }
}

// A flow that is not a number is no flow: the exchanger is off and reports flow 0.
TEST(Type635, AFlowThatIsNotANumberIsNoFlow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const int index : {2, 6}) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(635, {10.0, 1.0});
    std::vector<double> inputs = {300.0, 800.0, 2000.0, 3000.0, 50.0, 1000.0,
                                  100.0, 200.0, 0.0,    0.0,    0.7};
    inputs[index - 1] = nan;
    kernel.initialize(unit, kStartInputs);
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
    EXPECT_EQ(kernel.output(unit, index), 0.0) << "output " << index;
    EXPECT_EQ(kernel.output(unit, 9), 0.0);
  }
}

TEST(Type635, AReReadConfigurationAboveOneActsAsParallelFlow) {
  // Two units: the second's parameters are read again on each of its calls. A counterflow unit
  // and a parallel-flow unit with the same inlets give the reference's two answers.
  const std::vector<ReferenceCase> cases = referenceCases();
  auto named = [&](const std::string& name) {
    for (const ReferenceCase& c : cases) {
      if (c.name == name) return c;
    }
    ADD_FAILURE() << name;
    return ReferenceCase{};
  };
  const ReferenceCase parallel = named("ParallelFlowRejectsClosingOutlets");
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int first = kernel.addUnit(635, {160.0, 1.0});
  const int second = kernel.addUnit(635, parallel.parameters);
  kernel.initialize(first, kStartInputs);
  kernel.initialize(second, kStartInputs);
  kernel.compute(first, parallel.inputs);
  kernel.compute(second, parallel.inputs);
  ASSERT_FALSE(kernel.errorFound());
  expectClose(kernel.output(second, 10), parallel.outputs[9], "parallel-flow effectiveness");
  EXPECT_NE(kernel.output(first, 10), kernel.output(second, 10));
}

}  // namespace
