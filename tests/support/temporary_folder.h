// A folder of a test's own under the temporary folder (TEST_TMPDIR or /tmp), made with a name no
// other test or user has (mkdtemp) and removed with everything in it at the end. Fixed names in a
// shared /tmp collide: a second user then finds the first one's files and cannot replace them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vornax::testing {

class TemporaryFolder {
 public:
  explicit TemporaryFolder(const std::string& what = "vornax_test") {
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / (what + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
      throw std::runtime_error("cannot make a temporary folder like " + pattern);
    }
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace vornax::testing
