// Fluid heating and cooling load, in its five-input form (outlet limits, unmet heating and
// cooling reported) and its three-input form (no limits, net heat). Expected values by hand:
// T_o = T_i + Q / (m c), clipped at the limits, with the refused part of Q as unmet.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::testing::ScriptedKernel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A unit with specific heat c that the model gives `inputs` inputs.
struct Load {
  explicit Load(int inputs, double c = 1.0) : kernel(VORNAX_COMPONENT_LIBRARY) {
    unit = kernel.addUnit(682, {c}, inputs);
    std::vector<double> start = {50, 0, 0};
    if (inputs == 5) start.insert(start.end(), {0, 100});
    kernel.initialize(unit, start);
  }
  std::vector<double> run(const std::vector<double>& inputs) {
    kernel.compute(unit, inputs);
    return kernel.outputs(unit);
  }
  ScriptedKernel kernel;
  int unit = 0;
};

TEST(Type682, DeclaresInputsByTheCountGiven) {
  for (int given : {3, 4, 5}) {
    Load load(given);
    const auto& d = load.kernel.declarations(load.unit);
    const int form = given == 5 ? 5 : 3;
    EXPECT_EQ(d.inputs, form) << given;
    EXPECT_EQ(d.parameters, 1);
    EXPECT_EQ(d.outputs, 6);
    std::vector<std::string> units = {"TE1", "MF1", "PW1"};
    if (form == 5) units.insert(units.end(), {"TE1", "TE1"});
    EXPECT_EQ(d.inputUnits, units);
    EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"TE1", "MF1", "PW1", "PW1", "PW1", "PW1"}));
    EXPECT_EQ(load.kernel.outputs(load.unit), (std::vector<double>{50, 0, 0, 0, 0, 0}));
  }
}

TEST(Type682, DeclaresItsInputsFirst) {
  Load load(5);
  const std::vector<std::string> expected = {"type version 17",
                                             "inputs 5",
                                             "parameters 1",
                                             "derivatives 0",
                                             "outputs 6",
                                             "iteration mode 1",
                                             "static stored values 0",
                                             "dynamic stored values 0",
                                             "input 1 TE1",
                                             "input 2 MF1",
                                             "input 3 PW1",
                                             "input 4 TE1",
                                             "input 5 TE1",
                                             "output 1 TE1",
                                             "output 2 MF1",
                                             "output 3 PW1",
                                             "output 4 PW1",
                                             "output 5 PW1",
                                             "output 6 PW1"};
  EXPECT_EQ(load.kernel.declarationOrder(load.unit), expected);
}

struct Demand {
  std::string name;
  int form;
  std::vector<double> inputs;
  std::vector<double> outputs;
};

// Names the case in failure reports and test lists instead of printing its bytes.
void PrintTo(const Demand& c, std::ostream* out) {
  *out << c.name;
}

class Type682Demand : public ::testing::TestWithParam<Demand> {};

TEST_P(Type682Demand, GivesTheOutletAndTheHeatBalance) {
  const Demand& c = GetParam();
  Load load(c.form, 2.0);
  // A heating call first, so that outputs a case leaves at 0 would show stale values.
  std::vector<double> first = {10, 1, 40};
  if (c.form == 5) first.insert(first.end(), {0, 15});
  load.run(first);
  const auto out = load.run(c.inputs);
  ASSERT_EQ(out.size(), c.outputs.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (std::isnan(c.outputs[i])) {
      EXPECT_TRUE(std::isnan(out[i])) << c.name << ", output " << i + 1;
    } else {
      EXPECT_DOUBLE_EQ(out[i], c.outputs[i]) << c.name << ", output " << i + 1;
    }
  }
}

