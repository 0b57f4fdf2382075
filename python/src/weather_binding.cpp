// read_weather: an EPW file through the kernel's reader, with the derived moist-air columns, for
// vornax.weather (python/vornax/weather.py builds the DataFrame).
#include <pybind11/stl.h>

#include <string>

#include "kernel/weather/design_day.h"
#include "kernel/weather/epw_file.h"
#include "kernel/weather/weather_table.h"
#include "python/src/bindings.h"

namespace py = pybind11;

namespace vornax::python {

namespace {

// Turns one EPW file into nested Python dicts for columns, units, location, design days and
// warnings. The design days come from the same parsed file: each known choice is tried by itself,
// so a WeatherError drops that choice and leaves the others. A caller must therefore expect
// missing keys, or an empty dict.
py::dict designDays(const weather::EpwFile& file) {
  py::dict days;
  for (const std::string& choice : weather::designDayChoices()) {
    try {
      const weather::DesignDay d = weather::designDayFromFile(file, choice);
      py::dict day;
      day["dry_bulb_max"] = d.dryBulbMax_C;
      day["daily_range"] = d.dailyRange_K;
      day["wet_bulb"] = d.wetBulb_C;
      day["pressure"] = d.pressure_kPa;
      day["wind_speed"] = d.windSpeed_ms;
      days[py::str(choice)] = day;
    } catch (const weather::WeatherError&) {
      // Not given by this file: left out.
    }
  }
  return days;
}

py::dict readWeather(const std::string& path) {
  weather::EpwFile file;
  weather::WeatherTable table;
  // Both calls report a bad file by WeatherError, which becomes Python's ValueError with the
  // message unchanged. The two objects are declared before the block because the dicts below are
  // filled from them.
  try {
    file = weather::readEpw(path);
    table = weather::deriveTable(file);
  } catch (const weather::WeatherError& e) {
    throw py::value_error(e.what());
  }
  py::dict columns;
  for (int c = 0; c < weather::kColumnCount; ++c) {
    columns[weather::columnName(c)] = table.columns[static_cast<std::size_t>(c)];
  }
  py::dict units;
  // Keyed by the same names as the columns, so a column's unit is found under the column's own
  // name.
  for (int c = 0; c < weather::kColumnCount; ++c)
    units[weather::columnName(c)] = weather::columnUnit(c);
  const weather::Location& l = file.location;
  py::dict location;
  location["city"] = l.city;
  location["region"] = l.region;
  location["country"] = l.country;
  location["source"] = l.source;
  location["wmo"] = l.wmo;
  location["latitude"] = l.latitude_deg;
  location["longitude"] = l.longitude_deg;
  location["time_zone"] = l.timeZone_h;
  location["elevation"] = l.elevation_m;
  py::dict result;
  result["columns"] = columns;
  result["units"] = units;
  result["month"] = table.month;
  result["day"] = table.day;
  result["hour"] = table.hour;
  result["records_per_hour"] = table.recordsPerHour;
  result["location"] = location;
  // This can stand outside the try block above, because designDays catches the WeatherError of
  // each choice itself.
  result["design_days"] = designDays(file);
  result["warnings"] = file.warnings;
  return result;
}

}  // namespace

void addWeatherBindings(py::module_& module) {
  module.def("read_weather", &readWeather, py::arg("path"),
             "An EPW file: its columns (the moist-air state completed), location, design days "
             "and the warnings of values filled in. Raises ValueError naming the file and line.");
}

}  // namespace vornax::python
