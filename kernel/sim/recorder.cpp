// Columns of the results, their running statistics and the rows of the results file.
#include "kernel/sim/recorder.h"

#include <iterator>

namespace vornax::sim {

Recorder::Recorder(const Model& model, bool keepValues) : model_(model), keepValues_(keepValues) {}

void Recorder::addOutput(const Network& network, const OutputRef& ref) {
  if (columnOf(ref) >= 0) return;
  Column column;
  column.ref = ref;
  column.value = network.output(ref);
  column.series.name = model_.outputName(ref);
  column.series.alias =
      fmt::format("{}.{}", model_.units[static_cast<std::size_t>(ref.unit)].name, ref.output);
  const std::string code = network.outputCode(ref);
  column.series.unit = code.empty() ? "-" : code;
  column.statistics = RunningStatistics(model_.simulation.step_h);
  columns_.push_back(std::move(column));
}

int Recorder::columnOf(const OutputRef& ref) const {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (!columns_[c].expression && columns_[c].value && columns_[c].ref == ref)
      return static_cast<int>(c);
  }
  return -1;
}

void Recorder::build(const Network& network, const double* residual) {
  recordColumn_.assign(model_.records.size(), -1);
  for (std::size_t r = 0; r < model_.records.size(); ++r) {
    const Record& record = model_.records[r];
    if (record.isExpression) {
      Column column;
      column.expression = network.compile(record);
      column.series.name = record.name;
      column.series.unit = record.unitLabel;
      column.statistics = RunningStatistics(model_.simulation.step_h);
      recordColumn_[r] = static_cast<int>(columns_.size());
      columns_.push_back(std::move(column));
    } else if (record.output.output == 0) {
      const int outputs = network.outputCount(record.output);
      for (int o = 1; o <= outputs; ++o) addOutput(network, {record.output.unit, o});
    } else {
      addOutput(network, record.output);
      recordColumn_[r] = columnOf(record.output);
    }
  }
  if (residual) {
    Column column;
    column.value = residual;
    column.series.name = "residual";
    column.series.unit = "-";
    column.statistics = RunningStatistics(model_.simulation.step_h);
    columns_.push_back(std::move(column));
  }
  if (file_.isPrepared()) writeHeader();
}

void Recorder::prepareFile(const std::string& path) {
  file_.prepare(path, "results file", true);
}

void Recorder::writeHeader() {
  auto out = std::back_inserter(file_.buffer());
  fmt::format_to(out, "time [h]");
  for (const Column& c : columns_) fmt::format_to(out, ",{}", c.series.header());
  file_.buffer().push_back('\n');
  file_.endRow(false);
}

bool Recorder::record(double time) {
  const bool toFile = file_.isPrepared() && !file_.failed();
  if (toFile) fmt::format_to(std::back_inserter(file_.buffer()), "{}", time);
  if (keepValues_) times_.push_back(time);
  for (Column& c : columns_) {
    const double value = c.expression ? c.expression->evaluate() : *c.value;
    c.statistics.add(value);
    if (keepValues_) c.series.values.push_back(value);
    if (toFile) fmt::format_to(std::back_inserter(file_.buffer()), ",{}", value);
  }
  if (!toFile) return !file_.failed();
  file_.buffer().push_back('\n');
  file_.endRow(true);
  return file_.commit();
}

std::vector<Series> Recorder::takeSeries() {
  std::vector<Series> series;
  for (Column& c : columns_) {
    c.series.statistics = c.statistics.result();
    series.push_back(std::move(c.series));
  }
  return series;
}

std::vector<Statistics> Recorder::recordStatistics() const {
  std::vector<Statistics> statistics(model_.records.size());
  for (std::size_t r = 0; r < model_.records.size(); ++r) {
    const int column = recordColumn_[r];
    if (column >= 0) statistics[r] = columns_[static_cast<std::size_t>(column)].statistics.result();
  }
  return statistics;
}

}  // namespace vornax::sim
