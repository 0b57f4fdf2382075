// The example air-handling unit (examples/air-handling) run with the component library: heat
// recovery, a cooling and dehumidifying coil, an air heater and a steam humidifier over a summer
// and a winter design day. Every step must converge; the moisture and energy balances of the coil
// and of the humidifier three hours into each day are checked with the enthalpies of their air
// states by the npm package psychrolib and the condensate's enthalpy by python3-iapws
// (air_handling_reference.py beside this file, run at test time on the recorded states).
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"
#include "support/oracle.h"

namespace {

const std::string kExample = VORNAX_SOURCE_DIR "/examples/air-handling/air_handling.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/air_handling_reference.py";
constexpr std::size_t kSummerThreeHours = 3;
constexpr std::size_t kWinterThreeHours = 27;
// The outdoor humidity ratios of design_days.csv; heat recovery leaves them as they are.
constexpr double kSummerHumidityRatio = 0.01353;
constexpr double kWinterHumidityRatio = 0.00128;

// The coil's searches balance within 0.1 kJ/h and its states come from the kernel's service,
// which agrees with psychrolib to about 1e-11: its balances close to this.
constexpr double kTolCoilRelative = 1e-6;
// The humidifier balances its mixing with the dry-air fit and saturated-vapour enthalpies of its
// own, not psychrolib's moist-air enthalpy; the two close the balance to a small share of the
// enthalpy the steam brings.
constexpr double kTolHumidifierShareOfSteam = 2e-3;

struct Plant {
  double waterCp = 0.0;
  double chilledWaterFlow = 0.0;
  double steamEnthalpy = 0.0;
  double steamSupply = 0.0;
  double desiredHumidityRatio = 0.0;
  vornax::sim::RunResult result;
  YAML::Node reference;
  std::string referenceError;

  double at(const std::string& name, std::size_t k) const { return result.at(name).values[k]; }
};

// The recorded states the reference evaluates: the coil in summer, the humidifier in winter.
std::string recordedStates(const Plant& p) {
  std::ostringstream json;
  json.precision(17);
  const std::size_t c = kSummerThreeHours;
  const std::size_t h = kWinterThreeHours;
  json << "{\"coil\": {\"t_in\": " << p.at("recovery.cold_outlet_temperature", c)
       << ", \"w_in\": " << kSummerHumidityRatio
       << ", \"t_out\": " << p.at("coil.air_outlet_temperature", c)
       << ", \"w_out\": " << p.at("coil.air_outlet_humidity_ratio", c)
       << ", \"p_out\": " << p.at("coil.air_outlet_pressure", c)
       << ", \"t_cond\": " << p.at("coil.condensate_temperature", c) << "}, ";
  json << "\"humidifier\": {\"t_in\": " << p.at("heater.outlet_temperature", h)
       << ", \"w_in\": " << p.at("coil.air_outlet_humidity_ratio", h)
       << ", \"t_out\": " << p.at("humidifier.outlet_temperature", h)
       << ", \"w_out\": " << p.at("humidifier.outlet_humidity_ratio", h)
       << ", \"p_out\": " << p.at("humidifier.outlet_pressure", h) << "}}";
  return json.str();
}

class AirHandlingUnit : public ::testing::Test {
 protected:
  static const Plant& plant() {
    static const Plant made = makePlant();
    return made;
  }

 private:
  static Plant makePlant() {
    const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
    const vornax::sim::LibraryComponents components(library);
    const vornax::sim::Model model = vornax::sim::loadModel(kExample, components);
    Plant p;
    p.waterCp = model.units.at(model.unitIndex("coil")).parameters.at(2);
    const YAML::Node example = YAML::LoadFile(kExample);
    for (const YAML::Node& unit : example["units"]) {
      const std::string name = unit["name"].as<std::string>();
      if (name == "coil") p.chilledWaterFlow = unit["inputs"]["fluid_flow"].as<double>();
      if (name == "humidifier") {
        p.steamEnthalpy = unit["inputs"]["water_enthalpy"].as<double>();
        p.steamSupply = unit["inputs"]["water_flow"].as<double>();
        p.desiredHumidityRatio = unit["inputs"]["desired_humidity"].as<double>();
      }
    }
    p.result = vornax::sim::run(model);
    if (p.result.completed) {
      p.referenceError = vornax::testing::runReferenceScript(
          kReferenceScript, recordedStates(p), "/usr/bin/python3, python3-iapws and node",
          p.reference);
    }
    return p;
  }
};

TEST_F(AirHandlingUnit, BothDesignDaysConvergeAtEveryStep) {
  const vornax::sim::RunResult& result = plant().result;
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.times.size(), 48u);
  EXPECT_EQ(result.nonConvergedSteps, 0);
  EXPECT_EQ(result.errors, 0);
  EXPECT_EQ(result.warnings, 0);
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    const Plant& p = plant();
    // The supply: 17 °C off the heater, at least the desired humidity ratio.
    EXPECT_NEAR(p.at("heater.outlet_temperature", k), 17.0, 1e-3);
    EXPECT_GE(p.at("humidifier.outlet_humidity_ratio", k), p.desiredHumidityRatio - 1e-12);
    const bool summer = k < 24;
    // In summer the coil holds its outlet at 13 °C and the air is dry enough without steam; in
    // winter the coil is idle and the humidifier brings the air to the desired humidity.
    if (summer) {
      EXPECT_NEAR(p.at("coil.air_outlet_temperature", k), 13.0, 1e-3);
      EXPECT_GT(p.at("coil.condensate_flow", k), 0.0);
      EXPECT_EQ(p.at("humidifier.injection_flow", k), 0.0);
    } else {
      EXPECT_EQ(p.at("coil.fluid_heat_rate", k), 0.0);
      EXPECT_EQ(p.at("coil.fluid_bypass_fraction", k), 1.0);
      EXPECT_NEAR(p.at("humidifier.outlet_humidity_ratio", k), p.desiredHumidityRatio, 1e-12);
      EXPECT_GT(p.at("humidifier.injection_flow", k), 0.0);
    }
  }
}

