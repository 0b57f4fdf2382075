// The weather section of a model file, and the laying of the weather's records over a run.
#include "kernel/sim/weather_source.h"

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "kernel/data/number_text.h"
#include "kernel/sim/model.h"
#include "kernel/weather/design_day.h"
#include "kernel/weather/epw_file.h"

namespace vornax::sim {

namespace {

// Far beyond any study, and a bound on the memory a model file can make the loader take.
// Rows laid over a run at most: 50 years of hourly records; a bound on the memory a model file can
// make the loader take.
constexpr long kMaxRows = 50L * 8784L;

// Rounds towards minus infinity, where the division of C++ rounds towards zero: floorDiv(-1, 24)
// is -1, not 0. Records before hour 0 of the run need this to fall on the day before.
long floorDiv(long a, long b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
// Never negative for a positive b: floorMod(-1, 24) is 23, the last hour of the day before.
long floorMod(long a, long b) {
  return a - b * floorDiv(a, b);
}

// The record standing at each time k / r of the run, k from `first` to `last`.
class Placement {
 public:
  // Keeps references to the table and the settings, so both must outlive the placement. An hourly
  // run from 0 to 24 h gets 1 and 24 as its first and last record.
  Placement(const weather::WeatherTable& table, const SimulationSettings& s, bool repeatDaily)
      : table_(table),
        settings_(s),
        r_(table.recordsPerHour),
        firstOfRun_(static_cast<long>(std::ceil(s.start_h * r_)) + 1),
        lastOfRun_(std::max(firstOfRun_, static_cast<long>(std::ceil(s.stop_h * r_)))) {
    // Leaving the day index empty is what makes at() go by position in the file instead of by
    // date.
    if (s.startDate && !repeatDaily) indexDays();
  }

  std::size_t at(long k, std::vector<std::string>& notices) {
    // Without dates the file is a ring that starts at hour 0 of the run. With 24 records, k = 1
    // and k = 25 both give record 0, and k = 0 gives record 23.
    if (days_.empty()) return static_cast<std::size_t>(floorMod(k - 1, static_cast<long>(n())));
    const long perDay = 24L * r_;
    // A record stands at the end of its interval, hence k - 1: with hourly records k = 24 is still
    // the first day, k = 25 begins the second, and k = 0 belongs to the day before start_date.
    const long dayOffset = floorDiv(k - 1, perDay);
    const CalendarDate date = civilFromDays(daysFromCivil(*settings_.startDate) + dayOffset);
    auto found = days_.find(date.month * 100 + date.day);
    // Only the 29th is replaced, under key 228 for February 28. The flag keeps this to one notice,
    // although every record of the day passes here.
    if (found == days_.end() && date.month == 2 && date.day == 29) {
      found = days_.find(228);
      if (found != days_.end() && !leapNoticed_) {
        notices.push_back(
            fmt::format("{} has no February 29: the run's {} takes the weather of "
                        "February 28",
                        table_.name, formatDate(date)));
        leapNoticed_ = true;
      }
    }
    // The rows just outside the run, of a file that starts on start_date or ends at the stop.
    if (found == days_.end() && k < firstOfRun_) return at(firstOfRun_, notices);
    if (found == days_.end() && k > lastOfRun_) return at(lastOfRun_, notices);
    if (found == days_.end()) {
      throw weather::WeatherError(
          fmt::format("{} holds no weather for {} (month {}, day {}), which the run reaches at "
                      "{} h; give a file of the whole year, or leave out start_date to repeat "
                      "the file from its first record",
                      table_.name, formatDate(date), date.month, date.day,
                      static_cast<double>(k) / r_),
          0);
    }
    // The day's first record plus the position within the day. This holds because indexDays
    // accepts whole days only.
    return found->second + static_cast<std::size_t>(floorMod(k - 1, perDay));
  }

 private:
  std::size_t n() const { return table_.size(); }

  // The first record of every day of the file, by month * 100 + day; a file of whole days only.
  void indexDays() {
    const std::size_t perDay = 24U * static_cast<std::size_t>(r_);
    // Without this check the steps of perDay below would not land on the first record of a day.
    if (n() % perDay != 0 || table_.hour.front() != 1) {
      throw weather::WeatherError(
          fmt::format("{}: with start_date the file must hold whole days from hour 1, but it "
                      "starts at hour {} and holds {} records",
                      table_.name, table_.hour.front(), n()),
          0);
    }
    for (std::size_t i = 0; i < n(); i += perDay) {
      // emplace leaves an existing key alone, so where a month and day occur more than once in the
      // file, the first occurrence is used.
      days_.emplace(table_.month[i] * 100 + table_.day[i], i);
    }
  }

  const weather::WeatherTable& table_;
  const SimulationSettings& settings_;
  int r_;
  long firstOfRun_;  // the first record time after the start
  long lastOfRun_;   // the first at or after the stop
  std::map<int, std::size_t> days_;
  bool leapNoticed_ = false;
};

}  // namespace

// Shifts the weather's column number past the time columns that placeWeather puts in front. The -1
// for an unknown name is passed on unshifted.
int WeatherSeries::valueColumn(const std::string& name) const {
  const int column = weather::columnIndex(name);
  return column < 0 ? -1 : column + kFirstValueColumn;
}

// Values that describe an interval are read against its midpoint, the others against the record's
// own time. The argument is a series column as valueColumn returns it, not a weather column
// number.
int WeatherSeries::timeColumnFor(int valueColumn) const {
  return weather::isIntervalColumn(valueColumn - kFirstValueColumn) ? kIntervalTimeColumn
                                                                    : kTimeColumn;
}

std::string WeatherSeries::names() {
  std::string text;
  for (int c = 0; c < weather::kColumnCount; ++c) {
    text += (c > 0 ? ", " : "") + std::string(weather::columnName(c));
  }
  return text;
}

// Builds one row for each record time k / r around the run: two time columns, then the weather's
// values copied from the record that Placement chooses. Notices are appended to the caller's list,
// and a run that cannot be covered throws WeatherError.
WeatherSeries placeWeather(const weather::WeatherTable& table, const SimulationSettings& s,
                           bool repeatDaily, std::vector<std::string>& notices) {
  const int r = table.recordsPerHour;
  const double rows = (s.stop_h - s.start_h) * r;
  // Has to come before the casts to long below, which are undefined for values out of range. The
  // negated comparisons also refuse NaN. The limit of 439200 rows applies to the run's length, the
  // second test to how far its start lies from hour 0.
  if (!(rows <= static_cast<double>(kMaxRows)) || !(std::fabs(s.start_h) * r <= 1e12)) {
    throw weather::WeatherError(
        fmt::format("a run from {} h to {} h needs {} weather records ({} to an hour), more than "
                    "the {} a model may read",
                    s.start_h, s.stop_h, rows, r, kMaxRows),
        0);
  }
  // One record more on either side, so that the midpoint times cover the run too. An hourly run
  // from 0 to 24 h has k from -1 to 25; without the last one the midpoints would end at 23.5 h.
  const long first = static_cast<long>(std::floor(s.start_h * r)) - 1;
  const long last = static_cast<long>(std::ceil(s.stop_h * r)) + 1;
  const long startRow = static_cast<long>(std::ceil(s.start_h * r));
  Placement placement(table, s, repeatDaily);
  std::vector<std::vector<double>> columns(WeatherSeries::kFirstValueColumn +
                                           weather::kColumnCount);
  std::size_t previous = 0;
  // A design day repeats by intention, so the notice counts as given from the start.
  bool wrapNoticed = repeatDaily;
  for (long k = first; k <= last; ++k) {
    const std::size_t record = placement.at(k, notices);
    columns[WeatherSeries::kTimeColumn].push_back(static_cast<double>(k) / r);
    // Half a record earlier, the middle of the interval that ends at k / r: 0.5 h for the first
    // hourly record.
    columns[WeatherSeries::kIntervalTimeColumn].push_back((static_cast<double>(k) - 0.5) / r);
    for (int c = 0; c < weather::kColumnCount; ++c) {
      columns[static_cast<std::size_t>(WeatherSeries::kFirstValueColumn + c)].push_back(
          table.columns[static_cast<std::size_t>(c)][record]);
    }
    // A step back to an earlier record within the run (not from the midnight before the run's
    // first hour) means the file repeats.
    const bool withinRun = k - 1 > startRow && static_cast<double>(k) / r <= s.stop_h;
    // A falling record number normally means that the file starts again. The exception is February
    // 29 taking the records of February 28 a second time, which also steps back, but within
    // February.
    if (!wrapNoticed && withinRun && record < previous &&
        !(table.month[record] == 2 && table.day[record] == 28 && table.month[previous] == 2)) {
      notices.push_back(
          fmt::format("the run is longer than the weather of {}: it repeats from "
                      "the record of {}/{} hour {} at {} h",
                      table.name, table.month[record], table.day[record], table.hour[record],
                      static_cast<double>(k) / r));
      wrapNoticed = true;
    }
    previous = record;
  }
  // The names must follow the order of the columns filled above, since fromColumns pairs them by
  // position.
  std::vector<std::string> names = {"time", "time_interval"};
  for (int c = 0; c < weather::kColumnCount; ++c) names.emplace_back(weather::columnName(c));
  WeatherSeries result;
  result.series = std::make_shared<const TimeSeries>(TimeSeries::fromColumns(
      fmt::format("weather of {}", table.name), std::move(names), std::move(columns)));
  return result;
}

// Lays the weather table the model already holds over new run settings, without reading a file
// again, and moves the inputs to the new series. A model without weather, or without a kept table,
// is left as it is.
void relayWeather(Model& model, const SimulationSettings& settings) {
  if (!model.weather || !model.weather->table) return;
  const WeatherSeries& old = *model.weather;
  std::vector<std::string> notices;
  // Placed before the model is touched, so a WeatherError from here leaves the model unchanged.
  auto placed =
      std::make_shared<WeatherSeries>(placeWeather(*old.table, settings, old.repeatDaily, notices));
  placed->file = old.file;
  placed->table = old.table;
  placed->repeatDaily = old.repeatDaily;
  placed->where = old.where;
  for (UnitModel& unit : model.units) {
    for (InputSource& input : unit.inputs) {
      // Inputs of the weather are recognised by sharing the same series object; inputs that read
      // another series keep it. Their column numbers stay valid because placeWeather lays out the
      // columns alike each time.
      if (input.series == old.series) input.series = placed->series;
    }
  }
  model.notices.clear();
  for (const std::string& n : notices) model.notices.push_back({placed->where, "", n, ""});
  // Comes last because `old` refers to the object that model.weather held until now.
  model.weather = placed;
}

namespace {

// Turns the section's YAML into a placed series. Faults of the section, the file and the design
// day go into the caller's lists as problems with a position, and the result is then usually null.
class SectionReader {
 public:
  SectionReader(const std::string& modelPath, const std::string& directory,
                const SimulationSettings& s, std::vector<Problem>& errors,
                std::vector<Problem>& warnings, std::vector<Problem>& notices)
      : path_(modelPath),
        directory_(directory),
        settings_(s),
        errors_(errors),
        warnings_(warnings),
        notices_(notices) {}

