// The example compressed-air station (examples/compressed-air) run with the component library: two
// dry-air compressor stages with an air-cooled intercooler between them and an aftercooler that
// heats a water loop, following a day's demand. The day must converge at every step; the work of
// both stages is compared, hour by hour, with an independent isentropic calculation of the same
// gas, and the heat recovered into the water at three hours with an independent balance of the
// whole chain (compressed_air_reference.py beside this file, run at test time, reading the plant
// data from the example).
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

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

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/compressed-air";
const std::string kExample = kExampleDir + "/compressed_air.yaml";
const std::string kReferenceScript =
    VORNAX_SOURCE_DIR "/tests/examples/compressed_air_reference.py";

// Against the root of the balance the stages solve: the substitution stops within 1 mK of it.
constexpr double kTolSameRelation = 1e-5;
// Against the strict isentropic compression of the same gas: the mean specific heat taken up to
// the actual outlet, not the entropy integral up to the isentropic one, puts the stages' work
// about 0.1 % low.
constexpr double kTolStrictIsentropic = 3e-3;
constexpr std::size_t kThreeHours = 3;

struct Runs {
  int maxIterations = 0;
  double waterCp = 0.0;
  double waterFlow = 0.0;
  vornax::sim::RunResult result;
  YAML::Node reference;
  std::string referenceError;
};

// The plant data as the example gives them, in the JSON object the reference reads: per unit its
// type, parameters, and the inputs that are numbers or time series (with absolute file paths).
std::string plantData(const YAML::Node& model) {
  std::ostringstream json;
  json.precision(17);
  const char* unitSeparator = "{";
  for (const YAML::Node& unit : model["units"]) {
    json << unitSeparator << "\"" << unit["name"].as<std::string>()
         << "\": {\"type\": " << unit["type"].as<int>() << ", \"parameters\": [";
    const char* separator = "";
    for (const YAML::Node& p : unit["parameters"]) {
      json << separator << p.as<double>();
      separator = ", ";
    }
    json << "], \"inputs\": {";
    separator = "";
    for (const auto& input : unit["inputs"]) {
      double number = 0.0;
      const YAML::Node& given = input.second;
      if (given.IsScalar() && YAML::convert<double>::decode(given, number)) {
        json << separator << "\"" << input.first.as<std::string>() << "\": " << number;
      } else if (given.IsMap() && given["file"]) {
        json << separator << "\"" << input.first.as<std::string>() << "\": {\"file\": \""
             << kExampleDir << "/" << given["file"].as<std::string>() << "\", \"column\": \""
             << given["column"].as<std::string>() << "\"}";
      } else {
        continue;  // a connection: the reference follows the chain itself
      }
      separator = ", ";
    }
    json << "}}";
    unitSeparator = ", ";
  }
  json << "}";
  return json.str();
}

// Runs the independent calculation; "" and its JSON output (which YAML reads), or the failure.
std::string runReference(const std::string& plantJson, YAML::Node& out) {
  return vornax::testing::runReferenceScript(kReferenceScript, plantJson, "/usr/bin/python3", out);
}

class CompressedAirStation : public ::testing::Test {
 protected:
  static const Runs& runs() {
    static const Runs made = makeRuns();
    return made;
  }

 private:
  static Runs makeRuns() {
    const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
    const vornax::sim::LibraryComponents components(library);
    const vornax::sim::Model model = vornax::sim::loadModel(kExample, components);
    Runs r;
    r.maxIterations = model.simulation.maxIterations;
    const auto& aftercooler = model.units.at(model.unitIndex("aftercooler"));
    r.waterCp = aftercooler.parameters.at(0);
    const YAML::Node example = YAML::LoadFile(kExample);
    for (const YAML::Node& unit : example["units"]) {
      if (unit["name"].as<std::string>() == "aftercooler") {
        r.waterFlow = unit["inputs"]["cold_flow"].as<double>();
      }
    }
    r.result = vornax::sim::run(model);
    r.referenceError = runReference(plantData(example), r.reference);
    return r;
  }
};

TEST_F(CompressedAirStation, DayConvergesAtEveryStepAndDeliversTheDemand) {
  const vornax::sim::RunResult& result = runs().result;
  ASSERT_NO_FATAL_FAILURE(vornax::testing::expectCleanDay(result, runs().maxIterations));
  ASSERT_TRUE(runs().referenceError.empty()) << runs().referenceError;
  const YAML::Node hours = runs().reference["hours"];
  ASSERT_EQ(hours.size(), result.times.size());
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    EXPECT_EQ(hours[k]["time"].as<double>(), result.times[k]);
    EXPECT_EQ(result.at("aftercooler.hot_outlet_flow").values[k], hours[k]["flow"].as<double>());
    // Network pressure: 820 kPa less the aftercooler's 10 kPa.
    EXPECT_EQ(result.at("aftercooler.hot_outlet_pressure").values[k], 810.0);
  }
}

TEST_F(CompressedAirStation, CompressorWorkAgreesWithAnIndependentIsentropicCalculation) {
  const Runs& r = runs();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node hours = r.reference["hours"];
  for (std::size_t k = 0; k < r.result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << r.result.times[k] << " h");
    const YAML::Node h = hours[k];
    const double lp = r.result.at("lp_stage.power").values[k];
    const double hp = r.result.at("hp_stage.power").values[k];
    EXPECT_LT(relativeDifference(lp, h["lp_work"].as<double>()), kTolSameRelation);
    EXPECT_LT(relativeDifference(hp, h["hp_work"].as<double>()), kTolSameRelation);
    EXPECT_NEAR(r.result.at("hp_stage.outlet_temperature").values[k], h["hp_outlet"].as<double>(),
                1e-3);
    const double strict = h["lp_work_strict"].as<double>() + h["hp_work_strict"].as<double>();
    EXPECT_LT(relativeDifference(r.result.at("compressor_power").values[k], strict),
              kTolStrictIsentropic);
    EXPECT_LT(r.result.at("compressor_power").values[k], strict);
  }
}

TEST_F(CompressedAirStation, HeatRecoveredAtThreeHoursAgreesWithAnIndependentBalance) {
  const Runs& r = runs();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  ASSERT_EQ(r.result.times.at(kThreeHours), 3.0);
  const YAML::Node h = r.reference["hours"][kThreeHours];
  const double heat = r.result.at("aftercooler.heat_rate").values[kThreeHours];
  EXPECT_LT(relativeDifference(heat, h["heat_recovered"].as<double>()), kTolSameRelation)
      << "heat recovered " << heat << " kJ/h, independent " << h["heat_recovered"].as<double>();
  EXPECT_NEAR(r.result.at("aftercooler.cold_outlet_temperature").values[kThreeHours],
              h["water_outlet"].as<double>(), 1e-3);
  EXPECT_LT(relativeDifference(r.result.at("intercooler.heat_rate").values[kThreeHours],
                               h["intercooler_heat"].as<double>()),
            kTolSameRelation);
  // The water's own balance: the heat is what warms the loop water.
  const double waterRise = r.result.at("aftercooler.cold_outlet_temperature").values[kThreeHours] -
                           h["water_inlet"].as<double>();
  EXPECT_NEAR(heat, r.waterFlow * r.waterCp * waterRise, 1e-6 * heat);
}

}  // namespace
