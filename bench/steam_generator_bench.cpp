// Speed of the pinch-point steam generators per computing call (TYPE617, TYPE636, TYPE637), each
// in counterflow and in parallel flow, at 4 MPa with an exhaust of 288 000 kg/h at 540 °C, and
// of the example heat recovery steam generator plant over its day (examples/hrsg). Reports the
// steam property calls per computing call beside the time: the parallel-flow search makes one per
// pass, and dominates the time where it runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

constexpr double kHWater105_kJkg = 443.084156131175;  // 105 °C at 4 MPa
constexpr double kH400_kJkg = 3214.3735088712324;     // 400 °C at 4 MPa

// Source 540 °C and 288 000 kg/h, feedwater 105 °C at 4 MPa. TYPE617 and TYPE636 are given
// 45 000 kg/h of water, which the exhaust cannot bring to 400 °C: counterflow corrects the start
// of evaporation, parallel flow searches.
vornax::bench::UnitCase generatorCase(int type, double configuration) {
  switch (type) {
    case 617:
      return {617,
              {10.0, 1.1, 150.0, configuration},
              {540.0, 288000.0, 105.0, 45000.0, 4000.0, kHWater105_kJkg}};
    case 636:
      return {636,
              {10.0, 1.1, configuration},
              {540.0, 288000.0, 105.0, 45000.0, 4000.0, kHWater105_kJkg, kH400_kJkg}};
    default:
      return {637,
              {10.0, 1.1, configuration},
              {540.0, 288000.0, 105.0, 45000.0, 4000.0, kHWater105_kJkg, kH400_kJkg}};
  }
}

void GeneratorComputingCall(benchmark::State& state) {
  vornax::bench::timeComputingCalls(
      state, generatorCase(static_cast<int>(state.range(0)), static_cast<double>(state.range(1))));
}
BENCHMARK(GeneratorComputingCall)
    ->ArgNames({"type", "configuration"})
    ->Args({617, 1})
    ->Args({617, 2})
    ->Args({636, 1})
    ->Args({636, 2})
    ->Args({637, 1})
    ->Args({637, 2});

// The example plant's day: 25 hourly steps of six units.
void HrsgExampleDay(benchmark::State& state) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const vornax::sim::Model model =
      vornax::sim::loadModel(VORNAX_SOURCE_DIR "/examples/hrsg/hrsg.yaml", components);
  double iterations = 0.0;
  for (auto _ : state) {
    const vornax::sim::RunResult result = vornax::sim::run(model);
    if (!result.completed || result.nonConvergedSteps != 0) {
      state.SkipWithError("the example did not converge");
      break;
    }
    iterations = 0.0;
    for (int n : result.iterations) iterations += n;
    iterations /= static_cast<double>(result.iterations.size());
  }
  state.counters["iterations_per_step"] = iterations;
}
BENCHMARK(HrsgExampleDay)->Unit(benchmark::kMillisecond);

}  // namespace
