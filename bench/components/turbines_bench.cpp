// Speed of the steam turbines and condensers: one computing call of each, called through the
// kernel with the real property evaluation, with repeated and with new inputs, and a day of the
// flow-driven regenerative plant (examples/regenerative-flow). The turbines expand live steam at
// 9 MPa and 520 °C to 8 kPa: the load-following turbine with two extractions (591) searching the
// flow for 45 MW, the flow-driven one (592) expanding 150 t/h through the same ports in one pass,
// the single-stage load-following one (722) and the one with a performance map (628, at the design
// point of tests/data/backpressure_turbine_map.dat). The steam condenser (598) condenses the
// exhaust of the Rankine example in its search of 0.01 K steps; the set-pressure condenser (593)
// at 20 kPa. Each reports its steam property calls per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

constexpr int kMapUnit = 20;

using vornax::bench::UnitCase;

// 15 t/h taken out at 1.5 MPa and 10 t/h at 0.3 MPa.
const UnitCase kLoadFollowing = {
    591,
    {2.16e8, 0.0, 2.0},
    {520.0, 150000.0, 9000.0, 3437.55, 8.0, 1.62e8, 1.0, 0.85, 15000.0, 1500.0, 10000.0, 300.0}};
const UnitCase kFlowDriven = {
    592,
    {2.16e8, 0.0, 2.0},
    {520.0, 150000.0, 9000.0, 3437.55, 8.0, 1.0, 0.85, 15000.0, 1500.0, 10000.0, 300.0}};
const UnitCase kSingleStage = {
    722, {2.16e8}, {520.0, 150000.0, 9000.0, 3437.55, 8.0, 1.62e8, 1.0, 0.85, 250000.0}};
// 600 psig inlet at 750 °F, 50 psig back pressure, 5000 rpm, 1 atm.
const UnitCase kMapped = {628,
                          {kMapUnit, 5, 3, 4},
                          {398.9, 12000.0, 4238.181, 3207.540549563725, 446.063, 5000.0, 1.0, 1.0}};

// The Rankine example's condenser at noon: 6000 t/h of cooling water at 24 °C condensing about
// 150 t/h of wet exhaust at 8 kPa.
const UnitCase kCondenser = {
    598, {4.0, 4.19, 4.18, 4.0, 1.0, 2.0}, {24.0, 6.0e6, 41.5, 150000.0, 8.0, 2300.0}};
const UnitCase kSetPressureCondenser = {593, {}, {60.0, 5000.0, 20.0, 2600.0, 10.0, 2.0}};

const struct {
  const char* name;
  const UnitCase* unit;
} kCases[] = {{"LoadFollowingTurbineCall", &kLoadFollowing},
              {"FlowDrivenTurbineCall", &kFlowDriven},
              {"SingleStageTurbineCall", &kSingleStage},
              {"MappedTurbineCall", &kMapped},
              {"SteamCondenserCall", &kCondenser},
              {"SetPressureCondenserCall", &kSetPressureCondenser}};

void computingCall(benchmark::State& state, const UnitCase& c, vornax::bench::Inputs inputs) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  kernel.assignDataFile(kMapUnit, VORNAX_SOURCE_DIR "/tests/data/backpressure_turbine_map.dat");
  vornax::bench::timeComputingCalls(state, kernel, vornax::bench::startUnit(kernel, c), inputs);
}

const bool kRegistered = [] {
  for (const auto& c : kCases) {
    vornax::bench::registerBothInputs(
        c.name, [unit = c.unit](benchmark::State& state, vornax::bench::Inputs inputs) {
          computingCall(state, *unit, inputs);
        });
  }
  return true;
}();

// The example's day (25 steps at a tolerance of 1e-6), results kept in memory only.
void FlowDrivenRegenerativeDay(benchmark::State& state) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const vornax::sim::Model model = vornax::sim::loadModel(
      VORNAX_SOURCE_DIR "/examples/regenerative-flow/regenerative-flow.yaml", components);
  double passes = 0.0;
  for (auto _ : state) {
    const vornax::sim::RunResult result = vornax::sim::run(model);
    if (!result.completed || result.nonConvergedSteps > 0) {
      state.SkipWithError("the day did not converge");
      return;
    }
    passes = 0.0;
    for (int n : result.iterations) passes += n;
    passes /= static_cast<double>(result.iterations.size());
  }
  state.counters["passes_per_step"] = passes;
}
BENCHMARK(FlowDrivenRegenerativeDay)->Unit(benchmark::kMillisecond);

}  // namespace
