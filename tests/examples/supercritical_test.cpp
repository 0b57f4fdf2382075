// The example supercritical plant (examples/supercritical) run with the component library: live
// steam at 25 MPa and 600 °C, a turbine with two extractions, a closed high-pressure heater with a
// drain cooler on the supercritical feedwater, a deaerator, a drain header, condenser, boiler and
// two pumps. The day must converge at every step and close its flow and energy balances; the
// heater's outlet temperatures, the net cycle efficiency at two load levels, the extraction
// fractions and the day's efficiency are compared with an independent calculation of the same
// cycle from IAPWS-IF97 by python3-iapws (supercritical_reference.py beside this file, run at
// test time on the example's own model, handed over as JSON).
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

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/supercritical";
const std::string kExample = kExampleDir + "/supercritical.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/supercritical_reference.py";

// The net efficiency must agree with the independent cycle to 0.5 % relative.
constexpr double kTolEfficiencyRelative = 0.005;
// The turbine's flow search stops once its power is within this fraction of the load.
constexpr double kTurbineSearchTolerance = 0.005;
// Temperatures the heater sets directly (target and drain), against the reference.
constexpr double kTolTemperature_K = 1e-6;
// Steps compared with the independent cycle: 55 % load on cold water, where the condenser sits at
// its minimum pressure, and full load on the warmest water of the day.
constexpr std::size_t kComparedSteps[] = {4, 14};

// A YAML document as JSON: scalars that read as numbers become numbers, others strings.
void writeJson(const YAML::Node& node, std::ostream& out) {
  if (node.IsMap()) {
    out << '{';
    bool first = true;
    for (const auto& entry : node) {
      out << (first ? "" : ", ");
      first = false;
      writeJson(entry.first, out);
      out << ": ";
      writeJson(entry.second, out);
    }
    out << '}';
  } else if (node.IsSequence()) {
    out << '[';
    for (std::size_t i = 0; i < node.size(); ++i) {
      out << (i ? ", " : "");
      writeJson(node[i], out);
    }
    out << ']';
  } else if (double number = 0.0; YAML::convert<double>::decode(node, number)) {
    out << number;
  } else {
    out << '"';
    for (char c : node.as<std::string>()) {
      if (c == '"' || c == '\\') out << '\\';
      if (c == '\'') {
        out << "\\u0027";  // the JSON travels inside a single-quoted shell word
        continue;
      }
      out << c;
    }
    out << '"';
  }
}

// Runs the reference on the example's model; "" and its JSON output, or the failure.
std::string runReference(YAML::Node& out) {
  std::ostringstream model;
  model.precision(17);
  writeJson(YAML::LoadFile(kExample), model);
  const std::string command =
      "/usr/bin/python3 '" + kReferenceScript + "' '" + model.str() + "' '" + kExampleDir + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot start the reference: " + command;
  std::string text;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
  if (const int status = pclose(pipe); status != 0) {
    return "the reference calculation failed (status " + std::to_string(status) +
           "; it needs /usr/bin/python3 with python3-iapws): " + command;
  }
  out = YAML::Load(text);
  return "";
}

double relativeDifference(double actual, double expected) {
  return std::fabs(actual - expected) / std::fabs(expected);
}

struct PlantRun {
  double tolerance = 0.0;
  int maxIterations = 0;
  double turbineCapacity_kJh = 0.0;
  vornax::sim::RunResult result;
  YAML::Node reference;
  std::string referenceError;
};

class SupercriticalPlant : public ::testing::Test {
 protected:
  static const PlantRun& plantRun() {
    static const PlantRun made = [] {
      const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
      const vornax::sim::LibraryComponents components(library);
      const vornax::sim::Model model = vornax::sim::loadModel(kExample, components);
      PlantRun r;
      r.tolerance = model.simulation.tolerance;
      r.maxIterations = model.simulation.maxIterations;
      r.turbineCapacity_kJh = model.units.at(model.unitIndex("turbine")).parameters.at(0);
      r.result = vornax::sim::run(model);
      r.referenceError = runReference(r.reference);
      return r;
    }();
    return made;
  }
  static double value(const char* name, std::size_t k) {
    return plantRun().result.at(name).values[k];
  }
};

