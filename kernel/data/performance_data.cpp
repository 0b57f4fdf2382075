// Reading and interpolating performance-data files. The parser walks the file line by line and
// stops at the first fault with a message that names the file, the line and what it expected, so a
// user can mend a manufacturer table without guessing. Interpolation is multilinear over the
// 2^NIND corners of the grid cell that holds the point; a point outside a variable's range takes
// that variable's edge value. The format itself is described in docs/data-files.md.
#include "kernel/data/performance_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "kernel/data/number_text.h"

namespace vornax::data {
namespace {

// Turns the text of a data file into a Table in one forward pass, then answers interpolation
// requests from it. The parser takes significant lines in a fixed order: the two counts, one line
// of grid values per independent variable, then one row per grid point. Interpolation checks none
// of this again: it relies on the parser for strictly ascending axes, at most six variables and a
// full set of values. The registry ties logical units to paths and loads a table when it is first
// asked for and none was supplied. Faults in files leave as DataFileError.
constexpr std::size_t kMaxGridPoints = 10'000'000;

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string lowercase(std::string_view s) {
  std::string out(s);
  // The cast comes first because std::tolower is undefined for negative values, which a plain char
  // holding a non-ASCII byte can have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Values are separated by blanks, tabs or commas.
std::vector<std::string_view> splitValues(std::string_view s) {
  // Runs of separators count as one, so "1,,2" gives two tokens and no empty one. In a row of
  // dependent values such a gap shows up as a wrong count in readRow. The tokens are views into
  // the line and copy nothing.
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto separator = [](char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; };
    while (i < s.size() && separator(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !separator(s[i])) ++i;
    if (i > start) tokens.push_back(s.substr(start, i - start));
  }
  return tokens;
}

std::string formatNumber(double value) {
  std::ostringstream out;
  // Fifteen significant digits give back a decimal as a user typed it: 0.1 prints as 0.1, where 17
  // digits would print 0.10000000000000001.
  out.precision(15);
  out << value;
  return out.str();
}

// The significant lines of a file, comments ('#' to the end of the line) and blank lines skipped.
class Lines {
 public:
  // Only a view of the text is kept, so the string must outlive this object and every line it
  // hands out.
  explicit Lines(const std::string& text) : text_(text) {
    // A byte-order mark, as some spreadsheet programs write, is not part of the data.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") position_ = 3;
  }

  // The next significant line, or false at the end of the file.
  bool next(std::string_view& line) {
    while (position_ < text_.size()) {
      std::size_t end = text_.find('\n', position_);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view raw = text_.substr(position_, end - position_);
      // After a last line without a newline this is one past the size of the text. The loop
      // condition copes with that, and bytesLeft limits it before subtracting, since the unsigned
      // difference would otherwise wrap to a huge number.
      position_ = end + 1;
      // Blank and comment lines are counted too, so the number in a message matches the one a text
      // editor shows.
      ++number_;
      if (const std::size_t hash = raw.find('#'); hash != std::string_view::npos) {
        raw = raw.substr(0, hash);
      }
      raw = trim(raw);
      if (!raw.empty()) {
        line = raw;
        return true;
      }
    }
    return false;
  }

  int number() const { return number_; }
  std::size_t bytesLeft() const { return text_.size() - std::min(position_, text_.size()); }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  int number_ = 0;
};

class Parser {
 public:
  Parser(const std::string& text, const std::string& name) : lines_(text), name_(name) {}

  void run(std::vector<std::vector<double>>& grid, int& dependents, std::vector<double>& values) {
    const int variables =
        readCount("variables", kMaxIndependentVariables, "the number of independent variables");
    dependents = readCount("dependents", kMaxDependentValues,
                           "the number of dependent values per grid point");
    grid.clear();
    // The product starts at 1 and is checked after each variable, so it is at most the limit
    // before the next factor comes in. Axes of 5000 and 2000 values give exactly 10,000,000 points
    // and pass; 5001 and 2000 are refused before any row is read.
    std::size_t points = 1;
    for (int k = 1; k <= variables; ++k) {
      grid.push_back(readVariable(k));
      points *= grid.back().size();
      if (points > kMaxGridPoints) {
        fail("the grid has more than " + std::to_string(kMaxGridPoints) + " points");
      }
    }
    // Each value takes a character and a separator at least, so the rest of the file bounds what
    // is allocated in advance, however large a grid it declares; a short file then fails at its
    // first missing row.
    const std::size_t declared = points * static_cast<std::size_t>(dependents);
    values.clear();
    // The added 1 covers a last value with no separator after it: "1 2 3" is 5 bytes, and 5 / 2 +
    // 1 = 3 values.
    values.reserve(std::min(declared, lines_.bytesLeft() / 2 + 1));
    for (std::size_t row = 0; row < points; ++row) readRow(grid, row, points, dependents, values);
    std::string_view extra;
    // Blank lines and comments after the last row are accepted, because next skips them; a further
    // significant line is a fault.
    if (lines_.next(extra)) {
      fail("expected the end of the file after " + std::to_string(points) +
           " rows of dependent values, found '" + std::string(extra) + "'");
    }
  }

 private:
  // The line number is that of the line read last, so a fault must be raised before the next line
  // is fetched.
  [[noreturn]] void fail(const std::string& what) const {
    throw DataFileError(name_ + ", line " + std::to_string(lines_.number()) + ": " + what);
  }

  [[noreturn]] void failAtEnd(const std::string& what) const {
    throw DataFileError(name_ + ", at the end of the file (line " +
                        std::to_string(lines_.number()) + "): " + what);
  }

  // "<keyword> N" (or "<keyword>: N") with N from 1 to `maximum`.
  int readCount(const std::string& keyword, int maximum, const std::string& meaning) {
    const std::string expected = "expected '" + keyword + " N' with N from 1 to " +
                                 std::to_string(maximum) + " (" + meaning + ")";
    std::string_view line;
    if (!lines_.next(line)) failAtEnd(expected);
    std::string_view rest = line;
    // The comparison ignores case in the file only, so the keyword passed in must be lowercase. On
    // a line shorter than the keyword, substr returns what there is and the comparison fails.
    const bool keywordFound = lowercase(rest.substr(0, keyword.size())) == keyword;
    rest = keywordFound ? rest.substr(keyword.size()) : std::string_view{};
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    const std::string_view count = trim(rest);
    int value = 0;
    const char* end = count.data() + count.size();
    const auto [ptr, ec] = std::from_chars(count.data(), end, value);
    // The character after the keyword must not be a letter or digit: "variables 3" and
    // "variables:3" pass, "variables3" does not. Testing keywordFound first also guarantees that
    // the index lies within the line.
    const bool separated =
        keywordFound && (line.size() == keyword.size() ||
                         !std::isalnum(static_cast<unsigned char>(line[keyword.size()])));
    // Requiring the number to end where the text ends refuses "2.5" and "2 3", of which from_chars
    // would read just the 2. A count too large for an int arrives as an error code.
    if (!separated || count.empty() || ec != std::errc() || ptr != end || value < 1 ||
        value > maximum) {
      fail(expected + ", found '" + std::string(line) + "'");
    }
    return value;
  }

  // "x<k> [name]: v1 v2 ..." with strictly ascending values.
  std::vector<double> readVariable(int k) {
    const std::string label = fmt::format("x{}", k);
    const std::string expected = fmt::format(
        "expected the values of independent variable {} as '{} [name]: v1 v2 ...'", k, label);
    std::string_view line;
    if (!lines_.next(line)) failAtEnd(expected);
    const std::size_t colon = line.find(':');
    const std::string_view head = line.substr(0, colon);
    // A blank or the end of the head must follow the label, so "x1 flow:" is taken for variable 1
    // and "x10:" is not.
    const bool labelled =
        lowercase(head.substr(0, label.size())) == label &&
        (head.size() == label.size() || head[label.size()] == ' ' || head[label.size()] == '\t');
    // This check has to precede the split below: without a colon, colon + 1 wraps to 0 and the
    // whole line would be read as values.
    if (colon == std::string_view::npos || !labelled) {
      fail(expected + ", found '" + std::string(line) + "'");
    }
    const std::vector<std::string_view> tokens = splitValues(line.substr(colon + 1));
    if (tokens.empty()) fail("expected at least one value of " + label + ", found none");
    std::vector<double> values;
    values.reserve(tokens.size());
    for (std::string_view token : tokens) {
      values.push_back(number(token, label));
      // Equal neighbours are refused as well, as in "100 200 200". Interpolation divides by the
      // distance between neighbouring grid values and needs it above zero.
      if (values.size() > 1 && !(values.back() > values[values.size() - 2])) {
        fail("the values of " + label + " must be strictly ascending, found " + std::string(token) +
             " after " + formatNumber(values[values.size() - 2]));
      }
    }
    return values;
  }

  void readRow(const std::vector<std::vector<double>>& grid, std::size_t row, std::size_t points,
               int dependents, std::vector<double>& values) {
    std::string_view line;
    if (!lines_.next(line)) {
      failAtEnd("expected " + std::to_string(points) +
                " rows of dependent values, one per grid point, found " + std::to_string(row));
    }
    const std::vector<std::string_view> tokens = splitValues(line);
    // The exact count keeps the indexing below in range and makes each row add the same number of
    // values. Interpolation finds a grid point's values by multiplying its index by that number.
    if (tokens.size() != static_cast<std::size_t>(dependents)) {
      fail("expected " + std::to_string(dependents) + " dependent value" +
           (dependents == 1 ? "" : "s") + " for " + describePoint(grid, row, points) + ", found " +
           std::to_string(tokens.size()));
    }
    for (int j = 0; j < dependents; ++j) {
      values.push_back(number(tokens[static_cast<std::size_t>(j)], "a dependent value"));
    }
  }

  double number(std::string_view token, const std::string& what) const {
    double value = 0;
    const NumberFault fault = parseFiniteNumber(token, value);
    if (fault == NumberFault::NotANumber || fault == NumberFault::NotFinite) {
      fail("expected a number as " + what + ", found '" + std::string(token) + "'");
    }
    if (fault != NumberFault::None) {
      fail("expected a number as " + what + ": " + describeNumberFault(fault, token));
    }
    return value;
  }

  // "row 5 of 12 (x1 = 200, x2 = 0.5)", variable 1 varying fastest.
  static std::string describePoint(const std::vector<std::vector<double>>& grid, std::size_t row,
                                   std::size_t points) {
    std::string out = fmt::format("row {} of {} (", row + 1, points);
    // The row index is taken apart like a number with mixed digits, variable 1 being the lowest.
    // With axes of 3 and 4 values, row index 4 gives 4 % 3 = 1, then 4 / 3 = 1 and 1 % 4 = 1: the
    // second value of both.
    std::size_t rest = row;
    for (std::size_t k = 0; k < grid.size(); ++k) {
      const std::size_t index = rest % grid[k].size();
      rest /= grid[k].size();
      if (k > 0) out += ", ";
      out += fmt::format("x{} = {}", k + 1, formatNumber(grid[k][index]));
    }
    return out + ")";
  }

  Lines lines_;
  const std::string& name_;
};

}  // namespace

Table Table::parse(const std::string& text, const std::string& nameForMessages) {
  Table table;
  table.name_ = nameForMessages;
  Parser(text, nameForMessages).run(table.grid_, table.dependents_, table.values_);
  return table;
}

Table Table::load(const std::string& path) {
  std::error_code ec;
  // Opening a directory as a stream can succeed on some platforms and fail only on reading, so it
  // is ruled out first. The error_code overloads do not throw; when the path cannot be examined,
  // the open below decides.
  if (std::filesystem::is_directory(path, ec)) {
    throw DataFileError(path + ": cannot read the data file: it is a directory");
  }
  if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
    throw DataFileError(path + ": cannot read the data file: it is not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const std::string reason =
        std::filesystem::exists(path, ec) ? "permission denied or unreadable" : "no such file";
    throw DataFileError(path + ": cannot read the data file: " + reason);
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw DataFileError(path + ": cannot read the data file: read error");
  return parse(text.str(), path);
}

void Table::interpolate(const double* x, double* y, bool* clamped) const noexcept {
  // The weights and grid points of the cell's corners, built one variable at a time: corner c has
  // bit k set when it sits at the upper end of variable k.
  constexpr std::size_t kMaxCorners = std::size_t{1} << kMaxIndependentVariables;
  double weight[kMaxCorners];
  std::size_t point[kMaxCorners];
  weight[0] = 1;
  point[0] = 0;
  std::size_t corners = 1;
  std::size_t stride = 1;
  for (std::size_t k = 0; k < grid_.size(); ++k) {
    const std::vector<double>& g = grid_[k];
    // There is no second grid value to form a cell with, and g.size() - 2 would wrap. The number
    // of corners stays as it is, and so does the stride, which would be multiplied by 1.
    if (g.size() == 1) {  // constant in this variable
      if (clamped != nullptr) clamped[k] = false;
      continue;
    }
    std::size_t cell = 0;
    double t = 0;
    bool outside = false;
    const double v = x[k];
    if (!(v > g.front())) {
      outside = !(v == g.front());  // below the range, or not a number
    } else if (v >= g.back()) {
      // At or above the top, the last cell is used with t = 1, so that the upper corner exists and
      // carries the whole weight.
      cell = g.size() - 2;
      t = 1;
      outside = v > g.back();
    } else {
      // upper_bound finds the first grid value above v, and the one before it starts the cell. For
      // the grid 100, 200, 400 and v = 250 it finds index 2, so the cell is 1 and t = 50 / 200 =
      // 0.25.
      cell = static_cast<std::size_t>(std::upper_bound(g.begin(), g.end(), v) - g.begin()) - 1;
      t = (v - g[cell]) / (g[cell + 1] - g[cell]);
    }
    if (clamped != nullptr) clamped[k] = outside;
    const std::size_t lower = cell * stride;
    for (std::size_t c = 0; c < corners; ++c) {
      // The upper copy of each corner is written before the lower one is changed in place, as both
      // start from the same old weight and point. With axes of 3 and 4 values and cells 1 and 2,
      // the points go from 0 to 1, 2 and then to 7, 8, 10, 11.
      weight[c + corners] = weight[c] * t;
      point[c + corners] = point[c] + lower + stride;
      weight[c] *= 1 - t;
      point[c] += lower;
    }
    corners *= 2;
    stride *= g.size();
  }

  const std::size_t ny = static_cast<std::size_t>(dependents_);
  for (std::size_t j = 0; j < ny; ++j) y[j] = 0;
  // Corners of weight 0 are skipped, which makes the result exact at grid points.
  for (std::size_t c = 0; c < corners; ++c) {
    if (weight[c] == 0) continue;
    const double* v = values_.data() + point[c] * ny;
    for (std::size_t j = 0; j < ny; ++j) y[j] += weight[c] * v[j];
  }
}

std::string Table::shapeMismatch(int independentCount, const int* counts,
                                 int dependentCount) const {
  const auto variables = static_cast<int>(grid_.size());
  // The number of variables is compared first because the loop below reads that many entries of
  // counts.
  if (independentCount != variables) {
    return name_ + ": the call asks for " + std::to_string(independentCount) +
           " independent variables, the file has " + std::to_string(variables);
  }
  for (int k = 0; k < variables; ++k) {
    const auto inFile = static_cast<int>(grid_[static_cast<std::size_t>(k)].size());
    if (counts[k] != inFile) {
      return name_ + ": the call asks for " + std::to_string(counts[k]) + " values of x" +
             std::to_string(k + 1) + ", the file has " + std::to_string(inFile);
    }
  }
  if (dependentCount != dependents_) {
    return name_ + ": the call asks for " + std::to_string(dependentCount) +
           " dependent values, the file has " + std::to_string(dependents_);
  }
  return {};
}

void Registry::assign(int logicalUnit, std::string path, std::shared_ptr<const Table> parsed) {
  auto it = paths_.find(logicalUnit);
  // Naming the same path again keeps the parsed table and the warnings already given, unless a new
  // table comes with the call.
  if (it != paths_.end() && it->second == path) {
    if (parsed) tables_[logicalUnit] = std::move(parsed);
    return;
  }
  paths_[logicalUnit] = std::move(path);
  // The old table must go with the old path, or table() would still find it and answer from the
  // former file.
  tables_.erase(logicalUnit);
  if (parsed) tables_[logicalUnit] = std::move(parsed);
  for (auto w = warned_.begin(); w != warned_.end();) {
    w = w->first.first == logicalUnit ? warned_.erase(w) : std::next(w);
  }
}

bool Registry::has(int logicalUnit) const {
  return paths_.count(logicalUnit) > 0;
}

const Table& Registry::table(int logicalUnit) {
  if (auto it = tables_.find(logicalUnit); it != tables_.end()) return *it->second;
  const std::string& file = path(logicalUnit);
  // The file is loaded before anything is stored, so a load that throws leaves no entry and the
  // next request tries again. The returned reference holds while the registry keeps this table:
  // assign can replace or drop it, and clear drops it.
  auto table = std::make_shared<const Table>(Table::load(file));
  return *(tables_[logicalUnit] = std::move(table));
}

const std::string& Registry::path(int logicalUnit) const {
  auto it = paths_.find(logicalUnit);
  if (it == paths_.end()) {
    throw DataFileError("logical unit " + std::to_string(logicalUnit) +
                        ": no data file is listed for this logical unit in the model");
  }
  return it->second;
}

bool Registry::firstClampWarning(int logicalUnit, int variable) {
  // try_emplace inserts only a missing key, so the result is true the first time a unit and
  // variable are asked about and false afterwards, until clear or a change of the unit's path.
  return warned_.try_emplace({logicalUnit, variable}, true).second;
}

void Registry::clear() {
  paths_.clear();
  tables_.clear();
  warned_.clear();
}

}  // namespace vornax::data
