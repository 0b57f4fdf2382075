// Performance-data files written by the power tests: a grid of independent values and a function
// that gives the dependent values at each grid point, in the kernel's layout (variable 1 varying
// fastest). The tests write maps from functions that multilinear interpolation reproduces
// exactly (linear in each variable), so that the expected values are the functions at the point
// the component must look up.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"

namespace vornax::testing {

using Grid = std::vector<std::vector<double>>;
using MapFunction = std::function<std::vector<double>(const std::vector<double>&)>;

class MapFolder {
 public:
  MapFolder() {
    char pattern[] = "/tmp/power_test_XXXXXX";
    if (mkdtemp(pattern) != nullptr) folder_ = pattern;
  }
  ~MapFolder() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  MapFolder(const MapFolder&) = delete;
  MapFolder& operator=(const MapFolder&) = delete;

  // Writes the map and gives it to `logicalUnit` of the kernel.
  void write(ScriptedKernel& kernel, int logicalUnit, const Grid& grid, int dependents,
             const MapFunction& values) {
    const std::string path = folder_ + "/map" + std::to_string(++maps_) + ".dat";
    std::ofstream out(path);
    out.precision(17);
    out << "variables " << grid.size() << "\ndependents " << dependents << '\n';
    std::size_t points = 1;
    for (std::size_t v = 0; v < grid.size(); ++v) {
      out << 'x' << v + 1 << ':';
      for (double x : grid[v]) out << ' ' << x;
      out << '\n';
      points *= grid[v].size();
    }
    std::vector<double> point(grid.size());
    for (std::size_t row = 0; row < points; ++row) {
      std::size_t rest = row;
      for (std::size_t v = 0; v < grid.size(); ++v) {
        point[v] = grid[v][rest % grid[v].size()];
        rest /= grid[v].size();
      }
      for (double y : values(point)) out << y << ' ';
      out << '\n';
    }
    out.close();
    kernel.assignDataFile(logicalUnit, path);
  }

 private:
  std::string folder_;
  int maps_ = 0;
};

}  // namespace vornax::testing
