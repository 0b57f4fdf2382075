// Load-following steam turbine with injection and extraction ports. Expected outputs come from an
// independent computation with python3-iapws: states from the IF97 forward equations of regions 1
// and 2 and the region-4 saturation line (a state given by (p, h) or (p, s) solved for T on the
// forward equations, wet states by the lever rule), the ports ordered and the inlet flow searched
// as the turbine does. Powers are also checked as identities: the sum over the sections of flow
// times enthalpy drop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "components/turbines/port_turbine_support.h"
#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::Extraction;
using vornax::testing::Injection;
using vornax::testing::ScriptedKernel;

// python3-iapws IAPWS97(P=4, T=673.15), (P=1, T=573.15), (P=1, T=773.15): h in kJ/kg, s in
// kJ/(kg K).
constexpr double kHInlet_4MPa_400C = 3214.3735088712324;
constexpr double kSInlet_4MPa_400C = 6.771191993865394;
constexpr double kH_1MPa_300C = 3051.703185584021;
constexpr double kH_1MPa_500C = 3479.0036747589115;
// python3-iapws: saturation temperature at 10 kPa; h at 4 MPa and 200 °C (compressed water).
constexpr double kTSat_10kPa = 45.8075482070235;
constexpr double kH_4MPa_200C = 853.3874440024088;

constexpr double kCapacity = vornax::testing::kPortTurbineCapacity;

// Inputs: inlet 400 °C at 4 MPa (input 2, the supplied flow, given), back pressure 10 kPa.
std::vector<double> turbineInputs(double load, double efficiency,
                                  const std::vector<Injection>& injections = {},
                                  const std::vector<Extraction>& extractions = {},
                                  double control = 1.0, double supplied_kgh = 0.0) {
  return vornax::testing::withPorts(
      {400.0, supplied_kgh, 4000.0, kHInlet_4MPa_400C, 10.0, load, control, efficiency}, injections,
      extractions);
}

class Type591Test : public vornax::testing::PortTurbineTest {
 protected:
  Type591Test() : PortTurbineTest(591) {}
};

TEST_F(Type591Test, DeclaresThePortsAsCounted) {
  constexpr const char* kBadInjections =
      "The number of injection ports must be between 0 and the maximum allowed.";
  constexpr const char* kBadExtractions =
      "The number of extraction ports must be between 0 and the maximum allowed.";
  struct Case {
    double injections, extractions;
    int inputs, outputs;
    int badParameter;  // 0: none
    const char* message;
  };
  const Case cases[] = {
      {0, 0, 8, 9, 0, nullptr},
      {1, 2, 16, 17, 0, nullptr},
      {5, 5, 38, 29, 0, nullptr},
      // Counts are rounded: 2.6 gives 3 ports, 0.4 none, and -1 + 0.5 truncates to 0.
      {2.6, 0.4, 20, 9, 0, nullptr},
      {-1, 2, 12, 17, 0, nullptr},
      // Out of range: reported, and declared as read (a negative count declares no port).
      {-2, 2, 12, 17, 2, kBadInjections},
      {0, 6, 20, 33, 3, kBadExtractions},
  };
  for (const Case& c : cases) {
    const int unit = kernel.addUnit(591, {kCapacity, c.injections, c.extractions});
    kernel.signVersion(unit);
    kernel.firstCall(unit);
    const auto& d = kernel.declarations(unit);
    EXPECT_EQ(d.typeVersion, 17);
    EXPECT_EQ(d.parameters, 3);
    EXPECT_EQ(d.inputs, c.inputs) << c.injections << " " << c.extractions;
    EXPECT_EQ(d.outputs, c.outputs) << c.injections << " " << c.extractions;
    EXPECT_EQ(d.staticValues, 1);
    const auto reports = kernel.reports(unit);
    ASSERT_EQ(reports.size(), c.badParameter ? 1u : 0u) << c.injections << " " << c.extractions;
    if (c.badParameter) {
      EXPECT_EQ(reports[0].kind, Report::Kind::BadParameter);
      EXPECT_EQ(reports[0].index, c.badParameter);
      EXPECT_EQ(reports[0].text, c.message);
    }
    kernel.clearErrors();
  }
  const int unit = kernel.addUnit(591, {kCapacity, 1, 1});
  kernel.firstCall(unit);
  EXPECT_EQ(kernel.declarations(unit).inputUnits,
            (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "PR2", "PW1", "CF1", "DM1", "TE1",
                                      "MF1", "PR2", "SE1", "MF1", "PR2"}));
  EXPECT_EQ(kernel.declarations(unit).outputUnits,
            (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "MF1", "PW1", "PW1", "DM1", "DM1",
                                      "TE1", "MF1", "PR2", "SE1"}));
}

