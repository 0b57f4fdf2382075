// Reading CSV time series and interpolating them.
#include "kernel/sim/time_series.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "kernel/data/number_text.h"

namespace vornax::sim {

namespace {

// Carriage returns are stripped along with blanks and tabs, so files with Windows line ends read
// the same as others. Text of nothing but such characters becomes "", which parse takes for a
// blank line.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> splitCells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) cells.push_back(trim(cell));
  // getline reports no empty cell after a final comma. Adding it here makes "1,2," three cells, so
  // that the comparison with the header's column count sees the missing value.
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

std::string unquoted(const std::string& cell) {
  // The length test keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
    return cell.substr(1, cell.size() - 2);
  }
  return cell;
}

// The first name that stands twice in a header, or "".
std::string repeatedName(const std::vector<std::string>& names) {
  std::set<std::string> seen;
  for (const std::string& name : names) {
    if (!seen.insert(name).second) return name;
  }
  return {};
}

}  // namespace

TimeSeries TimeSeries::load(const std::string& path) {
  std::error_code ec;
  // Tested before opening because on some platforms a directory opens as a stream and then yields
  // no text. With the error code a path that does not exist gives false here instead of a
  // filesystem exception, so the caller gets a TimeSeriesError.
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw TimeSeriesError(
        fmt::format("cannot read the time-series file '{}': it is not a regular file", path), 0);
  }
  std::ifstream in(path);
  if (!in) throw TimeSeriesError(fmt::format("cannot read the time-series file '{}'", path), 0);
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), path);
}

// The first line that is neither blank nor a comment is the header, and those after it are rows.
// Values are stored by column, one vector for each header name.
TimeSeries TimeSeries::parse(const std::string& text, const std::string& nameForMessages) {
  TimeSeries series;
  series.name_ = nameForMessages;
  std::istringstream in(text);
  std::string line;
  int lineNumber = 0;
  bool haveHeader = false;
  while (std::getline(in, line)) {
    // Skipped lines are counted as well, so the number in a message is the one an editor shows.
    ++lineNumber;
    const std::string content = trim(line);
    if (content.empty() || content.front() == '#') continue;
    std::vector<std::string> cells = splitCells(content);
    if (!haveHeader) {
      for (auto& cell : cells) series.names_.push_back(unquoted(cell));
      if (const std::string twice = repeatedName(series.names_); !twice.empty()) {
        throw TimeSeriesError(fmt::format("{}:{}: the column name '{}' is given twice; an input "
                                          "could not say which one it reads",
                                          nameForMessages, lineNumber, twice),
                              lineNumber);
      }
      series.columns_.resize(series.names_.size());
      haveHeader = true;
      continue;
    }
    // Refusing short and long rows keeps the columns equally long, and lets the loop below use one
    // index for names, cells and columns.
    if (cells.size() != series.names_.size()) {
      throw TimeSeriesError(
          fmt::format("{}:{}: {} values where the header names {} columns", nameForMessages,
                      lineNumber, cells.size(), series.names_.size()),
          lineNumber);
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      double value = 0.0;
      if (const data::NumberFault fault = data::parseFiniteNumber(cells[c], value);
          fault != data::NumberFault::None) {
        throw TimeSeriesError(
            fmt::format("{}:{}: in column '{}': {}", nameForMessages, lineNumber, series.names_[c],
                        data::describeNumberFault(fault, cells[c])),
            lineNumber);
      }
      series.columns_[c].push_back(value);
    }
  }
  // Looking at the first column is enough, since a row adds one value to every column.
  if (!haveHeader || series.columns_.empty() || series.columns_[0].empty()) {
    throw TimeSeriesError(
        fmt::format("{}: no data; the file needs a header row of column names and at least one "
                    "row of numbers",
                    nameForMessages),
        0);
  }
  return series;
}

// Nothing is checked here: the caller answers for one name per column, columns of equal size and
// rising times.
TimeSeries TimeSeries::fromColumns(std::string name, std::vector<std::string> names,
                                   std::vector<std::vector<double>> columns) {
  TimeSeries series;
  series.name_ = std::move(name);
  series.names_ = std::move(names);
  series.columns_ = std::move(columns);
  return series;
}

int TimeSeries::column(const std::string& name) const {
  const auto found = std::find(names_.begin(), names_.end(), name);
  return found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
}

void TimeSeries::requireRising(int column) const {
  // at() throws std::out_of_range for a column that does not exist, such as the -1 that column()
  // returns for an unknown name.
  const auto& times = columns_.at(column);
  for (std::size_t i = 1; i < times.size(); ++i) {
    // Written as a negation so that a NaN fails too. Equal times are refused because they would
    // make an interval of zero width, by which SeriesReader::at would divide. The row in the
    // message counts rows of numbers from 1, not lines of the file.
    if (!(times[i] > times[i - 1])) {
      throw TimeSeriesError(
          fmt::format("{}: the times in column '{}' must rise from row to row, but row {} has {} "
                      "after {}",
                      name_, names_[column], i + 1, times[i], times[i - 1]),
          0);
    }
  }
}

// Finds the interval around the time and interpolates in it. With times 0, 1, 2 and values 10, 20,
// 40, time 1.5 moves the cursor to 1 and gives 20 + 0.5 * 20 = 30.
double SeriesReader::at(double time) noexcept {
  const auto& t = *times_;
  const auto& v = *values_;
  // The column must hold at least one row, as the subtraction would wrap round on an empty one.
  const std::size_t last = t.size() - 1;
  // A single row stands for a constant. Times at or beyond either end take the end value, so the
  // search below always has an interval to find.
  if (last == 0 || time <= t.front()) return v.front();
  if (time >= t.back()) return v.back();
  // A time before the remembered interval starts the search again from the first row; otherwise
  // the cursor moves on from where it stands.
  if (time < t[cursor_]) cursor_ = 0;
  while (cursor_ + 1 < last && t[cursor_ + 1] <= time) ++cursor_;
  const double fraction = (time - t[cursor_]) / (t[cursor_ + 1] - t[cursor_]);
  return v[cursor_] + fraction * (v[cursor_ + 1] - v[cursor_]);
}

}  // namespace vornax::sim
