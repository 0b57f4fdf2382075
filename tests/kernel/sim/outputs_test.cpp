// What a run writes and what it refuses to write: checked writes that stop the run with the number
// of complete rows, output paths that would overwrite the model, an input file or the other output,
// an existing results file kept until the first row, the real reason a folder cannot be made, runs
// that keep no values, runs stopped by an interrupt, and a refused declared count reported once.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "framework/kernel_api.h"
#include "kernel/sim/simulation.h"
#include "model_folder.h"

namespace {

namespace fs = std::filesystem;
using vornax::CallKind;
using vornax::sim::RunOptions;
using vornax::sim::RunResult;

class Outputs : public probes::SolverFolder {
 protected:
  // The flow rises by 0.1 per hour and the file reaches to 10 h, beyond the 4 h of the runs.
  // Output b_out is therefore 1, 1.1, 1.2, 1.3 and 1.4 at the five steps.
  Outputs() { write("load.csv", "time,flow\n0,1\n10,2\n"); }
  // A model file on disk, so that paths can name it.
  vornax::sim::Model modelOnDisk(const std::string& yaml) const {
    // The text has to be on disk before loadModel reads it; parse, by contrast, only passes the
    // name model.yaml along and leaves no such file.
    write("model.yaml", yaml);
    return vornax::sim::loadModel(path("model.yaml"), probes::components());
  }
};

constexpr const char* kTimeModel = R"y(
simulation: {stop: 4}
units:
  - {name: a, type: 9002, inputs: ["time", {file: load.csv, column: flow}]}
)y";

TEST_F(Outputs, AFailedWriteStopsTheRunAndSaysHowManyRowsAreComplete) {
  RunOptions options;
  // On Linux this device opens normally and fails on writing with "No space left on device", so
  // the test reaches the write check and not the one for opening.
  options.resultsFile = "/dev/full";
  const RunResult result = run(kTimeModel, options);
  EXPECT_FALSE(result.completed);
  EXPECT_EQ(result.rowsWritten, 0);
  EXPECT_EQ(result.stopReason,
            "the run stopped because writing the results file '/dev/full' failed: No space left on "
            "device; the results file holds 0 complete rows");
  // The model has one unit, so one event shows that the failed run still gave it its last call,
  // and gave it only once.
  EXPECT_EQ(probes::eventsOf(CallKind::LastCall).size(), 1u);

  RunOptions log;
  log.resultsFile = path("results.csv");
  log.logFile = "/dev/full";
  // A log that fails at its header throws, while the failing results file above came back as a
  // result with a stop reason.
  EXPECT_THROW(run(kTimeModel, log), std::runtime_error);  // the header is written first
}

