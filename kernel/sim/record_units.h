// The units recorded values and summary values are shown in: what each record's values are in (its
// output's unit code, or what its expression says), the unit asked for, and the same for summary
// values, whose unit follows from a lone statistic of a recorded value.
#pragma once

#include <string>
#include <vector>

#include "kernel/sim/display_units.h"
#include "kernel/sim/model.h"

namespace vornax::sim {

// What the values of `record` are in before any conversion: the output's unit code (as declared)
// or the unit an expression gives ("-" when it gives none).
std::string recordBase(const Record& record, const std::string& outputCode);

// The unit `record` is shown in; `outputCode` is the declared code of its output.
UnitChoice recordDisplayUnit(const Record& record, const std::string& outputCode);

// The unit a summary value is shown in; `recordBases[r]` is recordBase() of model.records[r].
UnitChoice summaryDisplayUnit(const SummaryItem& item, const std::vector<std::string>& recordBases);

}  // namespace vornax::sim
