// Speed of the moist-air property service. The goal is at most 1 µs for a mode-2 call that fills
// every slot, wet bulb and dew point included; the other modes are measured beside it. Each
// benchmark cycles through a fixed spread of states (cold and warm, dry and humid, at and away from
// 1 atm), so no single easy state sets the figure.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "kernel/air/psychrometrics.h"

namespace {

struct PairState {
  double pressure_atm, first, second;
};

// Dry bulb [°C] and relative humidity, spread over the range the air components meet.
constexpr std::array<PairState, 8> kDryBulbHumidity = {{{1.0, 20.0, 0.5},
                                                        {1.0, -15.0, 0.8},
                                                        {0.85, 35.0, 0.2},
                                                        {1.0, 2.0, 0.1},
                                                        {1.2, 60.0, 0.95},
                                                        {1.0, 8.0, 0.02},
                                                        {0.95, 28.0, 0.7},
                                                        {1.0, -40.0, 0.4}}};

template <int Mode>
void runMode(benchmark::State& state, const std::array<PairState, 8>& inputs, int firstSlot,
             int secondSlot) {
  double slots[9] = {};
  std::size_t i = 0;
  for (auto _ : state) {
    const PairState& s = inputs[i++ % inputs.size()];
    slots[0] = s.pressure_atm;
    slots[firstSlot] = s.first;
    slots[secondSlot] = s.second;
    benchmark::DoNotOptimize(vornax::air::evaluate(Mode, slots));
    benchmark::DoNotOptimize(slots);
  }
}

// Converts the spread above into the given pairs of another mode through mode 2.
std::array<PairState, 8> pairsFor(int firstSlot, int secondSlot) {
  std::array<PairState, 8> out{};
  for (std::size_t i = 0; i < kDryBulbHumidity.size(); ++i) {
    const PairState& s = kDryBulbHumidity[i];
    double slots[9] = {s.pressure_atm, s.first, 0, s.second, 0, 0, 0, 0, 0};
    vornax::air::evaluate(2, slots);
    out[i] = {s.pressure_atm, slots[firstSlot], slots[secondSlot]};
  }
  return out;
}

void BM_Mode2DryBulbRelativeHumidity(benchmark::State& state) {
  runMode<2>(state, kDryBulbHumidity, 1, 3);
}
BENCHMARK(BM_Mode2DryBulbRelativeHumidity);

void BM_Mode1DryBulbWetBulb(benchmark::State& state) {
  static const auto inputs = pairsFor(1, 2);
  runMode<1>(state, inputs, 1, 2);
}
BENCHMARK(BM_Mode1DryBulbWetBulb);

void BM_Mode4DryBulbHumidityRatio(benchmark::State& state) {
  static const auto inputs = pairsFor(1, 5);
  runMode<4>(state, inputs, 1, 5);
}
BENCHMARK(BM_Mode4DryBulbHumidityRatio);

void BM_Mode7HumidityRatioEnthalpy(benchmark::State& state) {
  static const auto inputs = pairsFor(5, 6);
  runMode<7>(state, inputs, 5, 6);
}
BENCHMARK(BM_Mode7HumidityRatioEnthalpy);

// Supersaturated mode 7: the search for the saturated state of the given enthalpy.
void BM_Mode7Supersaturated(benchmark::State& state) {
  static const std::array<PairState, 8> inputs = {{{1.0, 0.02, 60.0},
                                                   {1.0, 0.012, 30.0},
                                                   {1.0, 0.004, 5.0},
                                                   {1.0, 0.05, 120.0},
                                                   {0.9, 0.03, 80.0},
                                                   {1.0, 0.002, -2.0},
                                                   {1.1, 0.025, 70.0},
                                                   {1.0, 0.015, 40.0}}};
  runMode<7>(state, inputs, 5, 6);
}
BENCHMARK(BM_Mode7Supersaturated);

}  // namespace
