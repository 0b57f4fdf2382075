// Flow-driven steam turbine with injection and extraction ports. Expected outputs come from the
// independent expansion of turbine_reference.py beside this file (python3-iapws: the IF97 basic
// equations of regions 1 and 2 and the region-4 saturation line; the ports ordered by falling
// pressure and expanded section by section). Powers are also checked as identities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using vornax::testing::Extraction;
using vornax::testing::Injection;
using vornax::testing::ScriptedKernel;

using vornax::testing::expectFatalReports;
using vornax::testing::kTolRelative;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// python3-iapws: h and s at 4 MPa and 400 °C, h at 1 MPa and 300 °C, T_sat at 10 kPa.
constexpr double kHInlet_4MPa_400C = 3214.3735088712324;
constexpr double kH_1MPa_300C = 3051.703185584021;
constexpr double kTSat_10kPa = 45.8075482070235;
// python3-iapws: h at 4 MPa and 200 °C (compressed water, quality below 0).
constexpr double kH_4MPa_200C = 853.3874440024088;

constexpr double kCapacity = vornax::testing::kPortTurbineCapacity;

constexpr const char* kCapacityWarning =
    "The steam turbine routine has reported that the given inlet conditions cause the capacity of "
    "the device to be exceeded.  The power output has not been limited.";
constexpr const char* kLiquidMessage =
    "The steam turbine routine has reported that liquid water (and not steam) is being passed into "
    "the turbine.  Please check the configuration and control of your system model and re-try the "
    "simulation.";

// Inputs: inlet 400 °C at 4 MPa with the given flow, back pressure 10 kPa.
std::vector<double> turbineInputs(double flow_kgh, double efficiency,
                                  const std::vector<Injection>& injections = {},
                                  const std::vector<Extraction>& extractions = {},
                                  double control = 1.0) {
  return vornax::testing::withPorts(
      {400.0, flow_kgh, 4000.0, kHInlet_4MPa_400C, 10.0, control, efficiency}, injections,
      extractions);
}

class Type592Test : public vornax::testing::PortTurbineTest {
 protected:
  Type592Test() : PortTurbineTest(592) {}
};

TEST_F(Type592Test, DeclaresThePortsAsCounted) {
  struct Case {
    double injections, extractions;
    int inputs, outputs;
    int badParameter;  // 0: none
  };
  const Case cases[] = {
      {0, 0, 7, 7, 0},   {1, 2, 15, 15, 0},
      {5, 5, 37, 27, 0}, {2.6, 0.4, 19, 7, 0},  // counts are rounded: 2.6 gives 3 ports, 0.4 none
      {6, 1, 33, 11, 2}, {1, -2, 11, 7, 3},
  };
  for (const Case& c : cases) {
    const int unit = kernel.addUnit(592, {kCapacity, c.injections, c.extractions});
    kernel.signVersion(unit);
    kernel.firstCall(unit);
    const auto& d = kernel.declarations(unit);
    EXPECT_EQ(d.typeVersion, 17);
    EXPECT_EQ(d.parameters, 3);
    EXPECT_EQ(d.inputs, c.inputs) << c.injections << " " << c.extractions;
    EXPECT_EQ(d.outputs, c.outputs) << c.injections << " " << c.extractions;
    EXPECT_EQ(d.staticValues, 0);
    const auto reports = kernel.reports(unit);
    ASSERT_EQ(reports.size(), c.badParameter ? 1u : 0u);
    if (c.badParameter) {
      EXPECT_EQ(reports[0].index, c.badParameter);
      EXPECT_EQ(reports[0].text, c.badParameter == 2 ? "The number of injection ports must be "
                                                       "between 0 and the maximum allowed."
                                                     : "The number of extraction ports must be "
                                                       "between 0 and the maximum allowed.");
    }
    kernel.clearErrors();
  }
  const int unit = kernel.addUnit(592, {kCapacity, 1, 1});
  kernel.firstCall(unit);
  EXPECT_EQ(kernel.declarations(unit).inputUnits,
            (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "PR2", "CF1", "DM1", "TE1", "MF1",
                                      "PR2", "SE1", "MF1", "PR2"}));
  EXPECT_EQ(kernel.declarations(unit).outputUnits,
            (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "PW1", "DM1", "DM1", "TE1", "MF1",
                                      "PR2", "SE1"}));
}