TEST_F(Type591Test, StartTimeGivesTheInletStateWithNoFlowAndChecksTheCapacity) {
  const int turbine = addTurbine(0, 2, 0.0, turbineInputs(0.0, 0.8, {}, {{1, 500}, {1, 200}}));
  EXPECT_EQ(
      kernel.outputs(turbine),
      (std::vector<double>{400.0, 0.0, 4000.0, kHInlet_4MPa_400C, 0, 0, 0, 0, 0, 400.0, 0.0, 4000.0,
                           kHInlet_4MPa_400C, 400.0, 0.0, 4000.0, kHInlet_4MPa_400C}));
  EXPECT_EQ(kernel.staticValue(turbine, 1), 0.0);
  const auto reports = kernel.reports(turbine);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 1);
  EXPECT_EQ(reports[0].text, "The capacity of the turbine must be greater than 0.");
}

TEST_F(Type591Test, SingleSectionFollowsTheLoad) {
  const int turbine = addTurbine(0, 0);
  kernel.compute(turbine, turbineInputs(3.0e6, 0.85));
  expectOutputs(turbine,
                {kTSat_10kPa, 3310.546875, 10.0, 2304.9464580799176, 3310.546875,
                 3010700.8810376534, -10700.881037653424, 0.85, 0.3},
                "single section");
  const double power = kernel.output(turbine, 6);
  EXPECT_NEAR(power, kernel.output(turbine, 5) * (kHInlet_4MPa_400C - kernel.output(turbine, 4)),
              1e-6 * power);
  EXPECT_LT(std::abs(power - 3.0e6), 0.005 * 3.0e6);
}

// The search starts at no flow with a step of a hundredth of the load, but at least 100 kg/h, and
// halves it at each change of sign: every flow it tries is a binary fraction of that step, so the
// converged flow of turbine_reference.py (the same search on python3-iapws states) is met exactly.
// A load of exactly 0.0001 is above the floor below which a load counts as none.
TEST_F(Type591Test, TheSearchStepsByAHundredthOfTheLoadAndAtLeast100kgh) {
  const struct {
    double load, flow_kgh, power;
  } cases[] = {
      {3.0e6, 3310.546875, 3010700.8810376534},
      {5000.0, 5.517578125, 5017.834801729422},
      {0.0001, 1.0986695997416973e-07, 9.99159853887166e-05},
  };
  for (const auto& c : cases) {
    const int turbine = addTurbine(0, 0);
    kernel.compute(turbine, turbineInputs(c.load, 0.85));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
    EXPECT_EQ(kernel.output(turbine, 5), c.flow_kgh) << c.load;
    EXPECT_NEAR(kernel.output(turbine, 6), c.power, 1e-9 * c.power) << c.load;
    EXPECT_LT(std::abs(kernel.output(turbine, 6) - c.load), 0.005 * c.load) << c.load;
  }
}

TEST_F(Type591Test, PortsEnteredOutOfOrderExpandInOrderOfFallingPressure) {
  // Extraction 1 at 500 kPa, extraction 2 at 1500 kPa, steam injected at 1000 kPa: along the
  // turbine extraction 2, the injection, extraction 1, so extraction stream 1 is port 2.
  const int turbine = addTurbine(1, 2);
  kernel.compute(turbine, turbineInputs(5.0e6, 0.8, {{0.0, 1500.0, 1000.0, kH_1MPa_300C}},
                                        {{2000.0, 500.0}, {1000.0, 1500.0}}));
  expectOutputs(turbine,
                {kTSat_10kPa, 4931.640625, 10.0, 2346.021445737433, 6431.640625, 5001677.840116061,
                 -1677.8401160612702, 0.8, 0.5, 286.25812936750384, 1000.0, 1500.0,
                 3007.509993976402, 190.848838804644, 2000.0, 500.0, 2836.1637594718136},
                "ports out of order");
  // Mass balance: the exhaust carries the inlet flow plus injected minus extracted steam.
  EXPECT_NEAR(kernel.output(turbine, 2), kernel.output(turbine, 5) + 1500.0 - 3000.0, 1e-9);
}

