// Performance-data files: manufacturer tables read once per run and interpolated multilinearly,
// the service behind INTERPOLATEDATA. The file format is described in docs/data-files.md.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornax::data {

// Limits of the format: independent variables per file and dependent values per grid point.
inline constexpr int kMaxIndependentVariables = 6;
inline constexpr int kMaxDependentValues = 10;

// One parsed file: NIND independent variables with their ascending grid values, NY dependent
// values per grid point, variable 1 varying fastest.
class Table {
 public:
  // Parses a file; throws DataFileError naming the file, the line and what was expected.
  static Table load(const std::string& path);
  static Table parse(const std::string& text, const std::string& nameForMessages);

  int independentCount() const { return static_cast<int>(grid_.size()); }
  int dependentCount() const { return dependents_; }
  const std::vector<double>& gridValues(int variable) const { return grid_.at(variable); }
  const std::string& name() const { return name_; }

  // Interpolates at x[0..NIND-1] into y[0..NY-1]. Outside a variable's range the edge value is
  // held; `clamped` (may be null) receives, per variable, whether that happened. A variable with a
  // single grid value is constant: its x is not used and never counts as clamped. A NaN x is held
  // at the lower edge and reported as clamped; callers are expected to refuse NaN before calling.
  // Allocates nothing.
  void interpolate(const double* x, double* y, bool* clamped) const noexcept;

  // Empty when a call's shape (NIND, NX[0..NIND-1], NY) matches the file; otherwise a message
  // naming the file and the first difference.
  std::string shapeMismatch(int independentCount, const int* counts, int dependentCount) const;

 private:
  std::string name_;
  std::vector<std::vector<double>> grid_;
  int dependents_ = 0;
  std::vector<double> values_;  // grid points in order, NY values each
};

struct DataFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The files of one run, by logical unit. A logical unit maps only to a file the model lists; a path
// is never built from the number. Each file is parsed at its first use and kept, unless it comes
// parsed already (the model loader reads every file in full, and a run uses what it read).
class Registry {
 public:
  void assign(int logicalUnit, std::string path, std::shared_ptr<const Table> parsed = nullptr);
  bool has(int logicalUnit) const;
  // Throws DataFileError when no file is listed or the file cannot be read or parsed.
  const Table& table(int logicalUnit);
  const std::string& path(int logicalUnit) const;
  // Whether a "held at the edge" warning was already given for this unit and variable.
  bool firstClampWarning(int logicalUnit, int variable);
  void clear();

 private:
  std::map<int, std::string> paths_;
  std::map<int, std::shared_ptr<const Table>> tables_;
  std::map<std::pair<int, int>, bool> warned_;
};

}  // namespace vornax::data
