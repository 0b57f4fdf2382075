// Kernel overhead of one computing call of a component: the pressure-reducing valve called through
// the kernel (call-kind queries, identity, inputs, checks, one flag-23 property call, outputs),
// with a trivial property evaluation in place of the real one (argument 0: what the kernel and the
// component framework add around the physics), with the real one (1), and with the real one behind
// the kernel's steam property cache (2), which answers every call after the first.
#include <benchmark/benchmark.h>

#include "bench/computing_call.h"
#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

constexpr double kInlet[] = {250.0, 1000.0, 1000.0, 2943.2221652336634, 500.0};

// Answers a flag-23 request with a fixed state, as cheaply as possible.
vornax::steam::Status fixedState(int, double slots[7]) noexcept {
  slots[0] = 250.0;
  slots[3] = 7.0;
  slots[4] = 1.5;
  slots[5] = 0.47;
  slots[6] = 0.0;
  return vornax::steam::Status::Ok;
}

void ValveComputingCall(benchmark::State& state) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  if (state.range(0) == 0) kernel.kernel().steamEvaluator = &fixedState;
  kernel.kernel().setSteamPropertyCache(state.range(0) == 2);
  const int valve = kernel.addUnit(596);
  kernel.initialize(valve, std::vector<double>(std::begin(kInlet), std::end(kInlet)));
  vornax::bench::timeComputingCalls(state, kernel, valve);
}
BENCHMARK(ValveComputingCall)->ArgName("properties")->Arg(0)->Arg(1)->Arg(2);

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
