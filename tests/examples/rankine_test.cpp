// The example Rankine plant (examples/rankine) run with the component library. The net cycle
// efficiency, the condensing pressure and the turbine exhaust at constant operating points are
// compared with an independent calculation of the same cycle from IAPWS-IF97 by python3-iapws
// (rankine_reference.py beside this file, run at test time); the plant data are read from the
// example itself, so the two always describe the same plant. The day of the example is checked
// for convergence, for the turbine following load.csv and for the closure of its energy balance.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

using vornax::testing::modelText;
using vornax::testing::relativeDifference;
using vornax::testing::unitNamed;

const std::string kExample = VORNAX_SOURCE_DIR "/examples/rankine/rankine.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/rankine_reference.py";

constexpr double kMW_kJh = 3.6e6;
// What the comparison with the independent cycle must meet: the net efficiency to 0.5 % relative;
// the turbine's flow search stops within 0.5 % of its load, which moves the steam flow and, through
// the condenser's heat balance, the condensing pressure by as much.
constexpr double kTolEfficiencyRelative = 0.005;
constexpr double kTolFlowRelative = 0.005;
constexpr double kTolPressureRelative = 0.005;
constexpr double kTolEnthalpy_kJkg = 1.0;
// The turbine's flow search ends when its power is within this fraction of the load.
constexpr double kTurbineSearchTolerance = 0.005;

// The plant data the independent calculation needs, as the example gives them.
struct PlantData {
  double livePressure_kPa = 0.0;
  double liveEnthalpy_kJkg = 0.0;
  double turbineEfficiency = 0.0;
  double pinch_K = 0.0;
  double coolingCp_kJkgK = 0.0;
  double minimumPressure_kPa = 0.0;
  double subcooling_K = 0.0;
  double coolingFlow_kgh = 0.0;
  double overallEfficiency = 0.0;
  double motorEfficiency = 0.0;
  int condenserConfiguration = 0;
};

PlantData readPlantData(const YAML::Node& model) {
  const YAML::Node boiler = unitNamed(model, "boiler");
  const YAML::Node turbine = unitNamed(model, "turbine");
  const YAML::Node condenser = unitNamed(model, "condenser");
  const YAML::Node pump = unitNamed(model, "pump");
  PlantData d;
  d.livePressure_kPa = pump["inputs"]["outlet_pressure"].as<double>();
  d.liveEnthalpy_kJkg = boiler["inputs"]["desired_outlet_enthalpy"].as<double>();
  d.turbineEfficiency = turbine["inputs"]["isentropic_efficiency"].as<double>();
  d.pinch_K = condenser["parameters"][0].as<double>();
  d.coolingCp_kJkgK = condenser["parameters"][1].as<double>();
  d.minimumPressure_kPa = condenser["parameters"][3].as<double>();
  d.subcooling_K = condenser["parameters"][4].as<double>();
  d.condenserConfiguration = condenser["parameters"][5].as<int>();
  d.coolingFlow_kgh = condenser["inputs"]["cooling_flow"].as<double>();
  d.overallEfficiency = pump["parameters"][0].as<double>();
  d.motorEfficiency = pump["parameters"][1].as<double>();
  return d;
}

struct OperatingPoint {
  double load_MW;
  double coolingInlet_C;
};

// The example with a constant load and cooling-water temperature, over two hourly steps.
std::string constantVariant(const YAML::Node& example, const OperatingPoint& point) {
  YAML::Node model = YAML::Clone(example);
  model["simulation"]["stop"] = 1;
  unitNamed(model, "turbine")["inputs"]["load"] = point.load_MW * kMW_kJh;
  unitNamed(model, "condenser")["inputs"]["cooling_inlet_temperature"] = point.coolingInlet_C;
  return modelText(model);
}

// Runs the independent calculation; its output is one JSON object, which YAML reads as well.
YAML::Node referenceCycle(const PlantData& d, const OperatingPoint& point) {
  std::ostringstream arguments;
  arguments.precision(17);
  arguments << " --load " << point.load_MW * kMW_kJh << " --cooling-inlet " << point.coolingInlet_C
            << " --cooling-flow " << d.coolingFlow_kgh << " --live-pressure " << d.livePressure_kPa
            << " --live-enthalpy " << d.liveEnthalpy_kJkg << " --turbine-efficiency "
            << d.turbineEfficiency << " --pinch " << d.pinch_K << " --cooling-cp "
            << d.coolingCp_kJkgK << " --min-pressure " << d.minimumPressure_kPa << " --subcooling "
            << d.subcooling_K << " --overall-efficiency " << d.overallEfficiency
            << " --motor-efficiency " << d.motorEfficiency;
  YAML::Node out;
  const std::string error =
      vornax::testing::runPythonScript(kReferenceScript, arguments.str(), "python3-iapws", out);
  if (!error.empty()) ADD_FAILURE() << error;
  return out;
}

// Heat in (boiler, and the pump's losses, which alone of its power reach the water) less work and
// heat out, and the sum of their magnitudes, at step k.
struct EnergyBalance {
  double imbalance_kJh = 0.0;
  double scale_kJh = 0.0;
};
EnergyBalance energyBalanceAt(const vornax::sim::RunResult& r, std::size_t k) {
  const double boiler = r.at("boiler.heat_rate").values[k];
  const double pumpToWater =
      r.at("pump.electrical_power").values[k] - r.at("pump.power_less_fluid_heat").values[k];
  const double turbine = r.at("turbine.power").values[k];
  const double condenser = r.at("condenser.heat_rejected").values[k];
  return {boiler + pumpToWater - turbine - condenser,
          std::fabs(boiler) + std::fabs(pumpToWater) + std::fabs(turbine) + std::fabs(condenser)};
}