TEST_F(Type591Test, AtEqualPressuresExtractionsGoFirstAndTheLaterPortLeads) {
  // Both extractions and a hot injection at 1 MPa: the extractions take the steam expanded from
  // the inlet, without the injected steam, and port 2 becomes extraction stream 1.
  const int turbine = addTurbine(1, 2);
  kernel.compute(turbine, turbineInputs(3.0e6, 0.85, {{0.0, 1000.0, 1000.0, kH_1MPa_500C}},
                                        {{100.0, 1000.0}, {200.0, 1000.0}}));
  // Hand calculation: h = h_in - 0.85 (h_in - h_s(1 MPa, s_in)), h_s from python3-iapws.
  const double hExtracted = 2917.116408441697;
  expectOutputs(turbine,
                {kTSat_10kPa, 3248.828125, 10.0, 2400.0133539135595, 2548.828125,
                 2999523.4713223847, 476.5286776153371, 0.85, 0.3, 238.27550001409506, 200.0,
                 1000.0, hExtracted, 238.2755000140954, 100.0, 1000.0, hExtracted},
                "equal pressures");
}

TEST_F(Type591Test, LeastFlowAlreadyAboveTheLoadEndsTheSearchAtOnce) {
  // 5000 kg/h extracted at 2 MPa: that flow through the first section already gives more than a
  // load of 1000, so the turbine takes exactly the extracted flow.
  const int turbine = addTurbine(0, 1);
  kernel.compute(turbine, turbineInputs(1000.0, 0.85, {}, {{5000.0, 2000.0}}));
  const double hExtracted = 3054.0748848629423;
  expectOutputs(turbine,
                {kTSat_10kPa, 0.0, 10.0, 2294.126351439886, 5000.0, 801493.1200414503,
                 -800493.1200414503, 0.85, 0.0001, 312.9481450396881, 5000.0, 2000.0, hExtracted},
                "first pass");
  EXPECT_NEAR(kernel.output(turbine, 6), 5000.0 * (kHInlet_4MPa_400C - hExtracted), 1e-6);
}

TEST_F(Type591Test, LoadAboveCapacityIsLimitedToTheCapacity) {
  const int turbine = addTurbine(0, 0, 2.0e6);
  kernel.compute(turbine, turbineInputs(5.0e6, 0.85));
  expectOutputs(turbine,
                {kTSat_10kPa, 2207.03125, 10.0, 2304.9464580799176, 2207.03125, 2007133.9206917689,
                 -7133.920691768872, 0.85, 1.0},
                "capacity");
  EXPECT_DOUBLE_EQ(kernel.output(turbine, 7), 2.0e6 - kernel.output(turbine, 6));
  EXPECT_EQ(kernel.output(turbine, 9), 1.0) << "the limited load is the capacity itself";
}

TEST_F(Type591Test, InjectionWithNothingToMixIntoKeepsTheExpandedState) {
  // 10 kg/h extracted at 2 MPa ahead of 5 kg/h injected at 1 MPa: the first pass starts at the
  // least flow 5 kg/h, so no steam reaches the injection port and the mixing has no flow.
  const int turbine = addTurbine(1, 1);
  kernel.compute(turbine,
                 turbineInputs(2.0e6, 0.85, {{0.0, 5.0, 1000.0, kH_1MPa_300C}}, {{10.0, 2000.0}}));
  expectOutputs(
      turbine,
      {kTSat_10kPa, 2148.4375, 10.0, 2286.597308913847, 2153.4375, 1994058.8142195917,
       5941.1857804083265, 0.85, 0.2, 312.9481450396881, 10.0, 2000.0, 3054.0748848629423},
      "mixing without flow");
}

