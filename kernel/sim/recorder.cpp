// Columns of the results, their running statistics and the rows of the results file.
#include "kernel/sim/recorder.h"

#include <cmath>
#include <iterator>

#include "kernel/sim/record_units.h"

namespace vornax::sim {

// Turns the model's records into columns and feeds each row to the file, the statistics, the kept
// series and the period report. The order of calls is prepareFile if a file is wanted, build once,
// record for each row, then the take functions. Columns hold pointers to values and expressions
// owned elsewhere, and the model is held by reference, so these must outlive the recording. Each
// column keeps two sets of statistics, of computed values for the summary and of shown values for
// the series.
Recorder::Recorder(const Model& model, bool keepValues) : model_(model), keepValues_(keepValues) {}

Recorder::Column Recorder::column(const std::string& name, const UnitChoice& unit) const {
  Column column;
  column.series.name = name;
  // The checks of the declarations refused a unit that cannot be had; the base unit is shown then.
  column.series.unit = unit.unit ? unit.unit->unit : "-";
  column.shownIn = unit.unit ? *unit.unit : DisplayUnit{"-", {}, false, false, "", {}};
  // The integrals assume that rows are one simulation step apart, since RunningStatistics is not
  // told the time.
  column.statistics = RunningStatistics(model_.simulation.step_h);
  column.shown = RunningStatistics(model_.simulation.step_h);
  return column;
}

// `record` asks for the unit to show (nullptr: a unit.* record, shown in its code's unit).
void Recorder::addOutput(const Network& network, const OutputRef& ref, const Record* record) {
  const std::string code = network.outputCode(ref);
  const bool asked = record && !record->displayUnit.empty();
  // An output has one column however many records name it; the first fixes its place, and a later
  // one can only change its unit.
  if (const int existing = columnOf(ref); existing >= 0) {
    // A unit.* record took the output first: a unit asked for it later still applies.
    if (asked) {
      Column& c = columns_[static_cast<std::size_t>(existing)];
      const UnitChoice unit = recordDisplayUnit(*record, code);
      if (unit.unit) {
        c.series.unit = unit.unit->unit;
        c.shownIn = *unit.unit;
      }
    }
    return;
  }
  Column c = column(model_.outputName(ref),
                    record ? recordDisplayUnit(*record, code) : chooseDisplayUnit(code, ""));
  c.ref = ref;
  // A pointer, not a copy: record reads through it at each row, so the value there must be up to
  // date by then.
  c.value = network.output(ref);
  c.series.alias =
      fmt::format("{}.{}", model_.units[static_cast<std::size_t>(ref.unit)].name, ref.output);
  columns_.push_back(std::move(c));
}

int Recorder::columnOf(const OutputRef& ref) const {
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    // Expression columns are skipped because their ref is never set and could match by chance.
    if (!columns_[c].expression && columns_[c].value && columns_[c].ref == ref)
      return static_cast<int>(c);
  }
  return -1;
}

void Recorder::build(const Network& network, const double* residual) {
  nonFinite_ = network.nonFinite;
  // -1 stays for a record of all outputs of a unit, which has no single column; recordStatistics
  // then gives it a count of 0.
  recordColumn_.assign(model_.records.size(), -1);
  recordBase_.assign(model_.records.size(), "-");
  for (std::size_t r = 0; r < model_.records.size(); ++r) {
    const Record& record = model_.records[r];
    if (record.isExpression) {
      Column c = column(record.name, recordDisplayUnit(record, ""));
      c.expression = network.compile(record);
      recordBase_[r] = recordBase(record, "");
      // The index is taken before push_back, so it is that of the new column.
      recordColumn_[r] = static_cast<int>(columns_.size());
      columns_.push_back(std::move(c));
    } else if (record.output.output == 0) {
      // Output 0 stands for all outputs of the unit, which are numbered from 1.
      const int outputs = network.outputCount(record.output);
      for (int o = 1; o <= outputs; ++o) addOutput(network, {record.output.unit, o}, nullptr);
    } else {
      addOutput(network, record.output, &record);
      recordBase_[r] = recordBase(record, network.outputCode(record.output));
      // Looked up rather than taken as the last column, since the output may already have had one.
      recordColumn_[r] = columnOf(record.output);
    }
  }
  // Added after the records, so the column indices stored above stay right.
  if (residual) {
    Column c = column("residual", chooseDisplayUnit("-", ""));
    c.value = residual;
    c.reported = false;
    columns_.push_back(std::move(c));
  }
  if (model_.simulation.startDate) {
    std::vector<PeriodColumn> reported;
    // record fills its rows by the same `reported` test in the same column order; the accumulator
    // matches values to columns by position alone.
    for (const Column& c : columns_) {
      if (c.reported) reported.push_back({c.series.name, c.shownIn});
    }
    periods_.emplace(model_.simulation, std::move(reported));
  }
  // The header needs the final columns and units, so it waits until here. A file prepared after
  // build would get no header.
  if (file_.isPrepared()) writeHeader();
}

