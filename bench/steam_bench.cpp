// Speed of the steam property service per flag, over sets of realistic plant states: compressed
// feedwater and condensate, wet steam at condenser (5–10 kPa) and extraction pressures, superheated
// steam from extraction to boiler pressure, states just off the saturation line, and region-3
// states below the critical pressure (liquid, wet steam and vapour at 16.6–22 MPa). Each
// benchmark cycles through 1,200 or more states and reports the time of one call; the `mix` runs
// blend the classes as a turbine–heater plant calls them, the others isolate one class. Goal for
// region 5: a (p, h) or (p, s) request in at most 0.5 µs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "kernel/steam/boundaries.h"
#include "kernel/steam/pressure_memo.h"
#include "kernel/steam/steam.h"

namespace {

using vornax::steam::evaluate;
using vornax::steam::Status;

struct Request {
  double slots[7];
};

enum StateClass {
  kMix = 0,
  kLiquid,
  kWet,
  kSuperheated,
  kNearSaturation,
  kRegion3Subcritical,
  kRegion5
};

constexpr int kStatesPerClass = 1200;

// A full state from (T, p) or (p, x), to take the inputs of any flag from.
Request stateAt(double T_C, double p_MPa) {
  Request r{{T_C, p_MPa, 0, 0, 0, 0, 0}};
  evaluate(12, r.slots);
  return r;
}

Request saturated(double p_MPa, double x) {
  Request r{{0, p_MPa, 0, 0, x, 0, 0}};
  evaluate(25, r.slots);
  return r;
}

std::vector<Request> states(StateClass kind, unsigned seed) {
  std::mt19937 rng(seed);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
  };
  std::vector<Request> out;
  for (int k = 0; k < kStatesPerClass; ++k) {
    const StateClass pick = kind == kMix ? static_cast<StateClass>(1 + k % 4) : kind;
    switch (pick) {
      case kLiquid: {
        // Condensate and feedwater: 20–250 °C from condenser to boiler-feed pressure.
        const double p = std::exp(uniform(std::log(0.01), std::log(25.0)));
        const double Ts = saturated(p, 0.0).slots[0];
        out.push_back(stateAt(uniform(20.0, std::fmin(250.0, Ts - 2.0)), p));
        break;
      }
      case kWet: {
        // Two thirds turbine exhaust at 5–10 kPa, the rest extraction steam at 0.05–2 MPa.
        const bool exhaust = k % 3 != 0;
        const double p = exhaust ? uniform(0.005, 0.010) : uniform(0.05, 2.0);
        out.push_back(saturated(p, exhaust ? uniform(0.80, 0.97) : uniform(0.90, 0.995)));
        break;
      }
      case kSuperheated: {
        const double p = std::exp(uniform(std::log(0.1), std::log(20.0)));
        const double Ts = saturated(p, 1.0).slots[0];
        out.push_back(stateAt(uniform(Ts + 5.0, 600.0), p));
        break;
      }
      case kRegion3Subcritical: {
        // Region 3 below the critical pressure, as in a boiler at 17–22 MPa: liquid above
        // 350 °C, wet steam, and vapour between the saturation line and the B23 line.
        const double p = uniform(16.6, 22.0);
        const double Ts = saturated(p, 0.0).slots[0];
        if (k % 3 == 0) {
          out.push_back(stateAt(uniform(350.05, Ts - 0.05), p));
        } else if (k % 3 == 1) {
          out.push_back(saturated(p, uniform(0.05, 0.95)));
        } else {
          const double Tb23 = vornax::steam::detail::b23Temperature(p) - 273.15;
          out.push_back(stateAt(uniform(Ts + 0.05, Tb23 - 0.05), p));
        }
        break;
      }
      case kRegion5: {
        // Gas-turbine and combustion temperatures: 800–2000 °C from 0.01 to 50 MPa.
        const double p = std::exp(uniform(std::log(0.01), std::log(50.0)));
        out.push_back(stateAt(uniform(800.5, 1999.5), p));
        break;
      }
      case kNearSaturation:
      case kMix: {
        const double p = std::exp(uniform(std::log(0.005), std::log(15.0)));
        const double Ts = saturated(p, 0.0).slots[0];
        out.push_back(stateAt(Ts + (k % 2 ? 0.01 : -0.01) * uniform(0.1, 10.0), p));
        break;
      }
    }
  }
  return out;
}

