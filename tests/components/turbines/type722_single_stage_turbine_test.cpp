// Single-stage load-following steam turbine. Expected outputs come from the independent expansion
// of turbine_reference.py beside this file (python3-iapws), the flows and powers by hand from it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "components/common/distribution_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::expectOutputs;
using vornax::testing::kTolRelative;
using vornax::testing::ScriptedKernel;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// python3-iapws: h at 4 MPa and 400 °C; T_sat at 10 kPa; the exhaust enthalpy at 10 kPa after an
// expansion with an isentropic efficiency of 0.85; h at 4 MPa and 200 °C (compressed water).
constexpr double kHInlet_4MPa_400C = 3214.3735088712324;
constexpr double kTSat_10kPa = 45.8075482070235;
constexpr double kHExhaust = 2304.9464580799176;
constexpr double kH_4MPa_200C = 853.3874440024088;
constexpr double kDrop = kHInlet_4MPa_400C - kHExhaust;  // kJ/kg

constexpr double kCapacity = 1.0e7;

constexpr const char* kImbalanceWarning =
    "The steam turbine model has reported that the inlet steam flow rate and the outlet steam flow "
    "rate were not equal for 3 timesteps during the simulation. Please check your connections "
    "carefully.";

// Inputs: inlet 400 °C at 4 MPa, exhaust 10 kPa.
std::vector<double> turbineInputs(double load, double efficiency = 0.85,
                                  double maximumFlow_kgh = 1.0e6, double control = 1.0,
                                  double supplied_kgh = 0.0) {
  return {400.0, supplied_kgh, 4000.0,     kHInlet_4MPa_400C, 10.0,
          load,  control,      efficiency, maximumFlow_kgh};
}

