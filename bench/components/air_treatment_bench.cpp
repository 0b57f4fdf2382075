// Speed of one computing call of the air-treatment components, made through the kernel as a
// simulation makes it, with repeated and with new inputs: the cooling coil in each control mode
// and in the slowest case a random search found (the goal: at most 30 µs in the worst), the
// injection humidifier injecting, short of supply and with a search that finds no solution (all 101
// passes), the evaporative cooler, the evaporative humidifier taking the air from 30 % to 60 %
// (about 1400 steps of 0.005 K down the wet-bulb line, bisected) and hot dry air to saturation
// (some 27 000 steps; the goal: at most 20 µs), and the air exchangers and heater with their usual
// temperature changes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"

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
      {"508_mode_0_wet_coil",
       508,
       {0, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0}},
      {"508_mode_0_dry_coil",
       508,
       {0, 1, 4.19},
       {14.0, 2000.0, 30.0, 0.006, 0.0, 5000.0, 1.0, 0.002, 0.0}},
      {"508_mode_1_air_temperature_17",
       508,
       {1, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0, 17.0}},
      {"508_mode_1_with_air_bypass_0.3",
       508,
       {1, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.3, 20.0}},
      {"508_mode_2_humidity_ratio_0.012",
       508,
       {2, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0, 0.012}},
      {"508_mode_3_fluid_outlet_16",
       508,
       {3, 2, 4.19},
       {7.0, 2000.0, 30.0, 0.0, 60.0, 5000.0, 1.0, 0.002, 0.0, 16.0}},
      // The slowest found in a random search over plant ranges (modes 0 to 3, air 10 to 50 000
      // kg/h up to 50 °C and saturated, fluid 0.1 to 50 000 kg/h, 0.6 to 1.1 atm): saturated air
      // at 49.4 °C and 0.654 atm on 20 kg/h of fluid, whose heat balance has its root just above
      // the dew point, where the coil's heat has a kink. The secant creeps up to it in some 40
      // trials, and the fluid, which would leave above the air temperature, is searched again
      // in the set-point passes.
      {"508_mode_3_saturated_air_balance_at_the_dew_point",
       508,
       {3, 2, 3.7666729249458966},
       {15.080567975640342, 19.836614247600323, 49.397079172623378, 0.0, 100.0, 29125.288215765198,
        0.65402371444644125, 0.004445460141987486, 0.0, 28.17082725347742}},
      {"624_steam_to_50pct",
       624,
       {0.1, 2},
       {20.0, 0.0, 30.0, 5000.0, 1.0, 110.0, 100.0, 143.0, 2691.0, 1.0, 50.0}},
      {"624_steam_supply_short",
       624,
       {0.1, 2},
       {20.0, 0.0, 30.0, 5000.0, 1.0, 110.0, 5.0, 143.0, 2691.0, 1.0, 50.0}},
      {"624_no_solution_101_passes",
       624,
       {0.1, 2},
       {30.0, 0.0, 10.0, 5000.0, 1.0, 110.0, 100.0, 143.0, 3500.0, 1.0, 95.0}},
      {"506_efficiency_0.8", 506, {2, 1800.0}, {35.0, 0.0, 20.0, 3000.0, 1.0, 0.001, 1.0, 0.8}},
      {"507_30pct_to_60pct", 507, {2, 900.0}, {30.0, 0.0, 30.0, 3000.0, 1.0, 0.001, 1.0, 60.0}},
      // Hot dry air taken to saturation: the walk down the wet-bulb line would be some 27 000
      // steps.
      {"507_hot_dry_air_to_saturation",
       507,
       {2, 900.0},
       {190.0, 0.0, 0.2, 5000.0, 1.0, 0.001, 1.0, 100.0}},
      {"631_recuperator", 631, {}, {140.0, 290.0, 3600.0, 20.0, 101.325, 12000.0, 0.85, 5.0, 0.2}},
      {"632_air_to_water", 632, {4.19}, {170.0, 820.0, 3600.0, 45.0, 3000.0, 0.85, 10.0}},
      {"633_heater", 633, {2.0e4}, {10.0, 101.325, 1000.0, 0.9, 0.3, 40.0, 1.0}},
  };
  return all;
}

const bool kRegistered = [] {
  for (const Case& c : cases()) {
    vornax::bench::registerComputingCall(std::string("ComputingCall/") + c.label,
                                         {c.type, c.parameters, c.inputs});
  }
  return true;
}();

}  // namespace
