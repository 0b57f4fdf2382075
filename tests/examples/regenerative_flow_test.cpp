// The example flow-driven regenerative plant (examples/regenerative-flow) run with the component
// library: the feed pump delivers a dispatched steam flow, a flow-driven turbine with two
// extractions expands what the boiler sends, and a closed feedwater heater and a deaerator draw the
// extracted steam, with a drain header, condenser, boiler and two pumps. The day must converge at
// every step at its tolerance of 1e-6, and the plant's energy balance (boiler heat + electrical
// power of the pumps = turbine power + condenser heat + the pump power that never reaches the
// water) must close at every step to 1e-6, from the run's own recorded rates and again from its
// recorded flows and enthalpies. Two hours are compared with an independent calculation of the
// same cycle from IAPWS-IF97 by python3-iapws (regenerative_flow_reference.py beside this file,
// run at test time, reading the plant data from the example).
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <string>

#include "examples/regenerative_plant.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

using vornax::testing::modelText;
using vornax::testing::regenerativePlantData;
using vornax::testing::relativeDifference;
using vornax::testing::runPythonScript;
using vornax::testing::unitNamed;

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/regenerative-flow";
const std::string kExample = kExampleDir + "/regenerative-flow.yaml";
const std::string kReferenceScript =
    VORNAX_SOURCE_DIR "/tests/examples/regenerative_flow_reference.py";

// The example's own tolerance, and the closure asked of its balances.
constexpr double kTolerance = 1e-6;
constexpr double kTolBalanceRelative = 1e-6;

// Hours compared with the independent cycle. At 4 h (55 % flow, cold water) the condenser sits at
// its minimum pressure and every unit answers smoothly, so the plant and the cycle agree as far as
// the tolerance. At 14 h (full flow, warm water) the condenser finds its pressure by a stepped
// heat balance that resolves the cooling-water outlet to 0.005 K, a condensing pressure within
// about 3e-4 (the saturation pressure moves by some 6 % per K there), which moves the power and
// the low-pressure extraction by up to about 2e-5.
struct ComparedHour {
  std::size_t step;
  double tolPressure, tolPower, tolLowPressureFraction;
};
constexpr ComparedHour kComparedHours[] = {{4, 1e-6, 1e-6, 1e-6}, {14, 1e-3, 1e-4, 1e-4}};
// The closed heater's steam fraction depends on the feedwater only, never on the condenser.
constexpr double kTolHighPressureFraction = 1e-6;

// The plant data, with the dispatched flow as the profile's load column.
std::string plantData(const YAML::Node& model) {
  const YAML::Node feedPump = unitNamed(model, "feed_pump");
  const YAML::Node dispatch = feedPump["inputs"]["control"];
  const YAML::Node cooling = unitNamed(model, "condenser")["inputs"]["cooling_inlet_temperature"];
  EXPECT_EQ(dispatch["file"].as<std::string>(), cooling["file"].as<std::string>())
      << "the reference reads one profile file";
  EXPECT_DOUBLE_EQ(dispatch["scale"].as<double>() * feedPump["parameters"][2].as<double>(), 1.0)
      << "the feed pump's control is the dispatched flow over its rated flow";
  return regenerativePlantData(
      model, {kExampleDir + "/" + dispatch["file"].as<std::string>(), "",
              dispatch["column"].as<std::string>(), cooling["column"].as<std::string>()});
}

// Energy into the plant's water and steam less the energy out of it at step k, and the sum of
// their magnitudes. In: the boiler's heat and the pumps' electrical power. Out: the turbine's
// power, the condenser's heat and the pump power that never reaches the water (the motor losses).
struct EnergyBalance {
  double imbalance_kJh = 0.0;
  double scale_kJh = 0.0;
};
EnergyBalance balanceOf(double boiler, double pumpsElectrical, double turbine, double condenser,
                        double pumpsLost) {
  const double in = boiler + pumpsElectrical;
  const double out = turbine + condenser + pumpsLost;
  return {in - out, std::fabs(in) + std::fabs(out)};
}

struct Runs {
  vornax::sim::Model model;
  vornax::sim::RunResult flowDriven;
  vornax::sim::RunResult overCapacity;  // the same plant, its turbine rated below its power
  double overCapacity_kJh = 0.0;
  YAML::Node reference;
  std::string referenceError;
};

// The example with a turbine rated below the afternoon's power.
std::string underratedVariant(const YAML::Node& example, double capacity_kJh) {
  YAML::Node model = YAML::Clone(example);
  unitNamed(model, "turbine")["parameters"][0] = capacity_kJh;
  return modelText(model);
}

class RegenerativeFlowPlant : public ::testing::Test {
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
    r.model = vornax::sim::loadModel(kExample, components);
    r.flowDriven = vornax::sim::run(r.model);
    r.overCapacity_kJh = 1.5e8;
    r.overCapacity = vornax::sim::run(
        vornax::sim::parseModel(underratedVariant(example, r.overCapacity_kJh),
                                kExampleDir + "/regenerative-flow_underrated.yaml", components));
    std::string hours;
    for (const ComparedHour& h : kComparedHours) {
      // Appended in two steps: GCC 12 sees a false overlap (-Wrestrict) in "," + std::string.
      if (!hours.empty()) hours += ',';
      hours += std::to_string(r.flowDriven.times.at(h.step));
    }
    r.referenceError =
        runPythonScript(kReferenceScript, fmt::format("'{}' '{}'", plantData(example), hours),
                        "/usr/bin/python3 with python3-iapws", r.reference);
    return r;
  }
};