// c = 2 kJ/(kg K): m c = 2 kJ/(h K) per kg/h of flow.
INSTANTIATE_TEST_SUITE_P(
    Cases, Type682Demand,
    ::testing::Values(
        // Three inputs: no limits; output 3 is the net heat added.
        Demand{"PlainCooling", 3, {20, 0.5, -5}, {15, 0.5, -5, 0, 0, 0}},
        Demand{"PlainHeating", 3, {20, 2, 40}, {30, 2, 40, 0, 0, 0}},
        Demand{"PlainNoFlow", 3, {20, 0, 10}, {20, 0, 0, 0, 0, 0}},
        // No limit acts however far the heat takes the fluid.
        Demand{"PlainHeatingFarUp", 3, {20, 1, 4833.2}, {2436.6, 1, 4833.2, 0, 0, 0}},
        Demand{"PlainCoolingFarDown", 3, {20, 1, -4000}, {-1980, 1, -4000, 0, 0, 0}},
        // The form without limits holds the outlet within ±9.99E20 °C all the same.
        Demand{"PlainHeatingPastTheUnlimitedBound",
               3,
               {20, 1, 4e21},
               {9.99e20, 1, 2 * (9.99e20 - 20), 0, 0, 0}},
        Demand{"PlainCoolingPastTheUnlimitedBound",
               3,
               {20, 1, -4e21},
               {-9.99e20, 1, -2 * (9.99e20 + 20), 0, 0, 0}},
        // Five inputs, limits 0 and 25 °C.
        Demand{"HeatingWithinLimits", 5, {20, 2, 8, 0, 25}, {22, 2, 0, 8, 0, 0}},
        Demand{"HeatingPastTheMaximum", 5, {20, 2, 40, 0, 25}, {25, 2, 0, 20, 0, 20}},
        Demand{"InletAtTheMaximum", 5, {25, 2, 40, 0, 25}, {25, 2, 0, 0, 0, 40}},
        Demand{"InletAboveTheMaximum", 5, {30, 2, 40, 0, 25}, {30, 2, 0, 0, 0, 40}},
        Demand{"CoolingPastTheMinimum", 5, {5, 2, -40, 0, 25}, {0, 2, 20, 0, 20, 0}},
        Demand{"InletBelowTheMinimum", 5, {-2, 2, -40, 0, 25}, {-2, 2, 0, 0, 40, 0}},
        Demand{"InletAtTheMinimum", 5, {0, 2, -40, 0, 25}, {0, 2, 0, 0, 40, 0}},
        Demand{"NoFlowHeating", 5, {20, 0, 10, 0, 25}, {20, 0, 0, 0, 0, 10}},
        Demand{"NoFlowCooling", 5, {20, 0, -10, 0, 25}, {20, 0, 0, 0, 10, 0}},
        // Not a number: a flow that is not a number means no flow; a heat rate that is not a
        // number cools; an inlet that is not a number lets the heat act and stays one.
        Demand{"FlowNotANumber", 5, {20, kNaN, 10, 0, 25}, {20, 0, 0, 0, 0, 10}},
        Demand{"HeatNotANumber", 5, {20, 2, kNaN, 0, 25}, {kNaN, 2, kNaN, 0, kNaN, 0}},
        Demand{"InletNotANumberPlain", 3, {kNaN, 2, 10}, {kNaN, 2, kNaN, 0, 0, 0}},
        // A heat rate of exactly 0 is a cooling one: what it removes is not a number here.
        Demand{"InletNotANumberNoHeat", 5, {kNaN, 2, 0, 0, 25}, {kNaN, 2, kNaN, 0, kNaN, 0}}),
    [](const ::testing::TestParamInfo<Demand>& info) { return info.param.name; });

TEST(Type682, ReportsBadSpecificHeatAndNegativeFlow) {
  Load bad(3, 0.0);
  EXPECT_EQ(bad.kernel.texts(bad.unit),
            (std::vector<std::string>{"The specific heat of the fluid must be greater than 0."}));
  Load load(5);
  load.run({20, 2, 8, 0, 25});
  const auto before = load.kernel.outputs(load.unit);
  load.kernel.compute(load.unit, {20, -1, 8, 0, 25});
  const auto reports = load.kernel.reports(load.unit);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 2);
  EXPECT_EQ(reports[0].text, "The inlet flow rate is negative.");
  EXPECT_EQ(load.kernel.outputs(load.unit), before);
}

}  // namespace