class RankinePlant : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = std::make_unique<vornax::ComponentLibrary>(VORNAX_COMPONENT_LIBRARY);
  }
  static void TearDownTestSuite() { library_.reset(); }

  static vornax::sim::RunResult runText(const std::string& text) {
    const vornax::sim::LibraryComponents components(*library_);
    const vornax::sim::Model model = vornax::sim::parseModel(
        text, VORNAX_SOURCE_DIR "/examples/rankine/rankine_constant.yaml", components);
    return vornax::sim::run(model);
  }

  static std::unique_ptr<vornax::ComponentLibrary> library_;
};
std::unique_ptr<vornax::ComponentLibrary> RankinePlant::library_;

// Three loads at one cooling-water temperature, and a light load on cold water at which the
// condenser sits at its minimum pressure.
TEST_F(RankinePlant, NetEfficiencyAgreesWithAnIndependentCycleCalculation) {
  const YAML::Node example = YAML::LoadFile(kExample);
  const PlantData plant = readPlantData(example);
  ASSERT_EQ(plant.condenserConfiguration, 2) << "the reference models configuration 2";

  const OperatingPoint points[] = {{20.0, 24.0}, {35.0, 24.0}, {50.0, 24.0}, {12.0, 10.0}};
  for (const OperatingPoint& point : points) {
    SCOPED_TRACE(::testing::Message()
                 << point.load_MW << " MW, cooling water at " << point.coolingInlet_C << " °C");
    const YAML::Node expected = referenceCycle(plant, point);
    ASSERT_TRUE(expected.IsMap());
    const vornax::sim::RunResult result = runText(constantVariant(example, point));
    ASSERT_TRUE(result.completed) << result.stopReason;
    EXPECT_EQ(result.nonConvergedSteps, 0);
    EXPECT_EQ(result.warnings, 0);

    const double efficiency = result.summaryValue("net_efficiency");
    EXPECT_LT(relativeDifference(efficiency, expected["net_efficiency"].as<double>()),
              kTolEfficiencyRelative)
        << "net efficiency " << efficiency << ", independent "
        << expected["net_efficiency"].as<double>();
    EXPECT_LT(relativeDifference(result.at("condenser.condensing_pressure").statistics.last,
                                 expected["condensing_pressure"].as<double>()),
              kTolPressureRelative);
    EXPECT_LT(relativeDifference(result.at("turbine.required_inlet_flow").statistics.last,
                                 expected["steam_flow"].as<double>()),
              kTolFlowRelative);
    EXPECT_NEAR(result.at("turbine.exhaust_enthalpy").statistics.last,
                expected["exhaust_enthalpy"].as<double>(), kTolEnthalpy_kJkg);
    EXPECT_NEAR(result.at("pump.outlet_enthalpy").statistics.last,
                expected["pump_outlet_enthalpy"].as<double>(), kTolEnthalpy_kJkg);
    EXPECT_NEAR(result.at("boiler.outlet_temperature").statistics.last,
                expected["live_temperature"].as<double>(), 0.01);
  }
}

TEST_F(RankinePlant, DayConvergesFollowsTheLoadAndClosesItsEnergyBalance) {
  const YAML::Node example = YAML::LoadFile(kExample);
  const double tolerance = example["simulation"]["tolerance"].as<double>();
  const vornax::ComponentLibrary& library = *library_;
  const vornax::sim::Model model = vornax::sim::loadModel(kExample, library);
  const vornax::sim::RunResult result = vornax::sim::run(model);
  // Neither flow-balance watch (turbine, pump) counted a step with unbalanced flows.
  ASSERT_NO_FATAL_FAILURE(vornax::testing::expectCleanDay(result, model.simulation.maxIterations));

  // load.csv, hour by hour, MW.
  const double load_MW[] = {30, 28, 27, 26, 26, 28, 33, 40, 45, 47, 48, 48, 46,
                            47, 48, 49, 50, 50, 49, 46, 42, 38, 34, 31, 30};
  const auto& power = result.at("turbine.power").values;
  const auto& turbineFlow = result.at("turbine.required_inlet_flow").values;
  const auto& boilerFlow = result.at("boiler.outlet_flow").values;
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    EXPECT_LT(relativeDifference(power[k], load_MW[k] * kMW_kJh), kTurbineSearchTolerance);
    EXPECT_LT(relativeDifference(boilerFlow[k], turbineFlow[k]), 2 * tolerance);
    const EnergyBalance balance = energyBalanceAt(result, k);
    EXPECT_LE(std::fabs(balance.imbalance_kJh), tolerance * balance.scale_kJh)
        << "imbalance " << balance.imbalance_kJh << " kJ/h";
  }
  // The day's efficiency is a heat-weighted mean of the hourly ones.
  const vornax::sim::Statistics& hourly = result.at("cycle_efficiency").statistics;
  const double efficiency = result.summaryValue("net_efficiency");
  EXPECT_GT(efficiency, hourly.min);
  EXPECT_LT(efficiency, hourly.max);
}

}  // namespace
