// The test oracle for moist air, the npm package psychrolib under tests/oracles: whether it is
// installed, and what to do when it is not (what scripts/common.sh says when npm cannot fetch it).
// The tests that compare against it skip with this reason rather than fail on a missing package.
#pragma once

#include <filesystem>
#include <string>

namespace vornax::testing {

inline constexpr const char* kOracleMissing =
    "The psychrolib comparisons need the test oracle, the npm package psychrolib in "
    "tests/oracles: `npm install --prefix tests/oracles` fetches it from the npm registry "
    "(https://registry.npmjs.org/). Behind a proxy with a CA of its own, point npm at that CA "
    "with `export NODE_EXTRA_CA_CERTS=/path/to/ca.pem` or `npm config set cafile "
    "/path/to/ca.pem`. `VORNAX_SKIP_ORACLES=1 scripts/run-tests` runs the rest without these "
    "tests.";

inline bool oracleInstalled() {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(VORNAX_SOURCE_DIR) / "tests" / "oracles" /
                                     "node_modules" / "psychrolib" / "package.json",
                                 error);
}

}  // namespace vornax::testing
