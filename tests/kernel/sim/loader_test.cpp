// The model loader: what a well-formed model turns into (input forms, names from descriptors with
// ports expanded, paths relative to the model file), and a table of broken models, each with the
// message, the place in the file and the fix that the user must be shown.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "kernel/sim/model.h"
#include "probes.h"

namespace {

namespace fs = std::filesystem;
using vornax::sim::InputSource;
using vornax::sim::Model;
using vornax::sim::ModelError;
using vornax::sim::parseModel;
using vornax::sim::Problem;

// A folder of its own for each test, with the files a model refers to.
class ModelFolder {
 public:
  // The folder is named after the running test, so the object has to be created inside a test
  // body: outside one, current_test_info() is null. Separate names also keep tests that run at the
  // same time in different processes from deleting each other's files.
  ModelFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      // Names of parameterised tests contain slashes, as in Loader/BrokenModels, which would
      // otherwise turn the name into nested folders.
      if (c == '/') c = '_';
    }
    dir_ = fs::path(::testing::TempDir()) / ("vornax_sim_" + name);
    // An earlier run that crashed before its destructor may have left files behind, and they must
    // not leak into this one.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The times end at 24 h, which fits kSimulation exactly and makes the row
    // TimeSeriesShorterThanTheRun fail with its stop at 30 h. The middle row at 12 h and the
    // leading comment line show that neither an hourly spacing nor a header on the first line is
    // needed.
    write("load.csv", "# hourly load\ntime,flow,pressure\n0,100,500\n12,200,600\n24,300,700\n");
    write("boiler.dat", "variables 1\ndependents 1\nx1: 0 1\n0.8\n0.9\n");
    // The value that is not a number stands on the third line of the file, which the expected
    // message names as nan.csv:3.
    write("nan.csv", "time,flow\n0,1\n24,nan\n");
    write("twice.csv", "time,flow,flow\n0,1,2\n24,1,2\n");
    // A folder whose name looks like a CSV file, for the checks that a path leads to a regular
    // file and not merely to something that exists.
    fs::create_directories(dir_ / "folder.csv");
  }
  // Runs on a failed ASSERT too, since that only returns from the test function, so a failing test
  // leaves no folder behind.
  ~ModelFolder() { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& text) const {
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before anything reads it.
    std::ofstream(dir_ / name) << text;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Parses text held in memory. No model.yaml is written to the folder: the path only tells the
  // loader what relative file names are relative to and which file to name in its problems.
  Model parse(const std::string& yaml) const {
    return parseModel(yaml, path("model.yaml"), probes::components());
  }

 private:
  fs::path dir_;
};

const char* kSimulation = "simulation: {start: 0, stop: 24, step: 1}\n";