TEST_F(AirHandlingUnit, CoilBalancesThreeHoursIntoTheSummerDay) {
  if (!vornax::testing::oracleInstalled()) GTEST_SKIP() << vornax::testing::kOracleMissing;
  const Plant& p = plant();
  ASSERT_TRUE(p.result.completed) << p.result.stopReason;
  ASSERT_TRUE(p.referenceError.empty()) << p.referenceError;
  const std::size_t k = kSummerThreeHours;
  ASSERT_EQ(p.result.times.at(k), 3.0);
  const YAML::Node ref = p.reference["coil"];
  const double airFlow = p.at("coil.air_flow", k);
  const double wIn = kSummerHumidityRatio;
  const double wOut = p.at("coil.air_outlet_humidity_ratio", k);
  const double condensate = p.at("coil.condensate_flow", k);

  // Moisture: what the air loses drains as condensate; the air leaves saturated at the coil.
  EXPECT_NEAR(airFlow * (wIn - wOut), condensate, 1e-9 * condensate);
  EXPECT_NEAR(wOut, ref["w_sat_out"].as<double>(), 1e-9);
  EXPECT_NEAR(p.at("coil.air_outlet_relative_humidity", k), ref["rh_out"].as<double>(), 1e-6);

  // Energy: the air's enthalpy drop (psychrolib) is the heat the chilled water takes up plus the
  // enthalpy the condensate carries away (python3-iapws).
  const double airEnthalpyDrop = airFlow * (ref["h_in"].as<double>() - ref["h_out"].as<double>());
  const double fluidHeat = p.at("coil.fluid_heat_rate", k);
  const double condensateEnthalpy = condensate * ref["h_condensate"].as<double>();
  EXPECT_NEAR(p.at("coil.air_heat_rate", k), airEnthalpyDrop, kTolCoilRelative * airEnthalpyDrop);
  EXPECT_NEAR(fluidHeat + condensateEnthalpy, airEnthalpyDrop, kTolCoilRelative * airEnthalpyDrop);
  // The water side: the coil branch warms from 7 °C, and the mixed outlet carries the same heat.
  const double waterRise = p.at("coil.coil_fluid_outlet_temperature", k) - 7.0;
  EXPECT_NEAR(fluidHeat, p.at("coil.coil_fluid_flow", k) * p.waterCp * waterRise, 1e-9 * fluidHeat);
  EXPECT_NEAR(fluidHeat,
              p.chilledWaterFlow * p.waterCp * (p.at("coil.fluid_outlet_temperature", k) - 7.0),
              1e-9 * fluidHeat);

  // The humidifier that hour has nothing to do: the air passes with its water unchanged.
  EXPECT_EQ(p.at("humidifier.injection_flow", k), 0.0);
  EXPECT_EQ(p.at("humidifier.water_flow", k), p.steamSupply);
  EXPECT_EQ(p.at("humidifier.outlet_humidity_ratio", k), wOut);
}

TEST_F(AirHandlingUnit, HumidifierBalancesThreeHoursIntoTheWinterDay) {
  if (!vornax::testing::oracleInstalled()) GTEST_SKIP() << vornax::testing::kOracleMissing;
  const Plant& p = plant();
  ASSERT_TRUE(p.result.completed) << p.result.stopReason;
  ASSERT_TRUE(p.referenceError.empty()) << p.referenceError;
  const std::size_t k = kWinterThreeHours;
  ASSERT_EQ(p.result.times.at(k), 27.0);
  const YAML::Node ref = p.reference["humidifier"];
  const double airFlow = p.at("humidifier.dry_air_flow", k);
  const double wIn = p.at("coil.air_outlet_humidity_ratio", k);
  const double wOut = p.at("humidifier.outlet_humidity_ratio", k);
  const double steam = p.at("humidifier.injection_flow", k);

  // Moisture: the steam delivered is what the air gains; the rest of the supply passes on.
  EXPECT_NEAR(wOut, p.desiredHumidityRatio, 1e-12);
  EXPECT_NEAR(airFlow * (wOut - wIn), steam, 1e-9 * steam);
  EXPECT_NEAR(steam + p.at("humidifier.water_flow", k), p.steamSupply, 1e-9);

  // Energy: the air's enthalpy rise (psychrolib) is the enthalpy the steam brings.
  const double steamEnthalpy = steam * p.steamEnthalpy;
  const double airEnthalpyRise = airFlow * (ref["h_out"].as<double>() - ref["h_in"].as<double>());
  EXPECT_NEAR(airEnthalpyRise, steamEnthalpy, kTolHumidifierShareOfSteam * steamEnthalpy);
  EXPECT_GT(p.at("humidifier.outlet_temperature", k), p.at("heater.outlet_temperature", k));
  EXPECT_NEAR(p.at("humidifier.outlet_relative_humidity", k), ref["rh_out"].as<double>(), 0.5);

  // The coil that hour is idle: no condensate, no heat, all the chilled water bypasses.
  EXPECT_EQ(p.at("coil.condensate_flow", k), 0.0);
  EXPECT_EQ(p.at("coil.air_heat_rate", k), 0.0);
  EXPECT_EQ(p.at("coil.fluid_outlet_temperature", k), 7.0);
  EXPECT_NEAR(p.at("coil.air_outlet_humidity_ratio", k), kWinterHumidityRatio, 1e-12);
}

}  // namespace
