// Time series read from CSV files for model inputs: a header row of column names, then one row of
// numbers per point in time; blank lines and lines starting with '#' are skipped. Values between
// two rows are interpolated linearly in time.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornax::sim {

struct TimeSeriesError : std::runtime_error {
  TimeSeriesError(const std::string& what, int line) : std::runtime_error(what), line(line) {}
  int line;  // from 1 in the CSV file; 0 when the fault is not on one line
};

class TimeSeries {
 public:
  // Throws TimeSeriesError naming the file, the line and what is wrong.
  static TimeSeries load(const std::string& path);
  static TimeSeries parse(const std::string& text, const std::string& nameForMessages);
  // A series built in memory (the weather of a model): one name per column, columns of equal size.
  static TimeSeries fromColumns(std::string name, std::vector<std::string> names,
                                std::vector<std::vector<double>> columns);

  const std::string& name() const { return name_; }
  const std::vector<std::string>& columnNames() const { return names_; }
  // -1 when there is no such column.
  int column(const std::string& name) const;
  const std::vector<double>& values(int column) const { return columns_.at(column); }
  // Throws TimeSeriesError unless the column's values rise strictly from row to row.
  void requireRising(int column) const;

 private:
  std::string name_;
  std::vector<std::string> names_;
  std::vector<std::vector<double>> columns_;
};

// Linear interpolation of one column against a time column, for times that mostly rise from call
// to call: a cursor remembers the last interval, so a run of steps costs O(1) per step.
class SeriesReader {
 public:
  SeriesReader(const std::vector<double>& times, const std::vector<double>& values)
      : times_(&times), values_(&values) {}
  // The time must lie within the first and last times (the loader checked the run is covered).
  double at(double time) noexcept;

 private:
  const std::vector<double>* times_;
  const std::vector<double>* values_;
  std::size_t cursor_ = 0;
};

}  // namespace vornax::sim