TEST_F(Type591Test, OffConditionsGiveTheInletStateAndTheLoadUnmet) {
  struct Case {
    const char* name;
    double load, control, back_kPa;
    double unmet;
  };
  const Case cases[] = {
      {"control 0.4", 3.0e6, 0.4, 10.0, 3.0e6},
      {"control not a number", 3.0e6, std::numeric_limits<double>::quiet_NaN(), 10.0, 3.0e6},
      {"back pressure equal to the inlet pressure", 3.0e6, 1.0, 4000.0, 3.0e6},
      {"load above the capacity", 2.0e7, 0.0, 10.0, kCapacity},
      {"load below 0.0001", 0.00005, 1.0, 10.0, 0.0},
      {"load one ulp below 0.0001", std::nextafter(0.0001, 0.0), 1.0, 10.0, 0.0},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine(0, 1);
    std::vector<double> in = turbineInputs(c.load, 0.85, {}, {{100.0, 1000.0}}, c.control);
    in[0] = 390.0;  // the inlet temperature input is passed on as it stands
    in[4] = c.back_kPa;
    in[9] = std::max(1000.0, c.back_kPa);  // the extraction port stays within its range
    kernel.compute(turbine, in);
    expectOutputs(turbine,
                  {390.0, 0.0, 4000.0, kHInlet_4MPa_400C, 0.0, 0.0, c.unmet, 0.0, 0.0, 390.0, 0.0,
                   4000.0, kHInlet_4MPa_400C},
                  c.name);
  }
}

TEST_F(Type591Test, ZeroEfficiencyGivesNoPowerAndFailsAfterAThousandPasses) {
  const int turbine = addTurbine(0, 0);
  const auto before = kernel.outputs(turbine);
  const long callsBefore = kernel.serviceCalls(Service::Steam);
  kernel.compute(turbine, turbineInputs(3.0e6, 0.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(turbine), before);
  const auto messages = kernel.messages(turbine);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "FATAL");
  EXPECT_EQ(messages[0].text, "The steam turbine failed to converge.");
  // The inlet state, then two property calls per expansion pass: 1001 passes, the last refused.
  EXPECT_EQ(kernel.serviceCalls(Service::Steam) - callsBefore, 1 + 2 * 1001);
}

TEST_F(Type591Test, LiquidAtTheInletIsFatal) {
  const int turbine = addTurbine(0, 0);
  const auto before = kernel.outputs(turbine);
  std::vector<double> in = turbineInputs(3.0e6, 0.85);
  in[3] = kH_4MPa_200C;
  kernel.compute(turbine, in);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(turbine), before);
  const auto messages = kernel.messages(turbine);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "FATAL");
  EXPECT_EQ(messages[0].text,
            "The steam turbine routine has reported that liquid water (and not steam) is being "
            "passed into the turbine.  Please check the configuration and control of your system "
            "model and re-try the simulation.");
}

TEST_F(Type591Test, ChecksTheFixedInputsThenEachPortGroupInTurn) {
  const Injection goodInjection = {0.0, 1000.0, 1000.0, kH_1MPa_300C};
  const Extraction goodExtraction = {100.0, 500.0};
  struct Case {
    const char* name;
    std::vector<double> inputs;
    std::vector<std::pair<int, std::string>> expected;
  };
  const Case cases[] = {
      {"fixed inputs",
       {0.0, -1.0, -1.0, -1.0, -1.0, -1.0, 1.0, -0.1, 0.0, -1.0, -1.0, -1.0, -1.0, -1.0},
       {{2, "The inlet flow rate of the steam is negative."},
        {3, "The pressure of the inlet steam is negative."},
        {4, "The enthalpy of the inlet steam is negative."},
        {5, "The back (exhaust) pressure is negative."},
        {6, "The turbine load is negative."},
        {8, "The isentropic efficiency is negative."}}},
      {"efficiency above 1",
       turbineInputs(1.0e6, 1.1, {goodInjection}, {goodExtraction}),
       {{8, "The isentropic efficiency is greater than 1."}}},
      {"a bad injection port stops before the extraction port",
       turbineInputs(1.0e6, 0.8, {{0.0, -1.0, -1.0, -1.0}}, {{-1.0, 20000.0}}),
       {{10, "The injection flow rate is negative."},
        {11, "The injection pressure is negative."},
        {11, "The injection pressure is less than the back (exhaust) pressure."},
        {12, "The injection enthalpy is negative."}}},
      {"injection above the inlet pressure",
       turbineInputs(1.0e6, 0.8, {{0.0, 1000.0, 5000.0, kH_1MPa_300C}}, {goodExtraction}),
       {{11, "The injection pressure is greater than the inlet pressure."}}},
      {"extraction flow and pressure",
       turbineInputs(1.0e6, 0.8, {goodInjection}, {{-1.0, -1.0}}),
       {{13, "The extraction flow rate is negative."},
        {14, "The extraction pressure is negative."},
        {14, "The extraction pressure is less than the back (exhaust) pressure."}}},
      {"extraction above the inlet pressure",
       turbineInputs(1.0e6, 0.8, {goodInjection}, {{100.0, 5000.0}}),
       {{14, "The extraction pressure is greater than the inlet pressure."}}},
      // A switched-off turbine would set its off outputs if the call went on.
      {"a bad extraction port of a turbine that is off",
       turbineInputs(1.0e6, 0.8, {goodInjection}, {{-1.0, 500.0}}, 0.0),
       {{13, "The extraction flow rate is negative."}}},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine(1, 1);
    vornax::testing::expectBadInputs(kernel, turbine, c.inputs, c.expected, c.name);
  }
}