void Recorder::prepareFile(const std::string& path) {
  file_.prepare(path, "results file", true);
}

void Recorder::writeHeader() {
  auto out = std::back_inserter(file_.buffer());
  fmt::format_to(out, "time [h]");
  for (const Column& c : columns_) fmt::format_to(out, ",{}", csvField(c.series.header()));
  file_.buffer().push_back('\n');
  file_.endRow(false);
}

double Recorder::evaluate(Column& c) const {
  try {
    return c.expression->evaluate();
  } catch (const ExpressionError& e) {
    // Thrown again with the same position, but with the record's name and the expression's text,
    // which the inner error may lack.
    throw ExpressionError(
        fmt::format("recorded value '{}': the expression '{}', at {}: {}", c.series.name,
                    c.expression->text(), positionText(e.position), e.what()),
        e.position);
  }
}

bool Recorder::record(double time) {
  // Every value first: an expression that fails (or a value refused under --strict) leaves no
  // part of a row in the file or the statistics.
  rowComputed_.clear();
  for (Column& c : columns_) {
    const double value = c.expression ? evaluate(c) : *c.value;
    // The value is only reported here; it still goes into the row and the statistics unless the
    // callback throws.
    if (!std::isfinite(value)) [[unlikely]]
      tellNonFinite(c, value, time);
    rowComputed_.push_back(value);
  }
  // Decided once per row. After a write failure the statistics, kept values and periods still go
  // on, but nothing more is put in the buffer.
  const bool toFile = file_.isPrepared() && !file_.failed();
  if (toFile) fmt::format_to(std::back_inserter(file_.buffer()), "{}", time);
  if (keepValues_) times_.push_back(time);
  for (std::size_t k = 0; k < columns_.size(); ++k) {
    Column& c = columns_[k];
    const double value = rowComputed_[k];
    const double shown = c.shownIn.conversion(value);
    if (periods_ && c.reported) {
      rowValues_.push_back(value);
      rowShown_.push_back(shown);
    }
    c.statistics.add(value);
    c.shown.add(shown);
    if (keepValues_) c.series.values.push_back(shown);
    if (toFile) fmt::format_to(std::back_inserter(file_.buffer()), ",{}", shown);
  }
  if (periods_) {
    periods_->add(time, rowValues_, rowShown_);
    // Emptied for the next row, whose values are appended; the capacity is kept.
    rowValues_.clear();
    rowShown_.clear();
  }
  if (!toFile) return !file_.failed();
  file_.buffer().push_back('\n');
  file_.endRow(true);
  return file_.commit();
}

void Recorder::tellNonFinite(Column& c, double value, double time) {
  // A unit output that is not finite comes from an input already warned of, or from the unit.
  if (c.nonFiniteTold || !c.expression || !nonFinite_) return;
  // Set before the callback, so the column is told of once even if the callback throws.
  c.nonFiniteTold = true;
  const char* what = std::isnan(value) ? "not a number" : value > 0 ? "infinity" : "minus infinity";
  nonFinite_(fmt::format("recorded value '{}': the expression '{}' gives {} at t = {} h",
                         c.series.name, c.expression->text(), what, formatNumber(time)));
}

// Moves names and values out of the columns, so it comes after the last record. recordStatistics
// still works afterwards, as it reads other members.
std::vector<Series> Recorder::takeSeries() {
  std::vector<Series> series;
  for (Column& c : columns_) {
    c.series.statistics = c.shown.result();
    series.push_back(std::move(c.series));
  }
  return series;
}

PeriodReport Recorder::takePeriods() {
  // Without a start date build made no accumulator, and the report is empty.
  return periods_ ? periods_->finish() : PeriodReport{};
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
