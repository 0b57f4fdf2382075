// The example absorption-chiller plant (examples/chillers) run with the component library: a
// single-effect machine on 200 kPa steam and a double-effect machine on 900 kPa steam, both
// throttled from a 1000 kPa main, meeting a summer day's cooling load with a cooling-tower water
// profile. The day is checked for convergence and, at every hour, for what each machine conserves:
// the energy on its boundary (cooling + steam heat input + auxiliary power = heat rejected, with
// the auxiliary power taken as heat into the cooling water), the heat each water stream takes or
// gives at its constant specific heat, the steam heat input carried by the steam flow between the
// steam and condensate enthalpies, and the steam each valve passes. At three hours (night, the
// afternoon peak, evening) every machine output is compared with an independent calculation from
// the example's files and IAPWS-IF97 by python3-iapws (chillers_reference.py beside this file).
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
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

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/chillers";
const std::string kExample = kExampleDir + "/chillers.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/chillers_reference.py";

// The balances close to rounding; the comparisons with the reference to what two implementations
// of IAPWS-IF97 agree on.
constexpr double kTolBalanceRelative = 1e-12;
constexpr double kTolRelative = 1e-7;
constexpr double kTolTemperature_C = 1e-6;
constexpr double kTolFlowBalanceRelative = 1e-4;  // the steam loop, to the solver's tolerance
const double kCheckedHours[] = {3.0, 14.0, 20.0};

// The plant data as the example gives them, in the JSON object the reference reads.
std::string plantData(const YAML::Node& model) {
  auto number = [](const YAML::Node& node) { return node.as<double>(); };
  auto file = [&](const YAML::Node& unit, std::size_t parameter) {
    const int logicalUnit = unit["parameters"][parameter].as<int>();
    return "\"" + kExampleDir + "/" + model["data_files"][logicalUnit].as<std::string>() + "\"";
  };
  auto machine = [&](const std::string& name, const std::string& valveName, std::size_t cpParameter,
                     const std::string& files) {
    const YAML::Node unit = unitNamed(model, name);
    const YAML::Node inputs = unit["inputs"];
    const YAML::Node& p = unit["parameters"];
    std::ostringstream out;
    out.precision(17);
    out << "{\"valve_pressure\": "
        << number(unitNamed(model, valveName)["inputs"]["desired_outlet_pressure"])
        << ", \"capacity\": " << number(p[0]) << ", \"cop\": " << number(p[1])
        << ", \"cp_chilled\": " << number(p[cpParameter])
        << ", \"cp_cooling\": " << number(p[cpParameter + 1])
        << ", \"auxiliary\": " << number(p[cpParameter + 2])
        << ", \"chilled_flow\": " << number(inputs["chilled_water_flow"])
        << ", \"cooling_flow\": " << number(inputs["cooling_water_flow"])
        << ", \"set_point\": " << number(inputs["chilled_water_set_point"])
        << ", \"atmosphere\": " << number(inputs["atmospheric_pressure"]) << ", \"files\": {"
        << files << "}}";
    return out.str();
  };
  const YAML::Node single = unitNamed(model, "single_effect");
  const YAML::Node dual = unitNamed(model, "double_effect");
  const YAML::Node valve = unitNamed(model, "lp_valve")["inputs"];
  EXPECT_EQ(number(valve["inlet_enthalpy"]),
            number(unitNamed(model, "mp_valve")["inputs"]["inlet_enthalpy"]))
      << "the reference takes one steam main";
  EXPECT_EQ(single["inputs"]["chilled_water_inlet_temperature"]["column"].as<std::string>(),
            dual["inputs"]["chilled_water_inlet_temperature"]["column"].as<std::string>());

  std::ostringstream json;
  json.precision(17);
  json << "{\"hours\": [";
  for (std::size_t i = 0; i < std::size(kCheckedHours); ++i) {
    json << (i ? ", " : "") << kCheckedHours[i];
  }
  json << "], \"profile\": {\"file\": \"" << kExampleDir << "/"
       << single["inputs"]["chilled_water_inlet_temperature"]["file"].as<std::string>()
       << "\", \"return_column\": \""
       << single["inputs"]["chilled_water_inlet_temperature"]["column"].as<std::string>()
       << "\", \"cooling_column\": \""
       << single["inputs"]["cooling_water_inlet_temperature"]["column"].as<std::string>()
       << "\"}, \"main\": {\"pressure\": " << number(valve["inlet_pressure"])
       << ", \"enthalpy\": " << number(valve["inlet_enthalpy"]) << "}, \"single_effect\": "
       << machine("single_effect", "lp_valve", 9,
                  "\"performance\": " + file(single, 2) + ", \"condensate\": " + file(single, 7))
       << ", \"double_effect\": "
       << machine("double_effect", "mp_valve", 12,
                  "\"full_load\": " + file(dual, 2) + ", \"nominal\": " + file(dual, 4) +
                      ", \"energy_input\": " + file(dual, 7) +
                      ", \"condensate\": " + file(dual, 10))
       << "}";
  return json.str();
}

