// `cmake --install` to a prefix of its own, then the installed command run from there as a user
// would: it finds its component library in PREFIX/lib and runs an installed example from
// PREFIX/share/vornax, whose docs are installed beside it.
#include <gtest/gtest.h>

#include <filesystem>

#include "../cli/run_vornax.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using vornax::testing::Outcome;
using vornax::testing::shell;

TEST(Install, ToAPrefixGivesACommandThatRunsTheExamples) {
  const vornax::testing::TemporaryFolder folder("vornax_install");
  const fs::path prefix = folder / "prefix";
  const Outcome installed = shell(std::string("'") + VORNAX_CMAKE + "' --install '" +
                                  VORNAX_BINARY_DIR + "' --prefix '" + prefix.string() + "'");
  ASSERT_EQ(installed.status, 0) << installed.output;
  const fs::path vornax = prefix / "bin" / "vornax";
  ASSERT_TRUE(fs::exists(vornax));
  EXPECT_TRUE(fs::exists(prefix / "lib" / "libsteamplant.so"));
  EXPECT_TRUE(fs::exists(prefix / "lib" / "libvornax.so"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "vornax" / "docs" / "model-format.md"));
  EXPECT_TRUE(fs::exists(prefix / "share" / "vornax" / "README.md"));

  // The library the installed command loads is the installed one.
  const Outcome unknown = shell("'" + vornax.string() + "' describe 5960");
  EXPECT_NE(unknown.output.find((prefix / "lib" / "libsteamplant.so").string()), std::string::npos)
      << unknown.output;

  const fs::path example = prefix / "share" / "vornax" / "examples" / "valves" / "valves.yaml";
  const fs::path results = prefix / "valves.csv";
  const Outcome run = shell("cd / && '" + vornax.string() + "' run '" + example.string() +
                            "' -o '" + results.string() + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("steam_delivered = 289200 kg"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(results));
}

}  // namespace
