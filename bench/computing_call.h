// One computing call of a unit through the kernel, as a simulation makes it (call-kind queries,
// identity, inputs, checks, the computation, outputs), timed with the kernel's reports off, and
// the steam property calls each call made.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/testing/scripted_kernel.h"

namespace vornax::bench {

// A unit of `type` with its parameters, and the inputs of its start time and timed calls.
struct UnitCase {
  int type;
  std::vector<double> parameters;
  std::vector<double> inputs;
};

// Times computing calls of `unitNumber`, started with its inputs, and reports the steam property
// calls per call; a unit that reported an error skips the benchmark, and the answer is false.
inline bool timeComputingCalls(benchmark::State& state, testing::ScriptedKernel& kernel,
                               int unitNumber) {
  kernel.kernel().setKeepReports(false);
  Unit& unit = kernel.kernel().unit(unitNumber);
  const long before = kernel.serviceCalls(Service::Steam);
  for (auto _ : state) {
    kernel.kernel().call(unit, CallKind::Iteration);
    benchmark::DoNotOptimize(unit.outputs.data());
  }
  if (kernel.errorFound()) {
    state.SkipWithError("the unit reported an error");
    return false;
  }
  state.counters["steam_calls_per_call"] =
      static_cast<double>(kernel.serviceCalls(Service::Steam) - before) /
      static_cast<double>(state.iterations());
  return true;
}

// A unit of `c` added to `kernel` and started with its inputs; returns its number.
inline int startUnit(testing::ScriptedKernel& kernel, const UnitCase& c) {
  const int unit = kernel.addUnit(c.type, c.parameters);
  kernel.initialize(unit, c.inputs);
  return unit;
}

// The same on a kernel of its own, for a unit that needs nothing else of it.
inline void timeComputingCalls(benchmark::State& state, const UnitCase& c) {
  testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  timeComputingCalls(state, kernel, startUnit(kernel, c));
}

}  // namespace vornax::bench