  // A file comes first, and a design_day beside it then names one of the file's conditions; a
  // design_day alone must be a map of values. An unknown key is reported but does not end the
  // reading, so a series can be returned along with an error.
  std::shared_ptr<const WeatherSeries> read(const YAML::Node& node) {
    if (!node.IsMap()) {
      error(node, "the weather section is a map",
            "write 'weather: {file: site.epw}' or 'weather: {design_day: {dry_bulb_max: 35, "
            "daily_range: 11, wet_bulb: 24}}'");
      return nullptr;
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string key = it->first.Scalar();
      if (key != "file" && key != "design_day") {
        error(it->first, fmt::format("'{}' is not a key of the weather section", key),
              "use file and design_day");
      }
    }
    if (!(settings_.stop_h >= settings_.start_h)) return nullptr;  // the run's own problem
    const YAML::Node file = node["file"];
    const YAML::Node day = node["design_day"];
    try {
      if (file) return fromFile(file, day);
      // A design_day that is not a map falls through to the error below, since a name means
      // nothing without a file to look it up in.
      if (day && day.IsMap()) return place(node, weather::designDayTable(inlineDay(day)), true);
      error(node, "the weather section names no file and no design day",
            "write 'file: site.epw', or 'design_day: {dry_bulb_max: 35, daily_range: 11, "
            "wet_bulb: 24}'");
    } catch (const weather::WeatherError& e) {
      // Catches what reading, deriving and placing throw, and puts it at the file's position if
      // there is a file, else at the section's.
      error(file ? file : node, e.what(),
            file ? "correct the weather file or the section" : "correct the design day");
    }
    return nullptr;
  }

