// A temporary folder of its own for each solver test, with the files its model refers to, and the
// probe components (probes.h) reset around it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/sim/simulation.h"
#include "probes.h"

namespace probes {

// Constructor and destructor run around each test, so a fixture that derives from this one finds
// the folder ready and can write its files in its own constructor.
class SolverFolder : public ::testing::Test {
 protected:
  SolverFolder() {
    probes::reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests have slashes in both names, which would turn one folder into nested
    // ones: Solver/RefusedPaths becomes Solver_RefusedPaths.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = std::filesystem::path(::testing::TempDir()) / ("vornax_solver_" + name);
    // A run that was killed leaves its folder behind under the same name; its files must not reach
    // this test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~SolverFolder() override {
    probes::reset();
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, closed at the end of the statement, so the text can be read once
    // write returns.
    std::ofstream(dir_ / name) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  vornax::sim::Model parse(const std::string& yaml) const {
    return vornax::sim::parseModel(yaml, path("model.yaml"), probes::components());
  }
  vornax::sim::RunResult run(const std::string& yaml,
                             const vornax::sim::RunOptions& options = {}) const {
    return vornax::sim::run(parse(yaml), options);
  }
  std::filesystem::path dir_;
};

}  // namespace probes
