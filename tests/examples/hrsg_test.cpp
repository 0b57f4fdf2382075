// The example heat recovery steam generator plant (examples/hrsg) run with the component library:
// the generator on a daily exhaust profile, the live-steam splitter, the back-pressure turbine,
// the let-down valve, the process header and the feed pump that delivers the steam raised. The
// day must converge at every step with no flow-balance warning; at every step the heat the
// exhaust gives must equal the heat the water takes to 1e-6; and at three hours the steam raised,
// the exhaust outlet temperature and the pinch are compared with an independent calculation from
// IAPWS-IF97 by python3-iapws (hrsg_reference.py beside this file, run at test time, reading the
// plant data from the example).
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

using vornax::testing::relativeDifference;
using vornax::testing::unitNamed;

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/hrsg";
const std::string kExample = kExampleDir + "/hrsg.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/hrsg_reference.py";

// Night at part load, noon at full load, evening on the way down.
constexpr double kComparedHours[] = {3.0, 12.0, 20.0};
constexpr double kTolHeatRelative = 1e-6;
constexpr double kTolPinch_K = 1e-6;

// The plant data as the example gives them, in the JSON object the reference reads, asking for
// every hour of the run.
std::string plantData(const YAML::Node& model) {
  const YAML::Node hrsg = unitNamed(model, "hrsg");
  const YAML::Node pump = unitNamed(model, "feed_pump");
  const YAML::Node temperature = hrsg["inputs"]["source_inlet_temperature"];
  const YAML::Node flow = hrsg["inputs"]["source_flow"];
  EXPECT_EQ(temperature["file"].as<std::string>(), flow["file"].as<std::string>());
  EXPECT_EQ(hrsg["parameters"][2].as<int>(), 1) << "the reference models counterflow";
  auto number = [](const YAML::Node& node) { return node.as<double>(); };

  std::ostringstream json;
  json.precision(17);
  json << "{\"profile\": {\"file\": \"" << kExampleDir << "/"
       << temperature["file"].as<std::string>() << "\", \"temperature_column\": \""
       << temperature["column"].as<std::string>() << "\", \"flow_column\": \""
       << flow["column"].as<std::string>() << "\"}"
       << ", \"hrsg\": {\"pinch\": " << number(hrsg["parameters"][0])
       << ", \"specific_heat\": " << number(hrsg["parameters"][1])
       << ", \"desired_enthalpy\": " << number(hrsg["inputs"]["desired_outlet_enthalpy"])
       << "}, \"feed_pump\": {\"overall_efficiency\": " << number(pump["parameters"][0])
       << ", \"motor_efficiency\": " << number(pump["parameters"][1])
       << ", \"inlet_pressure\": " << number(pump["inputs"]["inlet_pressure"])
       << ", \"inlet_enthalpy\": " << number(pump["inputs"]["inlet_enthalpy"])
       << ", \"outlet_pressure\": " << number(pump["inputs"]["outlet_pressure"])
       << "}, \"hours\": [";
  const double start = number(model["simulation"]["start"]);
  const double stop = number(model["simulation"]["stop"]);
  const double step = number(model["simulation"]["step"]);
  for (double t = start; t <= stop + 1e-9; t += step) json << (t > start ? ", " : "") << t;
  json << "]}";
  return json.str();
}

// Runs the independent calculation; "" and its JSON output (which YAML reads), or the failure.
std::string runReference(const std::string& plantJson, YAML::Node& out) {
  return vornax::testing::runReference(kReferenceScript, plantJson, out);
}

struct Runs {
  int maxIterations = 0;
  double pinch_K = 0.0;
  double specificHeat = 0.0;
  vornax::sim::RunResult result;
  YAML::Node reference;
  std::string referenceError;
};

class HrsgPlant : public ::testing::Test {
 protected:
  static const Runs& runs() {
    static const Runs made = makeRuns();
    return made;
  }

  static double value(const char* name, std::size_t k) { return runs().result.at(name).values[k]; }

 private:
  static Runs makeRuns() {
    const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
    const vornax::sim::LibraryComponents components(library);
    const vornax::sim::Model model = vornax::sim::loadModel(kExample, components);
    const auto& hrsg = model.units.at(model.unitIndex("hrsg"));
    Runs r;
    r.maxIterations = model.simulation.maxIterations;
    r.pinch_K = hrsg.parameters.at(0);
    r.specificHeat = hrsg.parameters.at(1);
    r.result = vornax::sim::run(model);
    r.referenceError = runReference(plantData(YAML::LoadFile(kExample)), r.reference);
    return r;
  }
};

