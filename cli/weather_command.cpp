// `vornax weather FILE.epw`: what a weather file holds, for a first look before a model reads it:
// the location, the design conditions of its header, monthly means and extremes of the derived
// columns and the heating and cooling degree-days; `-o` writes the hourly columns as CSV.
#include "cli/weather_command.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "cli/model_commands.h"
#include "kernel/weather/design_day.h"
#include "kernel/weather/epw_file.h"
#include "kernel/weather/weather_table.h"

namespace vornax::cli {

namespace {

using weather::WeatherTable;

// The base of the degree-days: 18 °C, applied to each day's mean dry bulb (K·d).
constexpr double kDegreeDayBase_C = 18.0;
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Running totals for one month, or for the year after merging. Means are not stored: the sums are
// divided by `records` when a row is printed. The extremes start at the opposite ends of the
// double range, so the first record replaces them and merging into a fresh object takes over the
// other's values.
struct MonthStats {
  int records = 0;
  double sumDryBulb = 0, minDryBulb = std::numeric_limits<double>::max(),
         maxDryBulb = std::numeric_limits<double>::lowest();
  double sumDewPoint = 0, sumHumidityRatio = 0, maxWetBulb = std::numeric_limits<double>::lowest();
  double sumGlobal_Wh = 0, sumWind = 0;
  double heatingDegreeDays = 0, coolingDegreeDays = 0;

