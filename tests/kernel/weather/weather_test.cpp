// Tests of the weather reader and its derived columns: the header, the edge cases of the records
// (missing markers, a leap day, a byte-order mark, CRLF, malformed and out-of-order lines), the
// moist-air columns against the npm package psychrolib, the design-day profile against the
// published fractions worked by hand, and the laying of the records over a run (the hour-ending
// convention, start_date, February 29 and the repeat of a short file).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/sim/model.h"
#include "kernel/sim/weather_source.h"
#include "kernel/weather/design_day.h"
#include "kernel/weather/epw_file.h"
#include "kernel/weather/weather_table.h"

namespace vornax::weather {
namespace {

constexpr double kTolTemperature_K = 1e-6;
constexpr double kTolHumidityRatio_rel = 1e-8;
constexpr double kTolEnthalpy_kJkg = 1e-6;
constexpr double kTolRelativeHumidity_percent = 1e-6;

constexpr const char* kLocation = "LOCATION,Testville,TS,XX,synthetic,000000,48.0,11.0,1.0,200.0";
// The design conditions in the order of the ASHRAE tables: heating (coldest month, 99.6 %, 99 %,
// then the dew-point and wind fields) and cooling (hottest month, daily range, 0.4 % dry bulb and
// mean coincident wet bulb, 1 %, 2 %, then the evaporation pairs, then the coincident wind).
constexpr const char* kDesign =
    "DESIGN CONDITIONS,1,Hand-written,,Heating,1,-12.5,-9.8,-18,0.7,-10,-15,0.9,-8,11,2,10,1,3.4,"
    "270,Cooling,7,11.2,33.6,21.4,31.8,20.7,30.1,20.0,23.4,30.2,22.6,29.0,21.9,28.1,4.1,250";
constexpr const char* kGround = "GROUND TEMPERATURES,1,0.5,,,,1,2,3,4,5,6,7,8,9,10,11,12";

struct Hour {
  int month, day, hour;
  std::string dryBulb = "20.0", dewPoint = "10.0", rh = "53", pressure = "98950";
};

std::string record(const Hour& h) {
  return fmt::format(
      "2001,{},{},{},60,*,{},{},{},{},9999,9999,9999,300,200,100,999999,999999,"
      "999999,9999,180,2.5,5,5,9999,99999,9,999999999,999,0.999,0,88,999,0,99",
      h.month, h.day, h.hour, h.dryBulb, h.dewPoint, h.rh, h.pressure);
}

std::string header() {
  return fmt::format(
      "{}\n{}\nTYPICAL/EXTREME PERIODS,0\n{}\nHOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0\n"
      "COMMENTS 1,test\nCOMMENTS 2,test\nDATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31\n",
      kLocation, kDesign, kGround);
}

// `days` whole days from month/day, each hour's dry bulb its hour of the run (for placement).
std::string fileOfDays(int month, int day, int days, bool leap = false) {
  std::string text = header();
  int count = 0;
  for (int d = 0; d < days; ++d) {
    for (int h = 1; h <= 24; ++h) {
      Hour hour{month, day, h};
      hour.dryBulb = fmt::format("{}", (count++ % 700) / 10.0 - 20.0);
      hour.dewPoint = "-30.0";
      text += record(hour) + "\n";
    }
    if (++day > daysInMonth(month, leap)) day = 1, month = month % 12 + 1;
  }
  return text;
}

std::string errorOf(const std::string& text) {
  try {
    parseEpw(text, "t.epw");
  } catch (const WeatherError& e) {
    return e.what();
  }
  return "no error";
}

TEST(EpwHeader, GivesLocationDesignConditionsAndGroundTemperatures) {
  const EpwFile f = parseEpw(header() + record({1, 1, 1}) + "\n", "t.epw");
  EXPECT_EQ(f.location.city, "Testville");
  EXPECT_DOUBLE_EQ(f.location.latitude_deg, 48.0);
  EXPECT_DOUBLE_EQ(f.location.elevation_m, 200.0);
  ASSERT_GT(f.design.cooling.size(), 3u);
  EXPECT_DOUBLE_EQ(*f.design.cooling[kCoolingDryBulb004], 33.6);
  EXPECT_DOUBLE_EQ(*f.design.heating[kHeatingDryBulb996], -12.5);
  ASSERT_EQ(f.ground.size(), 1u);
  EXPECT_DOUBLE_EQ(f.ground[0].depth_m, 0.5);
  EXPECT_DOUBLE_EQ(f.ground[0].monthly_C[11], 12.0);
  EXPECT_FALSE(f.leapYearObserved);
}

TEST(EpwRecords, ByteOrderMarkAndCrlfReadAsPlainText) {
  std::string text = "\xEF\xBB\xBF" + header() + record({1, 1, 1}) + "\n" + record({1, 1, 2});
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const EpwFile f = parseEpw(crlf + "\r\n", "t.epw");
  EXPECT_EQ(f.location.city, "Testville");
  ASSERT_EQ(f.recordCount(), 2u);
  EXPECT_DOUBLE_EQ(f.values[Pressure_Pa][1], 98950.0);
  EXPECT_DOUBLE_EQ(f.values[SkyCover][1], 5.0);  // the last field kept, before the CR
}

// Missing values (at or above the marker, or empty) are filled linearly between their valid
// neighbours, and held at the ends; one warning per field with its count.
TEST(EpwRecords, MissingMarkersAreInterpolatedWithOneWarningPerField) {
  std::string text = header();
  const char* dryBulbs[] = {"99.9", "10.0", "99.9", "999", "", "18.0", "99.9"};
  for (int h = 1; h <= 7; ++h) {
    Hour hour{1, 1, h};
    hour.dryBulb = dryBulbs[h - 1];
    if (h == 4) hour.pressure = "999999";
    text += record(hour) + "\n";
  }
  const EpwFile f = parseEpw(text, "t.epw");
  const std::vector<double> expected = {10.0, 10.0, 12.0, 14.0, 16.0, 18.0, 18.0};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(f.values[DryBulb][i], expected[i], 1e-12) << "record " << i + 1;
  }
  EXPECT_DOUBLE_EQ(f.values[Pressure_Pa][3], 98950.0);
  ASSERT_EQ(f.warnings.size(), 2u);
  EXPECT_NE(f.warnings[0].find("dry_bulb: 5 missing values"), std::string::npos) << f.warnings[0];
  EXPECT_NE(f.warnings[1].find("pressure: 1 missing value "), std::string::npos) << f.warnings[1];
}

TEST(EpwRecords, AFieldWithNoValueIsFilledFromWhatTheFileGives) {
  std::string text = header();
  for (int h = 1; h <= 2; ++h) {
    Hour hour{1, 1, h};
    hour.pressure = "999999";
    hour.dewPoint = "99.9";
    hour.rh = "50";
    text += record(hour) + "\n";
  }
  const EpwFile f = parseEpw(text, "t.epw");
  // Standard atmosphere at 200 m (ASHRAE eq. 3): 101325 (1 - 2.25577e-5 * 200)^5.2559 Pa.
  EXPECT_NEAR(f.values[Pressure_Pa][0], 98945.4, 0.1);
  // 50 % at 20 °C: p_w = 0.5 * 2339.3 Pa = 1169.7 Pa, between the ASHRAE table's 1147.8 Pa at
  // 9 °C and 1228.1 Pa at 10 °C: 9.27 °C.
  EXPECT_NEAR(f.values[DewPoint][1], 9.27, 0.01);
  EXPECT_EQ(f.warnings.size(), 2u);
  const std::string noDryBulb = errorOf(header() + record({1, 1, 1, "99.9"}));
  EXPECT_NE(noDryBulb.find("dry_bulb: every value is missing"), std::string::npos) << noDryBulb;
}

TEST(EpwRecords, ALeapDayIsReadAndHoursFollowAcrossMonthsAndTheYear) {
  const EpwFile leap = parseEpw(fileOfDays(2, 28, 3, true), "t.epw");
  EXPECT_TRUE(leap.hasLeapDay());
  EXPECT_EQ(leap.recordCount(), 72u);
  EXPECT_EQ(leap.month[71], 3);
  const EpwFile plain = parseEpw(fileOfDays(2, 28, 2), "t.epw");
  EXPECT_FALSE(plain.hasLeapDay());
  EXPECT_EQ(parseEpw(fileOfDays(12, 31, 2), "t.epw").month[47], 1);
}

struct BadCase {
  const char* name;
  std::string text;
  const char* message;
};

void PrintTo(const BadCase& c, std::ostream* out) {
  *out << c.name;
}

class EpwRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(EpwRefuses, AMalformedLineWithFileAndLine) {
  const std::string what = errorOf(GetParam().text);
  EXPECT_NE(what.find(GetParam().message), std::string::npos) << what;
}

std::string twoRecords(const Hour& second) {
  return header() + record({1, 1, 1}) + "\n" + record(second) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EpwRefuses,
    ::testing::Values(
        BadCase{"NotANumber", twoRecords({1, 1, 2, "warm"}),
                "t.epw:10: field 7 (dry_bulb): 'warm' is not a number"},
        BadCase{"NotFinite", twoRecords({1, 1, 2, "20", "nan"}), "t.epw:10: field 8 (dew_point)"},
        BadCase{"ShortRecord", header() + record({1, 1, 1}) + "\n2001,1,1,2,60,*,20\n",
                "t.epw:10: a record of 7 fields"},
        BadCase{"MissingHour", twoRecords({1, 1, 3}),
                "t.epw:10: the record of 1/1 hour 3 follows 1/1 hour 1"},
        BadCase{"RepeatedHour", twoRecords({1, 1, 1}), "t.epw:10: the record of 1/1 hour 1"},
        BadCase{"BadDay", twoRecords({2, 30, 1}), "t.epw:10: the day '30'"},
        BadCase{"HourZero", twoRecords({1, 1, 0}), "t.epw:10: the hour '0'"},
        BadCase{"NoLocation", "2001,1,1,1\n", "t.epw:1: an EPW file begins with its LOCATION"},
        BadCase{"NoRecords", header(), "t.epw: the file has its header but no weather records"},
        BadCase{"BadLatitude", "LOCATION,a,b,c,d,e,north,11,1,200\n",
                "t.epw:1: the latitude 'north' is not a number"},
        BadCase{"Empty", "", "begins with its LOCATION line"}),
    [](const auto& info) { return std::string(info.param.name); });

// psychrolib's states, written into a file as an EPW file gives them (dry bulb, dew point,
// station pressure), come back with psychrolib's humidity ratio, wet bulb, enthalpy and relative
// humidity (the file's relative humidity field is left missing, so the column is derived).
TEST(WeatherColumns, MatchPsychrolib) {
  const std::string script =
      std::string(VORNAX_SOURCE_DIR) + "/tests/kernel/weather/make_reference.js";
  FILE* pipe = popen(("node '" + script + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr) << "cannot start node";
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  ASSERT_EQ(pclose(pipe), 0) << output
                             << "\nInstall node (Debian package nodejs) and the oracle "
                                "with `npm install --prefix tests/oracles`";
  struct State {
    std::string tdb, tdp;
    double p, w, twb, h, rh;
  };
  std::vector<State> states;
  std::istringstream lines(output);
  State s;
  while (lines >> s.tdb >> s.tdp >> s.p >> s.w >> s.twb >> s.h >> s.rh) states.push_back(s);
  ASSERT_EQ(states.size(), 400u);
  std::string text = header();
  for (std::size_t i = 0; i < states.size(); ++i) {
    Hour hour{1,
              1 + static_cast<int>(i / 24),
              1 + static_cast<int>(i % 24),
              states[i].tdb,
              states[i].tdp,
              "999",
              fmt::format("{}", states[i].p)};
    text += record(hour) + "\n";
  }
  const WeatherTable t = deriveTable(parseEpw(text, "t.epw"));
  ASSERT_EQ(t.size(), states.size());
  for (std::size_t i = 0; i < states.size(); ++i) {
    const State& e = states[i];
    SCOPED_TRACE(fmt::format("dry bulb {}, dew point {}, {} Pa", e.tdb, e.tdp, e.p));
    EXPECT_NEAR(t.columns[ColHumidityRatio][i], e.w, kTolHumidityRatio_rel * e.w);
    EXPECT_NEAR(t.columns[ColWetBulb][i], e.twb, kTolTemperature_K);
    EXPECT_NEAR(t.columns[ColEnthalpy][i], e.h, kTolEnthalpy_kJkg);
    EXPECT_NEAR(t.columns[ColRelativeHumidity][i], e.rh, kTolRelativeHumidity_percent);
    EXPECT_NEAR(t.columns[ColDewPoint][i], std::stod(e.tdp), kTolTemperature_K);
    EXPECT_DOUBLE_EQ(t.columns[ColPressure][i], e.p / 1000.0);
    EXPECT_DOUBLE_EQ(t.columns[ColPressureAtm][i], e.p / 101325.0);
  }
}

// ASHRAE Fundamentals (2009), ch. 14, Table 6, worked by hand for 35 °C and an 11 K range:
// T = 35 - f * 11 with f = 0.88 at 1 h, 1.00 at 5 h, 0.74 at 8 h, 0 at 14 h and 15 h, 0.50 at
// 20 h, 0.82 at 24 h.
TEST(DesignDay, FollowsThePublishedFractionsOfTheDailyRange) {
  DesignDay day;
  day.name = "test";
  day.dryBulbMax_C = 35.0;
  day.dailyRange_K = 11.0;
  day.wetBulb_C = 24.0;
  const WeatherTable t = designDayTable(day);
  ASSERT_EQ(t.size(), 24u);
  const std::pair<int, double> hours[] = {{1, 25.32}, {5, 24.0},  {8, 26.86}, {14, 35.0},
                                          {15, 35.0}, {20, 29.5}, {24, 25.98}};
  for (const auto& [hour, expected] : hours) {
    EXPECT_NEAR(t.columns[ColDryBulb][static_cast<std::size_t>(hour - 1)], expected, 1e-9)
        << "hour " << hour;
  }
  // The moisture of 24 °C wet bulb at the maximum, held through the day: the wet bulb at the
  // peak comes back as given, and the humidity ratio does not move.
  EXPECT_NEAR(t.columns[ColWetBulb][13], 24.0, 1e-6);
  for (std::size_t h = 0; h < 24; ++h) {
    EXPECT_DOUBLE_EQ(t.columns[ColHumidityRatio][h], t.columns[ColHumidityRatio][13]);
  }
}

TEST(DesignDay, SaturatesHoursBelowTheDewPointAndRefusesAWetBulbAboveTheDryBulb) {
  DesignDay day;
  day.dryBulbMax_C = 20.0;
  day.dailyRange_K = 15.0;
  day.wetBulb_C = 19.0;  // dew point about 18.6 °C: the night falls below it
  const WeatherTable t = designDayTable(day);
  EXPECT_NEAR(t.columns[ColRelativeHumidity][4], 100.0, 1e-9);
  EXPECT_LT(t.columns[ColHumidityRatio][4], t.columns[ColHumidityRatio][13]);
  day.wetBulb_C = 21.0;
  EXPECT_THROW(designDayTable(day), WeatherError);
}

TEST(DesignDay, TakesTheStatedValuesOfTheFilesDesignConditions) {
  const EpwFile f = parseEpw(header() + record({1, 1, 1}) + "\n", "t.epw");
  const DesignDay cooling = designDayFromFile(f, "cooling_0.4");
  EXPECT_DOUBLE_EQ(cooling.dryBulbMax_C, 33.6);
  EXPECT_DOUBLE_EQ(cooling.wetBulb_C, 21.4);
  EXPECT_DOUBLE_EQ(cooling.dailyRange_K, 11.2);
  EXPECT_DOUBLE_EQ(cooling.windSpeed_ms, 4.1);
  EXPECT_NEAR(cooling.pressure_kPa, 98.9454, 1e-4);
  const DesignDay twoPercent = designDayFromFile(f, "cooling_2");
  EXPECT_DOUBLE_EQ(twoPercent.dryBulbMax_C, 30.1);
  EXPECT_DOUBLE_EQ(twoPercent.wetBulb_C, 20.0);
  const DesignDay evaporation = designDayFromFile(f, "evaporation_0.4");
  EXPECT_DOUBLE_EQ(evaporation.wetBulb_C, 23.4);
  EXPECT_DOUBLE_EQ(evaporation.dryBulbMax_C, 30.2);
  // Heating: the 99.6 % dry bulb all day, saturated.
  const WeatherTable heating = designDayTable(designDayFromFile(f, "heating_99.6"));
  for (std::size_t h = 0; h < 24; ++h) {
    EXPECT_DOUBLE_EQ(heating.columns[ColDryBulb][h], -12.5);
    EXPECT_NEAR(heating.columns[ColRelativeHumidity][h], 100.0, 1e-9);
  }
  EXPECT_DOUBLE_EQ(heating.columns[ColWindSpeed][0], 3.4);
  EXPECT_THROW(designDayFromFile(f, "cooling_5"), WeatherError);
  const EpwFile bare = parseEpw(std::string(kLocation) + "\n" + record({1, 1, 1}), "t.epw");
  EXPECT_THROW(designDayFromFile(bare, "cooling_0.4"), WeatherError);
}

// --- the records over a run ---

double valueAt(const sim::WeatherSeries& w, const std::string& name, double time) {
  const auto& times = w.series->values(w.timeColumnFor(w.valueColumn(name)));
  const auto& values = w.series->values(w.valueColumn(name));
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (times[i] == time) return values[i];
  }
  ADD_FAILURE() << "no row at " << time;
  return 0;
}

sim::SimulationSettings settings(double start, double stop, const char* date = nullptr) {
  sim::SimulationSettings s;
  s.start_h = start;
  s.stop_h = stop;
  if (date) s.startDate = sim::parseDate(date);
  return s;
}

// In fileOfDays the dry bulb of the n-th record (from 0) is n/10 - 20 °C.
double dryBulbOfRecord(int n) {
  return n / 10.0 - 20.0;
}

TEST(WeatherPlacement, HourEndingRecordsStandAtTheirEndAndSolarAmountsAtTheirMiddle) {
  const WeatherTable t = deriveTable(parseEpw(fileOfDays(1, 1, 2), "t.epw"));
  std::vector<std::string> notices;
  const sim::WeatherSeries w = placeWeather(t, settings(0, 24), false, notices);
  EXPECT_DOUBLE_EQ(valueAt(w, "dry_bulb", 1.0), dryBulbOfRecord(0));
  EXPECT_DOUBLE_EQ(valueAt(w, "dry_bulb", 24.0), dryBulbOfRecord(23));
  EXPECT_DOUBLE_EQ(valueAt(w, "dry_bulb", 0.0), dryBulbOfRecord(47));  // the midnight before
  EXPECT_DOUBLE_EQ(valueAt(w, "global_horizontal", 0.5), 300.0);
  EXPECT_TRUE(notices.empty());
}

TEST(WeatherPlacement, AShortFileRepeatsWithANotice) {
  const WeatherTable t = deriveTable(parseEpw(fileOfDays(1, 1, 2), "t.epw"));
  std::vector<std::string> notices;
  const sim::WeatherSeries w = placeWeather(t, settings(0, 72), false, notices);
  EXPECT_DOUBLE_EQ(valueAt(w, "dry_bulb", 49.0), dryBulbOfRecord(0));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("repeats from the record of 1/1 hour 1 at 49 h"), std::string::npos)
      << notices[0];
}

