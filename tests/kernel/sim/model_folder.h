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
#include "support/temporary_folder.h"

namespace probes {

class SolverFolder : public ::testing::Test {
 protected:
  SolverFolder() { probes::reset(); }
  ~SolverFolder() override { probes::reset(); }
  void write(const std::string& name, const std::string& text) const {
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
  vornax::testing::TemporaryFolder folder_{"vornax_solver"};
  std::filesystem::path dir_ = folder_.path();
};

}  // namespace probes
