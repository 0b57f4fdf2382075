// The solver on small networks of probe components: the order of calls, successive substitution
// on loops with known fixed points, the two tolerance modes, a loop that cannot converge, fatal
// reports at start time and mid-run, time-series and expression inputs, initial values, two units
// of one type, the checks after the first call, the results file and the summary.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "framework/kernel_api.h"
#include "kernel/sim/simulation.h"
#include "model_folder.h"
#include "probes.h"

namespace {

namespace fs = std::filesystem;
using vornax::CallKind;
using vornax::sim::Model;
using vornax::sim::RunResult;

class Solver : public probes::SolverFolder {};

// The loop x ← y, y = 0.5·x + 1 has the fixed point 2. From the start-time output y = 0 the
// inputs of passes 2, 3, … are x_k = 2 − 2^(2−k): the change 2^(2−k) first falls within the
// relative tolerance 1e-3·x_k at k = 11 (2^−9 = 0.00195 ≤ 0.001998; at k = 10, 0.0039 > 0.001996),
// and within the absolute tolerance 0.01 at k = 9 (2^−7 = 0.0078; at k = 8, 0.0156).
constexpr const char* kHalfLoop = R"y(
units:
  - name: half
    type: 9001
    parameters: [0.5, 1]
    inputs: [{from: half.y, initial: 0}]
)y";

struct ToleranceCase {
  const char* name;
  double tolerance;
  int passesOfFirstStep;
};

void PrintTo(const ToleranceCase& c, std::ostream* out) {
  *out << c.name;
}

class ToleranceModes : public Solver, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(ToleranceModes, FindTheFixedPointOfALoop) {
  const ToleranceCase& c = GetParam();
  const RunResult result =
      run(fmt::format("simulation: {{stop: 2, tolerance: {}}}\n", c.tolerance) + kHalfLoop);
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.iterations.size(), 3u);
  EXPECT_EQ(result.iterations[0], c.passesOfFirstStep);
  // Later steps start from the converged value: two passes, the second one unchanged.
  EXPECT_EQ(result.iterations[1], 2);
  EXPECT_EQ(result.iterations[2], 2);
  const double y = result.at("half.y").values[0];
  EXPECT_EQ(y, 2.0 - std::ldexp(1.0, 1 - c.passesOfFirstStep));  // y = 0.5·x_k + 1
  EXPECT_EQ(result.nonConvergedSteps, 0);
  EXPECT_EQ(result.warnings, 0);
}

INSTANTIATE_TEST_SUITE_P(Solver, ToleranceModes,
                         ::testing::Values(ToleranceCase{"Relative", 1e-3, 11},
                                           ToleranceCase{"Absolute", -0.01, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Solver, RunsTheCallSequence) {
  const RunResult result = run(R"y(
simulation: {start: 0, stop: 1, step: 1}
units:
  - {name: five, type: 9001, parameters: [0, 5], inputs: [0]}
  - {name: copy, type: 9002, inputs: [{from: five.y, allow_unit_mismatch: true}, "10*time"]}
)y");
  ASSERT_TRUE(result.completed) << result.stopReason;
  using K = CallKind;
  std::vector<std::pair<int, K>> sequence;
  for (const auto& e : probes::events) sequence.emplace_back(e.unit, e.kind);
  const std::vector<std::pair<int, K>> expected = {
      {1, K::VersionSigning}, {2, K::VersionSigning}, {1, K::FirstCall},
      {2, K::FirstCall},      {1, K::StartTime},      {2, K::StartTime},  //
      {1, K::Iteration},      {2, K::Iteration},      {1, K::Iteration},
      {2, K::Iteration},      {1, K::EndOfStep},      {2, K::EndOfStep},  // t = 0
      {1, K::Iteration},      {2, K::Iteration},      {1, K::Iteration},
      {2, K::Iteration},      {1, K::EndOfStep},      {2, K::EndOfStep},  // t = 1
      {1, K::LastCall},       {2, K::LastCall}};
  EXPECT_EQ(sequence, expected);
  // The end of step sees the converged inputs of its own step.
  const auto ends = probes::eventsOf(K::EndOfStep, 2);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0].inputs, (std::vector<double>{5.0, 0.0}));
  EXPECT_EQ(ends[1].inputs, (std::vector<double>{5.0, 10.0}));
  EXPECT_EQ(ends[1].time, 1.0);
  EXPECT_EQ(result.times, (std::vector<double>{0.0, 1.0}));
}