struct RefusedPath {
  const char* name;
  const char* results;
  const char* log;
  const char* message;  // part of it
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of RefusedPath;
// without it a failing case is printed as raw bytes.
void PrintTo(const RefusedPath& c, std::ostream* out) {
  *out << c.name;
}

class RefusedPaths : public Outputs, public ::testing::WithParamInterface<RefusedPath> {};

TEST_P(RefusedPaths, AreRefusedBeforeAnythingIsWritten) {
  const RefusedPath& c = GetParam();
  const vornax::sim::Model model = modelOnDisk(kTimeModel);
  // The link has a different name from the model, so comparing path texts would miss that both are
  // one file.
  fs::create_symlink(path("model.yaml"), path("link.yaml"));
  RunOptions options;
  options.resultsFile = path(c.results);
  // An empty name stands for no log. It must not go through path, which would turn it into the
  // test folder itself.
  options.logFile = c.log[0] ? path(c.log) : "";
  try {
    vornax::sim::run(model, options);
    FAIL() << "the run went ahead";
  } catch (const vornax::sim::OutputPathError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
  EXPECT_EQ(read("model.yaml"), kTimeModel);
  EXPECT_EQ(read("load.csv"), "time,flow\n0,1\n10,2\n");
  // The list was emptied by the fixture, so this also shows that loading the model calls no probe.
  EXPECT_TRUE(probes::events.empty());  // not even version signing
}

// The folder sub is not there when the run starts. Since a run makes missing folders for its
// results, that path would lead to the model once sub existed, so it has to be recognised
// beforehand.
INSTANTIATE_TEST_SUITE_P(
    Solver, RefusedPaths,
    ::testing::Values(
        RefusedPath{"ResultsIsTheModel", "model.yaml", "", "is the model file"},
        RefusedPath{"ResultsIsALinkToTheModel", "link.yaml", "", "is the model file"},
        RefusedPath{"ResultsAlongAnotherRoute", "sub/../model.yaml", "", "is the model file"},
        RefusedPath{"LogIsATimeSeries", "results.csv", "load.csv", "is a time series of unit 'a'"},
        RefusedPath{"LogIsTheResults", "results.csv", "results.csv",
                    "the results file and the run log are the same file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The attempts share one results file and their order matters: each refused one must leave the
// earlier text in place, and only the last, complete run may replace it.
TEST_F(Outputs, AnExistingResultsFileIsReplacedOnlyByAFirstRow) {
  write("results.csv", "earlier results\n");
  RunOptions options;
  options.resultsFile = path("results.csv");
  options.logFile = path("run.log");
  // Declarations that do not fit the model, and a fatal report at start time: no row either way.
  EXPECT_THROW(run("simulation: {stop: 2}\nunits: [{name: a, type: 9001, inputs: [1]}]\n", options),
               vornax::sim::ModelError);
  EXPECT_EQ(read("results.csv"), "earlier results\n");
  // The hook runs during the start time call, after the declarations were accepted and before a
  // first row. The two numbers are the lengths of the texts: "Fatal" has 5 characters, the message
  // 19.
  probes::onStartTime = [](int) {
    const int index = 1;
    FOUNDBADPARAMETER(&index, "Fatal", "Parameter 1 is bad.", 5, 19);
  };
  EXPECT_FALSE(run("simulation: {stop: 2}\nunits: [{name: a, type: 9001, parameters: [1, 2], "
                   "inputs: [1]}]\n",
                   options)
                   .completed);
  EXPECT_EQ(read("results.csv"), "earlier results\n");
  EXPECT_NE(read("run.log").find("Parameter 1 is bad."), std::string::npos);
  // A log that cannot be written stops the run before the results file is touched.
  probes::onStartTime = nullptr;
  // A folder under the log's name makes opening it fail even for a user whom file permissions
  // would not stop.
  fs::create_directories(dir_ / "folder.log");
  options.logFile = path("folder.log");
  EXPECT_THROW(run(kTimeModel, options), std::runtime_error);
  EXPECT_EQ(read("results.csv"), "earlier results\n");
  options.logFile = path("run.log");
  ASSERT_TRUE(modelOnDisk(kTimeModel).path.size() > 0);
  EXPECT_TRUE(vornax::sim::run(modelOnDisk(kTimeModel), options).completed);
  // The heading "time [h]," is 9 characters long, enough to tell the new file from the earlier
  // text.
  EXPECT_EQ(read("results.csv").substr(0, 9), "time [h],");
}

TEST_F(Outputs, AFolderThatCannotBeMadeGivesTheRealReason) {
  // Nothing can be created below a plain file, whatever the user's rights, so the system's reason
  // is predictable.
  write("plain.txt", "a file, not a folder\n");
  RunOptions options;
  options.resultsFile = path("plain.txt/results/run.csv");
  try {
    run(kTimeModel, options);
    FAIL() << "the run went ahead";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot make the folder '" + path("plain.txt/results") +
                                         "' for the results file"),
              std::string::npos)
        << e.what();
    EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
  }
  // The log, opened first, says so too.
  options.logFile = path("run.log");
  EXPECT_THROW(run(kTimeModel, options), std::runtime_error);
  EXPECT_NE(read("run.log").find("# nothing was run: cannot make the folder"), std::string::npos)
      << read("run.log");
}

TEST_F(Outputs, ARunThatKeepsNoValuesGivesTheSameStatisticsAndSummary) {
  // The time model ends with a line break, so the summary text starts a new key at the top level.
  const std::string model =
      std::string(kTimeModel) + "summary: {ratio: \"integral(a.a_out) / integral(a.b_out)\"}\n";
  RunOptions lean;
  lean.keepValues = false;
  lean.resultsFile = path("lean.csv");
  RunOptions full;
  full.resultsFile = path("full.csv");
  const RunResult a = run(model, lean);
  const RunResult b = run(model, full);
  ASSERT_TRUE(a.completed && b.completed);
  EXPECT_TRUE(a.times.empty());
  EXPECT_TRUE(a.iterations.empty());
  // The model names no outputs to record, so both outputs of its one unit are recorded, a_out
  // first.
  ASSERT_EQ(a.series.size(), 2u);
  EXPECT_TRUE(a.series[0].values.empty());
  EXPECT_EQ(b.series[0].values.size(), 5u);
  // a.a_out = time over 0…4 h: integral 8, mean 2.
  EXPECT_EQ(a.series[0].statistics.integral, 8.0);
  // The steps add 0.5, 1.5, 2.5 and 3.5, which makes 8, and 8 / 4 h is 2. All of these are exact
  // in binary, so no tolerance is needed.
  EXPECT_EQ(a.series[0].statistics.mean, 2.0);
  EXPECT_EQ(a.series[1].statistics.integral, b.series[1].statistics.integral);
  // The second integral is 4.8, so the ratio is about 1.667. It is compared exactly because
  // keeping values must not change the arithmetic.
  EXPECT_EQ(a.summaryValue("ratio"), b.summaryValue("ratio"));
  EXPECT_EQ(a.passes.steps, 5);
  EXPECT_EQ(a.rowsWritten, 5);
  EXPECT_EQ(read("lean.csv"), read("full.csv"));
}

TEST_F(Outputs, AnInterruptEndsTheRunWithItsRowsAndASummaryMarkedInterrupted) {
  // It is static so that the lambda can set it without a capture, and of the type that a signal
  // handler may write. Being static it outlives the test, hence the reset on the next line for
  // repeated runs.
  static volatile std::sig_atomic_t interrupt = 0;
  interrupt = 0;
  // The flag goes up in the middle of the step at 3 h, as a signal would. That step is not
  // completed, so the rows end with 2 h and three are written.
  probes::onCompute = [](int, double time) {
    if (time == 3.0) interrupt = SIGTERM;
  };
  RunOptions options;
  options.interrupt = &interrupt;
  options.resultsFile = path("results.csv");
  options.logFile = path("run.log");
  const vornax::sim::Model model = parse(kTimeModel);
  const RunResult result = vornax::sim::run(model, options);
  EXPECT_FALSE(result.completed);
  EXPECT_TRUE(result.interrupted);
  EXPECT_EQ(result.stopReason,
            "the run stopped because it was interrupted by SIGTERM at t = 3 h (3 steps completed "
            "before)");
  EXPECT_EQ(result.rowsWritten, 3);
  EXPECT_EQ(read("results.csv"), "time [h],a.a_out [°C],a.b_out [kPa]\n0,0,1\n1,1,1.1\n2,2,1.2\n");
  EXPECT_EQ(probes::eventsOf(CallKind::LastCall).size(), 1u);
  EXPECT_NE(read("run.log").find("# INTERRUPTED"), std::string::npos) << read("run.log");
  // Searching backwards from position 0 can match only at the start, so the mark has to open the
  // summary.
  EXPECT_EQ(vornax::sim::formatSummary(result, model).rfind("INTERRUPTED", 0), 0u);
}

TEST_F(Outputs, ARefusedDeclaredCountIsReportedOnce) {
  const RunResult result = run("simulation: {stop: 1}\nunits: [{name: r, type: 9006}]\n");
  EXPECT_FALSE(result.completed);
  // The probe goes on to set a unit for each of the million inputs after its count was refused;
  // none of those calls may add an entry of its own.
  ASSERT_EQ(result.log.size(), 1u);
  EXPECT_NE(result.log[0].text.find("the unit declared 1000000 inputs; a count must be between 0 "
                                    "and 100000"),
            std::string::npos)
      << result.log[0].text;
}

}  // namespace
