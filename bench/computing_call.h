// One computing call of a unit through the kernel, as a simulation makes it (call-kind queries,
// identity, inputs, checks, the computation, outputs), timed with the kernel's reports off, with
// the steam property calls and data-file interpolations each call made.
//
// Every per-call benchmark is timed twice. With repeated inputs every call after the first finds
// its property answers in the kernel's cache, so the figure is the component's own arithmetic.
// With new inputs each call brings states never asked before (every temperature, pressure,
// enthalpy, flow and power input moved by a relative 1e-12 times the call's number, far below any
// tolerance of the physics but enough to change the bits the cache and the pressure memo key on),
// which is what a simulation pays at a new time step.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/testing/scripted_kernel.h"

namespace vornax::bench {

enum class Inputs { Repeated, New };

// A unit of `type` with its parameters, and the inputs of its start time and timed calls.
struct UnitCase {
  int type;
  std::vector<double> parameters;
  std::vector<double> inputs;
};

// The inputs that new-input calls move: the physical states, not the modes, counts, signals and
// ratios, whose values choose a branch.
inline std::vector<std::size_t> movableInputs(const Unit& unit) {
  std::vector<std::size_t> movable;
  const std::vector<std::string>& codes = unit.declared.inputUnits;
  for (std::size_t i = 0; i < unit.inputs.size() && i < codes.size(); ++i) {
    const std::string& code = codes[i];
    const bool state = code == "TE1" || code == "PR2" || code == "SE1" || code == "MF1" ||
                       code == "PW1" || code == "PR4" || code == "PE2";
    if (state && unit.inputs[i] != 0.0) movable.push_back(i);
  }
  return movable;
}

// Times computing calls of `unitNumber`, started with its inputs, and reports the steam property
// calls and interpolations per call; a unit that reported an error skips the benchmark, and the
// answer is false.
inline bool timeComputingCalls(benchmark::State& state, testing::ScriptedKernel& kernel,
                               int unitNumber, Inputs inputs = Inputs::Repeated) {
  kernel.kernel().setKeepReports(false);
  Unit& unit = kernel.kernel().unit(unitNumber);
  const std::vector<double> given = unit.inputs;
  const std::vector<std::size_t> movable =
      inputs == Inputs::New ? movableInputs(unit) : std::vector<std::size_t>{};
  const long steamBefore = kernel.serviceCalls(Service::Steam);
  const long filesBefore = kernel.serviceCalls(Service::Interpolation);
  long call = 0;
  for (auto _ : state) {
    if (!movable.empty()) {
      call = call == 999999 ? 1 : call + 1;
      const double factor = 1.0 + 1e-12 * static_cast<double>(call);
      for (std::size_t i : movable) unit.inputs[i] = given[i] * factor;
    }
    kernel.kernel().call(unit, CallKind::Iteration);
    benchmark::DoNotOptimize(unit.outputs.data());
  }
  if (kernel.errorFound()) {
    state.SkipWithError("the unit reported an error");
    return false;
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["steam_calls_per_call"] =
      static_cast<double>(kernel.serviceCalls(Service::Steam) - steamBefore) / calls;
  state.counters["interpolations_per_call"] =
      static_cast<double>(kernel.serviceCalls(Service::Interpolation) - filesBefore) / calls;
  return true;
}

// A unit of `c` added to `kernel` and started with its inputs; returns its number.
inline int startUnit(testing::ScriptedKernel& kernel, const UnitCase& c) {
  const int unit = kernel.addUnit(c.type, c.parameters);
  kernel.initialize(unit, c.inputs);
  return unit;
}

// The same on a kernel of its own, for a unit that needs nothing else of it.
inline void timeComputingCalls(benchmark::State& state, const UnitCase& c,
                               Inputs inputs = Inputs::Repeated) {
  testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  timeComputingCalls(state, kernel, startUnit(kernel, c), inputs);
}

// Registers NAME/repeated_inputs and NAME/new_inputs for a table case.
template <typename Body>
void registerBothInputs(const std::string& name, Body body) {
  for (const auto& [suffix, mode] :
       {std::pair{"/repeated_inputs", Inputs::Repeated}, std::pair{"/new_inputs", Inputs::New}}) {
    benchmark::RegisterBenchmark((name + suffix).c_str(), [body, mode](benchmark::State& state) {
      body(state, mode);
    })->Unit(benchmark::kMicrosecond);
  }
}

// Registers both for a unit that needs nothing of the kernel but its property services.
inline void registerComputingCall(const std::string& name, const UnitCase& c) {
  registerBothInputs(
      name, [c](benchmark::State& state, Inputs inputs) { timeComputingCalls(state, c, inputs); });
}

}  // namespace vornax::bench

// A benchmark function `fn(benchmark::State&, vornax::bench::Inputs)` registered with repeated
// inputs and with new inputs; the rest of the arguments (`->Arg(1)->Repetitions(5)`) apply to both.
#define VORNAX_COMPUTING_CALL_BENCHMARK(fn, ...)                                       \
  BENCHMARK_CAPTURE(fn, repeated_inputs, vornax::bench::Inputs::Repeated) __VA_ARGS__; \
  BENCHMARK_CAPTURE(fn, new_inputs, vornax::bench::Inputs::New) __VA_ARGS__
