// The weather section of a model on probe units: inputs and expressions reading weather columns at
// the model's times (the design day's hour-ending values), recorded weather columns (the outdoor
// air recorded unasked), the warnings and notices of a file in the run log, overrides of the run's
// times, and the loader's refusals.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "kernel/sim/overrides.h"
#include "kernel/sim/simulation.h"
#include "model_folder.h"

namespace {

using vornax::sim::ModelError;
using vornax::sim::RunResult;

class WeatherModel : public probes::SolverFolder {
 protected:
  std::string problemsOf(const std::string& yaml) const {
    try {
      parse(yaml);
    } catch (const ModelError& e) {
      return e.what();
    }
    return "no problem";
  }
};

constexpr const char* kDesignDay = R"y(
simulation: {stop: 3}
weather: {design_day: {dry_bulb_max: 35, daily_range: 11, wet_bulb: 24}}
units:
  - name: a
    type: 9001
    parameters: [1, 0]
    inputs: [{from: weather.dry_bulb}]
  - name: b
    type: 9001
    parameters: [2, 0]
    inputs: ["weather.dry_bulb + 1"]
outputs:
  record: [a.y, b.y, weather.humidity_ratio]
)y";

// The design day's hour ending at t stands at t; hour 0 is the 24th hour of the day before:
// 35 - f * 11 with f = 0.82, 0.88, 0.92, 0.95 for the hours ending at 24, 1, 2 and 3 h.
TEST_F(WeatherModel, InputsAndExpressionsReadTheWeatherAtTheModelsTimes) {
  const RunResult result = run(kDesignDay);
  ASSERT_TRUE(result.completed) << result.stopReason;
  const double expected[] = {25.98, 25.32, 24.88, 24.55};
  ASSERT_EQ(result.at("a.y").values.size(), 4u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(result.at("a.y").values[k], expected[k], 1e-9) << "at " << k << " h";
    EXPECT_NEAR(result.at("b.y").values[k], 2 * (expected[k] + 1), 1e-9) << "at " << k << " h";
  }
  const auto& w = result.at("weather.humidity_ratio");
  EXPECT_EQ(w.unit, "kg/kg");
  EXPECT_GT(w.values[0], 0.01);
  EXPECT_DOUBLE_EQ(w.values[0], w.values[3]);  // held through the day
  // The outdoor air is recorded besides, once: the humidity ratio the model lists, and the dry
  // bulb and pressure it does not.
  EXPECT_NEAR(result.at("weather.dry_bulb").values[1], 25.32, 1e-9);
  EXPECT_DOUBLE_EQ(result.at("weather.pressure").values[1], 101.325);
  EXPECT_EQ(result.series.size(), 5u);
}

std::string smallEpw(const std::string& secondDryBulb) {
  std::string text = "LOCATION,Testville,TS,XX,synthetic,000000,48.0,11.0,1.0,0.0\n";
  for (int h = 1; h <= 24; ++h) {
    text += fmt::format(
        "2001,1,1,{},60,*,{},0.0,50,101325,9999,9999,9999,0,0,0,999999,999999,999999,9999,180,"
        "2,5,5,9999,99999,9,999999999,999,0.999,0,88,999,0,99\n",
        h, h == 2 ? secondDryBulb : fmt::format("{}", h));
  }
  return text;
}

TEST_F(WeatherModel, AFilesWarningsAndNoticesReachTheRunLog) {
  write("site.epw", smallEpw("99.9"));
  const RunResult result = run(R"y(
simulation: {stop: 30}
weather: {file: site.epw}
units:
  - {name: a, type: 9001, parameters: [1, 0], inputs: [weather.dry_bulb]}
)y");
  ASSERT_TRUE(result.completed) << result.stopReason;
  EXPECT_DOUBLE_EQ(result.at("a.y").values[2], 2.0);   // filled between 1 and 3 °C
  EXPECT_DOUBLE_EQ(result.at("a.y").values[25], 1.0);  // the day repeats
  std::string warnings, notices;
  for (const auto& entry : result.log) {
    if (entry.severity == "WARNING") warnings += entry.text + "\n";
    if (entry.severity == "NOTICE") notices += entry.text + "\n";
  }
  EXPECT_NE(warnings.find("dry_bulb: 1 missing value"), std::string::npos) << warnings;
  EXPECT_NE(notices.find("repeats from the record of 1/1 hour 1 at 25 h"), std::string::npos)
      << notices;
}