  void add(const WeatherTable& t, std::size_t i) {
    const auto& c = t.columns;
    ++records;
    sumDryBulb += c[weather::ColDryBulb][i];
    minDryBulb = std::min(minDryBulb, c[weather::ColDryBulb][i]);
    maxDryBulb = std::max(maxDryBulb, c[weather::ColDryBulb][i]);
    sumDewPoint += c[weather::ColDewPoint][i];
    sumHumidityRatio += c[weather::ColHumidityRatio][i];
    maxWetBulb = std::max(maxWetBulb, c[weather::ColWetBulb][i]);
    // Each value is weighted by the length of its record, 1/recordsPerHour of an hour: at 4
    // records an hour, a value of 400 adds 100.
    sumGlobal_Wh += c[weather::ColGlobalHorizontal][i] / t.recordsPerHour;
    sumWind += c[weather::ColWindSpeed][i];
  }
  // Takes the mean of a whole day, so it must be called once per day, not per record. With the
  // base of 18, a mean of 15 adds 3 heating degree-days and no cooling; a mean of 18 adds neither.
  void addDay(double meanDryBulb) {
    heatingDegreeDays += std::max(0.0, kDegreeDayBase_C - meanDryBulb);
    coolingDegreeDays += std::max(0.0, meanDryBulb - kDegreeDayBase_C);
  }
  // Adds sums and record counts rather than averaging means, so longer months weigh more in the
  // yearly figures. A new field must be combined here too, or the year row will miss it.
  void merge(const MonthStats& m) {
    records += m.records;
    sumDryBulb += m.sumDryBulb, sumDewPoint += m.sumDewPoint;
    sumHumidityRatio += m.sumHumidityRatio, sumGlobal_Wh += m.sumGlobal_Wh, sumWind += m.sumWind;
    minDryBulb = std::min(minDryBulb, m.minDryBulb),
    maxDryBulb = std::max(maxDryBulb, m.maxDryBulb);
    maxWetBulb = std::max(maxWetBulb, m.maxWetBulb);
    heatingDegreeDays += m.heatingDegreeDays, coolingDegreeDays += m.coolingDegreeDays;
  }
};

// Makes one pass over the records, which must be in time order because a day is recognised by its
// records being adjacent. Each day's degree-days go to the month of that day; months without
// records keep their initial values.
std::array<MonthStats, 12> monthly(const WeatherTable& t) {
  std::array<MonthStats, 12> months;
  double daySum = 0;
  int dayCount = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Months count from 1 in the table and from 0 in the array.
    MonthStats& m = months[static_cast<std::size_t>(t.month[i] - 1)];
    m.add(t, i);
    daySum += t.columns[weather::ColDryBulb][i];
    ++dayCount;
    // The size test comes first, so the last record closes its day without reading past the end.
    // Comparing the month as well separates equal day numbers of neighbouring months.
    const bool dayEnds =
        i + 1 == t.size() || t.day[i + 1] != t.day[i] || t.month[i + 1] != t.month[i];
    if (dayEnds) {
      // dayCount is at least 1 here, as the current record has just been counted.
      m.addDay(daySum / dayCount);
      daySum = 0, dayCount = 0;
    }
  }
  return months;
}

std::string designText(const weather::EpwFile& f) {
  if (f.design.empty()) return "Design conditions: none in the file\n";
  std::string text = fmt::format(
      "Design conditions ({}), at the standard pressure {:.2f} kPa of "
      "the elevation:\n",
      f.design.source.empty() ? "source not given" : f.design.source,
      weather::standardPressure_kPa(f.location.elevation_m));
  for (const std::string& choice : weather::designDayChoices()) {
    // The try is inside the loop, so a choice that cannot be built from the file yields a "not
    // given" line and the remaining choices are still listed.
    try {
      const weather::DesignDay d = weather::designDayFromFile(f, choice);
      // With no daily range the dry bulb is constant, so the line says "all day" and leaves out
      // the wet bulb and the range.
      if (d.dailyRange_K == 0.0) {
        text += fmt::format("  {:<16} dry bulb {:6.1f} °C, all day\n", choice, d.dryBulbMax_C);
      } else {
        text += fmt::format(
            "  {:<16} dry bulb {:6.1f} °C, wet bulb {:5.1f} °C, daily range "
            "{:.1f} K\n",
            choice, d.dryBulbMax_C, d.wetBulb_C, d.dailyRange_K);
      }
    } catch (const weather::WeatherError&) {
      text += fmt::format("  {:<16} not given\n", choice);
    }
  }
  return text;
}

void printSummary(const weather::EpwFile& f, const WeatherTable& t) {
  const weather::Location& l = f.location;
  fmt::print("{}, {}, {} (source: {}, WMO {})\n", l.city, l.region, l.country, l.source, l.wmo);
  fmt::print("latitude {:.2f}°, longitude {:.2f}°, time zone UTC{:+.1f} h, elevation {:.0f} m\n",
             l.latitude_deg, l.longitude_deg, l.timeZone_h, l.elevation_m);
  fmt::print("{} records, {} to an hour, {}\n", t.size(), t.recordsPerHour,
             f.hasLeapDay() ? "with February 29" : "no February 29");
  for (const std::string& w : f.warnings) fmt::print("warning: {}\n", w);
  fmt::print("\n{}\n", designText(f));
  fmt::print(
      "month  dry bulb °C: mean    min    max  dew point  w g/kg  wet bulb max  "
      "global kWh/m²  wind m/s   HDD    CDD\n");
  MonthStats year;
  const auto months = monthly(t);
  const auto row = [](const char* name, const MonthStats& m) {
    // A double, so the divisions below give fractional means whatever the sums hold.
    const double n = m.records;
    fmt::print(
        "{:<5}             {:6.1f} {:6.1f} {:6.1f}     {:6.1f}  {:6.2f}        {:6.1f}"
        "         {:6.1f}    {:6.1f} {:5.0f}  {:5.0f}\n",
        name, m.sumDryBulb / n, m.minDryBulb, m.maxDryBulb, m.sumDewPoint / n,
        1000.0 * m.sumHumidityRatio / n, m.maxWetBulb, m.sumGlobal_Wh / 1000.0, m.sumWind / n,
        m.heatingDegreeDays, m.coolingDegreeDays);
  };
  for (std::size_t m = 0; m < 12; ++m) {
    // An empty month would divide by zero and print the starting limits as its extremes, so a file
    // covering part of a year shows only the months it has.
    if (months[m].records == 0) continue;
    row(kMonths[m], months[m]);
    year.merge(months[m]);
  }
  row("year", year);
  fmt::print(
      "\nHDD and CDD: heating and cooling degree-days (K·d), base {:.0f} °C, from each day's "
      "mean dry bulb.\n",
      kDegreeDayBase_C);
  for (const weather::GroundTemperatures& g : f.ground) {
    fmt::print("ground at {:.1f} m, °C:", g.depth_m);
    for (double v : g.monthly_C) fmt::print(" {:.1f}", v);
    fmt::print("\n");
  }
}

// Writes a line of names, a units line starting with '#', then one row per record. Names, units
// and values all loop over the same column indices, which keeps the three aligned.
void writeCsv(const std::string& input, const std::string& path, const WeatherTable& t) {
  std::error_code ec;
  // Must come before fopen, whose "w" mode would empty the weather file. The comparison is by
  // file, not by spelling, so another path or a link to the same file is caught too. For an output
  // that does not exist yet it returns false with `ec` set, and writing goes on.
  if (std::filesystem::equivalent(input, path, ec)) {
    throw CommandFailed(
        fmt::format("-o {} names the weather file itself; write the CSV to "
                    "another file",
                    path));
  }
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (!out) throw CommandFailed(fmt::format("cannot write '{}'", path));
  std::string header = "time,month,day,hour";
  for (int c = 0; c < weather::kColumnCount; ++c)
    header += std::string(",") + weather::columnName(c);
  std::fprintf(out, "%s\n", header.c_str());
  std::string units = "# h,-,-,-";
  for (int c = 0; c < weather::kColumnCount; ++c)
    units += std::string(",") + weather::columnUnit(c);
  std::fprintf(out, "%s\n", units.c_str());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // The end of the record's interval: the first row is 1 for hourly data and 0.5 at two records
    // an hour. The cast keeps the fraction from being cut off by integer division.
    std::string line = fmt::format("{},{},{},{}", static_cast<double>(i + 1) / t.recordsPerHour,
                                   t.month[i], t.day[i], t.hour[i]);
    for (int c = 0; c < weather::kColumnCount; ++c) {
      line += fmt::format(",{:.6g}", t.columns[static_cast<std::size_t>(c)][i]);
    }
    std::fprintf(out, "%s\n", line.c_str());
  }
  // Buffered rows may be written out only on closing, so a full disk can first show up here.
  if (std::fclose(out) != 0) throw CommandFailed(fmt::format("cannot finish writing '{}'", path));
}

}  // namespace

