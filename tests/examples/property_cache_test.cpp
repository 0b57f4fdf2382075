// The kernel's cache of steam property answers and its memo of the pressures of flags 23 and 24
// change nothing but the time a run takes: each example plant, run over its day with both off,
// with the memo alone and with both on, writes byte for byte the same results file (numbers are
// written in their shortest exact form, so equal bytes mean equal bits) and reports the same count
// of steam service calls, since the count is of the calls the components make, however answered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/platform.h"
#include "kernel/sim/simulation.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct CachedRun {
  std::string results;
  long steamCalls = 0;
  bool completed = false;
};

class SteamPropertyCache : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    library_ = new vornax::ComponentLibrary(VORNAX_COMPONENT_LIBRARY);
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }

  CachedRun runExample(bool cache, bool memo) const {
    const std::string name = GetParam();
    const fs::path model = fs::path(VORNAX_SOURCE_DIR) / "examples" / name / (name + ".yaml");
    const vornax::testing::TemporaryFolder folder("vornax_cache");
    const fs::path results = folder / (name + ".csv");
    vornax::sim::RunOptions options;
    options.resultsFile = results.string();
    options.steamPropertyCache = cache;
    options.steamPressureMemo = memo;
    const vornax::sim::RunResult result =
        vornax::sim::run(vornax::sim::loadModel(model.string(), *library_), options);
    return CachedRun{readFile(results), result.steamPropertyCalls, result.completed};
  }

  static vornax::ComponentLibrary* library_;
};
vornax::ComponentLibrary* SteamPropertyCache::library_ = nullptr;

TEST_P(SteamPropertyCache, ResultsAreByteForByteThoseOfARunWithout) {
  const CachedRun without = runExample(false, false);
  const CachedRun memoOnly = runExample(false, true);
  const CachedRun with = runExample(true, true);
  ASSERT_TRUE(without.completed && memoOnly.completed && with.completed);
  ASSERT_GT(without.results.size(), 100u) << "no results were written";
  EXPECT_EQ(memoOnly.results, without.results);
  EXPECT_EQ(with.results, without.results);
  EXPECT_GT(without.steamCalls, 0);
  EXPECT_EQ(memoOnly.steamCalls, without.steamCalls);
  EXPECT_EQ(with.steamCalls, without.steamCalls);
}

// Test names may not hold a hyphen.
std::string testName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) c = c == '-' ? '_' : c;
  return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, SteamPropertyCache,
                         ::testing::Values("rankine", "regenerative", "valves", "steam-network",
                                           "supercritical"),
                         testName);

}  // namespace
