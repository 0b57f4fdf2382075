// The paths a run writes: a results file or run log that names the model file, one of the files it
// reads or the other output would destroy what the run needs or produces, so it is refused before
// anything is run or written.
#pragma once

#include <string>
#include <vector>

#include "kernel/sim/model.h"

namespace vornax::sim {

// Throws OutputPathError (simulation.h) naming both paths; "" paths are not written and pass.
// `reportFile` is the period report's CSV.
void refuseOverwritingInputs(const Model& model, const std::string& resultsFile,
                             const std::string& logFile, const std::string& reportFile = "");

// The files a run of the model reads: the model file first, then its data files and time series.
// A sweep on a cluster ships them with its cases.
std::vector<std::string> filesReadBy(const Model& model);

}  // namespace vornax::sim
