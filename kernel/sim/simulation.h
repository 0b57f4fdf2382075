// Running a model: the entry points used by the vornax command and by tests.
//
//   vornax::ComponentLibrary library(vornax::ComponentLibrary::defaultPath());
//   vornax::sim::Model model = vornax::sim::loadModel("plant.yaml", library);
//   vornax::sim::RunResult result = vornax::sim::run(model);
//   double efficiency = result.summaryValue("net_efficiency");
//   double meanPower = result.at("turbine.power").statistics.mean;
#pragma once

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/sim/model.h"
#include "kernel/sim/results.h"

namespace vornax::sim {

struct RunOptions {
  std::string resultsFile;  // CSV written row by row as steps complete; "" writes none
  std::string logFile;      // the run log; "" writes none
  bool progress = false;    // a progress bar on standard error once a run takes over a second
  // Repeated steam property requests answered from the kernel's cache; off gives the same results.
  bool steamPropertyCache = true;
  // Flag-23 and flag-24 requests at a pressure met before reuse what the service formed from it
  // (steam::PressureMemo); off gives the same results.
  bool steamPressureMemo = true;
  // Called with every log entry as it is made (reports of the units and messages of the solver).
  std::function<void(const LogEntry&)> onLog;
  // Whether the result keeps every recorded value, time, pass count and log entry. Without, a run
  // needs the same memory whatever its length: statistics and the summary are kept as running
  // values and the rows go only to the results file.
  bool keepValues = true;
  // When set, the run stops cleanly before the next pass once it holds a signal number (a signal
  // handler stores SIGINT or SIGTERM there): completed rows, the log and a summary marked
  // interrupted are kept.
  const volatile std::sig_atomic_t* interrupt = nullptr;
  // An input, recorded value or summary value that is not finite stops the run with an error
  // instead of one warning per value.
  bool strict = false;
};

// A results or log path that would overwrite the model, one of its input files or the other
// output; raised before anything is run or written.
struct OutputPathError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs the model: version signing and first call of every unit, the checks of the declarations,
// start time, every time step from the start to the stop time by successive substitution with one
// end-of-step call per unit, and the last call of every unit (made also after a run stopped on a
// fatal report). A run stopped by a fatal report returns with completed false and the stop reason;
// the values of the steps completed before are kept. Throws ModelError when the units' declarations
// do not fit the model (counts of parameters and inputs, connected output numbers, unit codes),
// OutputPathError when an output path names the model, an input file or the other output, and
// std::runtime_error when a results or log file cannot be written at all. A write that fails
// during the run stops it (completed false) with the number of complete rows in the reason.
RunResult run(const Model& model, const RunOptions& options = {});

struct CheckResult {
  std::vector<Problem> errors;    // declarations that do not fit the model
  std::vector<Problem> warnings;  // e.g. unit codes a component did not declare
  std::vector<LogEntry> reports;  // reports of the units at the first call and at start time
  bool fatalReport = false;
  bool ok() const { return errors.empty() && !fatalReport; }
};

// The checks a model needs beyond those of the loader: version signing, first call and start time
// of every unit (the calls in which components declare themselves and check their parameters), the
// checks of the declarations, then the last call. No computing call is made. The output paths of
// `outputs` (results file and log) are checked first as run checks them, without writing: throws
// OutputPathError, OutputLockedError or std::runtime_error with the message run would give.
CheckResult checkModel(const Model& model, const RunOptions& outputs = {});

}  // namespace vornax::sim
