// The example let-down station (examples/valves) run with the component library: three units of
// the pressure-reducing valve in series, fed by an expression of time and a CSV time series.
// Expected temperatures are T(p, h = 3000 kJ/kg) from python3-iapws, IAPWS97(P=, h=); the steam
// delivered is the trapezoidal integral of load.csv worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kernel/platform.h"
#include "kernel/sim/simulation.h"

namespace {

constexpr double kTolTemperature_C = 1e-6;
constexpr double kT_1300kPa_C = 280.17867314028524;
constexpr double kT_1200kPa_C = 278.7872168933552;
constexpr double kT_500kPa_C = 268.7460768338982;
constexpr double kT_200kPa_C = 264.28890284388694;
// 1.5 h × the sum of neighbouring pairs of the 17 three-hourly flows of load.csv.
constexpr double kSteamDelivered_kg = 289200.0;

TEST(ValveStation, ThrottlesAlongTheChainAndIntegratesTheFlow) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const auto model =
      vornax::sim::loadModel(VORNAX_SOURCE_DIR "/examples/valves/valves.yaml", library);
  const vornax::sim::RunResult result = vornax::sim::run(model);
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.times.size(), 49u);
  EXPECT_EQ(result.errors, 0);
  EXPECT_EQ(result.nonConvergedSteps, 0);

  const auto& hp = result.at("hp_valve.outlet_temperature").values;
  const auto& mp = result.at("mp_valve.outlet_temperature").values;
  const auto& lp = result.at("lp_valve.outlet_temperature").values;
  for (int k = 0; k <= 48; ++k) {
    // The inlet swings 1500 ± 300 kPa; the first valve passes it whenever it is below 1300 kPa.
    const double inlet_kPa = 1500 + 300 * std::sin(2 * std::numbers::pi * k / 24);
    if (k == 18 || k == 42) {
      EXPECT_NEAR(hp[k], kT_1200kPa_C, kTolTemperature_C) << "t = " << k;
    } else if (inlet_kPa >= 1300) {
      EXPECT_NEAR(hp[k], kT_1300kPa_C, kTolTemperature_C) << "t = " << k;
    }
    EXPECT_NEAR(mp[k], kT_500kPa_C, kTolTemperature_C) << "t = " << k;
    EXPECT_NEAR(lp[k], kT_200kPa_C, kTolTemperature_C) << "t = " << k;
  }
  EXPECT_NEAR(result.summaryValue("steam_delivered"), kSteamDelivered_kg, 1e-6);
  // Throttling keeps the enthalpy, so the heat rate is 3000 kJ/kg times the flow.
  EXPECT_NEAR(result.summaryValue("mean_heat_rate"), 3000.0 * kSteamDelivered_kg / 48.0, 1e-3);
  EXPECT_NEAR(result.summaryValue("mean_lp_temperature"), kT_200kPa_C, kTolTemperature_C);
}

}  // namespace