TEST_F(Type591Test, FailedPropertyCallsAndUnorderablePressuresSetNoOutputs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A pressure that is not a number passes the checks; the ports are still ordered, and the
  // property service refuses the state.
  const std::pair<const char*, std::vector<double>> cases[] = {
      {"not-a-number extraction pressure",
       turbineInputs(1.0e6, 0.8, {{0.0, 100.0, 1000.0, kH_1MPa_300C}}, {{100.0, nan}})},
      {"injection state refused",
       turbineInputs(1.0e6, 0.8, {{0.0, 100.0, 1000.0, 90000.0}}, {{100.0, 500.0}})},
      // The injected steam is evaluated before the on/off test.
      {"injection state refused with the turbine off",
       turbineInputs(1.0e6, 0.8, {{0.0, 100.0, 1000.0, 90000.0}}, {{100.0, 500.0}}, 0.0)},
  };
  for (const auto& [name, inputs] : cases) {
    const int turbine = addTurbine(1, 1);
    const auto before = kernel.outputs(turbine);
    kernel.compute(turbine, inputs);
    EXPECT_TRUE(kernel.errorFound()) << name;
    EXPECT_EQ(kernel.outputs(turbine), before) << name;
    kernel.clearErrors();
  }
  const int turbine = addTurbine(0, 0);
  kernel.compute(turbine, turbineInputs(3.0e6, 0.85));
  const auto before = kernel.outputs(turbine);
  kernel.failService(Service::Steam);
  kernel.compute(turbine, turbineInputs(2.0e6, 0.85));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(turbine), before);
}

