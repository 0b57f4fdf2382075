// Speed of one computing call of the air-treatment components, made through the kernel as a
// simulation makes it: the cooling coil in each control mode (the goal: at most 30 µs in the
// worst), the injection humidifier injecting, short of supply and with a search that finds no
// solution (all 101 passes), the evaporative cooler, and the evaporative humidifier stepping
// from 30 % to 60 % (about 1400 steps of 0.005 K down the wet-bulb line).
#include <benchmark/benchmark.h>

#include <vector>

#include "kernel/testing/scripted_kernel.h"

namespace {

struct Case {
  const char* label;
  int type;
  std::vector<double> parameters;
  std::vector<double> inputs;
};

// Coil: 10 000 kg/h of air at 30 °C, 60 % on 2000 kg/h of chilled water at 7 °C (the test's
// operating point); the controlled modes take their set points where they control.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"508 mode 0, wet coil",
       508,
       {0, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0}},
      {"508 mode 0, dry coil",
       508,
       {0, 1, 4.19},
       {14.0, 2000.0, 30.0, 0.006, 0.0, 5000.0, 1.0, 0.002, 0.0}},
      {"508 mode 1, air temperature 17",
       508,
       {1, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0, 17.0}},
      {"508 mode 1 with air bypass 0.3",
       508,
       {1, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.3, 20.0}},
      {"508 mode 2, humidity ratio 0.012",
       508,
       {2, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0, 0.012}},
      {"508 mode 3, fluid outlet 16",
       508,
       {3, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0, 16.0}},
      {"624 steam to 50 %",
       624,
       {0.1, 2},
       {20.0, 0.0, 30.0, 5000.0, 1.0, 110.0, 100.0, 143.0, 2691.0, 1.0, 50.0}},
      {"624 steam, supply short",
       624,
       {0.1, 2},
       {20.0, 0.0, 30.0, 5000.0, 1.0, 110.0, 5.0, 143.0, 2691.0, 1.0, 50.0}},
      {"624 no solution, 101 passes",
       624,
       {0.1, 2},
       {30.0, 0.0, 10.0, 5000.0, 1.0, 110.0, 100.0, 143.0, 3500.0, 1.0, 95.0}},
      {"506 efficiency 0.8", 506, {2, 1800.0}, {35.0, 0.0, 20.0, 3000.0, 1.0, 0.001, 1.0, 0.8}},
      {"507 30 % to 60 %", 507, {2, 900.0}, {30.0, 0.0, 30.0, 3000.0, 1.0, 0.001, 1.0, 60.0}},
  };
  return all;
}

// One unit, its version signing, first call and start time made; then the computing calls with
// the case's inputs, without keeping reports.
void ComputingCall(benchmark::State& state) {
  const Case& c = cases().at(static_cast<std::size_t>(state.range(0)));
  state.SetLabel(c.label);
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(c.type, c.parameters);
  kernel.initialize(unit, c.inputs);
  kernel.compute(unit, c.inputs);
  kernel.kernel().setKeepReports(false);
  for (auto _ : state) {
    kernel.compute(unit);
    benchmark::DoNotOptimize(kernel.outputs(unit).data());
  }
  if (kernel.errorFound()) state.SkipWithError("the unit reported an error");
}
BENCHMARK(ComputingCall)->ArgName("case")->DenseRange(0, 10);

}  // namespace
