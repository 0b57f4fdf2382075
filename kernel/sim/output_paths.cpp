// Refusing output paths that would overwrite the model, its input files or the other output.
#include "kernel/sim/output_paths.h"

#include <fmt/format.h>

#include <filesystem>
#include <vector>

#include "kernel/sim/simulation.h"
#include "kernel/sim/weather_source.h"

namespace vornax::sim {

namespace fs = std::filesystem;

namespace {

// Two paths name one file when they resolve to the same place, or when both exist and are the same
// file (a hard link, a symbolic link to it).
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  const fs::path ca = fs::weakly_canonical(fs::absolute(a), ec);
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(fs::absolute(b), ec);
  return !ec && ca == cb;
}

struct NamedFile {
  std::string path;
  std::string what;
};

std::vector<NamedFile> filesRead(const Model& model) {
  std::vector<NamedFile> files{{model.path, "the model file"}};
  for (const auto& [lu, path] : model.dataFiles) {
    files.push_back({path, fmt::format("the data file of logical unit {}", lu)});
  }
  for (const UnitModel& unit : model.units) {
    for (const InputSource& in : unit.inputs) {
      if (in.kind == InputSource::Kind::Series && in.series) {
        files.push_back({in.series->name(), fmt::format("a time series of unit '{}'", unit.name)});
      }
    }
  }
  if (model.weather && !model.weather->file.empty()) {
    files.push_back({model.weather->file, "the weather file"});
  }
  return files;
}

void refuse(const std::string& path, const char* what, const std::vector<NamedFile>& read) {
  for (const NamedFile& file : read) {
    if (sameFile(path, file.path)) {
      throw OutputPathError(fmt::format(
          "the {} '{}' is {} '{}'; writing it would destroy it, so nothing was run (choose "
          "another path)",
          what, path, file.what, file.path));
    }
  }
}

}  // namespace

void refuseOverwritingInputs(const Model& model, const std::string& resultsFile,
                             const std::string& logFile, const std::string& reportFile) {
  const std::vector<NamedFile> read = filesRead(model);
  if (!reportFile.empty()) {
    refuse(reportFile, "period report", read);
    if (!logFile.empty() && sameFile(reportFile, logFile)) {
      throw OutputPathError(fmt::format(
          "the period report and the run log are the same file '{}'; nothing was run (give the "
          "log another path with --log)",
          reportFile));
    }
  }
  if (!resultsFile.empty()) refuse(resultsFile, "results file", read);
  if (!logFile.empty()) refuse(logFile, "run log", read);
  if (!resultsFile.empty() && !logFile.empty() && sameFile(resultsFile, logFile)) {
    throw OutputPathError(fmt::format(
        "the results file and the run log are the same file '{}'; nothing was run (give the log "
        "a path of its own with --log)",
        resultsFile));
  }
}

}  // namespace vornax::sim

namespace vornax::sim {

std::vector<std::string> filesReadBy(const Model& model) {
  std::vector<std::string> paths;
  for (const NamedFile& file : filesRead(model)) paths.push_back(file.path);
  return paths;
}

}  // namespace vornax::sim