// The watch compares the flows in (supplied inlet flow plus injections) with the flows out
// (exhaust plus extractions) at the end of each step and reports the count at the last call.
TEST_F(Type591Test, FlowBalanceWatchCountsUnbalancedStepsInTheStoredValue) {
  const std::vector<double> base =
      turbineInputs(3.0e6, 0.85, {{0.0, 500.0, 1000.0, kH_1MPa_300C}}, {{1000.0, 500.0}});
  struct Case {
    const char* name;
    double injectionCount;  // parameter 2; 0.6 counts as 1 port everywhere
    double supplyFactor;    // supplied inlet flow / required inlet flow
    double counted;
  };
  const Case cases[] = {
      {"supply meets the requirement", 1.0, 1.0, 0.0},
      {"supply 10 % above the requirement", 1.0, 1.1, 3.0},
      {"supply 10 % below the requirement", 1.0, 0.9, 3.0},
      {"count of 0.6 rounds to one port at the end of the step too", 0.6, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    const int turbine = kernel.addUnit(591, {kCapacity, c.injectionCount, 1.0});
    kernel.initialize(turbine, base);
    kernel.setTolerance(0.01);
    for (int step = 0; step < 3; ++step) {
      kernel.compute(turbine, base);
      ASSERT_FALSE(kernel.errorFound()) << c.name;
      kernel.setInput(turbine, 2, kernel.output(turbine, 5) * c.supplyFactor);
      kernel.endOfStep(turbine);
    }
    EXPECT_EQ(kernel.staticValue(turbine, 1), c.counted) << c.name;
    kernel.lastCall(turbine);
    const auto messages = kernel.messages(turbine);
    if (c.counted == 0.0) {
      EXPECT_TRUE(messages.empty()) << c.name;
    } else {
      ASSERT_EQ(messages.size(), 1u) << c.name;
      EXPECT_EQ(messages[0].severity, "WARNING");
      EXPECT_EQ(messages[0].text,
                "The steam turbine model has reported that the sum of the inlet steam flow rates "
                "and the sum of the outlet steam flows was not equal for 3 timesteps during the "
                "simulation. Please check your connections carefully.");
    }
    kernel.clearErrors();
  }
}

TEST_F(Type591Test, CountsBeyondTheTablesStayWithinThem) {
  // Seven injection and five extraction ports are reported and declared as read; a run that goes
  // on anyway handles no more ports than the 10-entry table holds.
  const int turbine = kernel.addUnit(591, {kCapacity, 7, 5});
  std::vector<Injection> injections(7, {0.0, 10.0, 1000.0, kH_1MPa_300C});
  std::vector<Extraction> extractions(5, {10.0, 500.0});
  const std::vector<double> in = turbineInputs(1.0e6, 0.8, injections, extractions);
  kernel.initialize(turbine, in);
  EXPECT_EQ(kernel.declarations(turbine).inputs, 8 + 4 * 7 + 2 * 5);
  EXPECT_EQ(kernel.declarations(turbine).outputs, 9 + 4 * 5);
  kernel.clearErrors();
  kernel.compute(turbine, in);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
  EXPECT_LT(std::abs(kernel.output(turbine, 6) - 1.0e6), 0.005 * 1.0e6);
  kernel.endOfStep(turbine);
  // A negative count (-2 rounds to -1) declares no port and is run as none.
  const int negative = kernel.addUnit(591, {kCapacity, -2, 1});
  const int none = addTurbine(0, 1);
  const std::vector<double> oneExtraction = turbineInputs(1.0e6, 0.8, {}, {{100.0, 500.0}});
  kernel.initialize(negative, oneExtraction);
  kernel.clearErrors();
  kernel.compute(negative, oneExtraction);
  kernel.compute(none, oneExtraction);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(negative);
  EXPECT_EQ(kernel.outputs(negative), kernel.outputs(none));
}

// ---- the boundaries of the call and the branches of the flow search
// ------------------------------

namespace more {

// h_f at 4 MPa as the property service has it: flag 23 at exactly this enthalpy gives quality 0.
double saturatedLiquidEnthalpy(double p_kPa) {
  double slots[7] = {0, p_kPa / 1000.0, 0, 0, 0.0, 0, 0};
  EXPECT_EQ(vornax::steam::evaluate(25, slots), vornax::steam::Status::Ok);
  return slots[2];
}

}  // namespace more

TEST_F(Type591Test, SaturatedLiquidAtTheInletIsFatalToo) {
  // Quality exactly 0 ("0 or below"), not only subcooled water.
  const int turbine = addTurbine(0, 0);
  const auto before = kernel.outputs(turbine);
  std::vector<double> in = turbineInputs(3.0e6, 0.85);
  in[3] = more::saturatedLiquidEnthalpy(4000.0);
  kernel.compute(turbine, in);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(turbine), before);
  const auto messages = kernel.messages(turbine);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "FATAL");
  EXPECT_NE(messages[0].text.find("liquid water (and not steam)"), std::string::npos);
}

TEST_F(Type591Test, AControlSignalOfExactlyHalfRunsTheTurbine) {
  const int turbine = addTurbine(0, 0);
  kernel.compute(turbine, turbineInputs(3.0e6, 0.85, {}, {}, 0.5));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
  EXPECT_LT(std::abs(kernel.output(turbine, 6) - 3.0e6), 0.005 * 3.0e6) << "runs at 0.5";
  kernel.compute(turbine, turbineInputs(3.0e6, 0.85, {}, {}, std::nextafter(0.5, 0.0)));
  EXPECT_EQ(kernel.output(turbine, 6), 0.0) << "off just below 0.5";
  EXPECT_EQ(kernel.output(turbine, 7), 3.0e6);
}

// 30 kg/h extracted at 2 MPa ahead of 5 kg/h injected at 1 MPa and 5 kg/h at 0.5 MPa: the first
// pass runs the least flow 30 - 10 = 20 kg/h, so -10 kg/h reach the first injection, where the
// mixing denominator F + MDOT is -5 (and 0 at the second). The expanded enthalpy is kept at both.
// A load of 1000 is below the power of that pass, so the search ends there and its states are the
// outputs. Reference: the chain h_(n+1) = h_n - 0.85 (h_n - h_s(p_(n+1), s_n)) through 2, 1, 0.5
// MPa and 10 kPa with python3-iapws, and P = 20 (h1 - h2) - 10 (h2 - h3) - 5 (h3 - h4).
TEST_F(Type591Test, ANegativeMixingDenominatorKeepsTheExpandedState) {
  constexpr double kH_500kPa_300C = 3064.5962196258733;  // python3-iapws IAPWS97(P=0.5, T=573.15)
  const int turbine = addTurbine(2, 1);
  kernel.compute(
      turbine, turbineInputs(1000.0, 0.85,
                             {{0.0, 5.0, 1000.0, kH_1MPa_300C}, {0.0, 5.0, 500.0, kH_500kPa_300C}},
                             {{30.0, 2000.0}}));
  const double power = 1186.1527917887884;
  expectOutputs(turbine,
                {kTSat_10kPa, 0.0, 10.0, 2281.351052336765, 20.0, power, 1000.0 - power, 0.85, 1e-4,
                 312.9481450396877, 30.0, 2000.0, 3054.074884862942},
                "negative mixing denominator");
}

