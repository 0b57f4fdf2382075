// One run owns each output path. The lock is advisory: a lock file beside the output
// (".results.csv.lock", holding the process id) locked with flock, so that a second run on the
// same path is refused with the path and the process that holds it, and a run that ends in any way
// (a kill -9 included) leaves no lock held. The lock file is removed when the run ends.
#pragma once

#include <string>

#include "kernel/sim/simulation.h"

namespace vornax::sim {

// "the results file 'x.csv' is being written by another run (process 4711); ..."; an output path
// that cannot be used, as one that names an input.
struct OutputLockedError : OutputPathError {
  using OutputPathError::OutputPathError;
};

class OutputLock {
 public:
  OutputLock() = default;
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
  ~OutputLock() { release(); }

  // Takes the lock of `path` (what: "results file"); throws OutputLockedError when another run
  // holds it. A path whose folder does not exist or cannot hold the lock file is not locked: the
  // checks of the output say why it cannot be written.
  void acquire(const std::string& path, const char* what);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string lockPath_;
};

// The lock file of an output path, and the file a run writes before it replaces the output.
std::string lockPathOf(const std::string& path);
std::string partialPathOf(const std::string& path);
std::string snapshotPathOf(const std::string& path);

}  // namespace vornax::sim
