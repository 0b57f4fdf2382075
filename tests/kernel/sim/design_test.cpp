// The design calculation on probe networks with known answers worked out by hand (lin: y = a·x +
// b): one varied value by bracketing, two by the hybrid method, an over-determined design by
// least squares, a target that moves in steps, the checks of the section and the failures, and
// the sized model file.
#include <gtest/gtest.h>

#include <string>

#include "kernel/sim/design_solver.h"
#include "model_folder.h"

namespace {

using vornax::sim::DesignResult;
using vornax::sim::Model;
using vornax::sim::ModelError;
using vornax::sim::solveDesign;
using vornax::sim::TargetStatus;

constexpr double kTolValue = 1e-6;

// Two linear units: first y = 2·x + 1, second y = 3·x + 1; `third` copies a rounded value of
// first.y to the nearest 0.01, a target that moves in steps.
std::string model(const std::string& design) {
  return R"y(
simulation: {start: 0, stop: 4, step: 1}
units:
  - name: first
    type: 9001
    parameters: [2, 1]   # a, b
    inputs: {x: 0.5}     # sized by the design
  - name: second
    type: 9001
    parameters: [3, 1]
    inputs: [0.5]
  - name: third
    type: 9001
    parameters: [1, 0]
    inputs: {x: "rint(first.y * 100) / 100"}
outputs:
  record:
    - first.y
    - second.y
    - {name: total, expression: first.y + second.y}
design:
)y" + design;
}

class Design : public probes::SolverFolder {};

