// Speed of one computing call of the steam-generation components through the scripted kernel, with
// the property service and the interpolation they really use, with repeated and with new inputs:
// the storage tank's exact step (one steam inlet open, and both closed), the flash tank's damped
// iteration (a blowdown flash that settles in 24 passes, and the oscillating case that runs to its
// warning after 101), the boilers (638 fired, 639 with its efficiency map, 659 the liquid boiler's
// closed form) and the pinch-point steam generators (617, 636, 637) in counterflow and in parallel
// flow, at 4 MPa with an exhaust of 288 000 kg/h at 540 °C; and the example heat recovery steam
// generator plant over its day (examples/hrsg). Each reports the steam property calls it makes per
// call: the generators' parallel-flow search makes one per pass, and dominates the time where it
// runs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

const std::string kBoilerMap = VORNAX_SOURCE_DIR "/examples/heat-recovery/boiler_efficiency.dat";

using vornax::bench::Inputs;
using vornax::bench::timeComputingCalls;

// The store of the example: 10 m3 at 140 kPa from 40 °C, 1 h steps; flash steam at 150 kPa on
// inlet 1 (argument 1) or both inlets below the tank pressure (argument 0).
void StorageTankStep(benchmark::State& state, Inputs inputsMode) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  kernel.setTimeStep(1.0);
  const int tank = kernel.addUnit(640, {10.0, 26.0, 140.0, 40.0, 3.0});
  const double pressure1_kPa = state.range(0) != 0 ? 150.0 : 120.0;
  const std::vector<double> inputs = {111.35, 26.0,  pressure1_kPa, 2693.11, 99.6,
                                      0.0,    100.0, 2675.0,        15.0};
  kernel.initialize(tank, inputs);
  timeComputingCalls(state, kernel, tank, inputsMode);
}
VORNAX_COMPUTING_CALL_BENCHMARK(StorageTankStep, ->ArgName("steam_admitted")->Arg(1)->Arg(0));

// Flash tanks of the tests: saturated water at 1000 kPa flashed to 150 kPa with UA = 500 (24
// passes, argument 0), and barely wet steam at 200 kPa in a tank with UA = 15 000 in 117.5 °C
// surroundings, which oscillates to the warning after 101 passes (argument 1).
void FlashTankIteration(benchmark::State& state, Inputs inputsMode) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const bool oscillating = state.range(0) != 0;
  const std::vector<double> parameters =
      oscillating ? std::vector<double>{100.0, 150.0} : std::vector<double>{10.0, 50.0};
  const std::vector<double> inputs =
      oscillating ? std::vector<double>{120.0, 100.0, 200.0, 704.68384552926034, 200.0, 117.5}
                  : std::vector<double>{180.0, 1000.0, 1000.0, 762.6828443354106, 150.0, 20.0};
  const int tank = kernel.addUnit(611, parameters);
  kernel.initialize(tank, inputs);
  timeComputingCalls(state, kernel, tank, inputsMode);
}
VORNAX_COMPUTING_CALL_BENCHMARK(FlashTankIteration, ->ArgName("to_the_warning")->Arg(0)->Arg(1));

// The example's shell boiler at the day plateau: one property call and one map lookup.
void BoilerWithMapCall(benchmark::State& state, Inputs inputsMode) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  kernel.assignDataFile(10, kBoilerMap);
  const int boiler = kernel.addUnit(639, {1.5e7, 10, 5, 6});
  const std::vector<double> inputs = {105.0, 6000.0, 1000.0, 440.863, 1.0, 2676.398};
  kernel.initialize(boiler, inputs);
  timeComputingCalls(state, kernel, boiler, inputsMode);
}
VORNAX_COMPUTING_CALL_BENCHMARK(BoilerWithMapCall);

// The Rankine example's fired boiler raising 120 t/h of feedwater at 9 MPa to 3437 kJ/kg.
void FiredBoilerCall(benchmark::State& state, Inputs inputs) {
  timeComputingCalls(
      state, {638, {6.0e8}, {42.0, 120000.0, 9000.0, 185.0, 1.0, 0.88, 0.97, 3437.55}}, inputs);
}
VORNAX_COMPUTING_CALL_BENCHMARK(FiredBoilerCall);

// The example's hot-water boiler: no property call at all.
void LiquidBoilerCall(benchmark::State& state, Inputs inputsMode) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int boiler = kernel.addUnit(659, {1.0e6, 4.19});
  const std::vector<double> inputs = {72.0, 15000.0, 1.0, 80.0, 150.0, 0.88, 20.0};
  kernel.initialize(boiler, inputs);
  timeComputingCalls(state, kernel, boiler, inputsMode);
}
VORNAX_COMPUTING_CALL_BENCHMARK(LiquidBoilerCall);

constexpr double kHWater105_kJkg = 443.084156131175;  // 105 °C at 4 MPa
constexpr double kH400_kJkg = 3214.3735088712324;     // 400 °C at 4 MPa

// Source 540 °C and 288 000 kg/h, feedwater 105 °C at 4 MPa. TYPE617 and TYPE636 are given
// 45 000 kg/h of water, which the exhaust cannot bring to 400 °C: counterflow corrects the start
// of evaporation, parallel flow searches.
vornax::bench::UnitCase generatorCase(int type, double configuration) {
  switch (type) {
    case 617:
      return {617,
              {10.0, 1.1, 150.0, configuration},
              {540.0, 288000.0, 105.0, 45000.0, 4000.0, kHWater105_kJkg}};
    case 636:
      return {636,
              {10.0, 1.1, configuration},
              {540.0, 288000.0, 105.0, 45000.0, 4000.0, kHWater105_kJkg, kH400_kJkg}};
    default:
      return {637,
              {10.0, 1.1, configuration},
              {540.0, 288000.0, 105.0, 45000.0, 4000.0, kHWater105_kJkg, kH400_kJkg}};
  }
}

void GeneratorComputingCall(benchmark::State& state, Inputs inputs) {
  timeComputingCalls(
      state, generatorCase(static_cast<int>(state.range(0)), static_cast<double>(state.range(1))),
      inputs);
}
VORNAX_COMPUTING_CALL_BENCHMARK(GeneratorComputingCall, ->ArgNames({"type", "configuration"})
                                                            ->Args({617, 1})
                                                            ->Args({617, 2})
                                                            ->Args({636, 1})
                                                            ->Args({636, 2})
                                                            ->Args({637, 1})
                                                            ->Args({637, 2}));

// The example plant's day: 25 hourly steps of six units.
void HrsgExampleDay(benchmark::State& state) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const vornax::sim::Model model =
      vornax::sim::loadModel(VORNAX_SOURCE_DIR "/examples/hrsg/hrsg.yaml", components);
  double iterations = 0.0;
  for (auto _ : state) {
    const vornax::sim::RunResult result = vornax::sim::run(model);
    if (!result.completed || result.nonConvergedSteps != 0) {
      state.SkipWithError("the example did not converge");
      break;
    }
    iterations = 0.0;
    for (int n : result.iterations) iterations += n;
    iterations /= static_cast<double>(result.iterations.size());
  }
  state.counters["iterations_per_step"] = iterations;
}
BENCHMARK(HrsgExampleDay)->Unit(benchmark::kMillisecond);

}  // namespace