TEST_F(Solver, WarnsOnceForEachStepThatDoesNotConvergeAndGoesOn) {
  // y = 1 − x fed back to x flips between 0 and 1 for ever.
  const RunResult result = run(R"y(
simulation: {stop: 2, max_iterations: 6}
units:
  - {name: flip, type: 9001, parameters: [-1, 1], inputs: [{from: flip.y, initial: 0}]}
)y");
  EXPECT_TRUE(result.completed);
  EXPECT_EQ(result.nonConvergedSteps, 3);
  EXPECT_EQ(result.warnings, 3);
  EXPECT_EQ(result.iterations, (std::vector<int>{6, 6, 6}));
  ASSERT_EQ(result.log.size(), 3u);
  const auto& warning = result.log[0];
  EXPECT_EQ(warning.severity, "WARNING");
  EXPECT_EQ(warning.time_h, 0.0);
  EXPECT_NE(warning.text.find("did not converge in 6 iterations"), std::string::npos)
      << warning.text;
  // Pass 5 gave x = 0, pass 6 x = 1.
  EXPECT_NE(warning.text.find("unit 1 'flip' input 1 (x): 0 then 1"), std::string::npos)
      << warning.text;
  EXPECT_EQ(result.log[2].time_h, 2.0);
  // The step ends on the last pass: y = 1 − 1.
  EXPECT_EQ(result.at("flip.y").values, (std::vector<double>{0.0, 0.0, 0.0}));
}

void reportFatal(const char* text) {
  const int number = -1, unit = GETCURRENTUNIT(), type = GETCURRENTTYPE();
  MESSAGES(&number, text, "FATAL", &unit, &type, std::strlen(text), 5);
}

