// The checks that catch common mistakes before a run: an input connected to a unit called later in
// the pass without an initial value (a warning, at check and at run), a port count parameter left
// out (a load error at the parameters, not a kernel error of the first call), and a bad input
// reported with its value and where it came from.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/kernel.h"
#include "kernel/sim/simulation.h"
#include "model_folder.h"

namespace {

class ModelChecks : public probes::SolverFolder {};

// Unit order: first (1), second (2). Each case connects second's or first's input a.
struct FirstPassCase {
  const char* name;
  const char* input;  // of unit `first`
  bool warned;
  const char* message;
};

void PrintTo(const FirstPassCase& c, std::ostream* out) {
  *out << c.name;
}

class FirstPass : public ModelChecks, public ::testing::WithParamInterface<FirstPassCase> {};

TEST_P(FirstPass, WarnsOfAConnectionToAUnitNotYetComputed) {
  const FirstPassCase& c = GetParam();
  const std::string model = std::string(R"y(simulation: {stop: 1}
units:
  - name: first
    type: 9002
    inputs:
      a: )y") + c.input + R"y(
      b: 1
  - {name: second, type: 9002, inputs: [first.a_out, 2]}
)y";
  const auto check = vornax::sim::checkModel(parse(model));
  ASSERT_TRUE(check.errors.empty()) << check.errors[0].format();
  if (!c.warned) {
    EXPECT_TRUE(check.warnings.empty()) << check.warnings[0].format();
    return;
  }
  ASSERT_EQ(check.warnings.size(), 1u);
  const auto& w = check.warnings[0];
  EXPECT_EQ(w.where.line, 6);
  EXPECT_EQ(w.unit, "first");
  EXPECT_NE(w.message.find(c.message), std::string::npos) << w.format();
  EXPECT_NE(w.fix.find("initial: ..."), std::string::npos) << w.format();
  // The run says it too, once, in its log.
  const auto result = run(model);
  EXPECT_EQ(result.warnings, 1);
  ASSERT_FALSE(result.log.empty());
  EXPECT_NE(result.log[0].text.find(c.message), std::string::npos) << result.log[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstPass,
    ::testing::Values(
        FirstPassCase{"LaterUnit", "second.a_out", true,
                      "input 1 (a) is connected to second.a_out, an output of unit 'second', "
                      "called later in each pass: the first computing call reads it before it is "
                      "computed"},
        FirstPassCase{"ItsOwnOutput", "first.a_out", true, "its own output"},
        FirstPassCase{"LaterUnitWithAnInitialValue", "{from: second.a_out, initial: 20}", false,
                      ""},
        FirstPassCase{"Constant", "20", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelChecks, AnEarlierUnitIsNoFirstPassProblem) {
  const auto check = vornax::sim::checkModel(parse(R"y(simulation: {stop: 1}
units:
  - {name: first, type: 9002, inputs: [1, 2]}
  - {name: second, type: 9002, inputs: [first.a_out, 2]}
)y"));
  EXPECT_TRUE(check.warnings.empty());
}

TEST_F(ModelChecks, APortCountParameterLeftOutIsALoadErrorAtTheParameters) {
  try {
    parse("simulation: {stop: 1}\nunits:\n  - name: header\n    type: 9004\n    inputs: [1]\n");
    FAIL() << "accepted";
  } catch (const vornax::sim::ModelError& e) {
    ASSERT_EQ(e.problems().size(), 1u) << e.what();
    const auto& p = e.problems()[0];
    EXPECT_EQ(p.where.line, 3);  // no parameters: the unit
    EXPECT_EQ(p.unit, "header");
    EXPECT_EQ(p.message,
              "the unit is given 0 parameters, but type 9004 (Ports probe) needs at least 1: "
              "parameter 1 (ports) gives the number of its ports (ports)");
    EXPECT_EQ(p.fix, "give the parameters (see 'vornax describe 9004')");
  }
}

TEST_F(ModelChecks, CountsAndNumbersReadWell) {
  const auto check =
      vornax::sim::checkModel(parse("simulation: {stop: 1}\nunits:\n  - {name: h, type: 9004, "
                                    "parameters: [0, 5], inputs: [1]}\n"));
  ASSERT_EQ(check.errors.size(), 1u);
  EXPECT_EQ(check.errors[0].message,
            "the unit is given 2 parameters, but type 9004 declared 1 at its first call");
  EXPECT_EQ(check.errors[0].fix, "give 1 parameter (see 'vornax describe 9004')");
  // 34 steps of 24/34 h: the step is said to six digits.
  const std::string model = R"y(simulation: {stop: 24, step: 0.7058823529411765}
units: [{name: c, type: 9002, inputs: [1, 2]}]
)y";
  const auto result = run(model);
  const std::string summary = vornax::sim::formatSummary(result, parse(model));
  EXPECT_NE(summary.find("35 of 35 steps computed (t = 0 to 24 h, step 0.705882 h)"),
            std::string::npos)
      << summary;
}

// The copy probe reports its input 2 bad at t = 1 h; where the value came from is added to its
// report, whatever the kind of source.
struct SourceCase {
  const char* name;
  const char* input;
  const char* context;
};

void PrintTo(const SourceCase& c, std::ostream* out) {
  *out << c.name;
}

class BadInputSources : public ModelChecks, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(BadInputSources, AreNamedWithTheValue) {
  write("p.csv", "time,p\n0,100\n2,300\n");
  probes::onCompute = [](int unit, double time) {
    if (unit == 2 && time == 1.0) vx::badInput(2, "The pressure is wrong.");
  };
  const auto result = run(std::string(R"y(simulation: {stop: 2}
units:
  - {name: src, type: 9002, inputs: [1, 250]}
  - name: use
    type: 9002
    inputs:
      a: 1
      b: )y") + GetParam().input +
                          "\n");
  ASSERT_FALSE(result.completed);
  const std::string expected = std::string("The pressure is wrong. [") + GetParam().context;
  EXPECT_NE(result.stopReason.find(expected), std::string::npos) << result.stopReason;
  EXPECT_NE(result.stopReason.find(path("model.yaml") + ":8]"), std::string::npos)
      << result.stopReason;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadInputSources,
    ::testing::Values(SourceCase{"Constant", "-5", "input 2 was -5 kPa, the constant given at "},
                      SourceCase{"Connection", "src.b_out",
                                 "input 2 was 250 kPa, connected to src.b_out at "},
                      SourceCase{"Expression", "\"100*time\"",
                                 "input 2 was 100 kPa, computed by the expression '100*time' at "},
                      SourceCase{"TimeSeries", "{file: p.csv, column: p, scale: 2}",
                                 "input 2 was 400 kPa, read from the time series '"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