// An override of the run's times lays the weather anew: the longer run reads the repeated day
// (with its notice) in inputs and expressions alike, not the last value held.
TEST_F(WeatherModel, OverridesOfTheRunsTimesLayTheWeatherAnew) {
  write("site.epw", smallEpw("2"));
  vornax::sim::Model model = parse(R"y(
simulation: {stop: 20}
weather: {file: site.epw}
units:
  - {name: a, type: 9001, parameters: [1, 0], inputs: [weather.dry_bulb]}
  - {name: b, type: 9001, parameters: [1, 0], inputs: ["weather.dry_bulb * 1"]}
)y");
  EXPECT_TRUE(model.notices.empty());
  vornax::sim::applyOverride(model, "simulation.stop=30");
  ASSERT_EQ(model.notices.size(), 1u);
  const RunResult result = vornax::sim::run(model);
  ASSERT_TRUE(result.completed) << result.stopReason;
  EXPECT_DOUBLE_EQ(result.at("a.y").values[26], 2.0);
  EXPECT_DOUBLE_EQ(result.at("b.y").values[26], 2.0);
  // A start date the one-day file does not hold is refused, and the model keeps its weather.
  const auto weatherBefore = model.weather;
  EXPECT_THROW(vornax::sim::applyOverride(model, "simulation.start_date=2026-07-01"), ModelError);
  EXPECT_EQ(model.weather, weatherBefore);
}

struct Refusal {
  const char* name;
  std::string yaml;
  const char* message;
};

void PrintTo(const Refusal& c, std::ostream* out) {
  *out << c.name;
}

class WeatherRefusals : public WeatherModel, public ::testing::WithParamInterface<Refusal> {};

TEST_P(WeatherRefusals, NameTheProblemAndTheFix) {
  write("site.epw", smallEpw("2"));
  write("broken.epw", smallEpw("warm"));
  const std::string what = problemsOf(GetParam().yaml);
  EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
}

std::string modelWith(const std::string& weather, const std::string& input = "weather.dry_bulb",
                      const std::string& name = "a") {
  return fmt::format(
      "simulation: {{stop: 3}}\n{}units:\n  - {{name: {}, type: 9001, parameters: "
      "[1, 0], inputs: [{}]}}\n",
      weather, name, input);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeatherRefusals,
    ::testing::Values(
        Refusal{"UnknownColumn", modelWith("weather: {file: site.epw}\n", "weather.temperature"),
                "'temperature' is not a weather column; fix: use one of dry_bulb, dew_point"},
        Refusal{"NoWeatherSection", modelWith(""),
                "'weather.dry_bulb': the model has no weather section"},
        Refusal{"UnitCalledWeather", modelWith("weather: {file: site.epw}\n", "1", "weather"),
                "the name 'weather' is taken by the weather section"},
        Refusal{"MissingFile", modelWith("weather: {file: nowhere.epw}\n"),
                "nowhere.epw': it does not exist"},
        Refusal{"MalformedFile", modelWith("weather: {file: broken.epw}\n"),
                "broken.epw:3: field 7 (dry_bulb): 'warm' is not a number"},
        Refusal{"UnknownKey", modelWith("weather: {file: site.epw, station: x}\n"),
                "'station' is not a key of the weather section"},
        Refusal{"NoDesignConditions",
                modelWith("weather: {file: site.epw, design_day: cooling_0.4}\n"),
                "the design conditions give no cooling dry bulb"},
        Refusal{"DesignDayWithoutWetBulb", modelWith("weather: {design_day: {dry_bulb_max: 30}}\n"),
                "the design day gives no wet_bulb"},
        Refusal{"WetBulbAboveDryBulb",
                modelWith("weather: {design_day: {dry_bulb_max: 30, wet_bulb: 31}}\n"),
                "the wet bulb at or below the dry bulb"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