TEST_F(SupercriticalPlant, DayConvergesAtEveryStepAndClosesItsFlowAndEnergyBalances) {
  const PlantRun& r = plantRun();
  // No flow-balance watch (turbine, heaters, pumps) counted a step with unbalanced flows, and no
  // heater warned of a negative pinch point.
  ASSERT_NO_FATAL_FAILURE(vornax::testing::expectCleanDay(r.result, r.maxIterations));

  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node hours = r.reference["hours"];
  ASSERT_EQ(hours.size(), r.result.times.size());
  for (std::size_t k = 0; k < r.result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << r.result.times[k] << " h");
    const double load_kJh = std::min(r.turbineCapacity_kJh, hours[k]["load"].as<double>());
    EXPECT_LT(relativeDifference(value("turbine.power", k), load_kJh), kTurbineSearchTolerance);
    EXPECT_LT(
        relativeDifference(value("boiler.outlet_flow", k), value("turbine.required_inlet_flow", k)),
        2 * r.tolerance);
    // Heat in (boiler, and the pump losses, which alone of the pumps' power reach the water)
    // against the turbine's work and the condenser's heat.
    const double in = value("boiler.heat_rate", k) + value("condensate_pump.electrical_power", k) -
                      value("condensate_pump.power_less_fluid_heat", k) +
                      value("feed_pump.electrical_power", k) -
                      value("feed_pump.power_less_fluid_heat", k);
    const double out = value("turbine.power", k) + value("condenser.heat_rejected", k);
    EXPECT_LE(std::fabs(in - out), r.tolerance * (in + out)) << "imbalance " << in - out;
  }
}

TEST_F(SupercriticalPlant, TheHeaterHeatsSupercriticalFeedwaterToTheSteamSaturationLessTwoKelvin) {
  const PlantRun& r = plantRun();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  for (std::size_t k = 0; k < r.result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << r.result.times[k] << " h");
    const YAML::Node expected = r.reference["hours"][k]["cycle"];
    EXPECT_NEAR(value("hp_heater.feedwater_outlet_temperature", k),
                expected["heater_outlet_temperature"].as<double>(), kTolTemperature_K);
    EXPECT_NEAR(value("hp_heater.drain_temperature", k), expected["drain_temperature"].as<double>(),
                kTolTemperature_K);
    EXPECT_GT(value("hp_heater.heat_transfer_rate", k), 0.0);
  }
}

TEST_F(SupercriticalPlant, NetEfficiencyAgreesWithAnIndependentCycleAtTwoLoads) {
  const PlantRun& r = plantRun();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  for (std::size_t k : kComparedSteps) {
    SCOPED_TRACE(::testing::Message() << "t = " << r.result.times[k] << " h");
    const YAML::Node expected = r.reference["hours"][k]["cycle"];
    EXPECT_LT(relativeDifference(value("hourly_net_efficiency", k),
                                 expected["net_efficiency"].as<double>()),
              kTolEfficiencyRelative);
    const double inlet = value("turbine.required_inlet_flow", k);
    // Fractions of the live steam extracted: ratios of two flows, each settled to the tolerance.
    EXPECT_LT(relativeDifference(value("turbine.extraction1_flow", k) / inlet,
                                 expected["hp_fraction"].as<double>()),
              2 * r.tolerance);
    EXPECT_LT(relativeDifference(value("turbine.extraction2_flow", k) / inlet,
                                 expected["lp_fraction"].as<double>()),
              2 * r.tolerance);
    EXPECT_LT(relativeDifference(value("condenser.condensing_pressure", k),
                                 expected["condensing_pressure"].as<double>()),
              r.tolerance);
  }
  const double day = r.result.summaryValue("net_efficiency");
  const double expectedDay = r.reference["day"]["net_efficiency"].as<double>();
  EXPECT_LT(relativeDifference(day, expectedDay), kTolEfficiencyRelative)
      << "day's net efficiency " << day << ", independent " << expectedDay;
}

}  // namespace