TEST_F(Solver, AFatalReportMidRunKeepsTheStepsBeforeIt) {
  probes::onCompute = [](int unit, double time) {
    if (unit == 2 && time == 3.0) reportFatal("The probe broke.");
  };
  vornax::sim::RunOptions options;
  options.resultsFile = path("results.csv");
  options.logFile = path("run.log");
  const RunResult result = run(R"y(
simulation: {stop: 10}
units:
  - {name: a, type: 9002, inputs: ["time", 1]}
  - {name: b, type: 9002, inputs: [a.a_out, a.b_out]}
  - {name: c, type: 9002, inputs: [b.a_out, b.b_out]}
outputs: {record: [b.a_out]}
)y",
                               options);
  EXPECT_FALSE(result.completed);
  EXPECT_NE(result.stopReason.find("during the computing calls"), std::string::npos);
  EXPECT_NE(result.stopReason.find("unit 2 'b' (type 9002): FATAL, message: The probe broke."),
            std::string::npos)
      << result.stopReason;
  EXPECT_EQ(result.times, (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(result.errors, 1);
  // The run stopped right after b's call: c was not called at t = 3, nobody had an end of step at
  // t = 3, and every unit had its last call.
  EXPECT_EQ(probes::eventsOf(CallKind::Iteration, 3).back().time, 2.0);
  for (int unit = 1; unit <= 3; ++unit) {
    EXPECT_EQ(probes::eventsOf(CallKind::EndOfStep, unit).size(), 3u);
    EXPECT_EQ(probes::eventsOf(CallKind::LastCall, unit).size(), 1u);
  }
  std::ifstream csv(path("results.csv"));
  std::stringstream text;
  text << csv.rdbuf();
  EXPECT_EQ(text.str(), "time [h],b.a_out [°C]\n0,0\n1,1\n2,2\n");
  std::ifstream log(path("run.log"));
  std::stringstream logText;
  logText << log.rdbuf();
  EXPECT_NE(logText.str().find("t = 3 h, computing call, unit 2 'b' (type 9002): FATAL, message: "
                               "The probe broke."),
            std::string::npos)
      << logText.str();
}

TEST_F(Solver, AFatalReportAtStartTimeFinishesTheRoundThenStops) {
  probes::onStartTime = [](int unit) {
    if (unit == 1) {
      const int index = 1;
      FOUNDBADPARAMETER(&index, "Fatal", "Parameter 1 is bad.", 5, 19);
    }
  };
  const RunResult result = run(R"y(
simulation: {stop: 4}
units:
  - {name: a, type: 9001, parameters: [1, 1], inputs: [1]}
  - {name: b, type: 9001, parameters: [1, 1], inputs: [1]}
)y");
  EXPECT_FALSE(result.completed);
  EXPECT_NE(result.stopReason.find("at start time"), std::string::npos);
  EXPECT_TRUE(result.times.empty());
  EXPECT_EQ(probes::eventsOf(CallKind::StartTime).size(), 2u);
  EXPECT_TRUE(probes::eventsOf(CallKind::Iteration).empty());
  EXPECT_EQ(probes::eventsOf(CallKind::LastCall).size(), 2u);
  ASSERT_EQ(result.log.size(), 1u);
  EXPECT_EQ(result.log[0].what, "bad parameter 1");
  EXPECT_EQ(result.log[0].unitName, "a");
}

TEST_F(Solver, ReadsTimeSeriesAndExpressionsOfTime) {
  write("load.csv", "hour,flow\n0,10\n2,30\n4,20\n");
  const RunResult result = run(R"y(
simulation: {stop: 4}
units:
  - name: probe
    type: 9002
    inputs:
      a: {file: load.csv, column: flow}
      b: "1000 + 500*sin(2*pi*time/24)"
  - name: scaled
    type: 9002
    inputs: [{file: load.csv, column: flow, scale: 0.5}, "2*probe.b_out - time"]
)y");
  ASSERT_TRUE(result.completed) << result.stopReason;
  // Linear between the rows at 0, 2 and 4 h.
  EXPECT_EQ(result.at("probe.a_out").values, (std::vector<double>{10, 20, 30, 25, 20}));
  EXPECT_EQ(result.at("scaled.1").values, (std::vector<double>{5, 10, 15, 12.5, 10}));
  const auto& b = result.at("probe.b_out").values;
  const auto& b2 = result.at("scaled.b_out").values;
  for (int k = 0; k <= 4; ++k) {
    const double expected = 1000 + 500 * std::sin(2 * std::numbers::pi * k / 24);
    EXPECT_NEAR(b[k], expected, 1e-9);
    EXPECT_NEAR(b2[k], 2 * expected - k, 1e-9);
  }
  EXPECT_NEAR(b[2], 1250.0, 1e-9);  // sin(π/6) = 1/2
}

TEST_F(Solver, HandsTheListedDataFilesToTheKernel) {
  fs::create_directories(dir_ / "data");
  write("data/line.dat", "variables 1\ndependents 1\nx1: 0 10\n100\n200\n");
  const RunResult result = run(R"y(
simulation: {stop: 0}
data_files: {12: data/line.dat}
units:
  - {name: t, type: 9005, parameters: [12, 2], inputs: [2.5]}
)y");
  ASSERT_TRUE(result.completed) << result.stopReason;
  EXPECT_DOUBLE_EQ(result.at("t.1").values[0], 125.0);
}

TEST_F(Solver, InitialValuesHoldUntilTheSourceHasComputed) {
  const RunResult result = run(R"y(
simulation: {stop: 0}
units:
  - name: half
    type: 9001
    parameters: [0.5, 1]
    inputs: [{from: half.y, initial: 2}]
  - name: copy
    type: 9002
    inputs: [{value: 7, initial: 3}, 1]
)y");
  ASSERT_TRUE(result.completed);
  // Started at its fixed point, the loop converges in the least number of passes.
  EXPECT_EQ(result.iterations, (std::vector<int>{2}));
  EXPECT_EQ(result.at("half.y").values[0], 2.0);
  const auto start = probes::eventsOf(CallKind::StartTime);
  EXPECT_EQ(start[0].inputs, (std::vector<double>{2.0}));
  EXPECT_EQ(start[1].inputs, (std::vector<double>{3.0, 1.0}));
  EXPECT_EQ(probes::eventsOf(CallKind::Iteration, 2)[0].inputs, (std::vector<double>{7.0, 1.0}));
}

TEST_F(Solver, TwoUnitsOfOneTypeKeepTheirOwnParameters) {
  // The linear probe keeps its parameters in storage shared by its units and re-reads them only
  // when the kernel says they may belong to another unit.
  const RunResult result = run(R"y(
simulation: {stop: 1}
units:
  - {name: p, type: 9001, parameters: [2, 1], inputs: [3]}
  - {name: q, type: 9001, parameters: [-1, 10], inputs: [p.y]}
)y");
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.at("p.y").values, (std::vector<double>{7, 7}));
  EXPECT_EQ(result.at("q.y").values, (std::vector<double>{3, 3}));
}

