// Kernel overhead of one computing call of a component: the pressure-reducing valve called through
// the kernel (call-kind queries, identity, inputs, checks, one flag-23 property call, outputs),
// against the flag-23 property evaluation alone. The difference is what the kernel and the
// component framework add around the physics.
#include <benchmark/benchmark.h>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

constexpr double kInlet[] = {250.0, 1000.0, 1000.0, 2943.2221652336634, 500.0};

void ValveComputingCall(benchmark::State& state) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int valve = kernel.addUnit(596);
  const std::vector<double> inputs(std::begin(kInlet), std::end(kInlet));
  kernel.initialize(valve, inputs);
  kernel.kernel().setKeepReports(false);
  vornax::Unit& unit = kernel.kernel().unit(valve);
  for (auto _ : state) {
    kernel.kernel().call(unit, vornax::CallKind::Iteration);
    benchmark::DoNotOptimize(unit.outputs.data());
  }
  if (kernel.errorFound()) state.SkipWithError("the valve reported an error");
}
BENCHMARK(ValveComputingCall);

void PropertyCallAlone(benchmark::State& state) {
  double v[7] = {};
  for (auto _ : state) {
    v[1] = kInlet[4] / 1000.0;
    v[2] = kInlet[3];
    benchmark::DoNotOptimize(vornax::steam::evaluate(23, v));
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(PropertyCallAlone);

}  // namespace
