// What the tests of the regenerative example plants share: finding a unit of a model file, the
// plant data in the JSON object that the independent cycle calculations (regenerative_reference.py
// and the scripts built on it) read.
#pragma once

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <sstream>
#include <string>

#include "examples/example_support.h"

namespace vornax::testing {

// The profile the reference reads: one CSV file with a time column ("" for the first), the
// turbine's load (or the dispatched steam flow) and the cooling-water temperature.
struct PlantProfile {
  std::string file;  // absolute
  std::string timeColumn;
  std::string loadColumn;
  std::string coolingColumn;
};

// The plant data of a model with the units turbine, condenser, condensate_pump, feed_pump,
// hp_heater, deaerator and boiler, as the example gives them.
inline std::string regenerativePlantData(const YAML::Node& model, const PlantProfile& profile) {
  const YAML::Node turbine = unitNamed(model, "turbine");
  const YAML::Node condenser = unitNamed(model, "condenser");
  const YAML::Node condensatePump = unitNamed(model, "condensate_pump");
  const YAML::Node feedPump = unitNamed(model, "feed_pump");
  const YAML::Node heater = unitNamed(model, "hp_heater");
  const YAML::Node deaerator = unitNamed(model, "deaerator");
  const YAML::Node boiler = unitNamed(model, "boiler");
  EXPECT_EQ(condenser["parameters"][5].as<int>(), 2) << "the reference models configuration 2";
  EXPECT_EQ(deaerator["parameters"][1].as<int>(), 1) << "the reference models mode 1";
  auto number = [](const YAML::Node& node) { return node.as<double>(); };

  std::ostringstream json;
  json.precision(17);
  json << "{\"live_pressure\": " << number(feedPump["inputs"]["outlet_pressure"])
       << ", \"live_enthalpy\": " << number(boiler["inputs"]["desired_outlet_enthalpy"])
       << ", \"turbine\": {\"capacity\": " << number(turbine["parameters"][0])
       << ", \"efficiency\": " << number(turbine["inputs"]["isentropic_efficiency"])
       << ", \"hp_extraction_pressure\": " << number(turbine["inputs"]["extraction1_pressure"])
       << ", \"lp_extraction_pressure\": " << number(turbine["inputs"]["extraction2_pressure"])
       << "}, \"condenser\": {\"pinch\": " << number(condenser["parameters"][0])
       << ", \"cooling_cp\": " << number(condenser["parameters"][1])
       << ", \"minimum_pressure\": " << number(condenser["parameters"][3])
       << ", \"subcooling\": " << number(condenser["parameters"][4])
       << ", \"cooling_flow\": " << number(condenser["inputs"]["cooling_flow"])
       << "}, \"condensate_pump\": {\"overall_efficiency\": "
       << number(condensatePump["parameters"][0])
       << ", \"motor_efficiency\": " << number(condensatePump["parameters"][1])
       << ", \"outlet_pressure\": " << number(condensatePump["inputs"]["outlet_pressure"])
       << "}, \"feed_pump\": {\"overall_efficiency\": " << number(feedPump["parameters"][0])
       << ", \"motor_efficiency\": " << number(feedPump["parameters"][1])
       << "}, \"terminal_difference\": "
       << number(heater["inputs"]["terminal_temperature_difference"])
       << ", \"deaerator_subcooling\": " << number(deaerator["inputs"]["outlet_target"])
       << ", \"profile\": {\"file\": \"" << profile.file << "\", \"time_column\": \""
       << profile.timeColumn << "\", \"load_column\": \"" << profile.loadColumn
       << "\", \"cooling_column\": \"" << profile.coolingColumn << "\"}}";
  return json.str();
}

}  // namespace vornax::testing