TEST_F(Type592Test, StartTimeGivesTheInletStateWithNoFlowAndChecksTheCapacity) {
  const int turbine = addTurbine(0, 2, 0.0, turbineInputs(5000.0, 0.8, {}, {{1, 500}, {1, 200}}));
  EXPECT_EQ(kernel.outputs(turbine),
            (std::vector<double>{400.0, 0.0, 4000.0, kHInlet_4MPa_400C, 0, 0, 0, 400.0, 0.0, 4000.0,
                                 kHInlet_4MPa_400C, 400.0, 0.0, 4000.0, kHInlet_4MPa_400C}));
  const auto reports = kernel.reports(turbine);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 1);
  EXPECT_EQ(reports[0].text, "The capacity of the turbine must be greater than 0.");
}

TEST_F(Type592Test, SingleSectionExpandsTheGivenFlow) {
  const int turbine = addTurbine(0, 0);
  kernel.compute(turbine, turbineInputs(10000.0, 0.85));
  const double power = 9094270.507913148;
  expectOutputs(turbine,
                {kTSat_10kPa, 10000.0, 10.0, 2304.9464580799176, power, 0.85, power / kCapacity},
                "single section");
  EXPECT_NEAR(kernel.output(turbine, 5), 10000.0 * (kHInlet_4MPa_400C - kernel.output(turbine, 4)),
              1e-6 * power);
}

TEST_F(Type592Test, PortsExpandInOrderOfFallingPressure) {
  // Extraction 1 at 500 kPa, extraction 2 at 1500 kPa, steam injected at 1000 kPa: along the
  // turbine extraction 2, the injection, extraction 1. The injected steam mixes into the inlet
  // flow less extraction 2's flow, and extraction stream 1 is port 2.
  const int turbine = addTurbine(1, 2);
  kernel.compute(turbine, turbineInputs(10000.0, 0.8, {{0.0, 1500.0, 1000.0, kH_1MPa_300C}},
                                        {{2000.0, 500.0}, {1000.0, 1500.0}}));
  const double power = 8165921.53256665;
  expectOutputs(turbine,
                {kTSat_10kPa, 8500.0, 10.0, 2340.1383380713983, power, 0.8, power / kCapacity,
                 286.25812936750333, 1000.0, 1500.0, 3007.509993976401, 187.2505456040612, 2000.0,
                 500.0, 2828.34123346921},
                "ports out of order");
}

TEST_F(Type592Test, ExtractionsTakingMoreThanEntersGiveANegativeExhaustFlow) {
  // 1500 kg/h extracted at 2 MPa from an inlet flow of 1000 kg/h, then 400 kg/h injected at 1 MPa:
  // no flow is left to mix the injected steam into, so the expanded state is kept, and the
  // exhaust flow is 1000 - 1500 + 400 = -100 kg/h, passed on for the unit downstream to reject.
  const int turbine = addTurbine(1, 1);
  kernel.compute(turbine, turbineInputs(1000.0, 0.85, {{0.0, 400.0, 1000.0, kH_1MPa_300C}},
                                        {{1500.0, 2000.0}}));
  const double power = 27314.577392168947;
  expectOutputs(turbine,
                {kTSat_10kPa, -100.0, 10.0, 2286.378112557695, power, 0.85, power / kCapacity,
                 312.9481450396877, 1500.0, 2000.0, 3054.074884862942},
                "negative exhaust flow");
}

