// `vornax run` when things go wrong around the model: a signal in the middle of a run, a full disk
// or a file-size limit, output paths that name the model, and values that are not finite. In each
// case the exit status is not 0, the results hold whole rows only and the message says why and how
// many rows are complete.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "run_vornax.h"
#include "support/temporary_folder.h"

// Each test writes a small model into a directory of its own, runs the command on it and compares
// the files left behind with the message. The link between the two is the row count: the rows
// counted in the results file must be the number that the log or the last line states. Most tests
// go through the shell helper, but the signal test spawns the command itself because it needs the
// process id, and passes on this environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using vornax::testing::Outcome;
using vornax::testing::vornax;

// One valve with constant inputs for `stop` hours: about 60 bytes a row.
std::string valveModel(long stop) {
  // Both ends of the run count as steps, one an hour: a stop of 50000000 appears in the log as
  // 50000001 steps.
  return "simulation: {stop: " + std::to_string(stop) +
         "}\nunits:\n  - {name: v, type: 596, inputs: [300, 1000, 1500, 3000, 1300]}\n";
}

class RunFaults : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  vornax::testing::TemporaryFolder folder{"vornax_faults"};
  fs::path dir = folder.path();
};

// Every line ends with a newline and has as many cells as the header; the number of rows.
long wholeRows(const std::string& csv) {
  if (csv.empty()) return 0;
  EXPECT_EQ(csv.back(), '\n') << "a torn last line";
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  // Commas are counted without regard to quotes. The header is not a row: "a,b\n1,2\n" gives 1,
  // and a header alone gives 0.
  const auto cells = std::count(line.begin(), line.end(), ',');
  long rows = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), cells) << "row " << rows + 1;
    ++rows;
  }
  return rows;
}