class Type722Test : public ::testing::Test {
 protected:
  int addTurbine(double capacity = kCapacity, const std::vector<double>& startInputs = {}) {
    const int unit = kernel.addUnit(722, {capacity});
    kernel.initialize(unit, startInputs);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type722Test, DeclaresItsInterfaceAndStartsWithTheInletStateAndNoFlow) {
  const int turbine = addTurbine(0.0, turbineInputs(3.0e6));
  const auto& d = kernel.declarations(turbine);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, 1);
  EXPECT_EQ(d.inputs, 9);
  EXPECT_EQ(d.outputs, 8);
  EXPECT_EQ(d.staticValues, 1);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "PR2", "PW1", "CF1",
                                                    "DM1", "MF1"}));
  EXPECT_EQ(d.outputUnits,
            (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "PW1", "PW1", "DM1", "DM1"}));
  EXPECT_EQ(kernel.outputs(turbine),
            (std::vector<double>{400.0, 0.0, 4000.0, kHInlet_4MPa_400C, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(kernel.staticValue(turbine, 1), 0.0);
  const auto reports = kernel.reports(turbine);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::BadParameter);
  EXPECT_EQ(reports[0].index, 1);
  EXPECT_EQ(reports[0].text, "The capacity must be greater than 0.");
}

TEST_F(Type722Test, FlowFollowsTheLoadWithinTheCapacityAndTheMaximumFlow) {
  struct Case {
    const char* name;
    double load, capacity, maximumFlow_kgh;
    double flow_kgh;  // by hand: min(min(load, capacity) / drop, maximum)
  };
  const Case cases[] = {
      {"load within both limits", 3.0e6, kCapacity, 1.0e6, 3.0e6 / kDrop},
      {"load twice the capacity", 4.0e6, 2.0e6, 1.0e6, 2.0e6 / kDrop},
      {"maximum flow below the flow the load needs", 3.0e6, kCapacity, 1000.0, 1000.0},
      {"load just at the floor", 0.0001, kCapacity, 1.0e6, 0.0001 / kDrop},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine(c.capacity);
    kernel.compute(turbine, turbineInputs(c.load, 0.85, c.maximumFlow_kgh));
    const double power = c.flow_kgh * kDrop;
    expectOutputs(kernel, turbine,
                  {kTSat_10kPa, c.flow_kgh, 10.0, kHExhaust, power, c.load - power, 0.85,
                   std::min(1.0, power / c.capacity)},
                  c.name);
  }
}

// A load of twice a capacity of 1001: the flow 1001 / drop times the drop rounds to one unit in
// the last place above the capacity (with the drop of python3-iapws as with the component's), and
// the part-load fraction is still at most 1.
TEST_F(Type722Test, APowerRoundedAboveTheCapacityIsAFullPartLoad) {
  const int turbine = addTurbine(1001.0);
  kernel.compute(turbine, turbineInputs(2002.0));
  ASSERT_GT(kernel.output(turbine, 5), 1001.0);
  EXPECT_NEAR(kernel.output(turbine, 5), 1001.0, 1e-9);
  EXPECT_EQ(kernel.output(turbine, 8), 1.0);
}

TEST_F(Type722Test, ZeroEfficiencyGivesNoFlowAndLeavesTheLoadUnmet) {
  const int turbine = addTurbine();
  kernel.compute(turbine, turbineInputs(3.0e6, 0.0));
  // python3-iapws: the temperature at 10 kPa with the inlet enthalpy.
  expectOutputs(kernel, turbine,
                {368.07536455540765, 0.0, 10.0, kHInlet_4MPa_400C, 0.0, 3.0e6, 0.0, 0.0},
                "efficiency 0");
}

TEST_F(Type722Test, OffConditionsGiveTheReturnedInletStateAndTheLoadUnmet) {
  struct Case {
    const char* name;
    double load, control, exhaust_kPa;
    double unmet;
  };
  const Case cases[] = {
      {"control 0.49", 3.0e6, 0.49, 10.0, 3.0e6},
      {"control not a number", 3.0e6, kNaN, 10.0, 3.0e6},
      {"exhaust pressure equal to the inlet pressure", 3.0e6, 1.0, 4000.0, 3.0e6},
      {"load just below the floor", 0.00009, 1.0, 10.0, 0.0},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine();
    kernel.compute(turbine, turbineInputs(3.0e6));
    ASSERT_GT(kernel.output(turbine, 2), 0.0);
    std::vector<double> in = turbineInputs(c.load, 0.85, 1.0e6, c.control);
    in[0] = 390.0;  // replaced by the temperature of the inlet state
    in[4] = c.exhaust_kPa;
    kernel.compute(turbine, in);
    expectOutputs(kernel, turbine, {400.0, 0.0, 4000.0, kHInlet_4MPa_400C, 0.0, c.unmet, 0.0, 0.0},
                  c.name);
  }
  // The boundary itself runs.
  const int turbine = addTurbine();
  kernel.compute(turbine, turbineInputs(3.0e6, 0.85, 1.0e6, 0.5));
  EXPECT_NEAR(kernel.output(turbine, 2), 3.0e6 / kDrop, kTolRelative * 3.0e6 / kDrop);
}

// Compressed water, and saturated liquid (quality exactly 0: the boundary belongs to the liquid).
TEST_F(Type722Test, LiquidAtTheInletIsFatalEvenWhenTheTurbineIsOff) {
  const double liquids[] = {kH_4MPa_200C, distribution::kernelSaturationEnthalpy(4000.0, 0.0)};
  for (const auto& [control, hLiquid] :
       {std::pair{1.0, liquids[0]}, std::pair{0.0, liquids[0]}, std::pair{1.0, liquids[1]}}) {
    SCOPED_TRACE(hLiquid);
    const int turbine = addTurbine();
    kernel.compute(turbine, turbineInputs(3.0e6));
    const auto before = kernel.outputs(turbine);
    std::vector<double> in = turbineInputs(3.0e6, 0.85, 1.0e6, control);
    in[3] = hLiquid;
    kernel.compute(turbine, in);
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(turbine), before) << "control " << control;
    const auto messages = kernel.messages(turbine);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].severity, "FATAL");
    EXPECT_EQ(messages[0].text,
              "The steam turbine routine has reported that liquid water (and not steam) is being "
              "passed into the turbine.  Please check the configuration and control of your "
              "system model and re-try the simulation.");
    kernel.clearErrors();
  }
}

