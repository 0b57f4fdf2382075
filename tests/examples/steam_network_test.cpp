// The example site steam network (examples/steam-network) run with the component library: boiler,
// header, process pipe, entry separator and process load with condensate return, let-down, low-
// pressure main and heating load, condensate receiver, vent condenser, condensate pump, feed tank
// with make-up and feed pump. The day must converge at a tight tolerance at every step; at three
// hours the steam mass and energy balances downstream of the boiler must close from the run's own
// outputs, and the live steam, the pipe's heat loss (walked segment by segment) and the heat to
// each load must agree with an independent calculation from IAPWS-IF97 by python3-iapws
// (steam_network_reference.py beside this file, run at test time with the plant data read from the
// example).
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

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/steam-network";
const std::string kExample = kExampleDir + "/steam-network.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/steam_network_reference.py";

constexpr double kCheckedHour = 3.0;
// Balances closed and independent values matched, relative.
constexpr double kTolBalanceRelative = 1e-6;
constexpr double kTolReferenceRelative = 1e-6;

// The plant data as the example gives them, in the JSON object the reference reads.
std::string plantData(const YAML::Node& model) {
  const YAML::Node feedPump = unitNamed(model, "feed_pump");
  const YAML::Node boiler = unitNamed(model, "boiler");
  const YAML::Node header = unitNamed(model, "hp_header");
  const YAML::Node pipe = unitNamed(model, "process_pipe");
  const YAML::Node separator = unitNamed(model, "process_separator");
  const YAML::Node process = unitNamed(model, "process_load");
  const YAML::Node letdown = unitNamed(model, "letdown");
  const YAML::Node main = unitNamed(model, "lp_main");
  const YAML::Node heating = unitNamed(model, "heating_load");
  const YAML::Node demand = feedPump["inputs"]["control"];
  const std::string file = kExampleDir + "/" + demand["file"].as<std::string>();
  EXPECT_EQ(demand["scale"].as<double>() * feedPump["parameters"][2].as<double>(), 1.0)
      << "the feed pump delivers the steam demand";
  for (const YAML::Node& series :
       {header["inputs"]["outlet1_fraction"], heating["inputs"]["heat_demand"],
        pipe["inputs"]["ambient_temperature"]}) {
    EXPECT_EQ(kExampleDir + "/" + series["file"].as<std::string>(), file)
        << "the reference reads one profile file";
  }
  auto number = [](const YAML::Node& node) { return node.as<double>(); };
  const YAML::Node p = pipe["parameters"];

  std::ostringstream json;
  json.precision(17);
  json << "{\"live_pressure\": " << number(feedPump["inputs"]["outlet_pressure"])
       << ", \"live_enthalpy\": " << number(boiler["inputs"]["desired_outlet_enthalpy"])
       << ", \"pipe\": {\"diameter\": " << number(p[0]) << ", \"length\": " << number(p[1])
       << ", \"loss_coefficient\": " << number(p[2]) << ", \"segments\": " << number(p[3])
       << ", \"pressure_drop\": " << number(pipe["inputs"]["pressure_drop"])
       << "}, \"separator_drop\": " << number(separator["inputs"]["pressure_drop"])
       << ", \"process\": {\"outlet_pressure\": " << number(process["inputs"]["outlet_pressure"])
       << ", \"outlet_enthalpy\": " << number(process["inputs"]["outlet_enthalpy"])
       << "}, \"letdown_pressure\": " << number(letdown["inputs"]["desired_outlet_pressure"])
       << ", \"main_drop\": " << number(main["inputs"]["pressure_drop"])
       << ", \"heating\": {\"outlet_pressure\": " << number(heating["inputs"]["outlet_pressure"])
       << ", \"limiting_temperature\": " << number(heating["inputs"]["limiting_temperature"])
       << "}, \"profile\": {\"file\": \"" << file << "\", \"demand_column\": \""
       << demand["column"].as<std::string>() << "\", \"share_column\": \""
       << header["inputs"]["outlet1_fraction"]["column"].as<std::string>()
       << "\", \"heating_column\": \""
       << heating["inputs"]["heat_demand"]["column"].as<std::string>()
       << "\", \"ambient_column\": \""
       << pipe["inputs"]["ambient_temperature"]["column"].as<std::string>() << "\"}}";
  return json.str();
}

// Runs the independent calculation for one hour; "" and its JSON output (which YAML reads), or
// the failure.
std::string runReference(const std::string& plantJson, double hour, YAML::Node& out) {
  std::ostringstream arguments;
  arguments << "'" << plantJson << "' " << hour;
  return vornax::testing::runPythonScript(kReferenceScript, arguments.str(),
                                          "/usr/bin/python3 with python3-iapws", out);
}

struct NetworkRun {
  double tolerance = 0.0;
  int maxIterations = 0;
  vornax::sim::RunResult result;
  std::size_t checkedStep = 0;
  YAML::Node reference;
  std::string referenceError;
};

class SteamNetwork : public ::testing::Test {
 protected:
  static const NetworkRun& run() {
    static const NetworkRun made = makeRun();
    return made;
  }
  static double value(const char* name) { return run().result.at(name).values[run().checkedStep]; }