 private:
  SourcePosition at(const YAML::Node& node) const {
    const YAML::Mark mark = node.Mark();
    if (mark.is_null()) return {path_, 0, 0};
    return {path_, mark.line + 1, mark.column + 1};
  }
  void error(const YAML::Node& node, std::string message, std::string fix) {
    errors_.push_back({at(node), "", std::move(message), std::move(fix)});
  }

  std::shared_ptr<const WeatherSeries> fromFile(const YAML::Node& file, const YAML::Node& day) {
    if (!file.IsScalar() || file.Scalar().empty()) {
      error(file, "the weather file is a path", "write 'file: site.epw'");
      return nullptr;
    }
    // A relative path counts from the model's directory, not from the working directory:
    // "../w/site.epw" in a model under /m/a becomes /m/w/site.epw.
    const std::filesystem::path given(file.Scalar());
    const std::string path =
        (given.is_absolute() ? given : std::filesystem::path(directory_) / given)
            .lexically_normal()
            .string();
    // An error thrown here goes up to read(), which reports it at the file. Errors of the design
    // day are caught below instead, so that they point at design_day.
    const weather::EpwFile epw = weather::readEpw(path);
    for (const std::string& w : epw.warnings) warnings_.push_back({at(file), "", w, ""});
    // Set before place(), which copies it into the series. For a design day written in the model
    // it stays empty.
    file_ = path;
    if (!day) return place(file, weather::deriveTable(epw), false);
    if (!day.IsScalar()) {
      error(day, "with a file, design_day names one of the file's design conditions",
            "write e.g. 'design_day: cooling_0.4'");
      return nullptr;
    }
    try {
      return place(day, weather::designDayTable(weather::designDayFromFile(epw, day.Scalar())),
                   true);
    } catch (const weather::WeatherError& e) {
      error(day, e.what(), "name a design day the file's design conditions give");
      return nullptr;
    }
  }