TEST_F(Type592Test, OffConditionsReplaceEveryOutputOfTheLastRunningCall) {
  struct Case {
    const char* name;
    double flow_kgh, control;
    double h_kJkg;  // inlet enthalpy
  };
  const Case cases[] = {
      {"control 0.49", 10000.0, 0.49, kHInlet_4MPa_400C},
      {"control not a number", 10000.0, kNaN, kHInlet_4MPa_400C},
      {"inlet flow 0", 0.0, 1.0, kHInlet_4MPa_400C},
      {"inlet flow 0 with liquid water at the inlet", 0.0, 1.0, kH_4MPa_200C},
      {"inlet flow not a number", kNaN, 1.0, kHInlet_4MPa_400C},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine(0, 1);
    kernel.compute(turbine, turbineInputs(10000.0, 0.85, {}, {{100.0, 1000.0}}));
    ASSERT_GT(kernel.output(turbine, 5), 0.0) << c.name;
    std::vector<double> in = turbineInputs(c.flow_kgh, 0.85, {}, {{100.0, 1000.0}}, c.control);
    in[0] = 390.0;  // the inlet temperature input is passed on as it stands
    in[3] = c.h_kJkg;
    kernel.compute(turbine, in);
    expectOutputs(turbine,
                  {390.0, 0.0, 4000.0, c.h_kJkg, 0.0, 0.0, 0.0, 390.0, 0.0, 4000.0, c.h_kJkg},
                  c.name);
    EXPECT_TRUE(kernel.messages(turbine).empty()) << c.name;
  }
  // The boundary itself runs.
  const int turbine = addTurbine(0, 0);
  kernel.compute(turbine, turbineInputs(10000.0, 0.85, {}, {}, 0.5));
  EXPECT_NEAR(kernel.output(turbine, 5), 9094270.507913148, 1e-6 * 9094270.507913148);
}

TEST_F(Type592Test, LiquidAtTheInletSetsTheOffOutputsThenIsFatal) {
  const int turbine = addTurbine(0, 1);
  kernel.compute(turbine, turbineInputs(10000.0, 0.85, {}, {{100.0, 1000.0}}));
  std::vector<double> in = turbineInputs(10000.0, 0.85, {}, {{100.0, 1000.0}});
  in[3] = kH_4MPa_200C;
  kernel.compute(turbine, in);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(turbine),
            (std::vector<double>{400.0, 0.0, 4000.0, kH_4MPa_200C, 0.0, 0.0, 0.0, 400.0, 0.0,
                                 4000.0, kH_4MPa_200C}));
  const auto messages = kernel.messages(turbine);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "FATAL");
  EXPECT_EQ(messages[0].text, kLiquidMessage);
}

TEST_F(Type592Test, SaturatedLiquidAtTheInletPassesTheLiquidTest) {
  // Quality exactly 0: the kernel's own saturated-liquid enthalpy at 4 MPa.
  double saturated[7] = {0.0, 4.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(25, saturated), vornax::steam::Status::Ok);
  const int turbine = addTurbine(0, 0);
  std::vector<double> in = turbineInputs(10000.0, 0.85);
  in[3] = saturated[2];
  kernel.compute(turbine, in);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
  EXPECT_TRUE(kernel.messages(turbine).empty());
  EXPECT_EQ(kernel.output(turbine, 2), 10000.0);
  EXPECT_GT(kernel.output(turbine, 5), 0.0);  // flashing water still expands
}

TEST_F(Type592Test, BackPressureAtTheInletPressureIsAcceptedAndGivesNoPower) {
  const int turbine = addTurbine(0, 0);
  std::vector<double> in = turbineInputs(10000.0, 0.85);
  in[4] = 4000.0;
  kernel.compute(turbine, in);
  expectOutputs(turbine, {400.0, 10000.0, 4000.0, kHInlet_4MPa_400C, 0.0, 0.85, 0.0},
                "back pressure equal to the inlet pressure");
  in[4] = 4000.001;
  kernel.compute(turbine, in);
  const auto reports = kernel.reports(turbine);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 5);
  EXPECT_EQ(reports[0].text,
            "The back (exhaust) pressure cannot be greater than the inlet pressure.");
}

