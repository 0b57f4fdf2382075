// Overrides of a loaded model: what each kind of key changes, what is refused (the model is then
// left as it was, and the problem names the override), and that a run shows them in its summary
// and log.
#include "kernel/sim/overrides.h"

#include <gtest/gtest.h>

#include "model_folder.h"

namespace {

using vornax::sim::Acceleration;
using vornax::sim::applyOverride;
using vornax::sim::InputSource;
using vornax::sim::Model;
using vornax::sim::ModelError;

// lin: y = a·x + b with a = 2, b = 1, x = 3; feed takes its input a from lin and b from a file.
constexpr const char* kModel = R"y(
simulation: {start: 0, stop: 24, step: 1}
units:
  - name: lin
    type: 9001
    parameters: [2, 1]
    inputs: [3]
  - name: feed
    type: 9002
    inputs:
      a: {from: lin.y, allow_unit_mismatch: true}
      b: {file: load.csv, column: pressure}
  - name: header
    type: 9004
    parameters: [2]
    inputs: {base: 1, port1_flow: 10, port2_flow: "2*time"}
outputs:
  record: [lin.y]
)y";

// The constructor writes load.csv before a test body parses the model, because input b of feed
// refers to that file. The base class has already made the folder by then, so write() has a place
// to put it.
class Overrides : public probes::SolverFolder {
 protected:
  // The rows at 0 h and 48 h set how far a run may reach: simulation.stop=48 is accepted below,
  // and 49 is refused as beyond the series.
  Overrides() { write("load.csv", "time,pressure\n0,500\n48,600\n"); }
  // Each call parses the text again, so a test can change its model freely and take a second
  // load() as the untouched reference.
  Model load() const { return parse(kModel); }
};

// The overrides pile up on one model, each applied to the result of those before it, and the
// values are read back only at the end.
TEST_F(Overrides, ChangeSettingsParametersAndConstantInputsByNameOrNumber) {
  Model model = load();
  applyOverride(model, "simulation.stop=48");
  // Key and value may also be passed as two arguments; this form is recorded in model.overrides
  // like the others.
  applyOverride(model, "simulation.step", "0.5");
  // The spaces around the key and the value are dropped, as the recorded text checked at the end
  // shows.
  applyOverride(model, " simulation.acceleration = wegstein ");
  applyOverride(model, "simulation.tolerance=-1e-6");
  applyOverride(model, "simulation.max_iterations=7");
  applyOverride(model, "lin.a=4");
  // Numbers in keys count from 1, so parameter2 is parameters[1].
  applyOverride(model, "lin.parameter2=-2.5");
  applyOverride(model, "lin.x=8");
  applyOverride(model, "header.input1=6");
  applyOverride(model, "header.parameter1=2.2");  // still two ports
  applyOverride(model, "simulation.dead_state.temperature=25");
  EXPECT_EQ(model.simulation.stop_h, 48.0);
  // 48 h / 0.5 h = 96 steps, which needs both overrides: either one alone would give 48.
  EXPECT_EQ(model.simulation.stepCount(), 96);
  EXPECT_EQ(model.simulation.acceleration, Acceleration::Wegstein);
  EXPECT_EQ(model.simulation.tolerance, -1e-6);
  EXPECT_EQ(model.simulation.maxIterations, 7);
  EXPECT_EQ(model.units[0].parameters, (std::vector<double>{4.0, -2.5}));
  EXPECT_EQ(model.units[0].inputs[0].constant, 8.0);
  EXPECT_EQ(model.units[2].inputs[0].constant, 6.0);
  // The input's origin becomes the override itself, so a later problem with this value points
  // there and not to a line of the model file.
  EXPECT_EQ(model.units[2].inputs[0].where.file, "override 'header.input1=6'");
  ASSERT_TRUE(
      model.simulation.deadState.has_value());  // the model has none: the pressure's default
  EXPECT_EQ(model.simulation.deadState->temperature_C, 25.0);
  EXPECT_EQ(model.simulation.deadState->pressure_kPa, 101.325);
  // One entry for each of the eleven different keys, in the order applied.
  EXPECT_EQ(model.overrides.size(), 11u);
  EXPECT_EQ(model.overrides[2], "simulation.acceleration=wegstein");
}