// One model holds all the input forms, as a list and as a map, with keys by name and by number.
// The sink reads from a unit declared after it, so references can only be resolved once all the
// units are known.
TEST(ModelLoader, ReadsEveryFormOfInput) {
  ModelFolder folder;
  const Model model = folder.parse(std::string(kSimulation) + R"y(
data_files: {10: boiler.dat}
units:
  - name: src
    type: 9002
    inputs: [20, "1000 + 500*sin(2*pi*time/24)"]
  - name: sink
    type: 9002
    inputs:
      b: {file: load.csv, column: pressure, scale: 2}
      a: {from: lin.y, initial: 5, allow_unit_mismatch: true}
  - name: lin
    type: 9001
    parameters: [0.5, 1]
    inputs: {1: "2*src.a_out + src.2"}
)y");
  ASSERT_EQ(model.units.size(), 3u);
  const auto& src = model.units[0].inputs;
  EXPECT_EQ(src[0].kind, InputSource::Kind::Constant);
  EXPECT_EQ(src[0].constant, 20.0);
  EXPECT_EQ(src[1].kind, InputSource::Kind::Expression);
  // Only names that need a value at run time are collected: `sin` and `pi` appear in the
  // expression too but are not listed.
  ASSERT_EQ(src[1].names.size(), 1u);
  EXPECT_EQ(src[1].names[0].name, "time");

  // The map gives b before a, yet the inputs are stored in the order the type declares them. Code
  // that indexes `inputs` relies on that order and not on the order in the file.
  const auto& sink = model.units[1].inputs;
  ASSERT_EQ(sink.size(), 2u);
  EXPECT_EQ(sink[0].kind, InputSource::Kind::Connection);   // a, given second, is input 1
  // In an OutputRef the unit is an index from 0 and the output a number from 1, so {2, 1} is the
  // first output of the third unit, lin.
  EXPECT_EQ(sink[0].from, (vornax::sim::OutputRef{2, 1}));  // a unit further down the list
  EXPECT_EQ(sink[0].initial, 5.0);
  EXPECT_TRUE(sink[0].allowUnitMismatch);
  EXPECT_EQ(sink[1].kind, InputSource::Kind::Series);
  EXPECT_EQ(sink[1].scale, 2.0);
  // The series keeps the values as they stand in the file, 500 and not 1000. The scale is stored
  // beside them and is not applied while loading.
  EXPECT_EQ(sink[1].series->values(sink[1].valueColumn), (std::vector<double>{500, 600, 700}));

  const auto& lin = model.units[2];
  EXPECT_EQ(lin.parameters, (std::vector<double>{0.5, 1.0}));
  // The two forms of reference, by number and by output name, end up as the same kind of
  // OutputRef. The list follows the sorted names and not their order in the expression, where
  // src.a_out comes first.
  ASSERT_EQ(lin.inputs[0].names.size(), 2u);  // sorted: src.2, src.a_out
  EXPECT_EQ(lin.inputs[0].names[0].output, (vornax::sim::OutputRef{0, 2}));
  EXPECT_EQ(lin.inputs[0].names[1].output, (vornax::sim::OutputRef{0, 1}));

  // The model gives a bare file name, and the loader turns it into a path in the model's own
  // folder, so it does not depend on the directory the program was started from.
  EXPECT_EQ(model.dataFiles.at(10), folder.path("boiler.dat"));
  EXPECT_EQ(model.simulation.stepCount(), 24);
}

// The largest counts the limits allow: a run of 1e8 steps and 1e9 iterations per step.
TEST(ModelLoader, TakesTheLargestStepAndIterationCounts) {
  ModelFolder folder;
  // The model is only parsed, not run, so these counts cost nothing. The rows
  // MoreStepsThanARunTakes and MaxIterationsBeyondTheLargestWholeNumber cover values beyond the
  // same limits: 100000001 steps is one too many, while 100000000 must still be taken.
  const Model model = folder.parse(
      "simulation: {stop: 100000000, step: 1, max_iterations: 1000000000}\n"
      "units: [{name: v, type: 9003, inputs: [1]}]\n");
  EXPECT_EQ(model.simulation.stepCount(), 100000000);
  EXPECT_EQ(model.simulation.maxIterations, 1000000000);
}

// The parameter 3 sets the number of ports, so the type has 1 + 3 = 4 inputs: base, then
// port1_flow to port3_flow. The map names them out of order to show that each value lands by its
// name.
TEST(ModelLoader, NamesPortInputsFromTheDescriptorGroups) {
  ModelFolder folder;
  const Model model = folder.parse(std::string(kSimulation) + R"y(
units:
  - name: header
    type: 9004
    parameters: [3]
    inputs: {port3_flow: 30, base: 1, port1_flow: 10, port2_flow: 20}
outputs:
  record: [header.total]
)y");
  const auto& inputs = model.units[0].inputs;
  ASSERT_EQ(inputs.size(), 4u);
  // An input's number is its index plus one, whatever its place in the file.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(inputs[i].number, i + 1);
  EXPECT_EQ(inputs[3].name, "port3_flow");
  EXPECT_EQ(inputs[3].constant, 30.0);
  ASSERT_EQ(model.records.size(), 1u);
  // A record given without a name is called by the output it refers to.
  EXPECT_EQ(model.records[0].name, "header.total");
}

