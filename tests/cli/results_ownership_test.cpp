// `vornax run` and `vornax check` around the files a run writes: one run owns its results and its
// log (a second run on either path is refused, naming it), the path holds one whole run whenever a
// run is killed, labels of any kind read back as the columns they name, values that are not finite
// are warned of or refused, and check refuses what run would refuse before its first step.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_vornax.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using vornax::testing::Outcome;
using vornax::testing::vornax;

// One valve with constant inputs for `stop` hours, recording `record` (all outputs by default).
std::string valveModel(long stop, const std::string& outputs = "") {
  return "simulation: {stop: " + std::to_string(stop) +
         "}\nunits:\n  - {name: v, type: 596, inputs: [300, 1000, 1500, 3000, 1300]}\n" + outputs;
}

class ResultsOwnership : public ::testing::Test {
 protected:
  // A folder of this test's own (another run of the same test, by another user too, has
  // another).
  ResultsOwnership() {
    std::string pattern =
        (fs::path(::testing::TempDir()) /
         (std::string("vornax_owner_") +
          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_XXXXXX"))
            .string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a folder " << pattern;
    dir = pattern;
  }
  ~ResultsOwnership() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name) << text;
    return path(name);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Starts `vornax run MODEL -o CSV --log LOG --quiet` in the background.
  pid_t start(const std::string& model, const std::string& csv, const std::string& log) const {
    const std::string cli = VORNAX_CLI;
    const char* argv[] = {cli.c_str(), "run",       model.c_str(), "-o",   csv.c_str(),
                          "--log",     log.c_str(), "--quiet",     nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, cli.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ),
              0);
    return pid;
  }
  // Waits until the run holds its results path (its lock file is there).
  void waitForLock(const std::string& csv) const {
    const fs::path lock =
        fs::path(csv).parent_path() / ("." + fs::path(csv).filename().string() + ".lock");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(lock) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fs::exists(lock));
  }
  fs::path dir;
};

int exitStatus(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The fields of one CSV record as RFC 4180 has them (quoted fields may hold commas and quotes).
std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// A results file of one run: a header, then whole rows of as many fields, their times 0, 1, 2, ...
// Returns the number of rows; "" when the file is not that.
struct OneRun {
  std::string header;
  long rows = -1;
};
OneRun oneRun(const std::string& csv) {
  OneRun run;
  if (csv.empty() || csv.back() != '\n') return run;
  std::istringstream in(csv);
  std::getline(in, run.header);
  const std::size_t fields = csvFields(run.header).size();
  std::string line;
  long rows = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = csvFields(line);
    if (cells.size() != fields || cells.front() != std::to_string(rows)) return run;
    ++rows;
  }
  run.rows = rows;
  return run;
}

TEST_F(ResultsOwnership, ASecondRunOnTheSameResultsOrLogIsRefusedNamingThePath) {
  const std::string model = write("long.yaml", valveModel(50'000'000));
  const std::string csv = path("a.csv"), log = path("a.log");
  const pid_t first = start(model, csv, log);
  ASSERT_NO_FATAL_FAILURE(waitForLock(csv));

  const std::string held = " is being written by another run (process " + std::to_string(first) +
                           "); nothing was run (wait for that run to end, or choose another path)";
  const Outcome sameResults = vornax("run " + model + " -o " + csv + " --log " + path("b.log"));
  EXPECT_EQ(sameResults.status, 1);
  EXPECT_EQ(sameResults.lastLine(), "vornax: the results file '" + csv + "'" + held);
  EXPECT_FALSE(fs::exists(path("b.log")));
  const Outcome sameLog = vornax("run " + model + " -o " + path("c.csv") + " --log " + log);
  EXPECT_EQ(sameLog.status, 1);
  EXPECT_EQ(sameLog.lastLine(), "vornax: the run log '" + log + "'" + held);
  EXPECT_FALSE(fs::exists(path("c.csv")));
  // check refuses it as run does.
  const Outcome checked = vornax("check " + model + " -o " + csv + " --log " + path("d.log"));
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.lastLine(), sameResults.lastLine());

  ASSERT_EQ(kill(first, SIGTERM), 0);
  EXPECT_EQ(exitStatus(first), 128 + SIGTERM);
  EXPECT_GT(oneRun(read("a.csv")).rows, 0);
  // The path is free again, and no lock file is left.
  const Outcome after = vornax("run " + write("short.yaml", valveModel(3)) + " -o " + csv +
                               " --log " + log + " --quiet");
  EXPECT_EQ(after.status, 0) << after.output;
  EXPECT_EQ(oneRun(read("a.csv")).rows, 4);
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_NE(entry.path().extension(), ".lock") << entry.path();
    EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
  }
}

