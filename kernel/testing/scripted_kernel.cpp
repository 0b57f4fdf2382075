// The scripted kernel for tests and component authors.
#include "kernel/testing/scripted_kernel.h"

#include <fmt/format.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>

namespace vornax::testing {

namespace {
// One ComponentLibrary per path for the process: a library stays loaded anyway.
std::shared_ptr<ComponentLibrary> loadShared(const std::string& path) {
  // The lock is held while the library is constructed, so two threads asking for the same path
  // cannot both load it. If the constructor throws, the map keeps a null entry for the path and
  // the next request tries again.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<ComponentLibrary>> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  auto& library = loaded[path];
  if (!library) library = std::make_shared<ComponentLibrary>(path);
  return library;
}

// VORNAX_TEST_COMPONENT_LIBRARY, when set, names the library to test in place of the one the
// program was built with: scripts/mutate tests each mutant's library without rebuilding the tests.
std::string libraryUnderTest(const std::string& builtWith) {
  const char* replacement = std::getenv("VORNAX_TEST_COMPONENT_LIBRARY");
  // A variable that is set but empty counts as unset, so the built-in path is used.
  return replacement && *replacement ? std::string(replacement) : builtWith;
}
}  // namespace

ScriptedKernel::ScriptedKernel(const std::string& libraryPath)
    : library_(loadShared(libraryUnderTest(libraryPath))) {}

int ScriptedKernel::addUnit(int type, std::vector<double> parameters,
                            std::optional<int> suppliedInputs, std::string name) {
  // The type is looked up before the kernel is touched, so an unknown type throws without leaving
  // a half-made unit behind.
  VornaxEntryPoint entry = library_->entry(type);
  if (!entry) {
    throw std::invalid_argument(
        fmt::format("the library '{}' has no component of type {}", library_->path(), type));
  }
  Unit& unit = kernel_.addUnit(type, entry, std::move(parameters), std::move(name));
  // -1 marks a count that was not given. A given 0 stays 0, so a unit supplied with no inputs can
  // still be told apart from the default.
  unit.suppliedInputs = suppliedInputs.value_or(-1);
  return unit.number;
}

void ScriptedKernel::call(int unit, CallKind kind) {
  kernel_.call(kernel_.unit(unit), kind);
}

void ScriptedKernel::startTime(int unit, const std::vector<double>& inputs) {
  setInputs(unit, inputs);
  startTime(unit);
}

void ScriptedKernel::compute(int unit, const std::vector<double>& inputs) {
  setInputs(unit, inputs);
  compute(unit);
}

// The inputs are stored only after the first two calls, so version signing and the first call see
// whatever inputs the unit held before. An empty list changes none of them.
void ScriptedKernel::initialize(int unit, const std::vector<double>& inputs) {
  signVersion(unit);
  firstCall(unit);
  startTime(unit, inputs);
}

void ScriptedKernel::setInputs(int unit, const std::vector<double>& inputs) {
  auto& values = kernel_.unit(unit).inputs;
  // The list grows but never shrinks: with five stored inputs and two given, the last three keep
  // their values.
  if (values.size() < inputs.size()) values.resize(inputs.size(), 0.0);
  std::copy(inputs.begin(), inputs.end(), values.begin());
}

void ScriptedKernel::setInput(int unit, int index, double value) {
  auto& values = kernel_.unit(unit).inputs;
  // This must come before the casts below, since a zero or negative index would turn into a huge
  // unsigned number.
  if (index < 1) throw std::out_of_range("input numbers count from 1");
  if (values.size() < static_cast<std::size_t>(index))
    values.resize(static_cast<std::size_t>(index));
  values[static_cast<std::size_t>(index - 1)] = value;
}

// Unlike setInput, this never grows the list: an index past the end throws std::out_of_range, and
// so does 0, which wraps to the largest unsigned value.
void ScriptedKernel::setOutput(int unit, int index, double value) {
  kernel_.unit(unit).outputs.at(static_cast<std::size_t>(index - 1)) = value;
}

double ScriptedKernel::output(int unit, int index) const {
  return kernel_.unit(unit).outputs.at(static_cast<std::size_t>(index - 1));
}

double ScriptedKernel::staticValue(int unit, int index) const {
  return kernel_.unit(unit).statics.at(static_cast<std::size_t>(index - 1));
}

// Returns copies in the kernel's order, so a result stays usable after clearErrors.
std::vector<Report> ScriptedKernel::reports(int unit) const {
  std::vector<Report> found;
  for (const Report& r : kernel_.reports()) {
    if (r.unit == unit) found.push_back(r);
  }
  return found;
}

std::vector<Report> ScriptedKernel::messages(int unit) const {
  std::vector<Report> found;
  for (const Report& r : kernel_.reports()) {
    if (r.unit == unit && r.kind == Report::Kind::Message) found.push_back(r);
  }
  return found;
}

std::vector<std::string> ScriptedKernel::texts(int unit) const {
  std::vector<std::string> found;
  for (const Report& r : reports(unit)) found.push_back(r.text);
  return found;
}

std::string ScriptedKernel::firstText(int unit) const {
  const std::vector<std::string> own = texts(unit);
  if (!own.empty()) return own.front();
  std::string text = fmt::format("unit {} made no report", unit);
  // The unit has no report of its own at this point, so each one listed here belongs to another
  // unit or to the kernel.
  for (const Report& r : kernel_.reports()) {
    text += fmt::format("; unit {} ({}): {}", r.unit, reportKindName(r.kind), r.text);
  }
  return text;
}

void ScriptedKernel::clearErrors() {
  kernel_.clearError();
  kernel_.clearReports();
}

}  // namespace vornax::testing