// The chilled-water return and cooling-water supply temperatures of the example's profile, by hour.
struct WaterTemperatures {
  double chilledReturn_C = 0.0;
  double coolingSupply_C = 0.0;
};
std::map<double, WaterTemperatures> profile(const YAML::Node& model) {
  const YAML::Node inputs = unitNamed(model, "single_effect")["inputs"];
  std::ifstream in(kExampleDir + "/" +
                   inputs["chilled_water_inlet_temperature"]["file"].as<std::string>());
  std::string line;
  std::vector<std::string> header;
  std::map<double, WaterTemperatures> rows;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream fieldStream(line);
    for (std::string field; std::getline(fieldStream, field, ',');) fields.push_back(field);
    if (header.empty()) {
      header = fields;
      continue;
    }
    auto column = [&](const std::string& name) {
      const auto at = std::find(header.begin(), header.end(), name);
      return std::stod(fields.at(static_cast<std::size_t>(at - header.begin())));
    };
    rows[column("time")] = {
        column(inputs["chilled_water_inlet_temperature"]["column"].as<std::string>()),
        column(inputs["cooling_water_inlet_temperature"]["column"].as<std::string>())};
  }
  return rows;
}

struct PlantRun {
  int maxIterations = 0;
  vornax::sim::RunResult result;
  YAML::Node model;
  YAML::Node reference;
  std::string referenceError;
};

class ChillersPlant : public ::testing::Test {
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
    r.model = YAML::LoadFile(kExample);
    r.referenceError = runReference(kReferenceScript, plantData(r.model), r.reference);
    return r;
  }
};

const char* const kMachines[] = {"single_effect", "double_effect"};

TEST_F(ChillersPlant, DayConvergesAndEachMachineConservesEnergyAtEveryHour) {
  const PlantRun& r = plantRun();
  const vornax::sim::RunResult& result = r.result;
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.times.size(), 25u);
  EXPECT_EQ(result.nonConvergedSteps, 0);
  EXPECT_LT(*std::max_element(result.iterations.begin(), result.iterations.end()), r.maxIterations);
  EXPECT_EQ(result.errors, 0);
  EXPECT_EQ(result.warnings, 0);  // dry steam, every point inside the files
  const std::map<double, WaterTemperatures> temperatures = profile(r.model);

  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    for (const std::string machine : kMachines) {
      SCOPED_TRACE(machine);
      auto value = [&](const std::string& name) {
        return result.at(machine + "." + name).values[k];
      };
      const YAML::Node unit = unitNamed(r.model, machine);
      const std::size_t cp = machine == "single_effect" ? 9 : 12;
      const double cpChilled = unit["parameters"][cp].as<double>();
      const double cpCooling = unit["parameters"][cp + 1].as<double>();
      const double cooling = value("cooling_rate"), heatIn = value("steam_heat_input");
      const double rejected = value("heat_rejected");
      ASSERT_GT(cooling, 0.0);
      // Cooling + steam heat input + auxiliary power = heat rejected.
      EXPECT_NEAR(cooling + heatIn + value("auxiliary_power"), rejected,
                  kTolBalanceRelative * rejected);
      // The water streams: the chilled water gives the cooling and leaves at the set point (no
      // hour of the day asks for more than the machines can give), the cooling water takes the
      // heat rejected, each at its constant specific heat.
      const WaterTemperatures water = temperatures.at(result.times[k]);
      EXPECT_NEAR(value("chilled_water_outlet_temperature"), 7.0, 1e-9);
      EXPECT_NEAR(value("chilled_water_outlet_flow") * cpChilled *
                      (water.chilledReturn_C - value("chilled_water_outlet_temperature")),
                  cooling, kTolBalanceRelative * 10.0 * cooling);
      EXPECT_NEAR(value("cooling_water_outlet_flow") * cpCooling *
                      (value("cooling_water_outlet_temperature") - water.coolingSupply_C),
                  rejected, kTolBalanceRelative * 10.0 * rejected);
      // The steam: its flow between the steam and the condensate enthalpies carries the heat.
      const std::string valve = machine == "single_effect" ? "lp_valve" : "mp_valve";
      const double steamDrop =
          result.at(valve + ".outlet_enthalpy").values[k] - value("condensate_enthalpy");
      EXPECT_NEAR(value("required_steam_flow") * steamDrop, heatIn, kTolBalanceRelative * heatIn);
      // The valve passes what the machine asks for, to the solver's tolerance.
      EXPECT_LT(relativeDifference(result.at(valve + ".outlet_flow").values[k],
                                   value("required_steam_flow")),
                kTolFlowBalanceRelative);
    }
  }
}