// Runs started together on one path: each either ran to its end or was refused, and the file holds
// the whole of one run.
TEST_F(ResultsOwnership, ConcurrentRunsLeaveTheWholeOfOneRun) {
  const std::string model = write("run.yaml", valveModel(400'000));
  const std::string csv = path("same.csv");
  std::vector<pid_t> runs;
  for (int k = 0; k < 4; ++k) runs.push_back(start(model, csv, path("same.log")));
  int completed = 0;
  for (const pid_t pid : runs) {
    const int status = exitStatus(pid);
    EXPECT_TRUE(status == 0 || status == 1) << status;
    completed += status == 0 ? 1 : 0;
  }
  EXPECT_GE(completed, 1);
  EXPECT_EQ(oneRun(read("same.csv")).rows, 400'001);
  const std::string log = read("same.log");
  EXPECT_NE(log.find("# " + model + ": 400001 of 400001 steps computed"), std::string::npos);
}

// kill -9 at moments from before the first row to well into the run: the path holds either the
// previous run's file as it was or whole rows of the new run, and the next run may use it.
TEST_F(ResultsOwnership, AKillAtAnyMomentLeavesThePreviousFileOrWholeRowsOfTheNewRun) {
  const std::string csv = path("plant.csv"), log = path("plant.log");
  const std::string before =
      write("before.yaml", valveModel(5,
                                      "outputs:\n  record: [{name: marker, expression: '1', unit: "
                                      "'-'}]\n"));
  ASSERT_EQ(vornax("run " + before + " -o " + csv + " --log " + log + " --quiet").status, 0);
  const std::string previous = read("plant.csv");
  ASSERT_EQ(oneRun(previous).rows, 6);
  const std::string model = write("long.yaml", valveModel(50'000'000));
  bool sawNewRows = false;
  for (const int delay_ms : {0, 2, 10, 40, 150, 600, 1100, 1500, 2500}) {
    SCOPED_TRACE(::testing::Message() << "killed after " << delay_ms << " ms");
    const pid_t pid = start(model, csv, log);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_EQ(exitStatus(pid), 128 + SIGKILL);
    const std::string now = read("plant.csv");
    if (now == previous) continue;
    const OneRun run = oneRun(now);
    EXPECT_EQ(run.header,
              "time [h],v.outlet_temperature [°C],v.outlet_flow [kg/h],v.outlet_pressure "
              "[kPa],v.outlet_enthalpy [kJ/kg]");
    EXPECT_GT(run.rows, 0) << "neither the previous file nor whole rows of the new run";
    sawNewRows = true;
  }
  EXPECT_TRUE(sawNewRows) << "no kill came after the first rows were written";
  const Outcome after = vornax("run " + before + " -o " + csv + " --log " + log + " --quiet");
  EXPECT_EQ(after.status, 0) << after.output;
  EXPECT_EQ(read("plant.csv"), previous);
}

// A kill that lands in the middle of a write (kill_mid_write.cpp, preloaded, puts down half of
// the N-th large write and kills the run) leaves the previous file or whole rows of the new run:
// the file in place is a copy made between writes, never the one a write was stopped in.
TEST_F(ResultsOwnership, AKillInTheMiddleOfAWriteLeavesNoTornRow) {
  const std::string csv = path("torn.csv"), log = path("torn.log");
  const std::string previous = "time [h],earlier [-]\n0,1\n";
  const std::string model = write("long.yaml", valveModel(50'000'000));
  for (const int write : {1, 2, 3, 6, 13}) {
    SCOPED_TRACE(::testing::Message() << "killed in large write " << write);
    this->write("torn.csv", previous);
    const Outcome out =
        vornax::testing::shell("LD_PRELOAD=" + std::string(VORNAX_KILL_MID_WRITE) +
                               " VORNAX_TEST_KILL_AT_WRITE=" + std::to_string(write) +
                               " ASAN_OPTIONS=verify_asan_link_order=0 exec " + VORNAX_CLI +
                               " run " + model + " -o " + csv + " --log " + log + " --quiet");
    EXPECT_EQ(out.status, 128 + SIGKILL) << out.output;
    const std::string now = read("torn.csv");
    if (write == 1) {
      EXPECT_EQ(now, previous) << "the first write was stopped halfway";
    }
    if (now == previous) continue;
    const OneRun run = oneRun(now);
    EXPECT_GT(run.rows, 0) << now.size() << " bytes ending '"
                           << now.substr(now.size() > 60 ? now.size() - 60 : 0) << "'";
  }
}

// A write that fails before the first whole row (here a file-size limit below the header) leaves
// the previous results as they were, not an emptied file.
TEST_F(ResultsOwnership, AWriteFailingBeforeTheFirstRowKeepsThePreviousFile) {
  const std::string csv = path("kept.csv");
  const std::string previous = "time [h],earlier [-]\n0,1\n";
  write("kept.csv", previous);
  std::string records = "outputs:\n  record:\n";
  for (int k = 0; k < 40; ++k) {
    records += "    - {name: value_" + std::to_string(k) + "_" + std::string(60, 'x') +
               ", expression: '1'}\n";
  }
  const std::string model = write("wide.yaml", valveModel(3, records));
  // One block of 1024 bytes (512 in some shells): the header alone is about 2.8 kB.
  const Outcome out =
      vornax::testing::shell("ulimit -f 1; exec " + std::string(VORNAX_CLI) + " run " + model +
                             " -o " + csv + " --log " + path("wide.log") + " --quiet");
  EXPECT_EQ(out.status, 1) << out.output;
  EXPECT_NE(out.lastLine().find("failed: File too large; the results file holds 0 complete rows"),
            std::string::npos)
      << out.output;
  EXPECT_EQ(read("kept.csv"), previous);
  EXPECT_FALSE(fs::exists(path(".kept.csv.partial")));
}

// Labels that hold commas, quotes and brackets are quoted in the header (RFC 4180), so every row
// has as many fields as the header, and the names read back as written.
TEST_F(ResultsOwnership, LabelsOfAnyTextReadBackAsTheColumnsTheyName) {
  const std::string model = write("labels.yaml", valveModel(2, R"y(outputs:
  record:
    - v.outlet_flow
    - {name: a, expression: v.outlet_flow * 2, unit: "x,y"}
    - {name: b, expression: "1", unit: 'say "hi", twice'}
    - {name: c, expression: "2", unit: "a] b [c"}
summary:
  - {name: "total, all", expression: integral(a), unit: "kg, in all"}
)y"));
  const Outcome out = vornax("run " + model + " -o " + path("labels.csv") + " --quiet");
  ASSERT_EQ(out.status, 0) << out.output;
  const std::string csv = read("labels.csv");
  std::istringstream in(csv);
  std::string header, row;
  std::getline(in, header);
  EXPECT_EQ(csvFields(header),
            (std::vector<std::string>{"time [h]", "v.outlet_flow [kg/h]", "a [x,y]",
                                      "b [say \"hi\", twice]", "c [a] b [c]"}));
  long rows = 0;
  while (std::getline(in, row)) {
    EXPECT_EQ(csvFields(row).size(), 5u) << row;
    ++rows;
  }
  EXPECT_EQ(rows, 3);
  EXPECT_NE(read("labels.log").find("# total, all = 4000 kg, in all\n"), std::string::npos);
}

TEST_F(ResultsOwnership, ControlCharactersInLabelsAndSummaryNamesAreRefusedAtTheirLine) {
  const std::string model = write("ctl.yaml", valveModel(2, R"y(outputs:
  record:
    - {name: a, expression: "1", unit: "two\nlines"}
    - {output: v.outlet_flow, unit: "kg/h\t"}
summary:
  - {name: "x\u0001", expression: integral(a)}
)y"));
  const Outcome out = vornax("run " + model + " -o " + path("ctl.csv"));
  EXPECT_EQ(out.status, 1);
  for (const std::string& expected :
       {model + ":6:40: unit: 'two\\nlines' holds a control character (code 10) at character 4",
        model + ":7:37: unit: 'kg/h\\t' holds a control character (code 9) at character 5",
        model + ":9:12: the summary name 'x\\x01' holds a control character (code 1) at "
                "character 2"}) {
    EXPECT_NE(out.output.find(expected), std::string::npos) << expected << "\n" << out.output;
  }
  EXPECT_FALSE(fs::exists(path("ctl.csv")));
}

// A constant that is not finite is refused when the model is read; a value that becomes infinite
// during the run is warned of once, with its time and expression, and counted; --strict stops the
// run at it.
TEST_F(ResultsOwnership, ValuesThatAreNotFiniteAreRefusedWarnedOrUnderStrictErrors) {
  write("flow.csv", "time,flow\n0,1000\n10,2000\n");
  const std::string scaled = write("scaled.yaml", R"y(simulation: {stop: 2}
units:
  - name: v
    type: 596
    inputs:
      inlet_temperature: 300
      inlet_flow: {file: flow.csv, column: flow, scale: 1e306}
      inlet_pressure: 1500
      inlet_enthalpy: {expression: "1/0"}
      desired_outlet_pressure: 1300
)y");
  const Outcome refused = vornax("check " + scaled);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find(scaled + ":7:57: unit 'v': the time series '" + path("flow.csv") +
                                "', column 'flow': the value 1000 at t = 0 h times the scale "
                                "1e+306 is not a finite number"),
            std::string::npos)
      << refused.output;
  EXPECT_NE(refused.output.find(scaled + ":9:36: unit 'v': input 4 (inlet_enthalpy): the "
                                         "expression '1/0' gives an infinite value"),
            std::string::npos)
      << refused.output;

  const std::string model = write("late.yaml", valveModel(4, R"y(outputs:
  record:
    - {name: r, expression: 1/(time - 3)}
summary:
  - {name: ratio, expression: integral(r)/0}
)y"));
  const Outcome warned = vornax("run " + model + " -o " + path("late.csv"));
  EXPECT_EQ(warned.status, 0) << warned.output;
  EXPECT_NE(warned.output.find("t = 3 h, computing call, solver: WARNING, solver: recorded value "
                               "'r': the expression '1/(time - 3)' gives infinity at t = 3 h; it "
                               "is recorded as it is (warned once per recorded value)"),
            std::string::npos)
      << warned.output;
  EXPECT_NE(warned.output.find("summary 'ratio': the expression 'integral(r)/0' gives infinity"),
            std::string::npos)
      << warned.output;
  EXPECT_NE(warned.output.find("\nnot finite: 2 values"), std::string::npos) << warned.output;

  const Outcome strict = vornax("run " + model + " -o " + path("strict.csv") + " --strict");
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.lastLine().find("recorded value 'r': the expression '1/(time - 3)' gives "
                                   "infinity at t = 3 h (--strict makes it an error)"),
            std::string::npos)
      << strict.output;
  // The rows before it are whole; the row of t = 3 h is not written in part.
  EXPECT_EQ(oneRun(read("strict.csv")).rows, 3);
}

// What run refuses before its first step, check refuses with the same message.
TEST_F(ResultsOwnership, CheckRefusesWhatRunRefusesBeforeItsFirstStep) {
  write("short.dat", "variables: 1\ndependents: 1\nx1: 0 1 2\n0.5\n0.6\n");
  write("nan.dat", "variables: 1\ndependents: 1\nx1: 0 1\n0.5\nnan\n");
  write("file.txt", "a file, not a folder\n");
  struct Case {
    const char* name;
    std::string model;
    std::string options;
  };
  const std::vector<Case> cases = {
      {"a data file with a missing row", valveModel(2) + "data_files: {10: short.dat}\n", ""},
      {"a data file with nan", valveModel(2) + "data_files: {10: nan.dat}\n", ""},
      {"results naming the model", valveModel(2) + "outputs: {file: case.yaml}\n", ""},
      {"results under a file", valveModel(2), "-o " + path("file.txt") + "/r.csv"},
      {"a log that is a folder", valveModel(2), "-o " + path("r.csv") + " --log " + dir.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string model = write("case.yaml", c.model);
    const Outcome checked = vornax("check " + model + " " + c.options);
    const Outcome ran = vornax("run " + model + " " + c.options);
    EXPECT_EQ(checked.status, 1) << checked.output;
    EXPECT_EQ(ran.status, 1) << ran.output;
    EXPECT_EQ(checked.output, ran.output);
    EXPECT_FALSE(fs::exists(path("r.csv")));
  }
  // A check that passes writes nothing and makes no folder.
  const std::string model = write("fine.yaml", valveModel(2));
  const Outcome fine = vornax("check " + model + " -o " + path("new/sub/r.csv"));
  EXPECT_EQ(fine.status, 0) << fine.output;
  EXPECT_FALSE(fs::exists(path("new")));
  EXPECT_FALSE(fs::exists(path(".r.csv.lock")));
}

}  // namespace
