// Speed of one computing call of the prime movers and drive-train components through the scripted
// kernel, with the example plant's performance-data files: the gas engine at part load between
// grid points (one lookup of nine values), the gas turbine (two lookups: the capacity at half
// load, then the operating point) within its capacity and above it (the notice at every call),
// the generator and the gear box with their curves, and the gear box with a constant efficiency.
// Each, with repeated and with new inputs, reports the interpolations it makes per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"

namespace {

using vornax::bench::Inputs;

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/chp/";

// A unit of the example's parameters, given the inputs of one call and its data file on `lu`.
void timeUnit(benchmark::State& state, Inputs mode, int type, const std::vector<double>& parameters,
              const std::vector<double>& inputs, int lu, const char* file) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  if (file != nullptr) kernel.assignDataFile(lu, kExampleDir + file);
  vornax::bench::timeComputingCalls(
      state, kernel, vornax::bench::startUnit(kernel, {type, parameters, inputs}), mode);
}

// The example's 1.5 MW engine at 1.2 MW on a 17 °C day.
void GasEngineCall(benchmark::State& state, Inputs mode) {
  timeUnit(state, mode, 907, {5.4e6, 11, 4, 4, 4.19, 4.19, 1.08, 4.19, 8300},
           {17.0, 4.32e6, 70.0, 25000.0, 40.0, 10000.0, 35.0, 12000.0}, 11, "gas_engine.dat");
}
VORNAX_COMPUTING_CALL_BENCHMARK(GasEngineCall);

// The example's gas turbine at 17 °C, at 5500 kW (argument 0) or asked for 9000 kW, above its
// capacity (argument 1).
void GasTurbineCall(benchmark::State& state, Inputs mode) {
  const double load_kJh = (state.range(0) != 0 ? 9000.0 : 5500.0) * 3600.0;
  timeUnit(state, mode, 625, {10, 4, 0, 5}, {1.0, 17.0, load_kJh}, 10, "gas_turbine.dat");
}
VORNAX_COMPUTING_CALL_BENCHMARK(GasTurbineCall, ->ArgName("above_capacity")->Arg(0)->Arg(1));

void GeneratorCall(benchmark::State& state, Inputs mode) {
  timeUnit(state, mode, 599, {2.88e7, 12, 6}, {2.0e7}, 12, "generator.dat");
}
VORNAX_COMPUTING_CALL_BENCHMARK(GeneratorCall);

void GearBoxWithCurveCall(benchmark::State& state, Inputs mode) {
  timeUnit(state, mode, 602, {14000, 13, 4, 9.3333333}, {2.0e7, 14000.0}, 13, "gear_box.dat");
}
VORNAX_COMPUTING_CALL_BENCHMARK(GearBoxWithCurveCall);

void GearBoxConstantCall(benchmark::State& state, Inputs mode) {
  timeUnit(state, mode, 603, {0.98, 6}, {2.8e6, 9000.0}, 0, nullptr);
}
VORNAX_COMPUTING_CALL_BENCHMARK(GearBoxConstantCall);

}  // namespace
