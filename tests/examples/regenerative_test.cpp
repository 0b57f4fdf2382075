// The example regenerative plant (examples/regenerative) run with the component library: a turbine
// with two extractions, a closed feedwater heater, a deaerator, a drain header, condenser, boiler
// and two pumps, with the heaters' steam demands fed back to the turbine and the turbine's flow to
// the feed pump. The day is checked for convergence and for the closure of its flow and energy
// balances; the net cycle efficiency at two load levels, the extraction fractions and the day's
// efficiency are compared with an independent calculation of the same cycle from IAPWS-IF97 by
// python3-iapws (regenerative_reference.py beside this file, run at test time, reading the plant
// data from the example), with feedwater heating and with both heaters bypassed.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "examples/regenerative_plant.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

using vornax::testing::modelText;
using vornax::testing::regenerativePlantData;
using vornax::testing::relativeDifference;
using vornax::testing::runReference;
using vornax::testing::unitNamed;

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/regenerative";
const std::string kExample = kExampleDir + "/regenerative.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/regenerative_reference.py";

// The net efficiency must agree with the independent cycle to 0.5 % relative.
constexpr double kTolEfficiencyRelative = 0.005;
// The turbine's flow search stops once its power is within this fraction of the load.
constexpr double kTurbineSearchTolerance = 0.005;
// Steps compared with the independent cycle: 55 % load on cold water, where the condenser sits at
// its minimum pressure, and full load on the warmest water of the day.
constexpr std::size_t kComparedSteps[] = {4, 14};

// A time-series input of the example: its file (absolute) and column.
struct SeriesInput {
  std::string file;
  std::string column;
  std::string timeColumn;  // "" for the first column
};
SeriesInput seriesInput(const YAML::Node& input) {
  SeriesInput s;
  s.file = kExampleDir + "/" + input["file"].as<std::string>();
  s.column = input["column"].as<std::string>();
  if (input["time_column"]) s.timeColumn = input["time_column"].as<std::string>();
  return s;
}

// The plant data as the example gives them, in the JSON object the reference reads.
std::string plantData(const YAML::Node& model) {
  const SeriesInput load = seriesInput(unitNamed(model, "turbine")["inputs"]["load"]);
  const SeriesInput cooling =
      seriesInput(unitNamed(model, "condenser")["inputs"]["cooling_inlet_temperature"]);
  EXPECT_EQ(load.file, cooling.file) << "the reference reads one profile file";
  return regenerativePlantData(model, {load.file, load.timeColumn, load.column, cooling.column});
}

// The example with both feedwater heaters bypassed: neither may draw steam, so the turbine
// extracts none and the feedwater passes them unchanged.
std::string unheatedVariant(const YAML::Node& example) {
  YAML::Node model = YAML::Clone(example);
  unitNamed(model, "hp_heater")["parameters"][0] = 0;
  unitNamed(model, "deaerator")["parameters"][0] = 0;
  return modelText(model);
}

// Heat in (boiler, and the pump losses, which alone of the pumps' power reach the water) less the
// turbine's work and the condenser's heat, and the sum of their magnitudes, at step k.
struct EnergyBalance {
  double imbalance_kJh = 0.0;
  double scale_kJh = 0.0;
};
EnergyBalance energyBalanceAt(const vornax::sim::RunResult& r, std::size_t k) {
  auto value = [&](const char* name) { return r.at(name).values[k]; };
  const double pumpsToWater =
      value("condensate_pump.electrical_power") - value("condensate_pump.power_less_fluid_heat") +
      value("feed_pump.electrical_power") - value("feed_pump.power_less_fluid_heat");
  const double in = value("boiler.heat_rate") + pumpsToWater;
  const double out = value("turbine.power") + value("condenser.heat_rejected");
  return {in - out, std::fabs(in) + std::fabs(out)};
}

// The runs and the reference, made once for all tests.
struct Runs {
  double tolerance = 0.0;
  double turbineCapacity_kJh = 0.0;
  int maxIterations = 0;
  vornax::sim::RunResult regenerative;
  vornax::sim::RunResult unheated;
  YAML::Node reference;
  std::string referenceError;
};

class RegenerativePlant : public ::testing::Test {
 protected:
  static const Runs& runs() {
    static const Runs made = makeRuns();
    return made;
  }

 private:
  static Runs makeRuns() {
    const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
    const vornax::sim::LibraryComponents components(library);
    const YAML::Node example = YAML::LoadFile(kExample);
    Runs r;
    const vornax::sim::Model model = vornax::sim::loadModel(kExample, components);
    r.tolerance = model.simulation.tolerance;
    r.maxIterations = model.simulation.maxIterations;
    r.turbineCapacity_kJh = model.units.at(model.unitIndex("turbine")).parameters.at(0);
    r.regenerative = vornax::sim::run(model);
    r.unheated = vornax::sim::run(vornax::sim::parseModel(
        unheatedVariant(example), kExampleDir + "/regenerative_unheated.yaml", components));
    r.referenceError = runReference(kReferenceScript, plantData(example), r.reference);
    return r;
  }
};