TEST(WeatherPlacement, StartDateFollowsTheCalendarAndLeapDays) {
  const WeatherTable year = deriveTable(parseEpw(fileOfDays(1, 1, 365), "t.epw"));
  std::vector<std::string> notices;
  // 2026-07-01 is day 181 of the year (from 0): record 181 * 24 stands at 1 h.
  const sim::WeatherSeries july = placeWeather(year, settings(0, 48, "2026-07-01"), false, notices);
  EXPECT_DOUBLE_EQ(valueAt(july, "dry_bulb", 1.0), dryBulbOfRecord((181 * 24) % 700));
  EXPECT_TRUE(notices.empty());
  // A leap calendar on a file without February 29 takes February 28 again, with a notice.
  const sim::WeatherSeries leap = placeWeather(year, settings(0, 48, "2028-02-29"), false, notices);
  EXPECT_DOUBLE_EQ(valueAt(leap, "dry_bulb", 1.0), dryBulbOfRecord((58 * 24) % 700));
  EXPECT_DOUBLE_EQ(valueAt(leap, "dry_bulb", 25.0), dryBulbOfRecord((59 * 24) % 700));  // Mar 1
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("no February 29"), std::string::npos);
  // Past December 31 the year repeats, with a notice.
  notices.clear();
  placeWeather(year, settings(0, 48, "2026-12-31"), false, notices);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("at 25 h"), std::string::npos) << notices[0];
  // A file of a few days cannot serve a date it does not hold.
  const WeatherTable days = deriveTable(parseEpw(fileOfDays(7, 1, 3), "t.epw"));
  EXPECT_THROW(placeWeather(days, settings(0, 100, "2026-07-01"), false, notices), WeatherError);
}

TEST(WeatherPlacement, ALeapFileOnAPlainCalendarSkipsFebruary29) {
  const WeatherTable t = deriveTable(parseEpw(fileOfDays(2, 28, 3, true), "t.epw"));
  std::vector<std::string> notices;
  const sim::WeatherSeries w = placeWeather(t, settings(0, 48, "2026-02-28"), false, notices);
  EXPECT_DOUBLE_EQ(valueAt(w, "dry_bulb", 25.0), dryBulbOfRecord(48));  // March 1
}

}  // namespace
}  // namespace vornax::weather