TEST_F(RegenerativeFlowPlant, EveryStepConvergesAtTheTightTolerance) {
  const Runs& r = runs();
  const vornax::sim::RunResult& result = r.flowDriven;
  EXPECT_EQ(r.model.simulation.tolerance, kTolerance);
  // No flow-balance watch (heaters, pumps) counted a step, and the turbine stayed within its
  // capacity.
  ASSERT_NO_FATAL_FAILURE(
      vornax::testing::expectCleanDay(result, r.model.simulation.maxIterations));
}

TEST_F(RegenerativeFlowPlant, EnergyBalanceClosesAtEveryStep) {
  const vornax::sim::RunResult& result = runs().flowDriven;
  ASSERT_TRUE(result.completed) << result.stopReason;
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    auto value = [&](const char* name) { return result.at(name).values[k]; };
    const double pumpsElectrical =
        value("condensate_pump.electrical_power") + value("feed_pump.electrical_power");
    const double pumpsLost =
        value("condensate_pump.power_less_fluid_heat") + value("feed_pump.power_less_fluid_heat");

    // From the rates the units report.
    const EnergyBalance reported =
        balanceOf(value("boiler.heat_rate"), pumpsElectrical, value("turbine.power"),
                  value("condenser.heat_rejected"), pumpsLost);
    EXPECT_LE(std::fabs(reported.imbalance_kJh), kTolBalanceRelative * reported.scale_kJh)
        << "imbalance " << reported.imbalance_kJh << " kJ/h";

    // From the recorded streams: the turbine's inlet is the boiler's outlet, the boiler's inlet
    // the closed heater's feedwater outlet, the condenser's steam the turbine's exhaust.
    const double live_kgh = value("boiler.outlet_flow");
    const double hLive = value("boiler.outlet_enthalpy");
    const double exhaust_kgh = value("turbine.exhaust_flow");
    const double hExhaust = value("turbine.exhaust_enthalpy");
    const double boilerHeat = live_kgh * (hLive - value("hp_heater.feedwater_outlet_enthalpy"));
    const double turbinePower =
        live_kgh * hLive -
        value("turbine.extraction1_flow") * value("turbine.extraction1_enthalpy") -
        value("turbine.extraction2_flow") * value("turbine.extraction2_enthalpy") -
        exhaust_kgh * hExhaust;
    const double condenserHeat =
        exhaust_kgh * hExhaust -
        value("condenser.condensate_flow") * value("condenser.condensate_enthalpy");
    const EnergyBalance streams =
        balanceOf(boilerHeat, pumpsElectrical, turbinePower, condenserHeat, pumpsLost);
    EXPECT_LE(std::fabs(streams.imbalance_kJh), kTolBalanceRelative * streams.scale_kJh)
        << "imbalance " << streams.imbalance_kJh << " kJ/h";

    // The water the pumps return is the steam the boiler raised.
    const double returned_kgh = value("condenser.condensate_flow") +
                                value("turbine.extraction1_flow") +
                                value("turbine.extraction2_flow");
    EXPECT_LE(std::fabs(returned_kgh - live_kgh), kTolBalanceRelative * live_kgh);
  }
}

TEST_F(RegenerativeFlowPlant, SteadyHoursAgreeWithAnIndependentCycle) {
  const Runs& r = runs();
  const vornax::sim::RunResult& result = r.flowDriven;
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node hours = r.reference["hours"];
  ASSERT_EQ(hours.size(), std::size(kComparedHours));
  for (std::size_t i = 0; i < std::size(kComparedHours); ++i) {
    const ComparedHour& h = kComparedHours[i];
    const YAML::Node expected = hours[i];
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[h.step] << " h");
    ASSERT_EQ(expected["time"].as<double>(), result.times[h.step]);
    auto value = [&](const char* name) { return result.at(name).values[h.step]; };
    const double live_kgh = value("boiler.outlet_flow");
    EXPECT_LE(relativeDifference(live_kgh, expected["steam_flow"].as<double>()), kTolerance);
    EXPECT_LE(relativeDifference(value("condenser.condensing_pressure"),
                                 expected["condensing_pressure"].as<double>()),
              h.tolPressure);
    EXPECT_LE(relativeDifference(value("turbine.power"), expected["power"].as<double>()),
              h.tolPower);
    EXPECT_LE(
        relativeDifference(value("hourly_net_efficiency"), expected["net_efficiency"].as<double>()),
        h.tolPower);
    EXPECT_LE(relativeDifference(value("turbine.extraction1_flow") / live_kgh,
                                 expected["hp_fraction"].as<double>()),
              kTolHighPressureFraction);
    EXPECT_LE(relativeDifference(value("turbine.extraction2_flow") / live_kgh,
                                 expected["lp_fraction"].as<double>()),
              h.tolLowPressureFraction);
  }
}

// Rated below the afternoon's power, the turbine still delivers it and warns at the end of each
// step in which it exceeded its capacity.
TEST_F(RegenerativeFlowPlant, AnUnderratedTurbineIsNotLimitedButWarnsEachHourAboveItsCapacity) {
  const Runs& r = runs();
  const vornax::sim::RunResult& underrated = r.overCapacity;
  ASSERT_TRUE(underrated.completed) << underrated.stopReason;
  EXPECT_EQ(underrated.nonConvergedSteps, 0);
  const auto& power = underrated.at("turbine.power").values;
  const auto& ratedPower = r.flowDriven.at("turbine.power").values;
  int above = 0;
  for (std::size_t k = 0; k < power.size(); ++k) {
    EXPECT_EQ(power[k], ratedPower[k]) << "t = " << underrated.times[k] << " h";
    if (power[k] > r.overCapacity_kJh) ++above;
  }
  EXPECT_GT(above, 0);
  EXPECT_LT(above, static_cast<int>(power.size()));
  EXPECT_EQ(underrated.warnings, above);
}

}  // namespace
