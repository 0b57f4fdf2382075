// Speed of the solver. Two goals:
// - kernel overhead per unit call (solver, input resolution, the kernel operations a component
//   uses to read its inputs and set its outputs, recording) at most 50 ns, measured on a chain of
//   20 probe units that copy their two inputs to their two outputs;
// - a year of hourly steps (8,760) of a chain of 20 pressure-reducing valves, each step with its
//   steam property calls, in at most 0.2 s.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstring>
#include <string>

#include "framework/kernel_api.h"
#include "kernel/platform.h"
#include "kernel/sim/simulation.h"

namespace {

constexpr int kUnits = 20;

// A component with two inputs and two outputs that copies the one to the other.
void copyEntry() {
  if (GETISVERSIONSIGNINGTIME()) {
    const int version = 17;
    SETTYPEVERSION(&version);
    return;
  }
  if (GETISLASTCALLOFSIMULATION() || GETISENDOFTIMESTEP()) return;
  if (GETISFIRSTCALLOFSIMULATION()) {
    const int zero = 0, two = 2, one = 1;
    SETNUMBEROFPARAMETERS(&zero);
    SETNUMBEROFINPUTS(&two);
    SETNUMBEROFDERIVATIVES(&zero);
    SETNUMBEROFOUTPUTS(&two);
    SETITERATIONMODE(&one);
    SETNUMBERSTOREDVARIABLES(&zero, &zero);
    for (int i = 1; i <= 2; ++i) {
      SETINPUTUNITS(&i, i == 1 ? "TE1" : "PR2", 3);
      SETOUTPUTUNITS(&i, i == 1 ? "TE1" : "PR2", 3);
    }
    return;
  }
  for (int i = 1; i <= 2; ++i) {
    const double value = GETINPUTVALUE(&i);
    SETOUTPUTVALUE(&i, &value);
  }
}

std::string copyChain(int steps) {
  std::string yaml = fmt::format("simulation: {{stop: {}}}\nunits:\n", steps - 1);
  yaml += "  - {name: u1, type: 9100, inputs: [\"20 + time\", 500]}\n";
  for (int u = 2; u <= kUnits; ++u) {
    yaml += fmt::format("  - {{name: u{}, type: 9100, inputs: [u{}.1, u{}.2]}}\n", u, u - 1, u - 1);
  }
  return yaml + fmt::format("outputs: {{record: [u{}.1, u{}.2]}}\n", kUnits, kUnits);
}

void BM_OverheadPerUnitCall(benchmark::State& state) {
  vornax::sim::ComponentTable components;
  components.add(9100, &copyEntry);
  const int steps = static_cast<int>(state.range(0));
  const auto model = vornax::sim::parseModel(copyChain(steps), "chain.yaml", components);
  long calls = 0;
  for (auto _ : state) {
    const auto result = vornax::sim::run(model);
    for (int passes : result.iterations) calls += static_cast<long>(passes) * kUnits;
    benchmark::DoNotOptimize(result.series.data());
  }
  state.counters["per_unit_call"] = benchmark::Counter(
      static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OverheadPerUnitCall)->Arg(8760)->Unit(benchmark::kMillisecond);

std::string valveChain() {
  std::string yaml = "simulation: {stop: 8759, step: 1}\nunits:\n";
  // 10 MPa steam at 3400 kJ/kg (about 500 °C), its pressure swinging through the day; each valve
  // lets it down by 5 %.
  yaml +=
      "  - {name: v1, type: 596, inputs: [500, 20000, \"10000 + 500*sin(2*pi*time/24)\", 3400, "
      "9000]}\n";
  double desired_kPa = 9000;
  for (int u = 2; u <= kUnits; ++u) {
    desired_kPa *= 0.95;
    yaml += fmt::format("  - {{name: v{}, type: 596, inputs: [v{}.1, v{}.2, v{}.3, v{}.4, {}]}}\n",
                        u, u - 1, u - 1, u - 1, u - 1, desired_kPa);
  }
  return yaml + fmt::format("outputs: {{record: [v{}.*]}}\n", kUnits);
}

void BM_YearOfValves(benchmark::State& state) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const auto model = vornax::sim::parseModel(valveChain(), "valves.yaml", components);
  long calls = 0;
  for (auto _ : state) {
    const auto result = vornax::sim::run(model);
    if (!result.completed) {
      state.SkipWithError(result.stopReason.c_str());
      break;
    }
    for (int passes : result.iterations) calls += static_cast<long>(passes) * kUnits;
    benchmark::DoNotOptimize(result.series.data());
  }
  state.counters["per_unit_call"] = benchmark::Counter(
      static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_YearOfValves)->Unit(benchmark::kMillisecond);

}  // namespace