TEST_F(Solver, ChecksTheDeclarationsAfterTheFirstCall) {
  const Model model = parse(R"y(
simulation: {stop: 1}
units:
  - {name: lin, type: 9001, parameters: [1, 2, 3], inputs: [1, 2]}
  - {name: src, type: 9002, inputs: [1, 2]}
  - {name: dst, type: 9002, inputs: [src.b_out, src.7]}
  - {name: ok, type: 9002, inputs: [src.a_out, {from: src.a_out, allow_unit_mismatch: true}]}
  - {name: raw, type: 9003, inputs: [src.b_out]}
  - {name: gap, type: 9002, inputs: {b: 1}}
)y");
  const vornax::sim::CheckResult check = vornax::sim::checkModel(model);
  ASSERT_EQ(check.errors.size(), 5u);
  EXPECT_EQ(check.errors[0].unit, "lin");
  EXPECT_EQ(check.errors[0].message,
            "the unit is given 3 parameters, but type 9001 declared 2 at its first call");
  EXPECT_EQ(check.errors[1].message,
            "the unit is given 2 inputs, but type 9001 declared 1 at its first call");
  // The counts of every unit first, then the connections.
  EXPECT_EQ(check.errors[2].unit, "gap");
  EXPECT_EQ(check.errors[2].message,
            "the unit is given 1 input, but type 9002 declared 2 at its first call; not given: "
            "input 1 (a)");
  EXPECT_EQ(check.errors[3].unit, "dst");
  EXPECT_EQ(check.errors[3].message,
            "input 1 (a), unit code \"TE1\", is connected to src.b_out, unit code \"PR2\"");
  EXPECT_NE(check.errors[3].fix.find("{from: src.b_out, allow_unit_mismatch: true}"),
            std::string::npos);
  EXPECT_EQ(check.errors[3].where.line, 6);
  EXPECT_EQ(check.errors[4].message,
            "input 2 (b): unit 'src' (type 9002) has 2 outputs, so there is no output 7");
  ASSERT_EQ(check.warnings.size(), 2u);
  EXPECT_EQ(check.warnings[0].unit, "raw");
  EXPECT_EQ(check.warnings[0].message, "type 9003 declared no unit code for input 1");
  EXPECT_EQ(check.warnings[1].message, "type 9003 declared no unit code for output 1");
  // Only the first-call round and the last call: no start time after failed checks.
  EXPECT_TRUE(probes::eventsOf(CallKind::StartTime).empty());
  EXPECT_EQ(probes::eventsOf(CallKind::LastCall).size(), 6u);
  EXPECT_THROW(vornax::sim::run(model), vornax::sim::ModelError);
}

TEST_F(Solver, CheckMakesNoComputingCall) {
  const vornax::sim::CheckResult check = vornax::sim::checkModel(
      parse("simulation: {stop: 5}\nunits: [{name: a, type: 9002, inputs: [1, 2]}]\n"));
  EXPECT_TRUE(check.ok());
  std::vector<CallKind> kinds;
  for (const auto& e : probes::events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<CallKind>{CallKind::VersionSigning, CallKind::FirstCall,
                                          CallKind::StartTime, CallKind::LastCall}));
}

TEST_F(Solver, RecordsExpressionsAndComputesTheSummary) {
  // a = time for t = 0…4: min 0, max 4, mean 2, integral 8 (trapezoids of width 1). b = 3.
  const RunResult result = run(R"y(
simulation: {stop: 4}
units:
  - {name: a, type: 9002, inputs: ["time", 3]}
outputs:
  record:
    - a.*
    - {name: doubled, expression: "2*a.a_out", unit: TE1}
summary:
  - {name: ratio, expression: "integral(a.a_out) / integral(a.b_out)"}
  - {name: spread, expression: "max(doubled) - min(a.1) + last(a.b_out) - first(a.a_out) + duration"}
)y");
  ASSERT_TRUE(result.completed);
  ASSERT_EQ(result.series.size(), 3u);  // a.a_out, a.b_out, doubled: a.1 is a.a_out
  const auto& a = result.at("a.a_out").statistics;
  EXPECT_EQ(a.min, 0.0);
  EXPECT_EQ(a.max, 4.0);
  EXPECT_EQ(a.mean, 2.0);
  EXPECT_EQ(a.integral, 8.0);
  EXPECT_EQ(result.at("a.2").statistics.integral, 12.0);
  EXPECT_EQ(result.at("doubled").values, (std::vector<double>{0, 2, 4, 6, 8}));
  EXPECT_EQ(result.at("doubled").header(), "doubled [°C]");
  EXPECT_DOUBLE_EQ(result.summaryValue("ratio"), 8.0 / 12.0);
  EXPECT_DOUBLE_EQ(result.summaryValue("spread"), 8.0 - 0.0 + 3.0 - 0.0 + 4.0);
  EXPECT_THROW(result.at("a.c_out"), std::out_of_range);
}

}  // namespace