TEST_F(ChillersPlant, MachinesAgreeWithAnIndependentCalculationAtThreeHours) {
  const PlantRun& r = plantRun();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node hours = r.reference["hours"];
  ASSERT_EQ(hours.size(), std::size(kCheckedHours));
  const auto& times = r.result.times;
  for (std::size_t i = 0; i < std::size(kCheckedHours); ++i) {
    const auto step = std::find(times.begin(), times.end(), kCheckedHours[i]);
    ASSERT_NE(step, times.end());
    const std::size_t k = static_cast<std::size_t>(step - times.begin());
    SCOPED_TRACE(::testing::Message() << "t = " << times[k] << " h");
    for (const std::string machine : kMachines) {
      SCOPED_TRACE(machine);
      const YAML::Node expected = hours[i][machine];
      auto value = [&](const std::string& name) {
        return r.result.at(machine + "." + name).values[k];
      };
      for (const char* name :
           {"required_steam_flow", "condensate_pressure", "condensate_enthalpy", "cooling_rate",
            "heat_rejected", "steam_heat_input", "cop", "steam_quality"}) {
        EXPECT_LT(relativeDifference(value(name), expected[name].as<double>()), kTolRelative)
            << name << " = " << value(name) << ", independent " << expected[name].as<double>();
      }
      for (const char* name : {"chilled_water_outlet_temperature",
                               "cooling_water_outlet_temperature", "condensate_temperature"}) {
        EXPECT_NEAR(value(name), expected[name].as<double>(), kTolTemperature_C) << name;
      }
      // The fractions read from the files, in the machine's output order.
      const std::vector<std::string> fractions =
          machine == "single_effect"
              ? std::vector<std::string>{"capacity_fraction", "energy_input_fraction"}
              : std::vector<std::string>{"full_load_capacity_fraction", "nominal_capacity_fraction",
                                         "energy_input_fraction"};
      for (std::size_t f = 0; f < fractions.size(); ++f) {
        EXPECT_NEAR(value(fractions[f]), expected["fractions"][f].as<double>(), 1e-12)
            << fractions[f];
      }
      // The independent account balances too.
      EXPECT_NEAR(expected["cooling_rate"].as<double>() +
                      expected["steam_heat_input"].as<double>() +
                      expected["auxiliary_power"].as<double>(),
                  expected["heat_rejected"].as<double>(), 1e-6);
    }
    const double steamTemperature = hours[i]["single_effect"]["steam_temperature"].as<double>();
    EXPECT_NEAR(r.result.at("lp_valve.outlet_temperature").values[k], steamTemperature,
                kTolTemperature_C);
  }
}

}  // namespace
