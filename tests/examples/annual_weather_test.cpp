// The annual examples on the synthetic weather year (examples/weather): the air-handling unit and
// the absorption chillers run every hour of the year clean; the weather they read is the file's,
// hour by hour (the humidity ratio of a record's dew point and station pressure by the npm package
// psychrolib, read from the file's own text); the supply air meets its condition; the chillers
// deliver the site's load, which the model computes from the outdoor dry bulb.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

const std::string kWeather = VORNAX_SOURCE_DIR "/examples/weather/synthetic_temperate.epw";
constexpr std::size_t kHoursOfTheYear = 8760;

vornax::sim::RunResult runExample(const std::string& relative) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  return vornax::sim::run(
      vornax::sim::loadModel(std::string(VORNAX_SOURCE_DIR) + "/examples/" + relative, components));
}

void expectCleanYear(const vornax::sim::RunResult& result) {
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.times.size(), kHoursOfTheYear + 1);
  EXPECT_EQ(result.nonConvergedSteps, 0);
  EXPECT_EQ(result.warnings, 0);
  EXPECT_EQ(result.errors, 0);
}

// The record fields the hour ending at `hour` (1 to 8760) holds, read from the file's text: dry
// bulb, dew point and station pressure.
std::vector<std::string> recordFields(std::size_t hour) {
  std::ifstream in(kWeather);
  std::string line;
  for (std::size_t n = 0; n < 8 + hour && std::getline(in, line);) ++n;
  std::vector<std::string> fields;
  std::istringstream cells(line);
  for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
  return {fields.at(6), fields.at(7), fields.at(9)};
}

double psychrolibHumidityRatio(const std::string& dewPoint, const std::string& pressure_Pa) {
  const std::string command = fmt::format(
      "node -e \"const p = require(require.resolve('psychrolib', {{paths: ['{}/tests/oracles']}}));"
      " p.SetUnitSystem(p.SI); console.log(p.GetHumRatioFromTDewPoint({}, {}))\"",
      VORNAX_SOURCE_DIR, dewPoint, pressure_Pa);
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1.0;
  char buffer[128] = {};
  const bool read = std::fgets(buffer, sizeof buffer, pipe) != nullptr;
  return pclose(pipe) == 0 && read ? std::stod(buffer) : -1.0;
}

TEST(AnnualAirHandling, RunsTheYearOnTheFilesWeatherAndMeetsTheSupplyCondition) {
  const vornax::sim::RunResult result = runExample("air-handling/air_handling_annual.yaml");
  ASSERT_NO_FATAL_FAILURE(expectCleanYear(result));
  for (const std::size_t hour : {1UL, 4000UL, 4850UL, 8760UL}) {
    const auto fields = recordFields(hour);
    SCOPED_TRACE(fmt::format("hour {}: {}", hour, fmt::join(fields, ", ")));
    EXPECT_DOUBLE_EQ(result.at("weather.dry_bulb").values[hour], std::stod(fields[0]));
    const double expected = psychrolibHumidityRatio(fields[1], fields[2]);
    ASSERT_GT(expected, 0.0) << "psychrolib did not answer: npm install --prefix tests/oracles";
    EXPECT_NEAR(result.at("weather.humidity_ratio").values[hour], expected, 1e-8 * expected);
  }
  const auto& supplyTemperature = result.at("humidifier.outlet_temperature").values;
  const auto& supplyHumidity = result.at("humidifier.outlet_humidity_ratio").values;
  for (std::size_t k = 1; k <= kHoursOfTheYear; ++k) {
    EXPECT_GE(supplyTemperature[k], 17.0 - 1e-6) << "at " << k << " h";
    EXPECT_GE(supplyHumidity[k], 0.006 - 1e-6) << "at " << k << " h";
  }
  EXPECT_GT(result.summaryValue("condensate"), 0.0);
  EXPECT_GT(result.summaryValue("steam_used"), 0.0);
}

TEST(AnnualChillers, DeliverTheSitesLoadThroughTheYear) {
  const vornax::sim::RunResult result = runExample("chillers/chillers_annual.yaml");
  ASSERT_NO_FATAL_FAILURE(expectCleanYear(result));
  // The two machines (3.2 MW together) carry the load the model derives from the dry bulb; only
  // the hottest hours exceed it, by little, so the year's energy balances within 0.1 %.
  const double load = result.summaryValue("site_cooling_load");
  EXPECT_NEAR(result.summaryValue("cooling_delivered"), load, 1e-3 * load);
  EXPECT_LT(result.summaryValue("warmest_chilled_water_supply"), 8.0);
  // The site load at one hour, by hand from the file's dry bulb: 400 kW + 140 kW/K above 14 °C.
  const double dryBulb = std::stod(recordFields(4850)[0]);
  EXPECT_NEAR(result.at("site_load").values[4850],
              (400.0 + 140.0 * std::max(0.0, dryBulb - 14.0)) * 3600.0, 1e-6);
}

}  // namespace