TEST_F(RunFaults, SigtermEndsTheRunWithWholeRowsALogAndASummaryMarkedInterrupted) {
  // At about 60 bytes a row this would be some 3 GB, so the run is still going when the signal
  // arrives.
  const std::string model = write("long.yaml", valveModel(50'000'000));
  const std::string csv = path("long.csv");
  const std::string log = path("long.log");
  const std::string cli = VORNAX_CLI;
  const char* argv[] = {cli.c_str(), "run",       model.c_str(), "-o",   csv.c_str(),
                        "--log",     log.c_str(), "--quiet",     nullptr};
  pid_t pid = 0;
  // Spawning without a shell makes pid the command's own, so the signal reaches it and waitpid
  // returns its status.
  ASSERT_EQ(posix_spawn(&pid, cli.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // Rows reach the file about once a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::error_code ec;
  // Waiting for the first bytes ensures there are rows to count; the error_code overloads keep a
  // file that is not there yet from throwing.
  while (!(fs::exists(csv, ec) && fs::file_size(csv, ec) > 0) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // WEXITSTATUS has a meaning only after a normal exit, so this has to be checked first; the
  // status then expected is 128 + 15 = 143.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal instead of cleanly";
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  const long rows = wholeRows(read("long.csv"));
  EXPECT_GT(rows, 0);
  const std::string logText = read("long.log");
  EXPECT_NE(logText.find("# INTERRUPTED: the run was stopped before its end"), std::string::npos)
      << logText;
  EXPECT_NE(logText.find("# " + model + ": " + std::to_string(rows) + " of 50000001 steps"),
            std::string::npos)
      << logText;
  EXPECT_NE(logText.find("interrupted by SIGTERM"), std::string::npos) << logText;
}

TEST_F(RunFaults, AFullDiskEndsTheRunWithExitOneAndTheRowCount) {
  const std::string model = write("short.yaml", valveModel(10));
  // On Linux every write to /dev/full fails with "No space left on device", so no disk has to be
  // filled.
  const Outcome out = vornax("run " + model + " -o /dev/full --log " + path("short.log"));
  EXPECT_EQ(out.status, 1) << out.output;
  EXPECT_EQ(out.lastLine(),
            "vornax: the run stopped because writing the results file '/dev/full' failed: No "
            "space left on device; the results file holds 0 complete rows");
}

TEST_F(RunFaults, AFileSizeLimitKeepsTheCompleteRowsOnly) {
  const std::string model = write("limited.yaml", valveModel(20'000));
  const std::string csv = path("limited.csv");
  // 64 blocks of 512 or 1024 bytes, well below the 1 MB of results.
  const Outcome out =
      vornax::testing::shell("ulimit -f 64; exec " + std::string(VORNAX_CLI) + " run " + model +
                             " -o " + csv + " --log " + path("limited.log") + " --quiet");
  EXPECT_EQ(out.status, 1) << out.output;
  const long rows = wholeRows(read("limited.csv"));
  // The limit is 32768 or 65536 bytes, roughly 550 or 1100 rows at 60 bytes each, well between the
  // two bounds.
  EXPECT_GT(rows, 100);
  EXPECT_LT(rows, 20'001);
  EXPECT_NE(out.lastLine().find("failed: File too large; the results file holds " +
                                std::to_string(rows) + " complete rows"),
            std::string::npos)
      << out.output;
}

TEST_F(RunFaults, OutputPathsThatNameTheModelAreRefused) {
  const std::string model = write("plant.yaml", valveModel(2));
  const Outcome out = vornax("run " + model + " -o " + model);
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(out.lastLine().find("the results file '" + model + "' is the model file"),
            std::string::npos)
      << out.output;
  // The model must be unchanged to the byte, so the refusal has to come before the results file is
  // opened for writing.
  EXPECT_EQ(read("plant.yaml"), valveModel(2));
  const Outcome same = vornax("run " + model + " -o " + path("x.csv") + " --log " + path("x.csv"));
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.lastLine().find("the same file"), std::string::npos) << same.output;
  EXPECT_FALSE(fs::exists(path("x.csv")));
}

TEST_F(RunFaults, ANonFiniteValueInTheModelIsRefusedWithItsPlace) {
  const std::string model =
      write("nan.yaml",
            "simulation: {stop: 2}\nunits:\n  - {name: v, type: 596, inputs: [300, "
            "nan, 1500, 3000, 1300]}\n");
  const Outcome out = vornax("run " + model + " -o " + path("nan.csv"));
  EXPECT_EQ(out.status, 1);
  // The place is line and column, both counted from 1: the unit is on the third line of the text,
  // and the n of nan is its 40th character.
  EXPECT_NE(out.output.find(model + ":3:40: unit 'v': input 2 (inlet_flow): 'nan' is not a finite "
                                    "number"),
            std::string::npos)
      << out.output;
  EXPECT_FALSE(fs::exists(path("nan.csv")));
}

// A run that stops before its first row writes no results file, and does not say it did; one
// that completes names its file.
TEST_F(RunFaults, TheResultsFileIsNamedOnlyWhenWritten) {
  const std::string bad =
      write("bad.yaml",
            "simulation: {stop: 2}\nunits:\n  - {name: v, type: 596, inputs: [300, -5, 1500, "
            "3000, 1300]}\n");
  const Outcome stopped =
      vornax("run " + bad + " -o " + path("bad.csv") + " --log " + path("bad.log"));
  EXPECT_EQ(stopped.status, 1);
  EXPECT_FALSE(fs::exists(path("bad.csv")));
  EXPECT_EQ(stopped.output.find("results: "), std::string::npos) << stopped.output;
  EXPECT_NE(stopped.output.find("run log: " + path("bad.log")), std::string::npos);
  const std::string good = write("good.yaml", valveModel(2));
  const Outcome ran =
      vornax("run " + good + " -o " + path("good.csv") + " --log " + path("good.log"));
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find("results: " + path("good.csv") + "\n"), std::string::npos);
}

}  // namespace