// An input missing from the file has no entry in inputs, so the override has to append one with
// its number, name and kind, not just set a value.
TEST_F(Overrides, OfAnInputTheFileLeavesOutMakeItAConstant) {
  Model model =
      parse("simulation: {stop: 2}\nunits:\n  - {name: copy, type: 9002, inputs: {a: 1}}\n");
  applyOverride(model, "copy.b=250");
  ASSERT_EQ(model.units[0].inputs.size(), 2u);
  EXPECT_EQ(model.units[0].inputs[1].kind, InputSource::Kind::Constant);
  EXPECT_EQ(model.units[0].inputs[1].number, 2);
  EXPECT_EQ(model.units[0].inputs[1].name, "b");
  EXPECT_EQ(model.units[0].inputs[1].constant, 250.0);
}

// The record holds one entry per key: the second lin.a replaces the first, so a summary shows only
// the value in force.
TEST_F(Overrides, OfTheSameKeyKeepTheLastValue) {
  Model model = load();
  applyOverride(model, "lin.a=4");
  applyOverride(model, "lin.a=5");
  EXPECT_EQ(model.units[0].parameters[0], 5.0);
  EXPECT_EQ(model.overrides, (std::vector<std::string>{"lin.a=5"}));
}

// One refused assignment and the problem expected for it. The name becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct RefusedOverride {
  const char* name;
  const char* assignment;
  // Compared whole, so an empty string demands a problem that names no unit, as for simulation
  // keys or the unknown unit boiler.
  const char* unit;
  const char* message;  // part of the message
  const char* fix;      // part of the fix
};

// GoogleTest finds this by the argument's type and prints the assignment in place of the struct's
// raw bytes.
void PrintTo(const RefusedOverride& c, std::ostream* out) {
  *out << c.assignment;
}

class RefusedOverrides : public Overrides, public ::testing::WithParamInterface<RefusedOverride> {};

TEST_P(RefusedOverrides, NameTheOverrideAndLeaveTheModelAsItWas) {
  const RefusedOverride& c = GetParam();
  Model model = load();
  // Parsed separately and not copied from model, so the two share nothing that a half-applied
  // override could change in both.
  const Model before = load();
  try {
    applyOverride(model, c.assignment);
    // FAIL returns from the test, so an accepted override never reaches the comparisons below.
    FAIL() << "accepted " << c.assignment;
  } catch (const ModelError& e) {
    // Must stop the test on failure, since problems()[0] is read next.
    ASSERT_EQ(e.problems().size(), 1u);
    const auto& p = e.problems()[0];
    EXPECT_EQ(p.where.file, std::string("override '") + c.assignment + "'") << p.format();
    EXPECT_EQ(p.unit, c.unit) << p.format();
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.format();
    EXPECT_NE(p.fix.find(c.fix), std::string::npos) << p.format();
  }
  EXPECT_EQ(model.simulation.stop_h, before.simulation.stop_h);
  EXPECT_EQ(model.simulation.step_h, before.simulation.step_h);
  // The model file sets no dead state, so a refused dead_state key must not leave one behind.
  EXPECT_EQ(model.simulation.deadState.has_value(), before.simulation.deadState.has_value());
  for (std::size_t u = 0; u < model.units.size(); ++u) {
    EXPECT_EQ(model.units[u].parameters, before.units[u].parameters);
    EXPECT_EQ(model.units[u].inputs.size(), before.units[u].inputs.size());
  }
  // A refused override is not recorded either, or a summary would show a value the run never used.
  EXPECT_TRUE(model.overrides.empty());
}

