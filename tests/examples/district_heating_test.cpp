// The district-heating example (examples/district-heating) run with the component library. At
// three hours of the winter day the loop's energy balance is checked (the boiler's heat is what
// the two consumers take), the consumers' heat against the demands of the day's CSV file, and the
// loop temperatures against a hand calculation: the boiler leaves at its 110 °C limit, the network
// at its set point, and each return lies below its supply by the heat carried over m c.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/district-heating/";

constexpr double kWaterHeat = 4.19;        // kJ/(kg K), as the example's parameters
constexpr double kBoilerFlow_kgh = 30000;  // the example's boiler pump
constexpr double kBoilerLimit_C = 110;
constexpr double kSetPointBand_K = 0.01;  // the exchanger accepts up to 0.01 K above its set point
// The model converges to a relative tolerance of 5e-4 on every input; heat rates computed from
// temperatures around 70 °C differing by 25 K carry that over with a factor of about 3.
constexpr double kTolBalanceRelative = 2e-3;
constexpr double kTolTemperature_K = 0.05;

// One row of the day's CSV per hour: column name -> value.
std::map<double, std::map<std::string, double>> readDay(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> names;
  std::map<double, std::map<std::string, double>> rows;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string field;
    if (names.empty()) {
      while (std::getline(fields, field, ',')) names.push_back(field);
      continue;
    }
    std::map<std::string, double> row;
    for (std::size_t i = 0; std::getline(fields, field, ','); ++i) row[names[i]] = std::stod(field);
    rows[row["time"]] = row;
  }
  return rows;
}

double relative(double a, double b) {
  return std::fabs(a - b) / std::fabs(b);
}

TEST(DistrictHeatingExample, ConvergesAndBalancesAtThreeHours) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const vornax::sim::Model model =
      vornax::sim::loadModel(kExampleDir + "district-heating.yaml", components);
  const vornax::sim::RunResult r = vornax::sim::run(model);
  ASSERT_TRUE(r.completed) << r.stopReason;
  EXPECT_EQ(r.nonConvergedSteps, 0);
  EXPECT_EQ(r.warnings, 0);

  const auto day = readDay(kExampleDir + "winter_day.csv");
  for (const std::size_t k : {3u, 12u, 20u}) {
    const double t = r.times[k];
    SCOPED_TRACE(::testing::Message() << "t = " << t << " h");
    const auto& demand = day.at(t);
    const auto value = [&](const char* name) { return r.at(name).values[k]; };

    // The consumers get what the day asks: no demand is refused.
    EXPECT_LT(relative(value("radiators.heat_removed_or_net_added"), demand.at("building_demand")),
              1e-9);
    EXPECT_LT(
        relative(value("direct_consumers.heat_removed_or_net_added"), demand.at("network_demand")),
        1e-9);
    const double delivered = demand.at("building_demand") + demand.at("network_demand");

    // The loop's energy balance: boiler heat = network exchanger = heat delivered, and the
    // substation passes on what the radiators take.
    EXPECT_LT(relative(value("boiler.heat_added"), delivered), kTolBalanceRelative);
    // Each boiler output means what its name says: it fires what the loop takes, its limit
    // refuses nothing, and what it could fire more is its spare capacity.
    EXPECT_LT(value("boiler.unmet_heating"), 1e-6 * delivered);
    EXPECT_NEAR(value("boiler_spare_capacity"), 6.0e6 - value("boiler.heat_added"), 1e-6);
    EXPECT_GT(value("boiler_spare_capacity"), 0.0);
    EXPECT_LT(relative(value("exchanger.heat_transfer_rate"), delivered), kTolBalanceRelative);
    EXPECT_LT(relative(value("substation.heat_transfer_rate"), demand.at("building_demand")),
              kTolBalanceRelative);

    // Temperatures by hand: the boiler at its limit, the network at its set point, the returns.
    const double setPoint = demand.at("supply_set_point");
    const double networkFlow = value("exchanger.load_flow");
    EXPECT_DOUBLE_EQ(value("boiler.outlet_temperature"), kBoilerLimit_C);
    EXPECT_GE(value("exchanger.load_outlet_temperature"), setPoint - kTolTemperature_K);
    EXPECT_LE(value("exchanger.load_outlet_temperature"),
              setPoint + kSetPointBand_K + kTolTemperature_K);
    EXPECT_NEAR(value("direct_consumers.outlet_temperature"),
                value("exchanger.load_outlet_temperature") - delivered / (networkFlow * kWaterHeat),
                kTolTemperature_K);
    EXPECT_NEAR(value("boiler.outlet_temperature") -
                    value("boiler.heat_added") / (kBoilerFlow_kgh * kWaterHeat),
                kBoilerLimit_C - delivered / (kBoilerFlow_kgh * kWaterHeat), kTolTemperature_K);
    // The substation keeps the building circuit at or below 70 °C.
    EXPECT_LE(value("substation.load_outlet_temperature"), 70.0 + kSetPointBand_K + 1e-9);
  }
}

}  // namespace