TEST(ModelLoader, AModelPathThatIsNotARegularFileIsRefused) {
  ModelFolder folder;
  const std::string fifo = folder.path("model.pipe");
  // A FIFO opened for plain reading blocks until a writer opens it, and here there is none. The
  // loader therefore has to look at the kind of file before it opens it, or this test hangs
  // instead of failing.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Both paths exist, so a mere existence check would let them through to the reader.
  for (const std::string& path : {fifo, folder.path("folder.csv")}) {
    try {
      vornax::sim::loadModel(path, probes::components());  // a pipe would wait for ever
      ADD_FAILURE() << path << " was read";
    } catch (const ModelError& e) {
      ASSERT_EQ(e.problems().size(), 1u);
      // loadModel reports the path as it was passed in, so the user sees the name they typed.
      EXPECT_EQ(e.problems()[0].where.file, path);
      EXPECT_NE(e.problems()[0].message.find("is not a regular file"), std::string::npos)
          << e.what();
    }
  }
}

TEST(ModelLoader, ReportsEveryProblemAtOnce) {
  ModelFolder folder;
  try {
    folder.parse(std::string(kSimulation) + R"y(
units:
  - {name: a, type: 999}
  - {name: b, type: 9002, inputs: [nowhere.a_out, 1]}
)y");
    FAIL() << "the model was accepted";
  } catch (const ModelError& e) {
    ASSERT_EQ(e.problems().size(), 2u) << e.what();
    EXPECT_EQ(e.problems()[0].where.line, 4);
    EXPECT_EQ(e.problems()[1].where.line, 5);
  }
}

// One broken model and what the user must be told about it. The line and column count from 1, and
// `unit` is empty when the problem belongs to no unit, as with a simulation setting.
struct BrokenModel {
  const char* name;
  const char* yaml;
  const char* message;  // part of the message
  int line;
  int column;
  const char* unit;
  const char* fix;  // part of the fix
};

// Lets GoogleTest print the row by its name when a case fails, instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const BrokenModel& m) {
  return out << m.name;
}

class BrokenModels : public ::testing::TestWithParam<BrokenModel> {};

// The model `yaml` is refused with one problem: `m` gives its message, place, unit and fix.
void expectRefused(const std::string& yaml, const BrokenModel& m) {
  // A fresh folder is made for each call, so a test that calls this several times starts from the
  // same files each time. The function returns void because FAIL and ASSERT leave it with a bare
  // return. They end only this function, so the caller goes on to its next case.
  ModelFolder folder;
  try {
    folder.parse(yaml);
    FAIL() << "the model was accepted";
  } catch (const ModelError& e) {
    // Exactly one problem is allowed: a mistake must not bring follow-on complaints with it. This
    // also guards the access to the first entry below.
    ASSERT_EQ(e.problems().size(), 1u) << e.what();
    const Problem& p = e.problems()[0];
    // Message and fix are matched by a part of their text, so their wording may grow around it.
    // Place and unit must match exactly.
    EXPECT_NE(p.message.find(m.message), std::string::npos) << p.format();
    EXPECT_EQ(p.where.file, folder.path("model.yaml"));
    EXPECT_EQ(p.where.line, m.line) << p.format();
    EXPECT_EQ(p.where.column, m.column) << p.format();
    EXPECT_EQ(p.unit, m.unit) << p.format();
    EXPECT_NE(p.fix.find(m.fix), std::string::npos) << p.format();
  }
}

// The text is passed apart from the row so that other tests can use the same check on models they
// generate, leaving the row's own name and yaml blank.
TEST_P(BrokenModels, AreRefusedWithPlaceUnitAndFix) {
  expectRefused(GetParam().yaml, GetParam());
}

// A list of numbers as long as `count`, in a unit's parameters.
std::string unitsWithParameters(int units, int count) {
  // Builds the list in one allocation: a string of commas in which each even position then becomes
  // a 1. For a count of 3 that is 5 characters, "1,1,1". The count must be at least 1, because 2 ·
  // 0 - 1 wraps to a huge size.
  std::string parameters(2 * static_cast<std::size_t>(count) - 1, ',');
  for (std::size_t k = 0; k < parameters.size(); k += 2) parameters[k] = '1';
  std::string yaml = "simulation: {stop: 1}\nunits:\n";
  for (int u = 1; u <= units; ++u) {
    yaml += "  - name: v" + std::to_string(u) + "\n    type: 9001\n    parameters: [" + parameters +
            "]\n";
  }
  return yaml;
}