// Some limits follow from the 24 h run. A step of 0.7 h gives 24 / 0.7 = 34.3 steps, so the fix
// offers 24 / 34 = 0.705882 h; a step of 1e-7 h would need 240000000 steps, above the 100000000
// allowed. For the port count, 3 is refused where 2.2 was accepted above.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOverrides,
    ::testing::Values(
        RefusedOverride{"NoEquals", "lin.a", "", "KEY=VALUE", "turbine.isentropic_efficiency=0.9"},
        RefusedOverride{"NoDot", "stop=48", "", "not a key of the model", "simulation.KEY"},
        RefusedOverride{"UnknownUnit", "boiler.a=1", "", "no unit 'boiler'", "lin, feed, header"},
        RefusedOverride{"UnknownName", "lin.c=1", "lin", "neither a parameter nor an input",
                        "a, b"},
        RefusedOverride{"ParameterBeyondTheFile", "lin.parameter3=1", "lin",
                        "gives the unit 2 parameters", "add the parameter"},
        RefusedOverride{"NotANumber", "lin.a=fast", "lin", "must be a number, not 'fast'", "2.5"},
        RefusedOverride{"NotFinite", "lin.x=nan", "lin", "not a finite number", "finite"},
        RefusedOverride{"ConnectedInput", "feed.a=1", "feed", "connected to lin.y",
                        "where the input comes from"},
        RefusedOverride{"ExpressionInput", "header.port2_flow=1", "header", "expression '2*time'",
                        "where the input comes from"},
        RefusedOverride{"SeriesInput", "feed.input2=1", "feed", "time series", "model file"},
        RefusedOverride{"PortCount", "header.parameter1=3", "header", "sets a number of ports",
                        "count in the model file"},
        RefusedOverride{"RunBeyondTheSeries", "simulation.stop=49", "feed", "covers 0 to 48 h",
                        "extend the file"},
        RefusedOverride{"StopBeforeStart", "simulation.stop=-1", "", "lies before the start",
                        "at or after"},
        RefusedOverride{"StepNotDividing", "simulation.step=0.7", "", "does not divide",
                        "such as 0.705882 h"},
        RefusedOverride{"ZeroStep", "simulation.step=0", "", "must be above 0", "step such as"},
        RefusedOverride{"TooFewIterations", "simulation.max_iterations=1", "", "second pass",
                        "at least 2"},
        RefusedOverride{"FractionalIterations", "simulation.max_iterations=2.5", "", "whole number",
                        "whole number"},
        RefusedOverride{
            "IterationsBeyondTheLargestWholeNumber", "simulation.max_iterations=2000000000", "",
            "max_iterations is 2000000000, beyond the largest whole number", "at most 1000000000"},
        RefusedOverride{"MoreStepsThanARunTakes", "simulation.step=1e-7", "",
                        "a run takes at most 100000000 steps", "a step of at least"},
        RefusedOverride{"UnknownAcceleration", "simulation.acceleration=fast", "",
                        "none or wegstein", "wegstein"},
        RefusedOverride{"UnknownSetting", "simulation.finish=3", "", "not a key of the simulation",
                        "start, stop, step"},
        RefusedOverride{"DeadStateAtNoPressure", "simulation.dead_state.pressure=0", "",
                        "the dead-state pressure 0 kPa must be above 0", "dead_state:"},
        RefusedOverride{"DeadStateBelowAbsoluteZero", "simulation.dead_state.temperature=-300", "",
                        "-300 °C is not a temperature of surroundings", "dead_state:"}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the library's run on the changed model, because the fixture's run() takes YAML text and
// would parse it afresh without the overrides.
TEST_F(Overrides, AreUsedByTheRunAndShownInItsSummaryAndLog) {
  Model model = load();
  applyOverride(model, "lin.a=4");
  applyOverride(model, "simulation.stop=2");
  vornax::sim::RunOptions options;
  options.logFile = path("run.log");
  const vornax::sim::RunResult result = vornax::sim::run(model, options);
  ASSERT_TRUE(result.completed) << result.stopReason;
  // Stop 2 h with step 1 h computes t = 0, 1 and 2 h, hence three equal values.
  EXPECT_EQ(result.at("lin.y").values, (std::vector<double>{13, 13, 13}));  // 4·3 + 1
  // Entries stand in the order applied, separated by a space; the log carries the same line behind
  // "# ".
  const std::string line = "overrides: lin.a=4 simulation.stop=2";
  EXPECT_NE(vornax::sim::formatSummary(result, model).find(line), std::string::npos);
  EXPECT_NE(read("run.log").find("# " + line + "\n"), std::string::npos) << read("run.log");
}

}  // namespace
