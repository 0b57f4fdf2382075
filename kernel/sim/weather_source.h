// The weather of a model (`weather:` in the model file): an EPW file, a design day of its design
// conditions, or a design day given in the model. It is a source like a time series: inputs read
// `from: weather.dry_bulb`, expressions use `weather.wet_bulb`. The records are laid over the
// run's times: a record stands at the end of its interval (the hour ending at 1 h stands at 1 h;
// the solar amounts, totals over that interval, at its middle), hour 0 is the start of the file's
// first hour or, with start_date, midnight of that date in the file's calendar. A run longer than
// the file repeats it, with a notice; a design day repeats every day.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kernel/sim/calendar.h"
#include "kernel/sim/model.h"
#include "kernel/sim/time_series.h"
#include "kernel/weather/weather_table.h"

namespace YAML {
class Node;
}

namespace vornax::sim {

struct WeatherSeries {
  // Column 0 the record times, 1 the interval middles, then the weather columns in the order of
  // weather::Column.
  std::shared_ptr<const TimeSeries> series;
  std::string file;  // the weather file read, or "" for a design day given in the model
  // The records, kept to lay them anew when an override changes the run's times.
  std::shared_ptr<const weather::WeatherTable> table;
  bool repeatDaily = false;
  SourcePosition where;  // of the weather section, for its notices
  static constexpr int kTimeColumn = 0;
  static constexpr int kIntervalTimeColumn = 1;
  static constexpr int kFirstValueColumn = 2;
  // The column of the series for a weather name ("dry_bulb"), or -1.
  int valueColumn(const std::string& name) const;
  int timeColumnFor(int valueColumn) const;
  // "dry_bulb, dew_point, ...", for messages.
  static std::string names();
};

// Lays the table's records over the times of the run. `repeatDaily` for a design day. Notices
// (the file repeating, February 29) go to `notices`. Throws weather::WeatherError when the run
// reaches a date the file does not hold.
WeatherSeries placeWeather(const weather::WeatherTable& table, const SimulationSettings& settings,
                           bool repeatDaily, std::vector<std::string>& notices);

// Lays the model's weather anew over the times of `settings` (an override of the start, the stop
// or start_date): the inputs that read it follow, and its notices are replaced. Throws
// weather::WeatherError, leaving the model as it was.
void relayWeather(Model& model, const SimulationSettings& settings);

// Reads the weather section of a model; problems go to `errors`, the file's missing-value
// warnings to `warnings`, notices to `notices`. nullptr when there is none or it failed.
std::shared_ptr<const WeatherSeries> readWeatherSection(
    const YAML::Node& node, const std::string& modelPath, const std::string& modelDirectory,
    const SimulationSettings& settings, std::vector<Problem>& errors,
    std::vector<Problem>& warnings, std::vector<Problem>& notices);

}  // namespace vornax::sim
