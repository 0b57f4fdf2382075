#include "kernel/sim/record_units.h"

namespace vornax::sim {

std::string recordBase(const Record& record, const std::string& outputCode) {
  if (record.isExpression) return record.unitLabel.empty() ? "-" : record.unitLabel;
  return outputCode.empty() ? "-" : outputCode;
}

UnitChoice recordDisplayUnit(const Record& record, const std::string& outputCode) {
  return chooseDisplayUnit(recordBase(record, outputCode), record.displayUnit);
}

namespace {
// The unit of a summary value that is one statistic of one recorded value: the record's unit, or
// for the integral of a rate the unit of its integral. "" when it cannot be told.
std::string statisticBase(const SummaryItem& item, const std::vector<std::string>& recordBases) {
  if (item.statistics.size() != 1) return "";
  std::string compiled = item.compiled;
  compiled.erase(0, compiled.find_first_not_of(' '));
  compiled.erase(compiled.find_last_not_of(' ') + 1);
  const SummaryItem::Statistic& statistic = item.statistics.front();
  if (compiled != statistic.variable) return "";
  const std::string& base = recordBases[static_cast<std::size_t>(statistic.record)];
  if (statistic.function != "integral") return base;
  return integralUnitOf(base);
}
}  // namespace

UnitChoice summaryDisplayUnit(const SummaryItem& item,
                              const std::vector<std::string>& recordBases) {
  const std::string base =
      item.computedIn.empty() ? statisticBase(item, recordBases) : item.computedIn;
  if (base.empty()) {
    // A free label, shown as given.
    UnitChoice choice;
    choice.unit = DisplayUnit{item.unitLabel, {}, false, false, "", {}};
    return choice;
  }
  return chooseDisplayUnit(base, item.unitLabel);
}

}  // namespace vornax::sim
