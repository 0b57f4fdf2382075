// Growth of the cost of a plant with its size, which the kernel's steam property cache decides: a
// chain of N pressure-reducing valves (10, 100, 1000), each letting superheated steam down by
// 1 kPa, run over as many steps as make 200,000 unit-steps. The inlet's pressure and enthalpy drift
// (never back to a value met before), so that every step brings new states, and the second pass of
// each step repeats, bit for bit, the requests of the first: half the requests can be answered
// from the cache. Goal: the 1000-unit chain costs within 5 % of the
// 10-unit chain per unit and step. Reports the time per unit and step and the cache's hit rate; the
// arguments `cache` and `memo` 0 run with the cache or the pressure memo off, which shows the share
// of each in the growth (each valve keeps its outlet pressure from step to step, so the memo's
// places are asked again at every step, one per unit).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "kernel/platform.h"
#include "kernel/sim/simulation.h"

namespace {

constexpr long kUnitSteps = 200000;

std::string valveChain(int units, long steps) {
  std::string yaml = fmt::format("simulation: {{stop: {}, step: 1}}\nunits:\n", steps - 1);
  yaml +=
      "  - {name: v1, type: 596, inputs: [500, 20000, \"10000 + 0.01*time\", "
      "\"3400 - 0.001*time\", 9000]}\n";
  for (int u = 2; u <= units; ++u) {
    yaml += fmt::format("  - {{name: v{}, type: 596, inputs: [v{}.1, v{}.2, v{}.3, v{}.4, {}]}}\n",
                        u, u - 1, u - 1, u - 1, u - 1, 9000 - u);
  }
  return yaml + fmt::format("outputs: {{record: [v{}.3, v{}.4]}}\n", units, units);
}

void BM_ValveChain(benchmark::State& state) {
  const int units = static_cast<int>(state.range(0));
  const long steps = kUnitSteps / units;
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const auto model = vornax::sim::parseModel(valveChain(units, steps), "chain.yaml", components);
  vornax::sim::RunOptions options;
  options.steamPropertyCache = state.range(1) != 0;
  options.steamPressureMemo = state.range(2) != 0;
  options.keepValues = false;
  long lookups = 0;
  long hits = 0;
  long calls = 0;
  long passes = 0;
  for (auto _ : state) {
    const auto result = vornax::sim::run(model, options);
    if (!result.completed) {
      state.SkipWithError(result.stopReason.c_str());
      break;
    }
    lookups += result.steamPropertyCacheLookups;
    hits += result.steamPropertyCacheHits;
    calls += result.steamPropertyCalls;
    passes += result.passes.total;
  }
  state.counters["per_unit_step"] =
      benchmark::Counter(static_cast<double>(kUnitSteps) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  const double runs = static_cast<double>(state.iterations());
  state.counters["calls_per_unit_step"] = static_cast<double>(calls) / (runs * kUnitSteps);
  state.counters["passes_per_step"] =
      static_cast<double>(passes) / (runs * static_cast<double>(steps));
  state.counters["hit_rate"] =
      lookups > 0 ? static_cast<double>(hits) / static_cast<double>(lookups) : 0.0;
}
BENCHMARK(BM_ValveChain)
    ->ArgNames({"units", "cache", "memo"})
    ->ArgsProduct({{10, 100, 1000}, {1}, {1}})
    ->ArgsProduct({{10, 1000}, {0, 1}, {0}})
    ->Args({10, 0, 1})
    ->Args({1000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

}  // namespace