TEST_F(HrsgPlant, DayConvergesAtEveryStepWithoutAWarning) {
  const vornax::sim::RunResult& result = runs().result;
  // No flow-balance watch (generator, pump, turbine) counted a step.
  ASSERT_NO_FATAL_FAILURE(vornax::testing::expectCleanDay(result, runs().maxIterations));
  EXPECT_EQ(result.at("hrsg.imbalance_count").statistics.max, 0.0);
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    // The pump delivers the steam raised, and all of it reaches the process header.
    EXPECT_LT(relativeDifference(value("feed_pump.outlet_flow", k), value("hrsg.steam_flow", k)),
              1e-9);
    EXPECT_LT(
        relativeDifference(value("process_header.outlet_flow", k), value("hrsg.steam_flow", k)),
        1e-9);
    EXPECT_GT(value("letdown_valve.outlet_flow", k), 0.0) << "the turbine takes part of it";
  }
}

TEST_F(HrsgPlant, ExhaustAndWaterSideHeatAgreeAtEveryStep) {
  const Runs& r = runs();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node hours = r.reference["hours"];
  ASSERT_EQ(hours.size(), r.result.times.size());
  for (std::size_t k = 0; k < r.result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << r.result.times[k] << " h");
    const double exhaust_kJh =
        hours[k]["exhaust_flow"].as<double>() * r.specificHeat *
        (hours[k]["exhaust_temperature"].as<double>() - value("hrsg.source_outlet_temperature", k));
    const double water_kJh = value("hrsg.steam_flow", k) * (value("hrsg.steam_outlet_enthalpy", k) -
                                                            value("feed_pump.outlet_enthalpy", k));
    EXPECT_LT(relativeDifference(water_kJh, exhaust_kJh), kTolHeatRelative);
    EXPECT_LT(relativeDifference(value("hrsg.heat_transfer_rate", k), exhaust_kJh),
              kTolHeatRelative);
  }
}

TEST_F(HrsgPlant, PinchIsHeldAndTheSteamRaisedAgreesWithAnIndependentCalculation) {
  const Runs& r = runs();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  for (const double hour : kComparedHours) {
    const auto k = static_cast<std::size_t>(
        std::find(r.result.times.begin(), r.result.times.end(), hour) - r.result.times.begin());
    ASSERT_LT(k, r.result.times.size()) << hour;
    SCOPED_TRACE(::testing::Message() << "t = " << hour << " h");
    const YAML::Node expected = r.reference["hours"][k];
    const double steam = value("hrsg.steam_flow", k);
    const double tGasOut = value("hrsg.source_outlet_temperature", k);
    EXPECT_LT(relativeDifference(steam, expected["steam_flow"].as<double>()), 1e-6)
        << "steam " << steam << ", independent " << expected["steam_flow"].as<double>();
    EXPECT_NEAR(tGasOut, expected["exhaust_outlet_temperature"].as<double>(), 1e-6);
    EXPECT_LT(relativeDifference(value("feed_pump.outlet_enthalpy", k),
                                 expected["feedwater_enthalpy"].as<double>()),
              1e-9);

    // The exhaust temperature where the water starts to boil, from the model's own outputs,
    // stands exactly the pinch above saturation; the cold and hot ends stand further apart.
    const double capacity = value("hrsg.source_flow", k) * r.specificHeat;
    const double liquidHeat = steam * (expected["saturated_liquid_enthalpy"].as<double>() -
                                       expected["feedwater_enthalpy"].as<double>());
    const double evaporation =
        tGasOut + liquidHeat / capacity - expected["saturation_temperature"].as<double>();
    EXPECT_NEAR(evaporation, r.pinch_K, kTolPinch_K);
    EXPECT_GT(tGasOut - expected["feedwater_temperature"].as<double>(), r.pinch_K);
    EXPECT_GT(
        expected["exhaust_temperature"].as<double>() - value("hrsg.steam_outlet_temperature", k),
        r.pinch_K);
  }
}

}  // namespace
