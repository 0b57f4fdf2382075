// What the solver says about the steps it accepts and how it gets there: the residual each step is
// accepted at (largest per run, per step in the results), the outputs named when a step ends in a
// period-2 cycle, the bounded Wegstein acceleration of loop inputs, and the warning for an
// expression input that goes non-finite.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/sim/simulation.h"
#include "model_folder.h"

namespace {

using vornax::sim::RunResult;

class Convergence : public probes::SolverFolder {};

// y = a·x + b fed back to x: the fixed point is b / (1 − a).
std::string loopModel(double a, double b, const std::string& simulation,
                      const std::string& outputs = "") {
  return fmt::format(
      "simulation: {{{}}}\nunits:\n  - {{name: loop, type: 9001, parameters: [{}, {}], inputs: "
      "[{{from: loop.y, initial: 0}}]}}\n{}",
      simulation, a, b, outputs);
}

// From the start-time output y = 0 the loop y = 0.5·x + 1 passes x_k = 2 − 2^(2−k) to its input
// at pass k. At the relative tolerance 0.01 the change 2^(2−k) first lies within 0.01·x_k at
// k = 8 (0.0156 ≤ 0.0198; at k = 7, 0.031 > 0.0197), so the step is accepted with x_8 = 2 − 2^−6
// in the input while the output holds 0.5·x_8 + 1 = 2 − 2^−7: a residual of 2^−7 / (2 − 2^−7).
TEST_F(Convergence, TheResidualAStepWasAcceptedAtIsReportedAndRecorded) {
  vornax::sim::RunOptions options;
  options.resultsFile = path("results.csv");
  options.logFile = path("run.log");
  const RunResult result = run(loopModel(0.5, 1, "stop: 2, tolerance: 0.01",
                                         "outputs: {record: [loop.y], residual: true}\n"),
                               options);
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.iterations[0], 8);
  const double expected = std::ldexp(1.0, -7) / (2.0 - std::ldexp(1.0, -7));
  EXPECT_DOUBLE_EQ(result.residual.value, expected);
  EXPECT_EQ(result.residual.time_h, 0.0);
  EXPECT_EQ(result.residual.unit, 1);
  EXPECT_EQ(result.residual.unitName, "loop");
  EXPECT_EQ(result.residual.input, 1);
  EXPECT_EQ(result.residual.inputName, "x");
  // Later steps start at the fixed point to within 2^−7 and are accepted closer to it.
  const auto& perStep = result.at("residual").values;
  ASSERT_EQ(perStep.size(), 3u);
  EXPECT_DOUBLE_EQ(perStep[0], expected);
  EXPECT_LT(perStep[1], expected / 2);
  const std::string line =
      "largest accepted residual: 0.00392 at t = 0 h, unit 1 'loop' input 1 (x)";
  EXPECT_NE(vornax::sim::formatSummary(result, parse(loopModel(0.5, 1, "stop: 2"))).find(line),
            std::string::npos);
  EXPECT_NE(read("run.log").find("# " + line), std::string::npos) << read("run.log");
  EXPECT_NE(read("results.csv").find("time [h],loop.y [-],residual [-]\n"), std::string::npos);
}

TEST_F(Convergence, AStepEndingInATwoValueCycleNamesTheAlternatingOutputs) {
  // flip: y = 1 − x flips between 0 and 1; grow: y = x + 1 drifts and does not alternate.
  const RunResult result = run(R"y(
simulation: {stop: 0, max_iterations: 6}
units:
  - {name: flip, type: 9001, parameters: [-1, 1], inputs: [{from: flip.y, initial: 0}]}
  - {name: grow, type: 9001, parameters: [1, 1], inputs: [{from: grow.y, initial: 0}]}
)y");
  ASSERT_EQ(result.log.size(), 1u);
  const std::string& text = result.log[0].text;
  // Passes 4, 5 and 6 gave y = 0, 1 and 0.
  EXPECT_NE(text.find("Alternating between two values (a period-2 cycle): unit 1 'flip' output "
                      "1 (y): 1 and 0."),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("unit 2 'grow' output"), std::string::npos) << text;
  EXPECT_NE(text.find("A unit's own search tolerance can make a loop without a fixed point"),
            std::string::npos)
      << text;
  // With only drift there is no cycle to name.
  const RunResult drift = run(loopModel(1, 1, "stop: 0, max_iterations: 6"));
  ASSERT_EQ(drift.log.size(), 1u);
  EXPECT_EQ(drift.log[0].text.find("period-2"), std::string::npos) << drift.log[0].text;
}