// Lists longer than a unit may declare and files of more values than can be held are refused
// before the YAML tree of the file is built (in the 10 MB list of 5 million parameters, as soon as
// its 100,001st entry is read); a list of 100,000 parameters is read.
TEST(ModelLoader, RefusesListsAndFilesBeyondTheLimitsBeforeReadingThem) {
  {
    SCOPED_TRACE("one more parameter than a unit takes");
    // Just one past the limit, the message still gives the exact count and the name of the unit,
    // and the fix points to the description of its type.
    expectRefused(unitsWithParameters(1, 100001),
                  {"", "", "the unit is given 100001 parameters; a unit takes at most 100000", 5,
                   17, "v1", "vornax describe 9001"});
  }
  {
    SCOPED_TRACE("5 million parameters");
    // Here the message gives the limit and not the length of the list, and no unit is named. The
    // place is the opening bracket of the list, not the entry at which the limit was passed.
    expectRefused(unitsWithParameters(1, 5000000),
                  {"", "", "this list holds more than 100000 entries, more than a unit may declare",
                   5, 17, "", "shorten the list"});
  }
  {
    // 7 values before the units, 100,007 in each of the first 49 and 7 before the parameters of
    // the 50th: its 99,644th parameter is the 5,000,001st value.
    SCOPED_TRACE("51 units of 100,000 parameters");
    // Each list is exactly as long as a unit may have, so only the limit on the whole file can
    // refuse this model. The place is that of the first value too many: the 99,644th parameter of
    // the 50th unit, at column 18 + 2 · 99643.
    expectRefused(
        unitsWithParameters(51, 100000),
        {"", "", "the model holds more than 5000000 values", 152, 18 + 2 * 99643, "", "split"});
  }
  // The limit itself is allowed. Without this case, a check that refuses 100,000 as well would go
  // unnoticed.
  ModelFolder folder;
  const Model model = folder.parse(unitsWithParameters(1, 100000));
  EXPECT_EQ(model.units[0].parameters.size(), 100000u);
}