// Calls `flag` on each of `inputs` in turn, giving it the two slots it reads.
void evaluateInTurn(benchmark::State& state, const std::vector<Request>& inputs, int flag,
                    int first, int second) {
  std::size_t i = 0;
  for (auto _ : state) {
    const Request& in = inputs[i];
    double slots[7] = {0, 0, 0, 0, 0, 0, 0};
    slots[first] = in.slots[first];
    slots[second] = in.slots[second];
    benchmark::DoNotOptimize(evaluate(flag, slots));
    benchmark::DoNotOptimize(slots);
    if (++i == inputs.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// One flag over the states of the class given as the argument. (For flag 12 the wet class is the
// saturation temperature itself, which gives saturated liquid.)
void run(benchmark::State& state, int flag, int first, int second) {
  const auto kind = static_cast<StateClass>(state.range(0));
  evaluateInTurn(state, states(kind, 1997u + static_cast<unsigned>(kind)), flag, first, second);
}

void BM_TemperaturePressure12(benchmark::State& state) {
  run(state, 12, 0, 1);
}
void BM_PressureEnthalpy23(benchmark::State& state) {
  run(state, 23, 1, 2);
}
void BM_PressureEntropy24(benchmark::State& state) {
  run(state, 24, 1, 3);
}

// Flag 23 as a pipe's segment or a heater's shell asks it: at each state's pressure five times in a
// row, the enthalpy 0.5 kJ/kg lower each time, each request waiting for the answer before (the
// answer's temperature enters the next enthalpy times zero). Without the kernel's memo of the
// pressures (memo:0) every request forms everything; with it (memo:1) only the first at a pressure.
constexpr int kPassesPerPressure = 5;
constexpr double kEnthalpyStepPerPass = 0.5;  // kJ/kg

void BM_PressureEnthalpy23PassesAtOnePressure(benchmark::State& state) {
  const auto kind = static_cast<StateClass>(state.range(0));
  const bool memo = state.range(1) != 0;
  const std::vector<Request> inputs = states(kind, 1997u + static_cast<unsigned>(kind));
  vornax::steam::PressureMemo pressureMemo;
  std::size_t i = 0;
  int pass = 0;
  double previous_C = 0.0;
  for (auto _ : state) {
    const Request& in = inputs[i];
    double slots[7] = {
        0, in.slots[1], in.slots[2] - kEnthalpyStepPerPass * pass + 0.0 * previous_C, 0, 0, 0, 0};
    const Status status = memo ? pressureMemo.evaluate(23, slots) : evaluate(23, slots);
    benchmark::DoNotOptimize(status);
    previous_C = slots[0];
    if (++pass == kPassesPerPressure) {
      pass = 0;
      if (++i == inputs.size()) i = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Saturation flags: a spread of saturation temperatures or pressures, liquid and vapour.
std::vector<Request> saturationStates() {
  std::vector<Request> out;
  for (int k = 0; k < kStatesPerClass; ++k) {
    const double p = 0.005 * std::pow(20.0 / 0.005, static_cast<double>(k) / (kStatesPerClass - 1));
    out.push_back(saturated(p, k % 2 == 0 ? 0.0 : 1.0));
  }
  return out;
}

void runSaturation(benchmark::State& state, int flag, int first, int second) {
  evaluateInTurn(state, saturationStates(), flag, first, second);
}

void BM_TemperatureQuality15(benchmark::State& state) {
  runSaturation(state, 15, 0, 4);
}
void BM_PressureQuality25(benchmark::State& state) {
  runSaturation(state, 25, 1, 4);
}

// Flag 35 as the condenser uses it: the pressure of saturated liquid of a given enthalpy.
void BM_EnthalpyQuality35(benchmark::State& state) {
  std::vector<Request> inputs;
  const std::vector<Request> all = saturationStates();
  for (std::size_t k = 0; k < all.size(); k += 2) inputs.push_back(all[k]);  // the liquid ones
  std::size_t i = 0;
  for (auto _ : state) {
    double slots[7] = {0, 0, inputs[i].slots[2], 0, 0.0, 0, 0};
    benchmark::DoNotOptimize(evaluate(35, slots));
    benchmark::DoNotOptimize(slots);
    if (++i == inputs.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void stateClasses(benchmark::internal::Benchmark* b) {
  // 0 mix, 1 liquid, 2 wet, 3 superheated, 4 near saturation, 5 region 3 below the critical
  // pressure, 6 region 5 (goal for flags 23 and 24: at most 0.5 µs)
  b->ArgName("class");
  for (int kind = kMix; kind <= kRegion5; ++kind) b->Arg(kind);
}

BENCHMARK(BM_TemperaturePressure12)->Apply(stateClasses)->Repetitions(5);
BENCHMARK(BM_PressureEnthalpy23)->Apply(stateClasses)->Repetitions(5);
BENCHMARK(BM_PressureEntropy24)->Apply(stateClasses)->Repetitions(5);
BENCHMARK(BM_PressureEnthalpy23PassesAtOnePressure)
    ->ArgNames({"class", "memo"})
    ->ArgsProduct({{kMix, kLiquid, kWet, kSuperheated, kNearSaturation, kRegion3Subcritical},
                   {0, 1}})
    ->Repetitions(5);
BENCHMARK(BM_TemperatureQuality15)->Repetitions(5);
BENCHMARK(BM_PressureQuality25)->Repetitions(5);
BENCHMARK(BM_EnthalpyQuality35)->Repetitions(5);

}  // namespace
