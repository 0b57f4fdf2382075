// Speed of one computing call of each gas compressor, the expander and the air exchangers and
// heater, made through the kernel as a simulation makes it (call-kind queries, identity, inputs,
// checks, the computation, outputs). The inputs are those of a running machine or an exchanging
// unit, so every call goes through the substitution of its outlet temperatures; the moist-air
// compressor also makes its two saturation-state calls to the steam service.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/computing_call.h"

namespace {

using vornax::bench::UnitCase;

// Typical operating points: a compressor stage from the atmosphere to about 3 bar, an expander
// from 8 bar and 400 °C, exchangers and a heater with their usual temperature changes.
const UnitCase& caseFor(int type) {
  static const UnitCase cases[] = {
      {623, {1.005, 0.287}, {20.0, 100.0, 3600.0, 290.0, 0.82, 1.0}},
      {629, {2}, {25.0, 0.0, 60.0, 3600.0, 101.325, 290.0, 0.82, 1.0}},
      {630, {}, {20.0, 100.0, 3600.0, 290.0, 0.82, 1.0}},
      {634, {}, {400.0, 800.0, 2000.0, 101.325, 0.85, 1.0}},
      {631, {}, {140.0, 290.0, 3600.0, 20.0, 101.325, 12000.0, 0.85, 5.0, 0.2}},
      {632, {4.19}, {170.0, 820.0, 3600.0, 45.0, 3000.0, 0.85, 10.0}},
      {633, {2.0e4}, {10.0, 101.325, 1000.0, 0.9, 0.3, 40.0, 1.0}},
  };
  for (const UnitCase& c : cases) {
    if (c.type == type) return c;
  }
  return cases[0];
}

void ComputingCall(benchmark::State& state) {
  vornax::bench::timeComputingCalls(state, caseFor(static_cast<int>(state.range(0))));
}
BENCHMARK(ComputingCall)
    ->ArgName("type")
    ->Arg(623)
    ->Arg(629)
    ->Arg(630)
    ->Arg(634)
    ->Arg(631)
    ->Arg(632)
    ->Arg(633);

}  // namespace