TEST_F(Type592Test, AllChecksOfACallRunBeforeTheOneErrorGate) {
  struct Case {
    const char* name;
    std::vector<double> inputs;
    std::vector<std::pair<int, std::string>> expected;
  };
  const Case cases[] = {
      {"fixed inputs at 0 and below, and every port",
       {0.0, -1.0, 0.0, 0.0, 0.0, 1.0, -0.1, 0.0, -1.0, -1.0, -1.0, -1.0, -1.0},
       {{2, "The inlet flow rate of the steam is negative."},
        {3, "The pressure of the inlet steam must be greater than 0."},
        {4, "The enthalpy of the inlet steam must be greater than 0."},
        {5, "The back (exhaust) pressure must be greater than 0."},
        {7, "The isentropic efficiency is negative."},
        {9, "The injection flow rate is negative."},
        {10, "The injection pressure is negative."},
        {10, "The injection pressure is less than the back (exhaust) pressure."},
        {11, "The injection enthalpy is negative."},
        {12, "The extraction flow rate is negative."},
        {13, "The extraction pressure is negative."},
        {13, "The extraction pressure is less than the back (exhaust) pressure."}}},
      {"efficiency above 1 and ports above the inlet pressure",
       turbineInputs(1000.0, 1.1, {{0.0, 10.0, 5000.0, kH_1MPa_300C}}, {{10.0, 5000.0}}),
       {{7, "The isentropic efficiency is greater than 1."},
        {10, "The injection pressure is greater than the inlet pressure."},
        {13, "The extraction pressure is greater than the inlet pressure."}}},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine(1, 1);
    const auto before = kernel.outputs(turbine);
    const long callsBefore = kernel.serviceCalls(Service::Steam);
    kernel.compute(turbine, c.inputs);
    EXPECT_EQ(kernel.outputs(turbine), before) << c.name;
    EXPECT_EQ(kernel.serviceCalls(Service::Steam), callsBefore) << c.name;
    expectFatalReports(kernel, turbine, Report::Kind::BadInput, c.expected, c.name);
    kernel.clearErrors();
  }
}

TEST_F(Type592Test, FailedPropertyCallsSetNoOutputs) {
  const std::pair<const char*, std::vector<double>> cases[] = {
      {"injection state refused",
       turbineInputs(1000.0, 0.8, {{0.0, 100.0, 1000.0, 90000.0}}, {{100.0, 500.0}})},
      {"extraction pressure not a number",
       turbineInputs(1000.0, 0.8, {{0.0, 100.0, 1000.0, kH_1MPa_300C}}, {{100.0, kNaN}})},
      // Every injected steam is evaluated, whether or not it flows.
      {"state of an injection without flow refused",
       turbineInputs(1000.0, 0.8, {{0.0, 0.0, 1000.0, 90000.0}}, {{100.0, 500.0}})},
  };
  for (const auto& [name, inputs] : cases) {
    const int turbine = addTurbine(1, 1);
    kernel.compute(turbine, turbineInputs(1000.0, 0.8, {{0.0, 100.0, 1000.0, kH_1MPa_300C}},
                                          {{100.0, 500.0}}));
    const auto before = kernel.outputs(turbine);
    kernel.compute(turbine, inputs);
    EXPECT_TRUE(kernel.errorFound()) << name;
    EXPECT_EQ(kernel.outputs(turbine), before) << name;
    kernel.clearErrors();
  }
  const int turbine = addTurbine(0, 0);
  const auto before = kernel.outputs(turbine);
  kernel.failService(Service::Steam);
  kernel.compute(turbine, turbineInputs(1000.0, 0.8));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(turbine), before);
  kernel.clearErrors();
  // A refused injected state ends the call at once: the inlet state and that port's, no more.
  const int ported = addTurbine(2, 0);
  const long callsBefore = kernel.serviceCalls(Service::Steam);
  kernel.compute(ported,
                 turbineInputs(1000.0, 0.8,
                               {{0.0, 100.0, 1000.0, 90000.0}, {0.0, 100.0, 500.0, kH_1MPa_300C}}));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.serviceCalls(Service::Steam) - callsBefore, 2);
}

