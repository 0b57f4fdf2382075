// `vornax design` and `vornax run --design` as a person uses them: the table and exit status of a
// design that meets its targets and of one that cannot, and the sized file that then runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_vornax.h"

namespace {

namespace fs = std::filesystem;

using vornax::testing::Outcome;
using vornax::testing::vornax;

class DesignCommand : public ::testing::Test {
 protected:
  DesignCommand() {
    dir = fs::path(::testing::TempDir()) /
          (std::string("vornax_design_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The example beside its data file, so that the sized model finds it too.
    const fs::path example = fs::path(VORNAX_SOURCE_DIR) / "examples" / "hrsg";
    fs::copy_file(example / "exhaust.csv", dir / "exhaust.csv");
    fs::copy_file(example / "hrsg-design.yaml", dir / "hrsg-design.yaml");
  }
  ~DesignCommand() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(DesignCommand, SizesWritesTheSizedModelAndRunsIt) {
  const fs::path model = dir / "hrsg-design.yaml";
  const fs::path sized = dir / "hrsg-sized.yaml";
  const Outcome design = vornax("design " + model.string() + " -o " + sized.string());
  ASSERT_EQ(design.status, 0) << design.output;
  EXPECT_NE(design.output.find("every target met"), std::string::npos) << design.output;
  EXPECT_NE(design.output.find("hrsg.parameter1"), std::string::npos);
  std::ifstream in(sized);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("# Sized by 'vornax design'", 0), 0u);
  EXPECT_NE(text.str().find("# pinch-point temperature difference, K"), std::string::npos);
  const Outcome run = vornax("run " + sized.string() + " -o " + (dir / "day.csv").string() + " -q");
  EXPECT_EQ(run.status, 0) << run.output;
  const Outcome both =
      vornax("run " + model.string() + " --design -o " + (dir / "day2.csv").string());
  EXPECT_EQ(both.status, 0) << both.output;
  EXPECT_NE(both.output.find("every target met"), std::string::npos) << both.output;
}

TEST_F(DesignCommand, ATargetOutOfReachExitsOneWithTheBestPointAndWritesNothing) {
  const fs::path model = dir / "hrsg-design.yaml";
  const fs::path sized = dir / "hrsg-sized.yaml";
  const Outcome out =
      vornax("design " + model.string() + " --set hrsg.parameter2=0.5 -o " + sized.string());
  EXPECT_EQ(out.status, 1) << out.output;
  EXPECT_NE(out.output.find("NOT MET"), std::string::npos) << out.output;
  EXPECT_NE(out.output.find("within its bounds"), std::string::npos) << out.output;
  EXPECT_NE(out.lastLine().find("no sized model was written"), std::string::npos) << out.output;
  EXPECT_FALSE(fs::exists(sized));
}

}  // namespace
