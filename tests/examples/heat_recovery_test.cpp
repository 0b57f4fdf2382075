// The example heat-recovery plant (examples/heat-recovery) run with the component library: a shell
// boiler with an efficiency map and 5 % blowdown, its drum, the blowdown flash tank, the store
// heated by the flash steam, and a hot-water boiler on a closed loop. The day is checked for
// convergence and for the mass and energy balances of the separators; the boiler's efficiencies,
// the flash steam, and the store's temperatures and the energy it holds after three hours are
// compared with an independent calculation from IAPWS-IF97 by python3-iapws
// (heat_recovery_reference.py beside this file, run at test time on the plant data of the
// example).
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

using vornax::testing::relativeDifference;
using vornax::testing::runReference;
using vornax::testing::unitNamed;

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/heat-recovery";
const std::string kExample = kExampleDir + "/heat-recovery.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/heat_recovery_reference.py";

// The separators' balances close to rounding; the comparisons with the reference to what two
// implementations of IAPWS-IF97 agree on.
constexpr double kTolBalanceRelative = 1e-9;
constexpr double kTolRelative = 1e-6;
constexpr double kTolTemperature_C = 1e-5;
// The store's stored energy after this many hours of heating.
constexpr std::size_t kStoredAfterHours = 3;

// The plant data as the example gives them, in the JSON object the reference reads.
std::string plantData(const YAML::Node& model, std::size_t hours, double step_h) {
  const YAML::Node boiler = unitNamed(model, "boiler");
  const YAML::Node drum = unitNamed(model, "drum");
  const YAML::Node flash = unitNamed(model, "blowdown_flash");
  const YAML::Node store = unitNamed(model, "store");
  const YAML::Node feedwater = boiler["inputs"]["inlet_flow"];
  EXPECT_EQ(drum["parameters"][0].as<double>() * drum["parameters"][1].as<double>(), 0.0)
      << "the reference takes the drum without loss";
  EXPECT_LT(store["inputs"]["steam2_pressure"].as<double>(), store["parameters"][2].as<double>())
      << "the reference takes the store's second inlet as closed";
  const int mapUnit = boiler["parameters"][1].as<int>();
  auto number = [](const YAML::Node& node) { return node.as<double>(); };
  auto product = [&](const YAML::Node& a, const YAML::Node& b) { return number(a) * number(b); };

  std::ostringstream json;
  json.precision(17);
  json << "{\"hours\": " << hours << ", \"step\": " << step_h << ", \"feedwater\": {\"file\": \""
       << kExampleDir << "/" << feedwater["file"].as<std::string>() << "\", \"column\": \""
       << feedwater["column"].as<std::string>()
       << "\"}, \"boiler\": {\"capacity\": " << number(boiler["parameters"][0])
       << ", \"inlet_pressure\": " << number(boiler["inputs"]["inlet_pressure"])
       << ", \"inlet_enthalpy\": " << number(boiler["inputs"]["inlet_enthalpy"])
       << ", \"inlet_temperature\": " << number(boiler["inputs"]["inlet_temperature"])
       << ", \"desired_enthalpy\": " << number(boiler["inputs"]["desired_outlet_enthalpy"])
       << ", \"map\": \"" << kExampleDir << "/" << model["data_files"][mapUnit].as<std::string>()
       << "\"}, \"drum\": {\"pressure\": " << number(drum["inputs"]["tank_pressure"])
       << "}, \"flash\": {\"pressure\": " << number(flash["inputs"]["tank_pressure"])
       << ", \"ua\": " << product(flash["parameters"][0], flash["parameters"][1])
       << ", \"ambient\": " << number(flash["inputs"]["ambient_temperature"])
       << "}, \"store\": {\"volume\": " << number(store["parameters"][0])
       << ", \"ua\": " << product(store["parameters"][1], store["parameters"][4])
       << ", \"pressure\": " << number(store["parameters"][2])
       << ", \"initial\": " << number(store["parameters"][3])
       << ", \"ambient\": " << number(store["inputs"]["ambient_temperature"]) << "}}";
  return json.str();
}

// The heating load of the hot-water loop as the example's return-temperature expression has it.
double heatingLoad_kJh(double time_h) {
  return 450000.0 + 100000.0 * std::cos(2.0 * std::numbers::pi * (time_h - 5.0) / 24.0);
}

struct PlantRun {
  int maxIterations = 0;
  vornax::sim::RunResult result;
  YAML::Node reference;
  std::string referenceError;
};

class HeatRecoveryPlant : public ::testing::Test {
 protected:
  static const PlantRun& plantRun() {
    static const PlantRun made = makeRun();
    return made;
  }

 private:
  static PlantRun makeRun() {
    const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
    const vornax::sim::LibraryComponents components(library);
    const vornax::sim::Model model = vornax::sim::loadModel(kExample, components);
    PlantRun r;
    r.maxIterations = model.simulation.maxIterations;
    r.result = vornax::sim::run(model);
    r.referenceError = runReference(
        kReferenceScript,
        plantData(YAML::LoadFile(kExample), r.result.times.size(), model.simulation.step_h),
        r.reference);
    return r;
  }
};

