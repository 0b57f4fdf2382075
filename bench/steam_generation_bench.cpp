// Speed of one computing call of the steam-generation components through the scripted kernel, with
// the property service and the interpolation they really use: the storage tank's exact step (one
// steam inlet open, and both closed), the flash tank's damped iteration (a blowdown flash that
// settles in 24 passes, and the oscillating case that runs to its warning after 101), the boiler
// with its efficiency map, and the liquid boiler's closed form. Each reports the steam property
// calls it makes per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"

namespace {

const std::string kBoilerMap = VORNAX_SOURCE_DIR "/examples/heat-recovery/boiler_efficiency.dat";

using vornax::bench::timeComputingCalls;

// The store of the example: 10 m3 at 140 kPa from 40 °C, 1 h steps; flash steam at 150 kPa on
// inlet 1 (argument 1) or both inlets below the tank pressure (argument 0).
void StorageTankStep(benchmark::State& state) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  kernel.setTimeStep(1.0);
  const int tank = kernel.addUnit(640, {10.0, 26.0, 140.0, 40.0, 3.0});
  const double pressure1_kPa = state.range(0) != 0 ? 150.0 : 120.0;
  const std::vector<double> inputs = {111.35, 26.0,  pressure1_kPa, 2693.11, 99.6,
                                      0.0,    100.0, 2675.0,        15.0};
  kernel.initialize(tank, inputs);
  timeComputingCalls(state, kernel, tank);
}
BENCHMARK(StorageTankStep)->ArgName("steam_admitted")->Arg(1)->Arg(0)->Repetitions(5);

// Flash tanks of the tests: saturated water at 1000 kPa flashed to 150 kPa with UA = 500 (24
// passes, argument 0), and barely wet steam at 200 kPa in a tank with UA = 15 000 in 117.5 °C
// surroundings, which oscillates to the warning after 101 passes (argument 1).
void FlashTankIteration(benchmark::State& state) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const bool oscillating = state.range(0) != 0;
  const std::vector<double> parameters =
      oscillating ? std::vector<double>{100.0, 150.0} : std::vector<double>{10.0, 50.0};
  const std::vector<double> inputs =
      oscillating ? std::vector<double>{120.0, 100.0, 200.0, 704.68384552926034, 200.0, 117.5}
                  : std::vector<double>{180.0, 1000.0, 1000.0, 762.6828443354106, 150.0, 20.0};
  const int tank = kernel.addUnit(611, parameters);
  kernel.initialize(tank, inputs);
  timeComputingCalls(state, kernel, tank);
}
BENCHMARK(FlashTankIteration)->ArgName("to_the_warning")->Arg(0)->Arg(1)->Repetitions(5);

// The example's shell boiler at the day plateau: one property call and one map lookup.
void BoilerWithMapCall(benchmark::State& state) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  kernel.assignDataFile(10, kBoilerMap);
  const int boiler = kernel.addUnit(639, {1.5e7, 10, 5, 6});
  const std::vector<double> inputs = {105.0, 6000.0, 1000.0, 440.863, 1.0, 2676.398};
  kernel.initialize(boiler, inputs);
  timeComputingCalls(state, kernel, boiler);
}
BENCHMARK(BoilerWithMapCall)->Repetitions(5);

// The example's hot-water boiler: no property call at all.
void LiquidBoilerCall(benchmark::State& state) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int boiler = kernel.addUnit(659, {1.0e6, 4.19});
  const std::vector<double> inputs = {72.0, 15000.0, 1.0, 80.0, 150.0, 0.88, 20.0};
  kernel.initialize(boiler, inputs);
  timeComputingCalls(state, kernel, boiler);
}
BENCHMARK(LiquidBoilerCall)->Repetitions(5);

}  // namespace
