// The component fuzz target of component_driver.h. A value for a parameter or an input is drawn by
// its unit code from a plant-like range (a temperature from -40 to 600 °C, a pressure from 1 kPa to
// 25 MPa, ...), at the ends of that range, just outside it, or scaled by a power of ten; one draw
// in sixteen is not a number or an infinity, to reach the components' own checks.
#include "fuzz/component_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"

namespace vornax::fuzz {

namespace {

std::string& libraryPath() {
  static std::string path;
  return path;
}

std::vector<std::string>& dataFiles() {
  static std::vector<std::string> files;
  return files;
}

// The input's bytes, read front to back; zeros once they run out, so a short input is a plain,
// typical model.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned byte() { return at_ < size_ ? data_[at_++] : 0u; }
  unsigned word() { return byte() | (byte() << 8); }
  double fraction() { return word() / 65535.0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Range {
  double low;
  double typical;
  double high;
};

// Plant-like ranges per unit code; any other code is dimensionless (modes, counts, efficiencies,
// logical units).
Range rangeOf(const char* unit) {
  const std::string code = unit ? unit : "";
  if (code == "TE1") return {-40.0, 120.0, 600.0};
  if (code == "DT1" || code == "TD1") return {0.0, 5.0, 50.0};
  if (code == "MF1") return {0.0, 10000.0, 1.0e6};
  if (code == "PR2") return {1.0, 1000.0, 25000.0};
  if (code == "SE1") return {0.0, 2800.0, 4000.0};
  if (code == "PW1") return {0.0, 1.0e6, 1.0e9};
  if (code == "CF1") return {0.0, 0.5, 1.0};
  if (code == "PC1") return {0.0, 50.0, 100.0};
  if (code == "PR4") return {0.1, 1.0, 5.0};
  if (code == "PE2") return {0.5, 1.0, 1000.0};
  if (code == "NAV" || code == "AV2") return {0.0, 1500.0, 5000.0};
  if (code == "HT1") return {0.0, 1000.0, 1.0e6};
  return {0.0, 1.0, 10.0};
}

double draw(Bytes& bytes, const char* unit, bool& finite) {
  const Range r = rangeOf(unit);
  const unsigned selector = bytes.byte() % 16;
  switch (selector) {
    case 0:
    case 1:
    case 2:
      return r.typical;
    case 3:
    case 4:
    case 5:
      return r.low + (r.high - r.low) * bytes.fraction();
    case 6:
      return r.typical * (0.5 + bytes.fraction());
    case 7:
      return 0.0;
    case 8:
      return r.low;
    case 9:
      return r.high;
    case 10:
      return r.low - 1.0 - bytes.fraction();
    case 11:
      return r.high * (1.0 + bytes.fraction());
    case 12:
      return -r.typical;
    case 13:
      return std::floor(r.low + (r.high - r.low) * bytes.fraction());
    case 14: {
      const int exponent = static_cast<int>(bytes.byte() % 25) - 12;
      return r.typical * std::pow(10.0, exponent);
    }
    default: {
      finite = false;
      const unsigned which = bytes.byte() % 3;
      if (which == 0) return std::numeric_limits<double>::quiet_NaN();
      return which == 1 ? std::numeric_limits<double>::infinity()
                        : -std::numeric_limits<double>::infinity();
    }
  }
}

// The number of repetitions of a group, from the parameter that counts it (0 when that parameter
// is out of reach), capped at the group's maximum so the tables stay sized as the component
// expects.
int repetitions(const VornaxGroup& group, const std::vector<double>& parameters) {
  const int index = group.countParameter - 1;
  if (index < 0 || index >= static_cast<int>(parameters.size())) return 0;
  const double value = parameters[static_cast<std::size_t>(index)];
  if (!std::isfinite(value) || value < 0.0) return 0;
  return std::min(static_cast<int>(value + 0.5), group.maxCount);
}

// Values for the fixed variables of an interface.
std::vector<double> drawFixed(Bytes& bytes, const VornaxInterface& interface, bool& finite) {
  std::vector<double> values;
  for (int i = 0; i < interface.fixedCount; ++i)
    values.push_back(draw(bytes, interface.fixed[i].unit, finite));
  return values;
}

// Values for each group of an interface, once per repetition, appended to `values`.
void drawGroups(Bytes& bytes, const VornaxInterface& interface,
                const std::vector<double>& parameters, std::vector<double>& values, bool& finite) {
  for (int g = 0; g < interface.groupCount; ++g) {
    const VornaxGroup& group = interface.groups[g];
    const int count = repetitions(group, parameters);
    for (int k = 0; k < count; ++k) {
      for (int v = 0; v < group.variableCount; ++v)
        values.push_back(draw(bytes, group.variables[v].unit, finite));
    }
  }
}

// A parameter that counts the ports of a group is drawn as a count, from 0 to one above the
// group's maximum, so that groups are reached at every size and just beyond.
void drawCounts(Bytes& bytes, const VornaxInterface& interface, std::vector<double>& parameters) {
  for (int g = 0; g < interface.groupCount; ++g) {
    const VornaxGroup& group = interface.groups[g];
    const int index = group.countParameter - 1;
    if (index >= 0 && index < static_cast<int>(parameters.size()))
      parameters[static_cast<std::size_t>(index)] = bytes.byte() % (group.maxCount + 2);
  }
}

void printValues(const char* what, const std::vector<double>& values) {
  std::fprintf(stderr, "  %s:", what);
  for (double v : values) std::fprintf(stderr, " %.17g", v);
  std::fprintf(stderr, "\n");
}

// Stops the fuzzer on an output that is not a finite number and that no report of the unit
// explains, with the unit's parameters and inputs to reproduce it.
void checkOutputs(const testing::ScriptedKernel& kernel, int unit, int type,
                  const std::vector<double>& parameters, const std::vector<double>& inputs) {
  if (!kernel.reports(unit).empty()) return;
  const std::vector<double>& outputs = kernel.outputs(unit);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (!std::isfinite(outputs[i])) {
      std::fprintf(stderr,
                   "type %d: output %zu is %g after a computing call with finite parameters and "
                   "inputs, and the unit reported nothing\n",
                   type, i + 1, outputs[i]);
      printValues("parameters", parameters);
      printValues("inputs", inputs);
      printValues("outputs", outputs);
      std::abort();
    }
  }
}

void offerDataFiles(testing::ScriptedKernel& kernel, Bytes& bytes) {
  const std::vector<std::string>& files = dataFiles();
  if (files.empty()) return;
  const unsigned shift = bytes.byte();
  for (int logicalUnit = 1; logicalUnit <= 30; ++logicalUnit)
    kernel.assignDataFile(logicalUnit, files[(logicalUnit + shift) % files.size()]);
}

void run(testing::ScriptedKernel& kernel, Bytes& bytes) {
  const VornaxCatalogue* catalogue = kernel.library().catalogue();
  if (!catalogue || catalogue->count <= 0) return;
  const VornaxDescriptor& d = *catalogue->entries[bytes.byte() % catalogue->count].descriptor;

  bool finite = true;
  std::vector<double> parameters = drawFixed(bytes, d.parameters, finite);
  for (const VornaxInterface* side : {&d.parameters, &d.inputs, &d.outputs})
    drawCounts(bytes, *side, parameters);
  const std::vector<double> fixedParameters = parameters;
  drawGroups(bytes, d.parameters, fixedParameters, parameters, finite);
  std::vector<double> inputs = drawFixed(bytes, d.inputs, finite);
  drawGroups(bytes, d.inputs, parameters, inputs, finite);
  offerDataFiles(kernel, bytes);

  const int unit = kernel.addUnit(d.type, parameters);
  const double step = 0.25 * (1 + bytes.byte() % 8);
  kernel.setTimeStep(step);
  kernel.setTime(0.0);
  kernel.initialize(unit, inputs);
  if (!kernel.errorFound()) {
    const int steps = 1 + static_cast<int>(bytes.byte() % 6);
    for (int s = 1; s <= steps && !kernel.errorFound(); ++s) {
      kernel.setTime(s * step);
      const int passes = 1 + static_cast<int>(bytes.byte() % 3);
      for (int pass = 0; pass < passes && !kernel.errorFound(); ++pass) {
        // Now and then one input moves between passes, as a connected value would.
        if (!inputs.empty() && bytes.byte() % 4 == 0) {
          const std::size_t which = bytes.byte() % inputs.size();
          inputs[which] *= 0.9 + 0.2 * bytes.fraction();
        }
        kernel.compute(unit, inputs);
        if (finite && !kernel.errorFound()) checkOutputs(kernel, unit, d.type, parameters, inputs);
      }
      if (!kernel.errorFound()) kernel.endOfStep(unit);
    }
  }
  kernel.lastCall(unit);
}

}  // namespace

void setComponentLibrary(std::string path) {
  libraryPath() = std::move(path);
}

void setDataFolder(std::string sourceDir) {
  namespace fs = std::filesystem;
  std::vector<std::string>& files = dataFiles();
  files.clear();
  for (const char* folder : {"examples", "tests/data"}) {
    const fs::path root = fs::path(sourceDir) / folder;
    if (!fs::is_directory(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file() && entry.path().extension() == ".dat")
        files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
}

int driveComponent(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  testing::ScriptedKernel kernel(libraryPath());
  try {
    run(kernel, bytes);
  } catch (const std::exception&) {
    // The scripted kernel's own refusals (a unit asking for what it did not declare) end the input;
    // the components themselves never throw across their entry points.
  }
  return 0;
}

}  // namespace vornax::fuzz
