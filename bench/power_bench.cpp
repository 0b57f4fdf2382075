// Speed of one computing call of the prime movers and drive-train components through the scripted
// kernel, with the example plant's performance-data files: the gas engine at part load between
// grid points (one lookup of nine values), the gas turbine (two lookups: the capacity at half
// load, then the operating point) within its capacity and above it (the notice at every call),
// the generator and the gear box with their curves, and the gear box with a constant efficiency.
// Each reports the interpolations it makes per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"

namespace {

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/chp/";

// Runs computing calls of one unit and reports the data-file lookups each made.
void timeComputingCalls(benchmark::State& state, vornax::testing::ScriptedKernel& kernel,
                        int unitNumber) {
  kernel.kernel().setKeepReports(false);
  vornax::Unit& unit = kernel.kernel().unit(unitNumber);
  const long before = kernel.serviceCalls(vornax::Service::Interpolation);
  for (auto _ : state) {
    kernel.kernel().call(unit, vornax::CallKind::Iteration);
    benchmark::DoNotOptimize(unit.outputs.data());
  }
  if (kernel.errorFound()) {
    state.SkipWithError("the unit reported an error");
    return;
  }
  state.counters["lookups_per_call"] =
      static_cast<double>(kernel.serviceCalls(vornax::Service::Interpolation) - before) /
      static_cast<double>(state.iterations());
}

// A unit of the example's parameters, given the inputs of one call and its data file on `lu`.
void timeUnit(benchmark::State& state, int type, const std::vector<double>& parameters,
              const std::vector<double>& inputs, int lu, const char* file) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  if (file != nullptr) kernel.assignDataFile(lu, kExampleDir + file);
  const int unit = kernel.addUnit(type, parameters);
  kernel.initialize(unit, inputs);
  kernel.setInputs(unit, inputs);
  timeComputingCalls(state, kernel, unit);
}

// The example's 1.5 MW engine at 1.2 MW on a 17 °C day.
void GasEngineCall(benchmark::State& state) {
  timeUnit(state, 907, {5.4e6, 11, 4, 4, 4.19, 4.19, 1.08, 4.19, 8300},
           {17.0, 4.32e6, 70.0, 25000.0, 40.0, 10000.0, 35.0, 12000.0}, 11, "gas_engine.dat");
}
BENCHMARK(GasEngineCall)->Repetitions(5);

// The example's gas turbine at 17 °C, at 5500 kW (argument 0) or asked for 9000 kW, above its
// capacity (argument 1).
void GasTurbineCall(benchmark::State& state) {
  const double load_kJh = (state.range(0) != 0 ? 9000.0 : 5500.0) * 3600.0;
  timeUnit(state, 625, {10, 4, 0, 5}, {1.0, 17.0, load_kJh}, 10, "gas_turbine.dat");
}
BENCHMARK(GasTurbineCall)->ArgName("above_capacity")->Arg(0)->Arg(1)->Repetitions(5);

void GeneratorCall(benchmark::State& state) {
  timeUnit(state, 599, {2.88e7, 12, 6}, {2.0e7}, 12, "generator.dat");
}
BENCHMARK(GeneratorCall)->Repetitions(5);

void GearBoxWithCurveCall(benchmark::State& state) {
  timeUnit(state, 602, {14000, 13, 4, 9.3333333}, {2.0e7, 14000.0}, 13, "gear_box.dat");
}
BENCHMARK(GearBoxWithCurveCall)->Repetitions(5);

void GearBoxConstantCall(benchmark::State& state) {
  timeUnit(state, 603, {0.98, 6}, {2.8e6, 9000.0}, 0, nullptr);
}
BENCHMARK(GearBoxConstantCall)->Repetitions(5);

}  // namespace
