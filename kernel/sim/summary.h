// The summary of a run: the named values of the model's summary section, computed from the
// statistics of the recorded values, and the text printed at the end of a run and of its log.
#pragma once

#include <string>
#include <vector>

#include "kernel/sim/model.h"
#include "kernel/sim/results.h"

namespace vornax::sim {

// The model's summary values, in the units they are shown in; `recordStatistics[r]` holds the
// statistics of model.records[r] and `recordBases[r]` the unit of its values.
std::vector<SummaryValue> computeSummary(const Model& model,
                                         const std::vector<Statistics>& recordStatistics,
                                         const std::vector<std::string>& recordBases);

}  // namespace vornax::sim
