// Speed of performance-data interpolation. The goal is at most 100 ns for a 4-variable lookup (the
// absorption chiller's map: 4 independent variables, 2 dependent values); 1, 2 and 6 variables and
// 10 dependent values are measured beside it. Points cycle through a fixed set inside and outside
// the grid so the cell search does not always land in the same place.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <sstream>
#include <string>

#include "kernel/data/performance_data.h"

namespace {

// A table of `variables` variables with `count` evenly spaced values each (0, 1, ..., count - 1)
// and `dependents` values per point.
vornax::data::Table makeTable(int variables, int count, int dependents) {
  std::ostringstream text;
  text << "variables " << variables << "\ndependents " << dependents << "\n";
  std::size_t points = 1;
  for (int k = 1; k <= variables; ++k) {
    text << "x" << k << ":";
    for (int i = 0; i < count; ++i) text << " " << i;
    text << "\n";
    points *= static_cast<std::size_t>(count);
  }
  for (std::size_t p = 0; p < points; ++p) {
    for (int j = 0; j < dependents; ++j) text << 0.001 * static_cast<double>(p) + j << " ";
    text << "\n";
  }
  return vornax::data::Table::parse(text.str(), "bench");
}

void interpolateAt(benchmark::State& state, int variables, int count, int dependents) {
  const vornax::data::Table table = makeTable(variables, count, dependents);
  // Eight points per variable, spread over the grid and beyond both ends.
  constexpr std::array<double, 8> kFractions = {0.13, 0.5, 0.77, -0.2, 0.31, 1.3, 0.92, 0.05};
  std::array<std::array<double, vornax::data::kMaxIndependentVariables>, 8> points{};
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (int k = 0; k < variables; ++k) {
      points[i][static_cast<std::size_t>(k)] =
          kFractions[(i + static_cast<std::size_t>(k) * 3) % kFractions.size()] * (count - 1);
    }
  }
  double y[vornax::data::kMaxDependentValues];
  bool clamped[vornax::data::kMaxIndependentVariables];
  std::size_t i = 0;
  for (auto _ : state) {
    table.interpolate(points[i++ % points.size()].data(), y, clamped);
    benchmark::DoNotOptimize(y);
    benchmark::DoNotOptimize(clamped);
  }
}

void BM_Interpolate1Variable(benchmark::State& state) {
  interpolateAt(state, 1, 20, 1);
}
BENCHMARK(BM_Interpolate1Variable);

void BM_Interpolate2Variables(benchmark::State& state) {
  interpolateAt(state, 2, 10, 2);
}
BENCHMARK(BM_Interpolate2Variables);

void BM_Interpolate4Variables(benchmark::State& state) {
  interpolateAt(state, 4, 6, 2);
}
BENCHMARK(BM_Interpolate4Variables);

void BM_Interpolate6Variables10Dependents(benchmark::State& state) {
  interpolateAt(state, 6, 4, 10);
}
BENCHMARK(BM_Interpolate6Variables10Dependents);

}  // namespace