void addWeatherCommand(CLI::App& app) {
  auto* command = app.add_subcommand(
      "weather", "summarise an EPW weather file: location, design conditions, monthly figures");
  // The callback runs during parsing, after this function has returned. The options write into
  // these strings and the lambda's copies of the pointers keep them alive until then.
  auto file = std::make_shared<std::string>();
  auto csv = std::make_shared<std::string>();
  command->add_option("file", *file, "the EPW file")->required()->type_name("FILE.epw");
  command
      ->add_option("-o,--output", *csv,
                   "write the hourly columns (the derived moist-air state too) as CSV; time "
                   "is the end of each record's interval in hours from the file's start")
      ->type_name("FILE.csv");
  // Reading and deriving finish before anything is printed, so a bad file gives no partial
  // summary. The summary precedes the CSV and stays on the screen if writing fails. A WeatherError
  // is rethrown as CommandFailed, the type main reports; one thrown by writeCsv passes through
  // unchanged.
  command->callback([file, csv] {
    try {
      const weather::EpwFile epw = weather::readEpw(*file);
      const WeatherTable table = weather::deriveTable(epw);
      printSummary(epw, table);
      if (!csv->empty()) writeCsv(*file, *csv, table);
    } catch (const weather::WeatherError& e) {
      throw CommandFailed(e.what());
    }
  });
}

}  // namespace vornax::cli
