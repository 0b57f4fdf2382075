// `vornax run`, `check`, `describe` and `list` as a person uses them: the files a run writes, the
// summary, and a non-zero exit whose last line gives the reason when a model is broken or a run
// stops on a fatal report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_vornax.h"

namespace {

namespace fs = std::filesystem;

using vornax::testing::Outcome;
using vornax::testing::vornax;

// Each test runs the command through the helper of run_vornax.h, then judges its exit status, its
// output and the files it left. The fixture gives a test its own folder, where models and data are
// written before the command starts and results are read back afterwards. Refusals builds on that
// fixture and takes its cases from a table, in which the word MODEL stands for a path known only
// once the folder exists. Tests that read result files check the exit status first where success
// is expected, so that a failed run is reported with its own output.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. The row
// counts below therefore also require that the last row is ended.
int countLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// GoogleTest builds a new fixture object for each test, so the folder is made before the test body
// and removed after it, also when an assertion fails.
class ModelCommands : public ::testing::Test {
 protected:
  ModelCommands() {
    // Named after the running test, so that tests do not share files. For a parameterized test the
    // name holds a slash, as in ExitWithOneLineReason/UnknownType, which makes two folder levels;
    // create_directories makes both.
    dir = fs::path(::testing::TempDir()) /
          (std::string("vornax_cli_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed never reached the destructor; its leftovers must not pass for results
    // of this one.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~ModelCommands() override { fs::remove_all(dir); }
  // The stream is a temporary that closes at the end of its statement, so the file is complete on
  // disk before the path is handed to a command.
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

const std::string kExample = std::string(VORNAX_SOURCE_DIR) + "/examples/valves/valves.yaml";

TEST_F(ModelCommands, RunWritesResultsLogAndSummary) {
  const fs::path csv = dir / "out.csv";
  const fs::path log = dir / "out.log";
  const Outcome out = vornax("run " + kExample + " -o " + csv.string() + " --log " + log.string());
  ASSERT_EQ(out.status, 0) << out.output;
  const std::string results = readFile(csv);
  EXPECT_EQ(countLines(results), 1 + 49);  // header, then t = 0, 1, ..., 48
  // The whole header is compared, so the order of the recorded outputs and the unit in brackets
  // after each name are part of what is tested.
  EXPECT_EQ(results.substr(0, results.find('\n')),
            "time [h],hp_valve.outlet_temperature [°C],mp_valve.outlet_temperature [°C],"
            "lp_valve.outlet_temperature [°C],lp_valve.outlet_pressure [kPa],"
            "lp_valve.outlet_flow [kg/h],station_drop [kPa],heat_rate [kJ/h]");
  EXPECT_NE(readFile(log).find("# vornax run of"), std::string::npos);
  // 1.5 h × the sum of neighbouring three-hourly flows of load.csv.
  EXPECT_NE(out.output.find("steam_delivered = 289200 kg"), std::string::npos) << out.output;
  EXPECT_NE(out.output.find("warnings: 0, errors: 0, non-converged steps: 0"), std::string::npos);
}

TEST_F(ModelCommands, RunWithOverridesUsesAndReportsThem) {
  const fs::path csv = dir / "out.csv";
  const Outcome out = vornax("run " + kExample + " -o " + csv.string() +
                             " --set lp_valve.desired_outlet_pressure=300 --stop 24");
  ASSERT_EQ(out.status, 0) << out.output;
  EXPECT_NE(out.output.find("overrides: lp_valve.desired_outlet_pressure=300 simulation.stop=24"),
            std::string::npos)
      << out.output;
  const std::string results = readFile(csv);
  // Stopping at 24 h with steps of 1 h leaves t = 0, 1, ..., 24: 25 rows below the header.
  EXPECT_EQ(countLines(results), 1 + 25);
  // The last row's outlet pressure of the low-pressure valve: the overridden set point.
  const std::string last = results.substr(results.rfind('\n', results.size() - 2) + 1);
  // The search for the last row starts one character before the final newline; starting on it
  // would leave an empty string. The commas on both sides keep 300 from matching inside a longer
  // number such as 1300.
  EXPECT_NE(last.find(",300,"), std::string::npos) << last;
}

// The steam property cache changes only the time a run takes: switched off, a steam plant writes
// byte for byte the same results (numbers in their shortest exact form, so the same bits).
TEST_F(ModelCommands, RunWithoutThePropertyCacheWritesTheSameResults) {
  const std::string rankine = std::string(VORNAX_SOURCE_DIR) + "/examples/rankine/rankine.yaml";
  const fs::path cached = dir / "cached.csv";
  const fs::path uncached = dir / "uncached.csv";
  const Outcome with = vornax("run " + rankine + " --stop 12 -q -o " + cached.string());
  const Outcome without =
      vornax("run " + rankine + " --stop 12 -q --no-property-cache -o " + uncached.string());
  ASSERT_EQ(with.status, 0) << with.output;
  ASSERT_EQ(without.status, 0) << without.output;
  // Checked before the comparison, because two files that both lacked their rows would also be
  // equal.
  EXPECT_EQ(countLines(readFile(uncached)), 1 + 13);
  EXPECT_EQ(readFile(uncached), readFile(cached));
}

TEST_F(ModelCommands, RunStoppedByAFatalReportKeepsItsRowsAndSaysWhy) {
  // The flow turns negative at t = 2 h. The rows at 0 and 1 h are good, so exactly two steps
  // complete before the stop, and the row at 4 h is not reached.
  write("flow.csv", "time,flow\n0,100\n1,50\n2,-10\n4,100\n");
  const std::string model = write("model.yaml", R"y(
simulation: {stop: 4}
units:
  - name: valve
    type: 596
    inputs: [200, {file: flow.csv, column: flow}, 1000, 2900, 500]
outputs: {record: [valve.outlet_flow]}
)y");
  const fs::path csv = dir / "out.csv";
  const Outcome out = vornax("run " + model + " -q -o " + csv.string());
  EXPECT_EQ(out.status, 1) << out.output;
  EXPECT_EQ(out.lastLine(),
            "vornax: the run stopped during the computing calls: t = 2 h, computing call, unit 1 "
            "'valve' (type 596): Fatal, bad input 2 (inlet_flow): The inlet flow rate of the steam "
            "is negative. [input 2 was -10 kg/h, read from the time series '" +
                (dir / "flow.csv").string() + "', column 'flow', given at " + model +
                ":6] (2 steps completed before)");
  // Compares the whole file: the two completed rows must have been written out, and the failing
  // step must leave no partial row.
  EXPECT_EQ(readFile(csv), "time [h],valve.outlet_flow [kg/h]\n0,100\n1,50\n");
}

// One command that must be refused. The word MODEL may also stand in the two expected texts; yaml
// is empty for a command that reads no model.
struct Refusal {
  const char* name;
  const char* command;  // MODEL stands for the model file written from `yaml`
  const char* yaml;
  const char* output;  // part of the output
  const char* lastLine;
};

// GoogleTest finds this by the argument's type and shows the case name in failure reports instead
// of the struct's bytes.
void PrintTo(const Refusal& r, std::ostream* out) {
  *out << r.name;
}

// ModelCommands does not derive from TestWithParam, so the parameter interface is added beside it;
// the folder and write() stay available.
class Refusals : public ModelCommands, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, ExitWithOneLineReason) {
  const Refusal& r = GetParam();
  std::string command = r.command;
  const std::string model = write("model.yaml", r.yaml);
  // Replaces every MODEL, since a command may hold several: "-o MODEL.csv" puts the results beside
  // the model in the test's folder. The search resumes after the inserted path; otherwise a path
  // that itself contains the word would be replaced without end.
  for (auto at = command.find("MODEL"); at != std::string::npos; at = command.find("MODEL", at)) {
    command.replace(at, 5, model);
    at += model.size();
  }
  const Outcome out = vornax(command);
  EXPECT_EQ(out.status, 1) << out.output;
  std::string expectedLast = r.lastLine;
  // One replacement is enough here, as no expected text in the table holds the word twice. Some do
  // not hold it at all, hence the test.
  if (const auto at = expectedLast.find("MODEL"); at != std::string::npos) {
    expectedLast.replace(at, 5, model);
  }
  EXPECT_EQ(out.lastLine(), expectedLast) << out.output;
  std::string expected = r.output;
  if (const auto at = expected.find("MODEL"); at != std::string::npos) {
    expected.replace(at, 5, model);
  }
  EXPECT_NE(out.output.find(expected), std::string::npos) << out.output;
}

// Positions are line:column counted from 1 in the yaml text: in UnknownType, 3:21 is where 5960
// begins, and in PortCountLeftOut, 3:5 is the opening brace of the unit. Changing a yaml string
// moves them. The last lines also tell apart problems found before the first call from those found
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cli, Refusals,
    ::testing::Values(
        Refusal{"UnknownType", "check MODEL",
                "simulation: {stop: 1}\nunits:\n  - {name: v, type: 5960, inputs: [1]}\n",
                "MODEL:3:21: unit 'v': unknown type 5960",
                "vornax: MODEL: 1 problem found; nothing was run"},
        Refusal{"UnitCodeMismatch", "check MODEL",
                "simulation: {stop: 1}\nunits:\n"
                "  - {name: a, type: 596, inputs: [200, 10, 1000, 2900, 500]}\n"
                "  - {name: b, type: 596, inputs: [a.1, a.2, a.outlet_temperature, a.4, 300]}\n",
                "MODEL:4:45: unit 'b': input 3 (inlet_pressure), unit code \"PR2\", is connected "
                "to a.outlet_temperature, unit code \"TE1\"",
                "vornax: MODEL: 1 problem found after the first call"},
        Refusal{"TooManyInputs", "run MODEL -q -o MODEL.csv --log MODEL.log",
                "simulation: {stop: 1}\nunits:\n"
                "  - {name: a, type: 596, inputs: [200, 10, 1000, 2900, 500, 7]}\n",
                "the unit is given 6 inputs, but type 596 declared 5 at its first call",
                "vornax: MODEL: 1 problem found after the first call; nothing was run"},
        Refusal{"PortCountLeftOut", "check MODEL",
                "simulation: {stop: 1}\nunits:\n  - {name: h, type: 594, inputs: [200, 1, 2, 3]}\n",
                "MODEL:3:5: unit 'h': the unit is given 0 parameters, but type 594 (Distributing "
                "steam header) needs at least 1: parameter 1 (ports) gives the number of its ports "
                "(outlet_fractions)",
                "vornax: MODEL: 1 problem found; nothing was run"},
        Refusal{"BadOverride", "run MODEL -q --set v.nothing=1",
                "simulation: {stop: 1}\nunits:\n  - {name: v, type: 596, inputs: [1]}\n",
                "override 'v.nothing=1': unit 'v': 'nothing' is neither a parameter nor an input",
                "vornax: MODEL: override 'v.nothing=1'; nothing was run"},
        Refusal{"DescribeUnknownType", "describe 5960", "", "",
                "vornax: the library '" VORNAX_BINARY_DIR
                "/lib/libsteamplant.so' has no component of type 5960; see 'vornax list'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelCommands, CheckRunsNoStep) {
  const Outcome out = vornax("check " + kExample);
  ASSERT_EQ(out.status, 0) << out.output;
  // The 49 steps are t = 0 to 48 h, the same count as the rows that a full run of this example
  // writes.
  EXPECT_EQ(out.lastLine(), kExample + ": no problems found (3 units, 49 steps of 1 h)");
}

TEST_F(ModelCommands, DescribeAndListReadTheCatalogue) {
  const Outcome described = vornax("describe 596");
  ASSERT_EQ(described.status, 0) << described.output;
  EXPECT_NE(described.output.find("Type 596: Pressure-reducing valve (distribution)"), std::string::npos);
  // The spaces are part of the expectation: they fix the column widths of the printed table.
  EXPECT_NE(described.output.find(
                "    5  desired_outlet_pressure          kPa       PR2  Desired outlet pressure"),
            std::string::npos)
      << described.output;
  const Outcome listed = vornax("list");
  ASSERT_EQ(listed.status, 0);
  EXPECT_NE(listed.output.find(" 596  distribution        Pressure-reducing valve\n"), std::string::npos);
  const Outcome version = vornax("--version");
  EXPECT_EQ(version.status, 0);
  // A result of 0 means that the output begins with the word; the number after it is left open, so
  // a new version does not break the test.
  EXPECT_EQ(version.output.rfind("vornax ", 0), 0u) << version.output;
}

}  // namespace