// The power is never limited; the end of every time step in which it exceeded the capacity warns.
TEST_F(Type592Test, PowerAboveTheCapacityWarnsAtTheEndOfEachSuchStep) {
  const double power = 9094270.507913148;  // 10000 kg/h over one section at 0.85
  struct Case {
    const char* name;
    double capacity;
    bool warns;
  };
  const Case cases[] = {
      {"capacity just below the power", power * (1 - 1e-4), true},
      {"capacity just above the power", power * (1 + 1e-4), false},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine(0, 0, c.capacity);
    for (int step = 0; step < 2; ++step) {
      kernel.compute(turbine, turbineInputs(10000.0, 0.85));
      kernel.endOfStep(turbine);
    }
    EXPECT_NEAR(kernel.output(turbine, 5), power, 1e-6 * power) << c.name;
    EXPECT_DOUBLE_EQ(kernel.output(turbine, 7), kernel.output(turbine, 5) / c.capacity) << c.name;
    const auto messages = kernel.messages(turbine);
    ASSERT_EQ(messages.size(), c.warns ? 2u : 0u) << c.name;
    for (const Report& m : messages) {
      EXPECT_EQ(m.severity, "WARNING");
      EXPECT_EQ(m.text, kCapacityWarning);
    }
    kernel.lastCall(turbine);
    EXPECT_EQ(kernel.messages(turbine).size(), c.warns ? 2u : 0u) << c.name;
  }
  // A capacity equal to the power the turbine gives (it does not depend on the capacity): a
  // fraction of exactly 1 is within the capacity.
  const int exact = addTurbine(0, 0, power);
  kernel.compute(exact, turbineInputs(10000.0, 0.85));
  const int atCapacity = addTurbine(0, 0, kernel.output(exact, 5));
  kernel.compute(atCapacity, turbineInputs(10000.0, 0.85));
  kernel.endOfStep(atCapacity);
  EXPECT_EQ(kernel.output(atCapacity, 7), 1.0);
  EXPECT_TRUE(kernel.messages(atCapacity).empty());
  // One unit in the last place below that capacity: a fraction just above 1 warns.
  const int justAbove = addTurbine(0, 0, std::nextafter(kernel.output(exact, 5), 0.0));
  kernel.compute(justAbove, turbineInputs(10000.0, 0.85));
  kernel.endOfStep(justAbove);
  ASSERT_GT(kernel.output(justAbove, 7), 1.0);
  EXPECT_LT(kernel.output(justAbove, 7), 1.0 + 1e-15);
  EXPECT_EQ(kernel.messages(justAbove).size(), 1u);
  // A step that ends with the turbine off does not warn, though the step before did.
  const int turbine = addTurbine(0, 0, power / 2);
  kernel.compute(turbine, turbineInputs(10000.0, 0.85));
  kernel.endOfStep(turbine);
  kernel.compute(turbine, turbineInputs(10000.0, 0.85, {}, {}, 0.0));
  kernel.endOfStep(turbine);
  EXPECT_EQ(kernel.messages(turbine).size(), 1u);
}

TEST_F(Type592Test, TwoUnitsEachComputeFromTheirOwnParameters) {
  // The private storage is shared by the units: each call of the other unit re-reads its port
  // counts and capacity.
  const int single = addTurbine(0, 0, 2.0e7);
  const int ported = addTurbine(1, 2);
  const std::vector<double> portedInputs = turbineInputs(
      10000.0, 0.8, {{0.0, 1500.0, 1000.0, kH_1MPa_300C}}, {{2000.0, 500.0}, {1000.0, 1500.0}});
  for (int round = 0; round < 2; ++round) {
    kernel.compute(single, turbineInputs(10000.0, 0.85));
    kernel.compute(ported, portedInputs);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(single, 7), 9094270.507913148 / 2.0e7, kTolRelative);
    EXPECT_EQ(kernel.output(ported, 2), 8500.0);
    EXPECT_NEAR(kernel.output(ported, 7), 8165921.53256665 / kCapacity, kTolRelative);
    EXPECT_EQ(kernel.outputs(ported).size(), 15u);
  }
}

}  // namespace