// Hot steam injected just above the back pressure leaves the exhaust richer than the inlet: no
// enthalpy drop over the turbine, so the off outputs with the inlet state as the property service
// returned it (400 °C, not input 1's 390 °C). Run after a normal call, so that any output the
// branch left alone would show that call's value.
TEST_F(Type591Test, NoEnthalpyDropGivesTheOffOutputsWithTheReturnedInletState) {
  constexpr double kH_20kPa_800C = 4160.573316873138;  // python3-iapws IAPWS97(P=0.02, T=1073.15)
  const int turbine = addTurbine(1, 1);
  kernel.compute(turbine,
                 turbineInputs(3.0e6, 0.85, {{0.0, 0.0, 1000.0, kH_1MPa_300C}}, {{100.0, 2000.0}}));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
  ASSERT_GT(kernel.output(turbine, 6), 0.0);
  std::vector<double> in =
      turbineInputs(1000.0, 0.85, {{0.0, 5000.0, 20.0, kH_20kPa_800C}}, {{0.0, 2000.0}});
  in[0] = 390.0;
  kernel.compute(turbine, in);
  expectOutputs(turbine,
                {400.0, 0.0, 4000.0, kHInlet_4MPa_400C, 0.0, 0.0, 1000.0, 0.0, 0.0, 400.0, 0.0,
                 4000.0, kHInlet_4MPa_400C},
                "no enthalpy drop");
}

// The flow search on a made-up steam table, so that the branches and boundaries a real turbine
// rarely meets are taken exactly: flag 23 keeps the pressure and enthalpy and carries the enthalpy
// in the entropy slot; flag 24 gives the enthalpy less the drop that the case gives the first
// section in that pass (the other sections drop nothing). With efficiency 1 each section drops
// exactly that, so the power of a pass is the first section's flow times its drop.
namespace scripted {

int calls = 0;       // every property call
int expansions = 0;  // flag 24 calls: one per section and pass
int sections = 1;
std::vector<double> firstSectionDrops;  // by pass; none after the last

vornax::steam::Status table(int flag, double slots[7]) noexcept {
  ++calls;
  if (flag == 23) {
    slots[3] = slots[2];
  } else {
    const std::size_t pass = static_cast<std::size_t>(expansions / sections);
    const bool firstSection = expansions % sections == 0;
    ++expansions;
    const double drop =
        firstSection && pass < firstSectionDrops.size() ? firstSectionDrops[pass] : 0.0;
    slots[2] = slots[3] - drop;
  }
  slots[0] = 100.0;
  slots[4] = 0.5;
  slots[5] = 1.0;
  slots[6] = 0.0;
  return vornax::steam::Status::Ok;
}

void use(ScriptedKernel& kernel, int sectionCount, std::vector<double> drops) {
  kernel.kernel().steamEvaluator = &table;
  calls = 0;
  expansions = 0;
  sections = sectionCount;
  firstSectionDrops = std::move(drops);
}

// Inlet at 3000 kJ/kg, efficiency 1, a load of 10000: the step is 100 kg/h.
std::vector<double> inputs(const std::vector<Injection>& injections = {},
                           const std::vector<Extraction>& extractions = {}) {
  std::vector<double> in = turbineInputs(1.0e4, 1.0, injections, extractions);
  in[3] = 3000.0;
  return in;
}

}  // namespace scripted