TEST_F(Design, OneValueByBracketingToTheHandSizedRoot) {
  // 2·x + 1 = 11 at x = 5.
  const Model m = parse(model(R"y(
  at: 2
  vary: [{name: first.x, initial: 1, min: 0, max: 10}]
  meet: [{value: first.y, equals: 11}]
)y"));
  const DesignResult r = solveDesign(m);
  ASSERT_TRUE(r.met) << r.failure;
  EXPECT_EQ(r.method, "Brent");
  EXPECT_NEAR(r.values[0], 5.0, kTolValue);
  EXPECT_NEAR(r.targets[0].reached, 11.0, 11.0 * 1e-8);
  EXPECT_EQ(r.targets[0].status, TargetStatus::Met);
  EXPECT_EQ(r.at_h, 2.0);
  EXPECT_GT(r.evaluations, 2);
}

TEST_F(Design, SeveralValuesByTheHybridMethodMeetExpressionsAndParameters) {
  // first.y + second.y = 2·x1 + 3·x2 + 2 = 20 and first.y - second.y = 2·x1 - 3·x2 = 2: x1 = 5,
  // x2 = 8/3; the second varies a parameter (b of second, so that 3·0.5 + b = 6 gives b = 4.5).
  const Model m = parse(model(R"y(
  vary:
    - {name: first.x, initial: 1, min: 0, max: 10}
    - {name: second.input1, initial: 1, min: 0, max: 10}
    - {name: third.parameter2, min: -5, max: 5}
  meet:
    - {value: total, equals: 20}
    - {value: first.y - second.y, equals: 2}
    - {value: third.y - first.y, equals: 0.25, tolerance: 1e-10}
)y"));
  const DesignResult r = solveDesign(m);
  ASSERT_TRUE(r.met) << r.failure;
  EXPECT_EQ(r.method, "hybrid Powell");
  EXPECT_NEAR(r.values[0], 5.0, kTolValue);
  EXPECT_NEAR(r.values[1], 8.0 / 3.0, kTolValue);
  EXPECT_NEAR(r.values[2], 0.25, kTolValue);  // third.y = first.y (11, no rounding) + b
  for (const auto& t : r.targets) EXPECT_EQ(t.status, TargetStatus::Met) << t.value;
}

TEST_F(Design, LeastSquaresSplitsTargetsThatCannotBothBeMet) {
  // y = 10 and y = 12 for one x.
  const Model m = parse(model(R"y(
  least_squares: true
  vary: [{name: first.x, initial: 1, min: 0, max: 10}]
  meet: [{value: first.y, equals: 10}, {value: first.y, equals: 12}]
)y"));
  const DesignResult r = solveDesign(m);
  ASSERT_TRUE(r.met) << r.failure;
  EXPECT_EQ(r.method, "least squares");
  // The residuals are relative: ((y-10)/10)² + ((y-12)/12)² is least where
  // 144·(y - 10) + 100·(y - 12) = 0, y = 2640/244, x = (y - 1)/2.
  EXPECT_NEAR(r.targets[0].reached, 2640.0 / 244.0, kTolValue);
  EXPECT_NEAR(r.values[0], (2640.0 / 244.0 - 1.0) / 2.0, kTolValue);
}

TEST_F(Design, ATargetThatMovesInStepsIsMetWithinItsStep) {
  // third.y = rint(100·(2x + 1)) / 100 never equals 3.2345; it steps from 3.23 to 3.24 at
  // 2x + 1 = 3.235, x = 1.1175.
  const Model m = parse(model(R"y(
  vary: [{name: first.x, initial: 0.5, min: 0, max: 4}]
  meet: [{value: third.y, equals: 3.2345}]
)y"));
  const DesignResult r = solveDesign(m);
  ASSERT_TRUE(r.met) << r.failure;
  const auto& t = r.targets[0];
  ASSERT_EQ(t.status, TargetStatus::MetWithinStep);
  ASSERT_TRUE(t.step.has_value());
  EXPECT_NEAR(t.step->below_value, 3.23, 1e-12);
  EXPECT_NEAR(t.step->above_value, 3.24, 1e-12);
  EXPECT_NEAR(t.step->width(), 0.01, 1e-12);
  EXPECT_NEAR(t.step->below_x, 1.1175, 1e-6);
  EXPECT_NEAR(t.step->above_x, 1.1175, 1e-6);
  EXPECT_NEAR(t.reached, 3.23, 1e-12);  // the closer side: 3.2345 - 3.23 < 3.24 - 3.2345
}

TEST_F(Design, FailuresSayWhyAndKeepTheBestPoint) {
  struct Case {
    const char* design;
    const char* message;
  };
  const Case cases[] = {
      // 2x + 1 stays within [1, 21] over the bounds.
      {"  vary: [{name: first.x, min: 0, max: 10}]\n  meet: [{value: first.y, equals: 100}]\n",
       "no value of 'first.x' within its bounds [0, 10] brings 'first.y' to 100"},
      {"  vary: [{name: second.x, min: 0, max: 10}]\n  meet: [{value: first.y, equals: 5}]\n",
       "the target 'first.y' is not moved by the varied value 'second.x'"},
      {"  vary: [{name: first.x, min: 0, max: 10}, {name: second.x, min: 0, max: 10}]\n"
       "  meet: [{value: first.y, equals: 5}, {value: time * 2, equals: 10}]\n",
       "the target 'time * 2' is not moved by any varied value (first.x, second.x)"},
  };
  for (const Case& c : cases) {
    const DesignResult r = solveDesign(parse(model(c.design)));
    EXPECT_FALSE(r.met) << c.design;
    EXPECT_NE(r.failure.find(c.message), std::string::npos) << r.failure;
    EXPECT_EQ(r.values.size(), r.names.size());
  }
}

TEST_F(Design, TheSectionIsCheckedWithThePlaceOfEachProblem) {
  struct Case {
    const char* design;
    const char* message;
  };
  const Case cases[] = {
      {"  vary: [{name: first.x, min: 0, max: 10}, {name: second.x, min: 0, max: 10}]\n"
       "  meet: [{value: first.y, equals: 5}]\n",
       "the design varies 2 values but meets 1 target"},
      {"  vary: [{name: first.x, min: 10, max: 0}]\n  meet: [{value: first.y, equals: 5}]\n",
       "the bounds are out of order"},
      {"  vary: [{name: first.x, initial: 20, min: 0, max: 10}]\n"
       "  meet: [{value: first.y, equals: 5}]\n",
       "initial = 20 lies outside its bounds"},
      {"  vary: [{name: first.nothing, min: 0, max: 10}]\n  meet: [{value: first.y, equals: 5}]\n",
       "vary 'first.nothing'"},
      {"  vary: [{name: third.x, min: 0, max: 10}]\n  meet: [{value: first.y, equals: 5}]\n",
       "computed by the expression"},
      {"  vary: [{name: simulation.stop, min: 0, max: 10}]\n  meet: [{value: first.y, equals: "
       "5}]\n",
       "is a simulation setting"},
      {"  vary: [{name: first.x, min: 0, max: 10}]\n  meet: [{value: fourth.y, equals: 5}]\n",
       "'fourth.y' is neither a recorded value nor a unit output"},
      {"  at: 9\n  vary: [{name: first.x, min: 0, max: 10}]\n  meet: [{value: first.y, equals: "
       "5}]\n",
       "lies outside the simulation"},
      {"  vary: [{name: first.x, min: 0, max: 10}]\n", "the design section needs 'meet'"},
      {"  tolerance: 0\n  vary: [{name: first.x, min: 0, max: 10}]\n"
       "  meet: [{value: first.y, equals: 5}]\n",
       "tolerance = 0 must be above 0"},
  };
  for (const Case& c : cases) {
    try {
      parse(model(c.design));
      ADD_FAILURE() << "accepted:\n" << c.design;
    } catch (const ModelError& e) {
      ASSERT_FALSE(e.problems().empty());
      const auto& p = e.problems().front();
      EXPECT_NE(p.message.find(c.message), std::string::npos) << p.format();
      EXPECT_GT(p.where.line, 20) << p.format();  // in the design section, after the units
    }
  }
}

TEST_F(Design, TheSizedFileKeepsTheTextAndRunsAtTheDesignValue) {
  const std::string text = model(R"y(
  vary: [{name: first.x, initial: 1, min: 0, max: 10}]
  meet: [{value: first.y, equals: 11}]
)y");
  const Model m = parse(text);
  const DesignResult r = solveDesign(m);
  ASSERT_TRUE(r.met) << r.failure;
  const std::string sized = vornax::sim::sizedModelText(text, m, r);
  EXPECT_EQ(sized.rfind("# Sized by 'vornax design'", 0), 0u) << sized;
  EXPECT_NE(sized.find("#   first.x = 5"), std::string::npos) << sized;
  EXPECT_NE(sized.find("inputs: {x: 5"), std::string::npos) << sized;
  EXPECT_NE(sized.find("# sized by the design"), std::string::npos);  // comments kept
  EXPECT_NE(sized.find("inputs: [0.5]"), std::string::npos);          // the rest unchanged
  const Model reloaded = parse(sized);
  EXPECT_NEAR(reloaded.units[0].inputs[0].constant, 5.0, kTolValue);
  const auto result = vornax::sim::run(reloaded);
  ASSERT_TRUE(result.completed);
  EXPECT_NEAR(result.at("first.y").values.back(), 11.0, 1e-6);
}

}  // namespace