TEST_F(Type722Test, ReportsEveryBadInputAndSetsNoOutput) {
  const vornax::testing::IndexedTexts expected = {
      {2, "The steam inlet mass flow rate is negative."},
      {3, "The steam inlet pressure is negative."},
      {4, "The steam inlet enthalpy is negative."},
      {5, "The steam exhaust pressure is negative."},
      {6, "The turbine load is negative."},
      {8, "The isentropic efficiency cannot be less than 0."},
      {9, "The maximum steam flow rate is negative."},
  };
  const int turbine = addTurbine();
  const auto before = kernel.outputs(turbine);
  kernel.compute(turbine, {0.0, -1.0, -1.0, -1.0, -1.0, -1.0, 1.0, -0.1, -1.0});
  EXPECT_EQ(kernel.outputs(turbine), before);
  expectFatalReports(kernel, turbine, Report::Kind::BadInput, expected, "at 0 and below");
  kernel.clearErrors();
  kernel.compute(turbine, turbineInputs(3.0e6, 1.1));
  expectFatalReports(kernel, turbine, Report::Kind::BadInput,
                     {{8, "The isentropic efficiency cannot be greater than 1."}}, "above 1");
  EXPECT_EQ(kernel.outputs(turbine), before);
}

TEST_F(Type722Test, FailedPropertyCallsSetNoOutputs) {
  const int turbine = addTurbine();
  kernel.compute(turbine, turbineInputs(3.0e6));
  const auto before = kernel.outputs(turbine);
  kernel.failService(Service::Steam);  // the inlet state
  kernel.compute(turbine, turbineInputs(2.0e6));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(turbine), before);
  kernel.clearErrors();
  // An exhaust pressure below the triple point: the isentropic state is refused.
  std::vector<double> in = turbineInputs(2.0e6);
  in[4] = 0.0001;
  kernel.compute(turbine, in);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(turbine), before);
}

// Supplied inlet flow against the flow asked for, at the end of each step, relative to the
// supplied flow; the count is reported once at the last call.
TEST_F(Type722Test, FlowBalanceWatchCountsUnbalancedStepsInTheStoredValue) {
  struct Case {
    const char* name;
    double tolerance;
    double supplyFactor;  // supplied inlet flow / flow asked for
    double counted;
  };
  const Case cases[] = {
      {"supply meets the demand", 0.01, 1.0, 0.0},
      {"supply 10 % above the demand", 0.01, 1.1, 3.0},
      {"supply 10 % below the demand", 0.01, 0.9, 3.0},
      {"a negative tolerance counts every step with flow", -0.01, 1.0, 3.0},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine();
    kernel.setTolerance(c.tolerance);
    for (int step = 0; step < 3; ++step) {
      kernel.compute(turbine, turbineInputs(3.0e6));
      kernel.setInput(turbine, 2, kernel.output(turbine, 2) * c.supplyFactor);
      kernel.endOfStep(turbine);
    }
    EXPECT_EQ(kernel.staticValue(turbine, 1), c.counted) << c.name;
    kernel.lastCall(turbine);
    const auto messages = kernel.messages(turbine);
    ASSERT_EQ(messages.size(), c.counted > 0.0 ? 1u : 0u) << c.name;
    if (c.counted > 0.0) {
      EXPECT_EQ(messages[0].severity, "WARNING");
      EXPECT_EQ(messages[0].text, kImbalanceWarning);
    }
  }
}

TEST_F(Type722Test, AnImbalanceOfExactlyTheToleranceIsNotCounted) {
  // 1000 kg/h supplied, tolerance 0.25: a difference of 250 kg/h is exactly tol x F.
  const int turbine = addTurbine();
  kernel.setTolerance(0.25);
  for (const double given_kgh : {750.0, 749.9}) {
    kernel.setInput(turbine, 2, 1000.0);
    kernel.setOutput(turbine, 2, given_kgh);
    kernel.endOfStep(turbine);
  }
  EXPECT_EQ(kernel.staticValue(turbine, 1), 1.0);
}

}  // namespace