TEST_F(RegenerativePlant, DayConvergesAndClosesItsFlowAndEnergyBalances) {
  const Runs& r = runs();
  const vornax::sim::RunResult& result = r.regenerative;
  // No flow-balance watch (turbine, heaters, pumps) counted a step with unbalanced flows.
  ASSERT_NO_FATAL_FAILURE(vornax::testing::expectCleanDay(result, r.maxIterations));

  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node hours = r.reference["hours"];
  ASSERT_EQ(hours.size(), result.times.size());
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    const double load_kJh = std::min(r.turbineCapacity_kJh, hours[k]["load"].as<double>());
    EXPECT_LT(relativeDifference(result.at("turbine.power").values[k], load_kJh),
              kTurbineSearchTolerance);
    // The main loop is closed: the boiler passes the flow the turbine asked the feed pump for.
    EXPECT_LT(relativeDifference(result.at("boiler.outlet_flow").values[k],
                                 result.at("turbine.required_inlet_flow").values[k]),
              2 * r.tolerance);
    const EnergyBalance balance = energyBalanceAt(result, k);
    EXPECT_LE(std::fabs(balance.imbalance_kJh), r.tolerance * balance.scale_kJh)
        << "imbalance " << balance.imbalance_kJh << " kJ/h";
  }
}

TEST_F(RegenerativePlant, NetEfficiencyAgreesWithAnIndependentCycleAtTwoLoads) {
  const Runs& r = runs();
  ASSERT_TRUE(r.regenerative.completed) << r.regenerative.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const vornax::sim::RunResult& result = r.regenerative;
  const auto& inletFlow = result.at("turbine.required_inlet_flow").values;
  for (std::size_t k : kComparedSteps) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    const YAML::Node expected = r.reference["hours"][k]["regenerative"];
    const double efficiency = result.at("hourly_net_efficiency").values[k];
    EXPECT_LT(relativeDifference(efficiency, expected["net_efficiency"].as<double>()),
              kTolEfficiencyRelative)
        << "net efficiency " << efficiency << ", independent "
        << expected["net_efficiency"].as<double>();
    // Fractions of the live steam extracted: ratios of two flows, each settled to the tolerance.
    EXPECT_LT(relativeDifference(result.at("turbine.extraction1_flow").values[k] / inletFlow[k],
                                 expected["hp_fraction"].as<double>()),
              2 * r.tolerance);
    EXPECT_LT(relativeDifference(result.at("turbine.extraction2_flow").values[k] / inletFlow[k],
                                 expected["lp_fraction"].as<double>()),
              2 * r.tolerance);
    EXPECT_LT(relativeDifference(result.at("condenser.condensing_pressure").values[k],
                                 expected["condensing_pressure"].as<double>()),
              r.tolerance);
  }
  const double day = result.summaryValue("net_efficiency");
  const double expectedDay = r.reference["day"]["regenerative_efficiency"].as<double>();
  EXPECT_LT(relativeDifference(day, expectedDay), kTolEfficiencyRelative)
      << "day's net efficiency " << day << ", independent " << expectedDay;
}

TEST_F(RegenerativePlant, FeedwaterHeatingRaisesTheNetEfficiency) {
  const Runs& r = runs();
  const vornax::sim::RunResult& heated = r.regenerative;
  const vornax::sim::RunResult& unheated = r.unheated;
  ASSERT_TRUE(heated.completed) << heated.stopReason;
  ASSERT_TRUE(unheated.completed) << unheated.stopReason;
  EXPECT_EQ(unheated.nonConvergedSteps, 0);
  EXPECT_EQ(unheated.warnings, 0);
  EXPECT_EQ(unheated.at("turbine.extraction1_flow").statistics.max, 0.0);
  EXPECT_EQ(unheated.at("turbine.extraction2_flow").statistics.max, 0.0);

  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  for (std::size_t k : kComparedSteps) {
    SCOPED_TRACE(::testing::Message() << "t = " << unheated.times[k] << " h");
    const double expected = r.reference["hours"][k]["unheated"]["net_efficiency"].as<double>();
    EXPECT_LT(relativeDifference(unheated.at("hourly_net_efficiency").values[k], expected),
              kTolEfficiencyRelative);
    EXPECT_GT(r.reference["hours"][k]["regenerative"]["net_efficiency"].as<double>(), expected);
  }
  const double unheatedDay = unheated.summaryValue("net_efficiency");
  EXPECT_LT(relativeDifference(unheatedDay, r.reference["day"]["unheated_efficiency"].as<double>()),
            kTolEfficiencyRelative);

  EXPECT_GT(heated.summaryValue("net_efficiency"), unheatedDay);
  const auto& heatedHourly = heated.at("hourly_net_efficiency").values;
  const auto& unheatedHourly = unheated.at("hourly_net_efficiency").values;
  ASSERT_EQ(heatedHourly.size(), unheatedHourly.size());
  for (std::size_t k = 0; k < heatedHourly.size(); ++k) {
    EXPECT_GT(heatedHourly[k], unheatedHourly[k]) << "t = " << heated.times[k] << " h";
  }
}

}  // namespace
