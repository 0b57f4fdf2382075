// Speed of one computing call of each absorption chiller through the scripted kernel, with the
// steam service and the interpolation of the performance files of examples/chillers that they
// really use, running at a summer afternoon's point (cooling water 30 °C, chilled water from 11.8
// to 7 °C, 60 % load), with repeated and with new inputs; one call of Type616 off; and the example
// plant's whole day. Each call
// reports the steam property calls and file interpolations it makes.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/computing_call.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::bench::Inputs;

const std::string kFiles = VORNAX_SOURCE_DIR "/examples/chillers/";

void assignExampleFiles(vornax::testing::ScriptedKernel& kernel) {
  const std::pair<int, const char*> files[] = {{10, "se_performance.dat"},
                                               {11, "se_condensate.dat"},
                                               {20, "de_full_load.dat"},
                                               {21, "de_nominal.dat"},
                                               {22, "de_energy_input.dat"},
                                               {23, "de_condensate.dat"},
                                               {24, "de_nominal_energy.dat"},
                                               {30, "se_s1.dat"},
                                               {31, "se_s2.dat"},
                                               {32, "se_s3.dat"}};
  for (const auto& [unit, name] : files) kernel.assignDataFile(unit, kFiles + name);
}

// Inputs of a 1 MW machine at 60 % load: chilled water 11.8 -> 7 °C at 107 400 kg/h, cooling water
// at 30 °C, steam throttled from a dry saturated 1000 kPa main (h = 2777.12 kJ/kg) to 200 kPa for
// the single-effect machines or 900 kPa for the double-effect ones, condensate given at 95 °C.
std::vector<double> afternoonInputs(bool doubleEffect, bool givenCondensate, double control) {
  std::vector<double> in = {11.8,
                            107400.0,
                            30.0,
                            260000.0,
                            doubleEffect ? 176.9 : 153.9,
                            1500.0,
                            doubleEffect ? 900.0 : 200.0,
                            2777.12,
                            7.0,
                            control,
                            101.325};
  if (givenCondensate) in.push_back(95.0);
  return in;
}

// Computing calls of one chiller with the example's files, with the steam and interpolation calls
// each makes.
void timeChiller(benchmark::State& state, Inputs mode, int type,
                 const std::vector<double>& parameters, const std::vector<double>& inputs) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  assignExampleFiles(kernel);
  vornax::bench::timeComputingCalls(
      state, kernel, vornax::bench::startUnit(kernel, {type, parameters, inputs}), mode);
}

void SingleEffectOneMapCall(benchmark::State& state, Inputs mode) {
  const double control = static_cast<double>(state.range(0));
  timeChiller(state, mode, 616, {3.6e6, 0.7, 10, 5, 5, 4, 6, 11, 7, 4.19, 4.18, 36000.0},
              afternoonInputs(false, false, control));
}
VORNAX_COMPUTING_CALL_BENCHMARK(SingleEffectOneMapCall, ->ArgName("running")->Arg(1)->Arg(0));

void DoubleEffectFourFilesCall(benchmark::State& state, Inputs mode) {
  timeChiller(state, mode, 615, {3.6e6, 1.2, 20, 7, 21, 5, 4, 22, 5, 6, 23, 7, 4.19, 4.18, 36000.0},
              afternoonInputs(true, false, 1.0));
}
VORNAX_COMPUTING_CALL_BENCHMARK(DoubleEffectFourFilesCall);

void DoubleEffectThreeFilesCall(benchmark::State& state, Inputs mode) {
  timeChiller(state, mode, 717, {3.6e6, 1.2, 20, 7, 24, 5, 4, 23, 7, 4.19, 4.18, 36000.0},
              afternoonInputs(true, false, 1.0));
}
VORNAX_COMPUTING_CALL_BENCHMARK(DoubleEffectThreeFilesCall);

void GivenCondensateTwoFilesCall(benchmark::State& state, Inputs mode) {
  timeChiller(state, mode, 718, {3.6e6, 0.7, 30, 5, 4, 31, 5, 4.19, 4.18, 36000.0},
              afternoonInputs(false, true, 1.0));
}
VORNAX_COMPUTING_CALL_BENCHMARK(GivenCondensateTwoFilesCall);

void GivenCondensateThreeFilesCall(benchmark::State& state, Inputs mode) {
  timeChiller(state, mode, 719, {3.6e6, 0.7, 30, 5, 4, 31, 5, 32, 5, 4.19, 4.18, 36000.0},
              afternoonInputs(false, true, 1.0));
}
VORNAX_COMPUTING_CALL_BENCHMARK(GivenCondensateThreeFilesCall);

// The example plant: two valves and two chillers over 25 hourly steps (about 3 passes each).
void ChillerPlantDay(benchmark::State& state) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const vornax::sim::Model model = vornax::sim::loadModel(kFiles + "chillers.yaml", components);
  for (auto _ : state) {
    vornax::sim::RunResult result = vornax::sim::run(model);
    if (!result.completed) {
      state.SkipWithError("the example did not complete");
      return;
    }
    benchmark::DoNotOptimize(result.times.data());
  }
}
BENCHMARK(ChillerPlantDay)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