  std::shared_ptr<const WeatherSeries> place(const YAML::Node& where, weather::WeatherTable&& table,
                                             bool daily) {
    std::vector<std::string> notices;
    // Must run before the table is moved into the series two lines down. The table is kept there
    // so that relayWeather can lay it over other settings.
    auto series = std::make_shared<WeatherSeries>(placeWeather(table, settings_, daily, notices));
    series->file = file_;
    series->table = std::make_shared<const weather::WeatherTable>(std::move(table));
    series->repeatDaily = daily;
    series->where = at(where);
    for (const std::string& n : notices) notices_.push_back({series->where, "", n, ""});
    return series;
  }

  weather::DesignDay inlineDay(const YAML::Node& day) {
    weather::DesignDay d;
    d.name = fmt::format("the design day of {}", path_);
    struct Key {
      const char* name;
      double* target;
      bool required;
    };
    // Ties each key to the field it fills, so a new key needs a line here and a mention in the
    // message below. Optional keys that are absent leave the default of DesignDay in place.
    const Key keys[] = {{"dry_bulb_max", &d.dryBulbMax_C, true},
                        {"daily_range", &d.dailyRange_K, false},
                        {"wet_bulb", &d.wetBulb_C, true},
                        {"pressure", &d.pressure_kPa, false},
                        {"wind_speed", &d.windSpeed_ms, false}};
    // Unknown keys are looked for first: a misspelt "wetbulb" is reported as such, and not as a
    // missing wet_bulb.
    for (auto it = day.begin(); it != day.end(); ++it) {
      const std::string key = it->first.Scalar();
      if (std::none_of(std::begin(keys), std::end(keys),
                       [&](const Key& k) { return key == k.name; })) {
        throw weather::WeatherError(
            fmt::format("'{}' is not a key of a design day; use dry_bulb_max (°C), daily_range "
                        "(K, 0 for a heating day), wet_bulb (°C), pressure (kPa) and wind_speed "
                        "(m/s)",
                        key),
            0);
      }
    }
    for (const Key& k : keys) {
      const YAML::Node value = day[k.name];
      if (!value) {
        if (k.required) {
          throw weather::WeatherError(fmt::format("the design day gives no {}", k.name), 0);
        }
        continue;
      }
      // The test for a scalar has to come first, as a list or map has no text to parse. A number
      // that parses is written straight into the field of d.
      if (!value.IsScalar() ||
          data::parseFiniteNumber(value.Scalar(), *k.target) != data::NumberFault::None) {
        throw weather::WeatherError(fmt::format("the design day's {} must be a number, not '{}'",
                                                k.name, value.IsScalar() ? value.Scalar() : "?"),
                                    0);
      }
    }
    return d;
  }

  // References to the caller's objects, so a reader must not outlive the call that made it.
  const std::string& path_;
  const std::string& directory_;
  const SimulationSettings& settings_;
  std::vector<Problem>& errors_;
  std::vector<Problem>& warnings_;
  std::vector<Problem>& notices_;
  std::string file_;
};

}  // namespace

// Returns null when no series could be made, with the reason in `errors`. The exception is a run
// whose stop lies before its start, for which nothing is added here.
std::shared_ptr<const WeatherSeries> readWeatherSection(
    const YAML::Node& node, const std::string& modelPath, const std::string& modelDirectory,
    const SimulationSettings& settings, std::vector<Problem>& errors,
    std::vector<Problem>& warnings, std::vector<Problem>& notices) {
  return SectionReader(modelPath, modelDirectory, settings, errors, warnings, notices).read(node);
}

}  // namespace vornax::sim