// One extraction of 100 kg/h makes the least flow 100 kg/h:
//   pass 1 at 100 kg/h: power 100·50 = 5000, error -5000;
//   pass 2 at 200 kg/h: power 200·10 = 2000, error -8000, larger: the step turns to -100;
//   pass 3 at 100 kg/h: power 100·40 = 4000, error -6000: the step stays, 0 kg/h, raised to 100;
//   pass 4 at 100 kg/h: power 100·100 = 10000: converged at the least flow.
TEST_F(Type591Test, TheSearchReversesAGrowingErrorAndNeverGoesBelowTheLeastFlow) {
  const int turbine = addTurbine(0, 1);
  scripted::use(kernel, 2, {50.0, 10.0, 40.0, 100.0});
  kernel.compute(turbine, scripted::inputs({}, {{100.0, 2000.0}}));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
  EXPECT_EQ(kernel.output(turbine, 5), 100.0) << "converged at the least flow";
  EXPECT_EQ(kernel.output(turbine, 6), 1.0e4);
  EXPECT_EQ(kernel.output(turbine, 4), 2900.0);
  EXPECT_EQ(scripted::calls, 1 + 4 * 4) << "the inlet state and four passes";
}

// One extraction of 100 kg/h and a first section that drops 100 kJ/kg: the least flow gives
// exactly the load, 10000, with an error of 0. The search goes on (only more than the load ends it
// at once), and whichever way it turns it comes back to the least flow and converges there.
TEST_F(Type591Test, ALeastFlowThatMeetsTheLoadExactlyIsKept) {
  const int turbine = addTurbine(0, 1);
  scripted::use(kernel, 2, std::vector<double>(10, 100.0));
  kernel.compute(turbine, scripted::inputs({}, {{100.0, 2000.0}}));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
  EXPECT_EQ(kernel.outputs(turbine),
            (std::vector<double>{100.0, 0.0, 10.0, 2900.0, 100.0, 1.0e4, 0.0, 1.0, 1.0e-3, 100.0,
                                 100.0, 2000.0, 2900.0}));
}

// No ports: pass 1 at no flow gives no power (error -10000), pass 2 runs 100 kg/h. The search
// stops only when the error is strictly within 0.5 % of the load; otherwise (the error smaller
// and of the same sign) it goes on to 200 kg/h, where the third drop, 50, meets the load. An
// error as large as the last keeps the step as it is.
TEST_F(Type591Test, TheSearchStopsOnlyStrictlyWithinHalfAPercent) {
  const struct {
    const char* name;
    double secondDrop;  // the power of pass 2 is 100 times this
    double flow_kgh, power;
  } cases[] = {
      {"error exactly 0.5 %", 99.5, 200.0, 1.0e4},
      {"error 0.502 %", 99.498, 200.0, 1.0e4},
      {"error 0.49 %", 99.51, 100.0, 9951.0},
      {"error as large as the last", 0.0, 200.0, 1.0e4},
  };
  for (const auto& c : cases) {
    const int turbine = addTurbine(0, 0);
    scripted::use(kernel, 1, {50.0, c.secondDrop, 50.0});
    kernel.compute(turbine, scripted::inputs());
    ASSERT_FALSE(kernel.errorFound()) << c.name << ": " << kernel.firstText(turbine);
    EXPECT_EQ(kernel.output(turbine, 5), c.flow_kgh) << c.name;
    EXPECT_NEAR(kernel.output(turbine, 6), c.power, 1e-9) << c.name;
  }
}

// One injection of 100 kg/h at 3100 kJ/kg after a first section that drops 100: at the converged
// 100 kg/h the mixed steam, (3100·100 + 2900·100) / 200, is back at the inlet's 3000 kJ/kg, and
// with no drop to the exhaust the turbine has no enthalpy drop: the off outputs, at the inlet
// state the property service returned. Injected at 3099 kJ/kg the exhaust is 0.5 kJ/kg below the
// inlet and the turbine delivers the load.
TEST_F(Type591Test, AnExhaustAtTheInletEnthalpyGivesTheOffOutputs) {
  const struct {
    double injected_kJkg;
    std::vector<double> expected;
  } cases[] = {
      {3100.0, {100.0, 0.0, 4000.0, 3000.0, 0.0, 0.0, 1.0e4, 0.0, 0.0}},
      {3099.0, {100.0, 200.0, 10.0, 2999.5, 100.0, 1.0e4, 0.0, 1.0, 1.0e-3}},
  };
  for (const auto& c : cases) {
    const int turbine = addTurbine(1, 0);
    scripted::use(kernel, 2, {100.0, 100.0});
    kernel.compute(turbine, scripted::inputs({{0.0, 100.0, 1000.0, c.injected_kJkg}}));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
    EXPECT_EQ(kernel.outputs(turbine), c.expected) << c.injected_kJkg;
  }
}

}  // namespace