// Each row holds a single mistake, since expectRefused accepts only one problem. The place is that
// of the offending value: in UnknownType, `999` starts at column 21. Inside an expression it is
// the spot within the quoted text: `tme` in "2*tme" is at column 39, and the unclosed bracket in
// "2*(time + 1" is reported at column 48, just after the last character. A fault inside a CSV file
// is placed at the model's reference to it, with the file's own line in the message. Row names
// become test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Loader, BrokenModels,
    ::testing::Values(
        BrokenModel{"YamlSyntax", "simulation: {stop: 24\nunits: []\n", "end of map flow", 2, 6, "",
                    "YAML syntax"},
        BrokenModel{"UnknownType", "simulation: {stop: 24}\nunits:\n  - {name: v, type: 999}\n",
                    "unknown type 999", 3, 21, "v", "vornax list"},
        BrokenModel{"UnknownUnitInConnection",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9002, inputs: [boiler.a_out, 1]}\n",
                    "there is no unit 'boiler'", 3, 36, "v", "name of a unit"},
        BrokenModel{"UnknownOutputName",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: s, type: 9002, inputs: [1, 2]}\n"
                    "  - {name: v, type: 9002, inputs: [s.b, 1]}\n",
                    "'b' is not an output of unit 's'", 4, 36, "v", "a_out, b_out"},
        BrokenModel{"OutputNamesNeedADescriptor",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: s, type: 9003, inputs: [1]}\n"
                    "  - {name: v, type: 9003, inputs: [s.out]}\n",
                    "has no descriptor", 4, 36, "v", "s.1"},
        BrokenModel{"DuplicateUnitName",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [1]}\n"
                    "  - {name: v, type: 9003, inputs: [1]}\n",
                    "taken by an earlier unit (line 3)", 4, 12, "v", "name of its own"},
        BrokenModel{"UnknownInputName",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - name: v\n    type: 9002\n    inputs: {a: 1, c: 2}\n",
                    "'c' is not an input of type 9002 (Copy probe)", 5, 20, "v", "a, b"},
        BrokenModel{"MisspeltUnitKey",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9001, paramters: [1, 2], inputs: [1]}\n",
                    "'paramters' is not a key of a unit", 3, 27, "v", "parameters, inputs"},
        BrokenModel{"MissingDataFile",
                    "simulation: {stop: 24}\ndata_files: {10: pump.dat}\n"
                    "units: [{name: v, type: 9003, inputs: [1]}]\n",
                    "data file", 2, 18, "", "relative to the model file"},
        BrokenModel{"MissingTimeSeriesFile",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [{file: gone.csv, column: flow}]}\n",
                    "time-series file", 3, 43, "v", "correct the path"},
        BrokenModel{"MissingTimeSeriesColumn",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [{file: load.csv, column: flw}]}\n",
                    "has no column 'flw'", 3, 61, "v", "time, flow, pressure"},
        BrokenModel{"TimeSeriesShorterThanTheRun",
                    "simulation: {stop: 30}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [{file: load.csv, column: flow}]}\n",
                    "covers 0 to 24 h (column 'time'), but the run goes from 0 to 30 h", 3, 43, "v",
                    "extend the file"},
        BrokenModel{
            "StepDoesNotDivideTheRun",
            "simulation: {stop: 24, step: 5}\nunits: [{name: v, type: 9003, inputs: [1]}]\n",
            "does not divide the run", 1, 30, "", "such as 4.8 h"},
        BrokenModel{
            "StopBeforeStart",
            "simulation: {start: 5, stop: 2}\nunits: [{name: v, type: 9003, inputs: [1]}]\n",
            "lies before the start time", 1, 30, "", "at or after"},
        BrokenModel{"NoStopTime",
                    "simulation: {step: 1}\nunits: [{name: v, type: 9003, inputs: [1]}]\n",
                    "no stop time", 1, 13, "", "stop:"},
        BrokenModel{
            "MoreStepsThanARunTakes",
            "simulation: {stop: 100000001, step: 1}\nunits: [{name: v, type: 9003, inputs: [1]}]\n",
            "makes 100000001 steps of the run from 0 to 100000001 h; a run takes at most "
            "100000000 steps",
            1, 37, "", "a step of at least 1.00000001 h"},
        BrokenModel{"MaxIterationsBeyondTheLargestWholeNumber",
                    "simulation: {stop: 2, max_iterations: 2000000000}\n"
                    "units: [{name: v, type: 9003, inputs: [1]}]\n",
                    "max_iterations is 2000000000, beyond the largest whole number a model takes "
                    "(1000000000)",
                    1, 39, "", "at most 1000000000"},
        BrokenModel{"OneIterationCannotConverge",
                    "simulation: {stop: 2, max_iterations: 1}\n"
                    "units: [{name: v, type: 9003, inputs: [1]}]\n",
                    "max_iterations is 1", 1, 39, "", "at least 2"},
        BrokenModel{"BadExpressionSyntax",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [\"2*(time + 1\"]}\n",
                    "bad expression '2*(time + 1'", 3, 48, "v", "correct the expression"},
        BrokenModel{"UnknownNameInExpression",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [\"2*tme\"]}\n",
                    "unknown name 'tme'", 3, 39, "v", "'time'"},
        BrokenModel{"NumberWithTheModelsUnitInExpression",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [\"1 + 4.0e6 kg/h\"]}\n",
                    "'4.0e6 kg/h': a number in an expression carries no unit", 3, 41, "v",
                    "write 4.0e6: kg/h is the model's unit"},
        BrokenModel{"NumberWithAnotherUnitInExpression",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [\"10bar*time\"]}\n",
                    "'10 bar': a number in an expression carries no unit", 3, 37, "v",
                    "write 1000 for 10 bar (in kPa), or 9.86923 for a psychrometric pressure"},
        BrokenModel{"KelvinInExpression",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [\"max(300 K, time)\"]}\n",
                    "'300 K'", 3, 41, "v",
                    "write 26.85 for 300 K as a temperature (°C), or 300 for a temperature "
                    "difference"},
        BrokenModel{"AssignmentInExpression",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: s, type: 9003, inputs: [1]}\n"
                    "  - {name: v, type: 9003, inputs: [\"s.1 = 3\"]}\n",
                    "'=' assigns", 4, 41, "v", "correct the expression"},
        BrokenModel{"SummaryOfAPlainValue",
                    "simulation: {stop: 24}\nunits: [{name: v, type: 9003, inputs: [1]}]\n"
                    "summary: {ratio: \"v.1 / 2\"}\n",
                    "'v.1' must be taken through a statistic", 3, 18, "", "integral(v.1)"},
        BrokenModel{"SummaryOfAnUnknownRecord",
                    "simulation: {stop: 24}\nunits: [{name: v, type: 9003, inputs: [1]}]\n"
                    "summary: {ratio: \"mean(power) / 2\"}\n",
                    "'power' is neither unit.output nor a recorded expression", 3, 18, "",
                    "record the expression"},
        BrokenModel{
            "NotANumberParameter",
            "simulation: {stop: 24}\nunits:\n  - {name: v, type: 9001, parameters: [nan, 1], "
            "inputs: [1]}\n",
            "parameter 1: 'nan' is not a finite number", 3, 40, "v", "finite number"},
        BrokenModel{"InfiniteInput",
                    "simulation: {stop: 24}\nunits:\n  - {name: v, type: 9003, inputs: [-.inf]}\n",
                    "input 1: '-.inf' is not a finite number", 3, 36, "v", "finite number"},
        BrokenModel{"OverflowingInput",
                    "simulation: {stop: 24}\nunits:\n  - {name: v, type: 9003, inputs: [1e999]}\n",
                    "input 1: '1e999' is too large for a number", 3, 36, "v", "finite number"},
        BrokenModel{"SubnormalTolerance",
                    "simulation: {stop: 24, tolerance: 1e-310}\n"
                    "units: [{name: v, type: 9003, inputs: [1]}]\n",
                    "the tolerance: '1e-310' is below the smallest normal number", 1, 35, "",
                    "write 0 or a number of larger magnitude"},
        BrokenModel{
            "NestedTooDeep",
            "simulation: {stop: 24}\nunits: [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
            "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\n",
            "the YAML is nested too deeply", 3, 1, "", "unbalanced brackets"},
        BrokenModel{"TypeThatIsNotANumber",
                    "simulation: {stop: 24}\nunits:\n  - name: v\n    type: valve\n"
                    "    inputs: {inlet: 1, outlet: 2, flow: 3}\n",
                    "the type must be a number, not 'valve'", 4, 11, "v", "a number"},
        BrokenModel{
            "InputNumberThatWouldWrap",
            "simulation: {stop: 24}\nunits:\n  - {name: v, type: 9003, inputs: {4294967297: "
            "1}}\n",
            "input 4294967297 does not exist: inputs count from 1 to at most 100000", 3, 36, "v",
            "number the inputs from 1"},
        BrokenModel{"OutputNumberOutOfRange",
                    "simulation: {stop: 24}\nunits:\n  - {name: s, type: 9003, inputs: [1]}\n"
                    "  - {name: v, type: 9003, inputs: [s.99999999999]}\n",
                    "output 99999999999 does not exist", 4, 36, "v", "number the outputs from 1"},
        BrokenModel{"NotANumberInATimeSeries",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [{file: nan.csv, column: flow}]}\n",
                    "nan.csv:3: in column 'flow': 'nan' is not a finite number", 3, 43, "v",
                    "correct the CSV file"},
        BrokenModel{"ColumnNameGivenTwice",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [{file: twice.csv, column: flow}]}\n",
                    "twice.csv:1: the column name 'flow' is given twice", 3, 43, "v",
                    "correct the CSV file"},
        BrokenModel{"TimeSeriesThatIsAFolder",
                    "simulation: {stop: 24}\nunits:\n"
                    "  - {name: v, type: 9003, inputs: [{file: folder.csv, column: flow}]}\n",
                    "folder.csv' is not a regular file", 3, 43, "v", "correct the path"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
