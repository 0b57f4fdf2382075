// The design calculation of each example that has a design section, from a loaded model to the
// sized values: the goal is 50 ms a design. The counter `evaluations` is the number of runs of
// the design step each design takes.
#include <benchmark/benchmark.h>

#include <string>

#include "kernel/platform.h"
#include "kernel/sim/design_solver.h"

namespace {

void designExample(benchmark::State& state, const std::string& relativePath) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::Model model =
      vornax::sim::loadModel(std::string(VORNAX_SOURCE_DIR) + "/" + relativePath, library);
  int evaluations = 0;
  for (auto _ : state) {
    const vornax::sim::DesignResult result = vornax::sim::solveDesign(model);
    if (!result.met) state.SkipWithError(result.failure.c_str());
    evaluations = result.evaluations;
    benchmark::DoNotOptimize(result.values.data());
  }
  state.counters["evaluations"] = evaluations;
}

BENCHMARK_CAPTURE(designExample, rankine, std::string("examples/rankine/rankine-design.yaml"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(designExample, hrsg, std::string("examples/hrsg/hrsg-design.yaml"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(designExample, air_handling,
                  std::string("examples/air-handling/air-handling-design.yaml"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(designExample, chp, std::string("examples/chp/chp-design.yaml"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
