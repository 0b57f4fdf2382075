// Speed of the steam-distribution components: one computing call of each of the valve (596), the
// pump (597), the pressure-drop element (620), the separating pressure drop (612), the two-inlet
// mixer (614), the pipe (613, with 1, 20 and 75 segments; 20 segments should take at most 20 µs,
// and the pipe of the example network), the heating load (605), the load with condensate return
// (606) and the condensate pump (618), each called through the kernel with the real property
// service and typical inputs, repeated and new at every call; and one day of the example site
// network (examples/steam-network). Each reports its steam property calls per computing call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

using vornax::bench::timeComputingCalls;

// h(1 MPa, 250 °C), the saturated vapour at 500 kPa and water at 100 kPa, 40 °C (IAPWS-IF97).
constexpr double kH_1MPa_250C = 2943.2221652336634;
constexpr double kHg_500kPa = 2748.107614657969;
constexpr double kH_100kPa_40C = 167.6231388238471;
constexpr double kH_1MPa_Wet = 2575.0;  // quality about 0.9 at 1 MPa

// A pipe, timed apart from the other units: with the kernel's property cache on (the default) a
// repeated call is answered from it after the
// first; with it off (`propertyCache` false) every property call is evaluated. The kernel's memo of
// the pressures of flags 23 and 24 keeps those of the call before, unless each call gets a new
// inlet pressure (`newInletPressure`, one of 1009 a relative 1e-9 apart), as at a new time step.
void callPipe(benchmark::State& state, const vornax::bench::UnitCase& c, bool propertyCache = true,
              bool newInletPressure = false) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  kernel.kernel().setSteamPropertyCache(propertyCache);
  const int unit = kernel.addUnit(c.type, c.parameters);
  kernel.initialize(unit, c.inputs);
  kernel.setInputs(unit, c.inputs);
  kernel.kernel().setKeepReports(false);
  vornax::Unit& u = kernel.kernel().unit(unit);
  constexpr int kInletPressureIndex = 2;
  const double pInlet = c.inputs[kInletPressureIndex];
  int variant = 0;
  const long before = kernel.serviceCalls(vornax::Service::Steam);
  for (auto _ : state) {
    if (newInletPressure) {
      variant = variant == 1008 ? 0 : variant + 1;
      u.inputs[kInletPressureIndex] = pInlet * (1.0 + 1e-9 * variant);
    }
    kernel.kernel().call(u, vornax::CallKind::Iteration);
    benchmark::DoNotOptimize(u.outputs.data());
  }
  if (kernel.errorFound()) state.SkipWithError("the component reported an error");
  state.counters["steam_calls_per_call"] =
      static_cast<double>(kernel.serviceCalls(vornax::Service::Steam) - before) /
      static_cast<double>(state.iterations());
}

// A poorly insulated 1 km main (2 W/(m²·K)) at 10 t/h: about 1.8 K of cooling per segment of 20,
// so each segment's substitution takes about 9 property calls.
void Pipe613(benchmark::State& state) {
  callPipe(state,
           {613,
            {0.15, 1000.0, 7.2, static_cast<double>(state.range(0))},
            {250.0, 10000.0, 1000.0, kH_1MPa_250C, 100.0, 10.0}},
           state.range(1) != 0, state.range(2) != 0);
}
// The example network's process pipe at the day's flow: 800 m of DN150 at 0.56 W/(m²·K), steam
// at 4 MPa and 400 °C, about 0.6 K of cooling per segment.
void Pipe613ExampleMain(benchmark::State& state) {
  callPipe(state,
           {613,
            {0.15, 800.0, 2.0, static_cast<double>(state.range(0))},
            {400.0, 11000.0, 4000.0, 3214.4, 80.0, 5.0}},
           state.range(1) != 0, state.range(2) != 0);
}
// The same main better insulated (0.28 W/(m²·K)) at 16 t/h: about 0.2 K per segment, so the
// segments settle in one or two passes.
void Pipe613WellInsulatedMain(benchmark::State& state) {
  callPipe(state,
           {613,
            {0.15, 800.0, 1.0, static_cast<double>(state.range(0))},
            {400.0, 16000.0, 4000.0, 3214.4, 80.0, 5.0}},
           state.range(1) != 0, state.range(2) != 0);
}
// The pipes with the property cache off (cache:0) and on (cache:1), each with the inlet of the call
// before (inlet:0) or a new inlet pressure at every call (inlet:1).
BENCHMARK(Pipe613)
    ->ArgNames({"segments", "cache", "inlet"})
    ->ArgsProduct({{1, 20, 75}, {0, 1}, {0, 1}});
BENCHMARK(Pipe613ExampleMain)
    ->ArgNames({"segments", "cache", "inlet"})
    ->ArgsProduct({{20}, {0, 1}, {0, 1}});
BENCHMARK(Pipe613WellInsulatedMain)
    ->ArgNames({"segments", "cache", "inlet"})
    ->ArgsProduct({{20}, {0, 1}, {0, 1}});
const struct {
  const char* name;
  vornax::bench::UnitCase unit;
} kCases[] = {
    {"PressureReducingValve596", {596, {}, {250.0, 3600.0, 1000.0, kH_1MPa_250C, 300.0}}},
    {"Pump597", {597, {0.6, 0.9, 3600.0}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}}},
    {"PressureDrop620", {620, {}, {250.0, 3600.0, 1000.0, kH_1MPa_250C, 300.0}}},
    {"SeparatorWetSteam612", {612, {}, {180.0, 3600.0, 1000.0, kH_1MPa_Wet, 300.0}}},
    {"MixerToWetSteam614",
     {614, {}, {151.8, 1000.0, 500.0, kHg_500kPa, 20.0, 188.0, 600.0, 84.48}}},
    {"HeatingLoadPartlyCondensing605",
     {605, {}, {151.8, 1000.0, 500.0, kHg_500kPa, 1e6, 400.0, 60.0}}},
    {"HeatingLoadAtItsLimit605", {605, {}, {151.8, 1000.0, 500.0, kHg_500kPa, 2.7e6, 400.0, 60.0}}},
    {"LoadWithReturn606", {606, {}, {151.8, 1000.0, 500.0, kHg_500kPa, 400.0, 500.0, 0.7}}},
    {"CondensatePump618", {618, {0.6, 0.9}, {40.0, 3600.0, 100.0, kH_100kPa_40C, 1000.0, 1.0}}},
};

const bool kRegistered = [] {
  for (const auto& c : kCases) vornax::bench::registerComputingCall(c.name, c.unit);
  return true;
}();

// One day (25 hourly steps) of the example network, the model loaded once.
void SteamNetworkDay(benchmark::State& state) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const vornax::sim::Model model = vornax::sim::loadModel(
      VORNAX_SOURCE_DIR "/examples/steam-network/steam-network.yaml", components);
  for (auto _ : state) {
    const vornax::sim::RunResult result = vornax::sim::run(model);
    if (!result.completed || result.nonConvergedSteps != 0) {
      state.SkipWithError("the example did not run through");
      break;
    }
    benchmark::DoNotOptimize(result.times.data());
  }
}
BENCHMARK(SteamNetworkDay)->Unit(benchmark::kMillisecond);

}  // namespace
