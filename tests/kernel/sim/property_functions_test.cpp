// Property functions in expressions, against independent references: python3-iapws (IAPWS-IF97)
// for water and steam, the npm package psychrolib for moist air (both run by hand, their values
// kept here). Then the range errors: at load for an expression of constants, with its place in
// the file, and during a run, where the run stops naming the unit, the input and the function.
#include <gtest/gtest.h>

#include "kernel/sim/expression.h"
#include "model_folder.h"

namespace {

using vornax::sim::Expression;
using vornax::sim::ExpressionError;

struct PropertyCase {
  const char* name;
  const char* expression;
  double expected;
  double tolerance;
};

void PrintTo(const PropertyCase& c, std::ostream* out) {
  *out << c.expression;
}

class PropertyFunctions : public ::testing::TestWithParam<PropertyCase> {};

TEST_P(PropertyFunctions, AgreeWithTheReferences) {
  const PropertyCase& c = GetParam();
  Expression expression(c.expression);
  EXPECT_NEAR(expression.evaluate(), c.expected, c.tolerance);
}

// Steam in kPa, °C, kJ/kg, kJ/(kg·K), m³/kg; moist air at 0.95 atm, relative humidity in percent.
INSTANTIATE_TEST_SUITE_P(
    Expressions, PropertyFunctions,
    ::testing::Values(
        PropertyCase{"h_pT", "h_pT(9000, 520)", 3437.550074615635, 1e-6},
        PropertyCase{"s_pT", "s_pT(9000, 520)", 6.72425138120383, 1e-9},
        PropertyCase{"v_pT", "v_pT(9000, 520)", 0.03804870920614045, 1e-11},
        PropertyCase{"T_ph", "T_ph(1000, 2500)", 179.88563239146663, 1e-6},
        PropertyCase{"x_ph", "x_ph(1000, 2500)", 0.8624332357529111, 1e-9},
        PropertyCase{"T_ps", "T_ps(100, 7.5)", 126.37211378597834, 1e-5},
        PropertyCase{"h_ps", "h_ps(100, 7.5)", 2729.438062955511, 1e-5},
        PropertyCase{"Tsat_p", "Tsat_p(100)", 99.60591861133764, 1e-7},
        PropertyCase{"psat_T", "psat_T(100)", 101.41797792131013, 1e-7},
        PropertyCase{"h_px", "h_px(500, 0.9)", 2537.315386728511, 1e-6},
        PropertyCase{"h_Tx", "h_Tx(150, 0.5)", 1689.085351347993, 1e-6},
        PropertyCase{"SetPointInAnExpression", "h_pT(9000, 520) - 100", 3337.550074615635, 1e-6},
        PropertyCase{"w_TdbRh", "w_TdbRh(30, 50, 0.95)", 0.014026539885559736, 1e-8},
        PropertyCase{"Twb_TdbRh", "Twb_TdbRh(30, 50, 0.95)", 21.885358162996667, 2e-3},
        PropertyCase{"h_TdbW", "h_TdbW(30, 0.0133, 0.95)", 64.18544, 1e-6},
        PropertyCase{"Tdp_TdbW", "Tdp_TdbW(30, 0.0133, 0.95)", 17.619172971529814, 2e-3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyFunctionErrors, NameTheFunctionTheValuesAndTheRangeAtTheFunctionsPlace) {
  Expression steam("1 + h_pT(200000, 520)");
  try {
    steam.evaluate();
    FAIL() << "evaluated";
  } catch (const ExpressionError& e) {
    EXPECT_EQ(e.position, 4);
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("h_pT(p = 200000, T = 520): no water or steam state: valid: ", 0), 0u)
        << text;
    EXPECT_NE(text.find("(1 MPa = 1000 kPa)"), std::string::npos) << text;
  }
  Expression air("w_TdbRh(30, 150, 1)");
  EXPECT_THROW(air.evaluate(), ExpressionError);
  // The error belongs to that evaluation only: the next of a good expression is clean.
  Expression good("h_pT(9000, 520)");
  EXPECT_NO_THROW(good.evaluate());
}

class PropertyModels : public probes::SolverFolder {};

TEST_F(PropertyModels, AConstantStateOutOfRangeIsALoadErrorAtItsPlace) {
  try {
    parse(
        "simulation: {stop: 2}\nunits:\n"
        "  - {name: copy, type: 9002, inputs: [1, \"2*h_pT(9000, -400)\"]}\n");
    FAIL() << "accepted";
  } catch (const vornax::sim::ModelError& e) {
    ASSERT_EQ(e.problems().size(), 1u) << e.what();
    const auto& p = e.problems()[0];
    EXPECT_EQ(p.where.line, 3);
    EXPECT_EQ(p.where.column, 45);  // the h of h_pT
    EXPECT_NE(p.message.find("input 2 (b): the expression '2*h_pT(9000, -400)': h_pT(p = 9000, "
                             "T = -400): no water or steam state"),
              std::string::npos)
        << p.format();
  }
}

// The copy's pressure output rises by 10000 kPa an hour from 1000 kPa; at 101000 kPa (t = 10 h)
// the state is outside the steam service's range and the run stops there.
TEST_F(PropertyModels, AStateOutOfRangeDuringARunStopsItNamingUnitInputAndFunction) {
  const auto result = run(R"y(
simulation: {stop: 24}
units:
  - {name: src, type: 9002, inputs: [1, "1000 + 10000*time"]}
  - {name: use, type: 9002, inputs: ["h_pT(src.b_out, 520)", 1]}
outputs: {record: [use.a_out]}
)y");
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.completedSteps, 10);
  EXPECT_NE(result.stopReason.find("the run stopped in an expression"), std::string::npos)
      << result.stopReason;
  EXPECT_NE(result.stopReason.find("unit 2 'use' input 1 (a): the expression "
                                   "'h_pT(src.b_out, 520)' at t = 10 h, at character 1: "
                                   "h_pT(p = 101000, T = 520)"),
            std::string::npos)
      << result.stopReason;
}

// In a loop, the first pass reads the outputs of a unit further down as they are before its first
// computing call; a property function of them gives 0 there instead of stopping the run.
TEST_F(PropertyModels, BeforeTheUnitsTheyReadHaveComputedGiveZero) {
  const auto result = run(R"y(
simulation: {stop: 2}
units:
  - {name: use, type: 9002, inputs: ["h_pT(src.b_out, 520)", 1]}
  - {name: src, type: 9002, inputs: [1, 9000]}
outputs: {record: [use.a_out]}
)y");
  ASSERT_TRUE(result.completed) << result.stopReason;
  EXPECT_NEAR(result.at("use.a_out").values.back(), 3437.550074615635, 1e-6);
}

}  // namespace