struct AccelerationCase {
  const char* name;
  double slope;
  int plainPasses;        // of the first step, by plain substitution
  int acceleratedPasses;  // the same with the Wegstein step
};

void PrintTo(const AccelerationCase& c, std::ostream* out) {
  *out << c.name;
}

class Acceleration : public Convergence, public ::testing::WithParamInterface<AccelerationCase> {};

// y = s·x + 1 from y = 0 at start time, tolerance 1e-6. Plainly the input at pass k is
// x_k = (1 − s^(k−1)) / (1 − s) and the step ends at the first pass whose change s^(k−2) is within
// 1e-6·x_k: k = 21 for s = 0.5 (2^−19 = 1.9e-6 ≤ 2.0e-6), k = 112 for s = 0.9 (0.9^110 ≤ 1e-5).
// The first Wegstein step (pass 3, from the values of passes 1 and 2) has the factor
// q = s / (s − 1): −1 for s = 0.5, which lands on the fixed point 2, so pass 4 changes nothing.
// For s = 0.9, q = −9 is cut to −5, which maps x to 0.4·x + 6: the error 3.6 of pass 3 shrinks by
// 0.4 a pass, and the change 0.1·e falls within 1e-5 once e ≤ 1e-4, at the input of pass 16.
TEST_P(Acceleration, ShortensSmoothLoopsAndFindsTheSameFixedPoint) {
  const AccelerationCase& c = GetParam();
  const double fixedPoint = 1.0 / (1.0 - c.slope);
  const std::string settings = "stop: 1, tolerance: 1e-6, max_iterations: 400";
  const RunResult plain = run(loopModel(c.slope, 1, settings));
  const RunResult accelerated = run(loopModel(c.slope, 1, settings + ", acceleration: wegstein"));
  ASSERT_TRUE(plain.completed && accelerated.completed);
  EXPECT_EQ(plain.iterations[0], c.plainPasses);
  EXPECT_EQ(accelerated.iterations[0], c.acceleratedPasses);
  EXPECT_EQ(accelerated.nonConvergedSteps, 0);
  for (const RunResult* r : {&plain, &accelerated}) {
    EXPECT_NEAR(r->at("loop.y").values[0], fixedPoint, 2e-6 * fixedPoint / (1 - c.slope));
    EXPECT_LE(r->residual.value, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(Solver, Acceleration,
                         ::testing::Values(AccelerationCase{"WithinTheBounds", 0.5, 21, 4},
                                           AccelerationCase{"BoundCut", 0.9, 112, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Convergence, AnAccelerationThatIsNotKnownIsRefused) {
  try {
    parse(loopModel(0.5, 1, "stop: 1, acceleration: aitkin"));
    FAIL() << "the model was accepted";
  } catch (const vornax::sim::ModelError& e) {
    ASSERT_EQ(e.problems().size(), 1u);
    EXPECT_EQ(e.problems()[0].message, "acceleration is none or wegstein, not 'aitkin'");
  }
}

TEST_F(Convergence, AnExpressionGoingNonFiniteWarnsOncePerInput) {
  // 1/(time − 1) is infinite at t = 1 only; log(time − 3) is NaN at t = 0, 1, 2 and −inf at 3.
  const RunResult result = run(R"y(
simulation: {stop: 4}
units:
  - {name: src, type: 9002, inputs: ["1/(time - 1)", "log(time - 3)"]}
  - {name: dst, type: 9002, inputs: ["src.a_out * 0", 1]}
)y");
  ASSERT_TRUE(result.completed) << result.stopReason;
  std::vector<std::string> texts;
  for (const auto& entry : result.log) texts.push_back(entry.text);
  ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
  EXPECT_EQ(
      texts[0],
      "unit 1 'src' input 2 (b): the expression 'log(time - 3)' gives not a number at t = 0 h; the "
      "unit receives it as it is (warned once per input)");
  EXPECT_EQ(
      texts[1],
      "unit 1 'src' input 1 (a): the expression '1/(time - 1)' gives infinity at t = 1 h; the "
      "unit receives it as it is (warned once per input)");
  // inf · 0 read from an output at the same step.
  EXPECT_NE(texts[2].find(
                "unit 2 'dst' input 1 (a): the expression 'src.a_out * 0' gives not a number at "
                "t = 1 h"),
            std::string::npos)
      << texts[2];
  EXPECT_EQ(result.warnings, 3);
  EXPECT_TRUE(std::isinf(result.at("src.a_out").values[1]));  // passed on as it is
}

}  // namespace