TEST_F(HeatRecoveryPlant, DayConvergesAndTheSeparatorsKeepMassAndEnergy) {
  const vornax::sim::RunResult& result = plantRun().result;
  // No flash-tank warning, no point off the efficiency map.
  ASSERT_NO_FATAL_FAILURE(vornax::testing::expectCleanDay(result, plantRun().maxIterations));

  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    auto value = [&](const std::string& name) { return result.at(name).values[k]; };
    for (const std::string tank : {"drum", "blowdown_flash"}) {
      const double in = value(tank == "drum" ? "boiler.outlet_flow" : "drum.liquid_flow");
      const double hIn = value(tank == "drum" ? "boiler.outlet_enthalpy" : "drum.liquid_enthalpy");
      const double vapour = value(tank + ".vapour_flow"), liquid = value(tank + ".liquid_flow");
      EXPECT_NEAR(vapour + liquid, in, kTolBalanceRelative * in) << tank;
      const double out = vapour * value(tank + ".vapour_enthalpy") +
                         liquid * value(tank + ".liquid_enthalpy") + value(tank + ".heat_loss");
      EXPECT_NEAR(out, in * hIn, kTolBalanceRelative * in * hIn) << tank;
    }
    // The hot-water loop returns what the load takes, and the boiler gives it back at 80 °C.
    EXPECT_NEAR(value("hot_water_boiler.outlet_temperature"), 80.0, 1e-9);
    EXPECT_LT(relativeDifference(value("hot_water_boiler.heat_to_fluid"),
                                 heatingLoad_kJh(result.times[k])),
              1e-4);
    EXPECT_NEAR(value("hot_water_boiler.fuel_energy_rate"),
                value("hot_water_boiler.heat_to_fluid") + value("hot_water_boiler.losses"), 1e-6);
  }
}

TEST_F(HeatRecoveryPlant, BoilerFlashAndStoreAgreeWithAnIndependentCalculation) {
  const PlantRun& r = plantRun();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const vornax::sim::RunResult& result = r.result;
  const YAML::Node hours = r.reference["hours"];
  ASSERT_EQ(hours.size(), result.times.size());
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    auto value = [&](const std::string& name) { return result.at(name).values[k]; };
    auto expectRelative = [&](const std::string& name, const YAML::Node& expected) {
      EXPECT_LT(relativeDifference(value(name), expected.as<double>()), kTolRelative)
          << name << " = " << value(name) << ", independent " << expected.as<double>();
    };
    const YAML::Node hour = hours[k];
    expectRelative("boiler.part_load_ratio", hour["boiler"]["part_load"]);
    expectRelative("boiler.boiler_efficiency", hour["boiler"]["boiler_efficiency"]);
    expectRelative("boiler.combustion_efficiency", hour["boiler"]["combustion_efficiency"]);
    expectRelative("boiler.fuel_energy_rate", hour["boiler"]["fuel"]);
    expectRelative("drum.vapour_flow", hour["drum"]["steam"]);
    expectRelative("drum.liquid_flow", hour["drum"]["blowdown"]);
    expectRelative("blowdown_flash.vapour_flow", hour["flash"]["vapour"]);
    expectRelative("blowdown_flash.liquid_flow", hour["flash"]["liquid"]);
    expectRelative("blowdown_flash.heat_loss", hour["flash"]["loss"]);
    expectRelative("blowdown_flash.vapour_enthalpy", hour["flash"]["vapour_enthalpy"]);
    expectRelative("blowdown_flash.liquid_enthalpy", hour["flash"]["liquid_enthalpy"]);
    EXPECT_NEAR(value("store.tank_temperature"), hour["store"]["mean_temperature"].as<double>(),
                kTolTemperature_C);
    expectRelative("store.heat_from_inlet1", hour["store"]["heat_from_steam"]);
    expectRelative("store.heat_loss", hour["store"]["loss"]);
  }
}

// The store's own account of what it gained up to row `rows`, sum of (Q_in - Q_loss) dt: each row
// after the first is one step of heating with the step's mean heat rates; the first row, the start
// time, covers no time.
double gainedUpTo(const vornax::sim::RunResult& result, std::size_t rows, double step_h) {
  const auto& fromSteam = result.at("store.heat_from_inlet1").values;
  const auto& lost = result.at("store.heat_loss").values;
  double gained_kJ = 0.0;
  for (std::size_t k = 1; k <= rows; ++k) gained_kJ += (fromSteam[k] - lost[k]) * step_h;
  return gained_kJ;
}

TEST_F(HeatRecoveryPlant, StoreHoldsAfterThreeHoursTheHeatItWasGiven) {
  const PlantRun& r = plantRun();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  // Against the reference's M times the integral of c_p from 40 °C to the temperature it reaches.
  const double gained_kJ = gainedUpTo(r.result, kStoredAfterHours, 1.0);
  const double stored_kJ =
      r.reference["hours"][kStoredAfterHours]["store"]["stored_energy"].as<double>();
  EXPECT_GT(stored_kJ, 0.0);
  EXPECT_LT(relativeDifference(gained_kJ, stored_kJ), 1e-5)
      << "gained " << gained_kJ << " kJ, independent " << stored_kJ << " kJ";
}

// The start time is the initial state: the first row shows the store at its initial temperature,
// and the day's rows account for the energy stored over exactly stop - start, 24 h.
TEST_F(HeatRecoveryPlant, StoreStartsAtItsInitialTemperatureAndClosesOverExactlyTheRun) {
  const PlantRun& r = plantRun();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node store = unitNamed(YAML::LoadFile(kExample), "store");
  EXPECT_EQ(r.result.at("store.tank_temperature").values.front(),
            store["parameters"][3].as<double>());
  const std::size_t steps = r.result.times.size() - 1;
  ASSERT_EQ(static_cast<double>(steps) * 1.0, r.result.times.back() - r.result.times.front());
  const double gained_kJ = gainedUpTo(r.result, steps, 1.0);
  const double stored_kJ = r.reference["hours"][steps]["store"]["stored_energy"].as<double>();
  EXPECT_LT(relativeDifference(gained_kJ, stored_kJ), 1e-5)
      << "gained " << gained_kJ << " kJ, independent " << stored_kJ << " kJ over " << steps << " h";
}

}  // namespace
