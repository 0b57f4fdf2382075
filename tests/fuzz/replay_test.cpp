// Replays every input that made a fuzz target fail (tests/fuzz/regressions/TARGET/, kept there by
// scripts/fuzz) and the seeds of fuzz/seeds through the same target functions, under the
// sanitizers of the test build: each must end in the loader's or parser's own error or in a model,
// never in a crash; a component run must leave no output that is not a number unreported.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/component_driver.h"
#include "fuzz/targets.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const std::uint8_t*, std::size_t);
};

void PrintTo(const Target& t, std::ostream* out) {
  *out << t.name;
}

class Replay : public ::testing::TestWithParam<Target> {};

std::vector<fs::path> inputsOf(const std::string& target) {
  std::vector<fs::path> inputs;
  for (const char* folder : {"/tests/fuzz/regressions/", "/fuzz/seeds/"}) {
    const fs::path dir = std::string(VORNAX_SOURCE_DIR) + folder + target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
        inputs.push_back(entry.path());
    }
  }
  return inputs;
}

TEST_P(Replay, EveryKeptInputEndsWithoutACrash) {
  const Target& target = GetParam();
  const std::vector<fs::path> inputs = inputsOf(target.name);
  EXPECT_FALSE(inputs.empty()) << "no seeds for " << target.name;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

// The component target drives the library the tests load, with the performance-data files of this
// tree.
int driveComponent(const std::uint8_t* data, std::size_t size) {
  vornax::fuzz::setComponentLibrary(VORNAX_COMPONENT_LIBRARY);
  vornax::fuzz::setDataFolder(VORNAX_SOURCE_DIR);
  return vornax::fuzz::driveComponent(data, size);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay,
                         ::testing::Values(Target{"model", &vornax::fuzz::loadModel},
                                           Target{"data", &vornax::fuzz::parseDataFile},
                                           Target{"csv", &vornax::fuzz::readTimeSeries},
                                           Target{"weather", &vornax::fuzz::readWeather},
                                           Target{"components", &driveComponent}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