 private:
  static NetworkRun makeRun() {
    const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
    const vornax::sim::LibraryComponents components(library);
    const vornax::sim::Model model = vornax::sim::loadModel(kExample, components);
    NetworkRun r;
    r.tolerance = model.simulation.tolerance;
    r.maxIterations = model.simulation.maxIterations;
    r.result = vornax::sim::run(model);
    const auto& times = r.result.times;
    r.checkedStep = static_cast<std::size_t>(std::find(times.begin(), times.end(), kCheckedHour) -
                                             times.begin());
    r.referenceError = runReference(plantData(YAML::LoadFile(kExample)), kCheckedHour, r.reference);
    return r;
  }
};

TEST_F(SteamNetwork, DayConvergesAtATightToleranceWithEveryDemandMet) {
  const NetworkRun& r = run();
  // The warnings include the feed pump's flow-balance watch: what it receives (returns plus
  // make-up) is what it delivers at every step.
  ASSERT_NO_FATAL_FAILURE(vornax::testing::expectCleanDay(r.result, r.maxIterations));
  EXPECT_GT(r.tolerance, 0.0);
  EXPECT_LE(r.tolerance, 1e-6);
  EXPECT_EQ(r.result.at("heating_load.unmet_demand").statistics.max, 0.0);
  EXPECT_EQ(r.result.at("process_separator.liquid_flow").statistics.max, 0.0);
}

// Downstream of the boiler every component conserves mass, and energy up to the heat the loads
// and the pipe give off: what the boiler supplies is delivered, lost or carried by condensate.
TEST_F(SteamNetwork, MassAndEnergyBalancesCloseAtThreeHours) {
  ASSERT_TRUE(run().result.completed) << run().result.stopReason;
  ASSERT_LT(run().checkedStep, run().result.times.size());
  const double suppliedFlow = value("boiler.outlet_flow");
  const double condensateFlow =
      value("process_load.returned_flow") + value("process_load.lost_flow") +
      value("heating_load.outlet_flow") + value("process_separator.liquid_flow");
  EXPECT_LE(relativeDifference(condensateFlow, suppliedFlow), kTolBalanceRelative);

  const double supplied = suppliedFlow * value("boiler.outlet_enthalpy");
  const double heatToLoads =
      value("process_load.heat_delivered") + value("heating_load.heat_delivered");
  const double pipeLoss = value("process_pipe.heat_loss");
  const double condensateEnergy =
      (value("process_load.returned_flow") + value("process_load.lost_flow")) *
          value("process_load.outlet_enthalpy") +
      value("heating_load.outlet_flow") * value("heating_load.outlet_enthalpy") +
      value("process_separator.liquid_flow") * value("process_separator.liquid_enthalpy");
  EXPECT_GT(pipeLoss, 0.0);
  EXPECT_LE(relativeDifference(heatToLoads + pipeLoss + condensateEnergy, supplied),
            kTolBalanceRelative)
      << "supplied " << supplied << " kJ/h, loads " << heatToLoads << ", pipe " << pipeLoss
      << ", condensate " << condensateEnergy;
  // The process load's own books: what it takes is its heat plus what leaves with the lost flow.
  EXPECT_LE(
      relativeDifference(value("process_load.energy_taken"),
                         value("process_load.heat_delivered") + value("process_load.energy_lost")),
      kTolBalanceRelative);

  // The return side: the receiver passes on every kilogram, the feed pump sends round what the
  // boiler raises.
  EXPECT_LE(
      relativeDifference(value("receiver.vapour_flow") + value("receiver.liquid_flow"),
                         value("heating_load.outlet_flow") + value("process_load.returned_flow")),
      kTolBalanceRelative);
  EXPECT_LE(relativeDifference(value("feed_tank.outlet_flow"), suppliedFlow), 2 * run().tolerance);
}

TEST_F(SteamNetwork, AgreesWithAnIndependentCalculationAtThreeHours) {
  const NetworkRun& r = run();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node& ref = r.reference;
  const struct {
    const char* output;
    double expected;
  } checks[] = {
      {"boiler.outlet_flow", ref["live"]["flow"].as<double>()},
      {"boiler.outlet_temperature", ref["live"]["temperature"].as<double>()},
      {"process_pipe.heat_loss", ref["pipe"]["heat_loss"].as<double>()},
      {"process_pipe.outlet_temperature", ref["pipe"]["outlet_temperature"].as<double>()},
      {"process_pipe.outlet_enthalpy", ref["pipe"]["outlet_enthalpy"].as<double>()},
      {"process_pipe.outlet_pressure", ref["pipe"]["outlet_pressure"].as<double>()},
      {"process_load.heat_delivered", ref["process"]["heat"].as<double>()},
      {"heating_load.heat_delivered", ref["heating"]["heat"].as<double>()},
      {"heating_load.outlet_temperature", ref["heating"]["outlet_temperature"].as<double>()},
  };
  for (const auto& c : checks) {
    EXPECT_LE(relativeDifference(value(c.output), c.expected), kTolReferenceRelative)
        << c.output << " = " << value(c.output) << ", independent " << c.expected;
  }
  // The independent books close as well.
  EXPECT_LE(relativeDifference(ref["balance"]["accounted"].as<double>(),
                               ref["balance"]["supplied"].as<double>()),
            1e-12);
}

}  // namespace
