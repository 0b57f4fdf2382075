// Design days: the hourly profile and the values of an EPW file's design-conditions line.
#include "kernel/weather/design_day.h"

#include <fmt/format.h>

#include <cmath>

#include "kernel/air/psychrometrics.h"

namespace vornax::weather {

namespace {

constexpr double kPascalPerKilopascal = 1000.0;

// One selectable design day. The field numbers index the heating or the cooling list of the file's
// design conditions, as `heating` says.
struct Choice {
  const char* name;
  bool heating;
  int dryBulbField;
  int wetBulbField;  // -1: saturated at the dry bulb
  // Affects only the wording of a missing-value error, since the field numbers already point at
  // the right values.
  bool evaporation;  // the wet bulb is the design value, the dry bulb its coincident one
};
// Values lie in pairs with the design value first. A cooling pair is dry bulb then wet bulb, an
// evaporation pair the reverse: evaporation_1 takes its wet bulb from offset 2 and its dry bulb
// from offset 3. The order here is also the order in which the choices are listed to the user.
constexpr Choice kChoices[] = {
    {"cooling_0.4", false, kCoolingDryBulb004, kCoolingDryBulb004 + 1, false},
    {"cooling_1", false, kCoolingDryBulb004 + 2, kCoolingDryBulb004 + 3, false},
    {"cooling_2", false, kCoolingDryBulb004 + 4, kCoolingDryBulb004 + 5, false},
    {"evaporation_0.4", false, kCoolingWetBulb004 + 1, kCoolingWetBulb004, true},
    {"evaporation_1", false, kCoolingWetBulb004 + 3, kCoolingWetBulb004 + 2, true},
    {"evaporation_2", false, kCoolingWetBulb004 + 5, kCoolingWetBulb004 + 4, true},
    {"heating_99.6", true, kHeatingDryBulb996, -1, false},
    {"heating_99", true, kHeatingDryBulb990, -1, false},
};

// Reads a required value. A list too short to hold the field and a field left blank are treated
// alike: both throw, naming the file, the value and the choice.
double field(const EpwFile& file, const std::vector<std::optional<double>>& fields, int at,
             const char* what, const std::string& choice) {
  if (at < static_cast<int>(fields.size()) && fields[static_cast<std::size_t>(at)]) {
    return *fields[static_cast<std::size_t>(at)];
  }
  throw WeatherError(fmt::format("{}: the design conditions give no {} for the design day '{}'",
                                 file.name, what, choice),
                     0);
}

}  // namespace

std::vector<std::string> designDayChoices() {
  std::vector<std::string> names;
  for (const Choice& c : kChoices) names.emplace_back(c.name);
  return names;
}

DesignDay designDayFromFile(const EpwFile& file, const std::string& choice) {
  const Choice* found = nullptr;
  for (const Choice& c : kChoices) {
    if (choice == c.name) found = &c;
  }
  if (!found) {
    std::string list;
    for (const std::string& name : designDayChoices()) list += (list.empty() ? "" : ", ") + name;
    throw WeatherError(fmt::format("'{}' is not a design day of an EPW file's design conditions; "
                                   "the choices are {}",
                                   choice, list),
                       0);
  }
  DesignDay day;
  day.name = fmt::format("{} of {}", choice, file.name);
  // The pressure is derived from the site's elevation, not read from the design conditions.
  day.pressure_kPa = standardPressure_kPa(file.location.elevation_m);
  const DesignConditions& d = file.design;
  // A heating day has saturated air and no daily swing, so designDayTable gives it the same dry
  // bulb in all 24 hours.
  if (found->heating) {
    day.dryBulbMax_C = field(file, d.heating, found->dryBulbField, "heating dry bulb", choice);
    day.wetBulb_C = day.dryBulbMax_C;
    day.dailyRange_K = 0.0;
    // The wind speed is optional: when it is absent the day keeps the value DesignDay starts with.
    // Both heating choices share this one field.
    if (kHeatingWindSpeed996 < static_cast<int>(d.heating.size()) &&
        d.heating[kHeatingWindSpeed996]) {
      day.windSpeed_ms = *d.heating[kHeatingWindSpeed996];
    }
    return day;
  }
  day.dryBulbMax_C =
      field(file, d.cooling, found->dryBulbField,
            found->evaporation ? "mean coincident dry bulb" : "cooling dry bulb", choice);
  day.wetBulb_C =
      field(file, d.cooling, found->wetBulbField,
            found->evaporation ? "evaporation wet bulb" : "mean coincident wet bulb", choice);
  day.dailyRange_K = field(file, d.cooling, kCoolingDailyRange, "mean daily range", choice);
  // Optional as for heating, and shared by the cooling and evaporation choices.
  if (kCoolingWindSpeed004 < static_cast<int>(d.cooling.size()) &&
      d.cooling[kCoolingWindSpeed004]) {
    day.windSpeed_ms = *d.cooling[kCoolingWindSpeed004];
  }
  return day;
}

WeatherTable designDayTable(const DesignDay& day) {
  // The negated comparisons also reject NaN, which would pass a plain test such as `dailyRange_K <
  // 0.0`.
  if (!(day.dailyRange_K >= 0.0) || day.dailyRange_K > 40.0 ||
      !(day.wetBulb_C <= day.dryBulbMax_C) || !(day.pressure_kPa > 0.0) ||
      !(day.windSpeed_ms >= 0.0)) {
    throw WeatherError(
        fmt::format("{}: dry bulb {} °C, daily range {} K, wet bulb {} °C, pressure {} kPa, wind "
                    "{} m/s: the range must lie from 0 to 40 K, the wet bulb at or below the dry "
                    "bulb, the pressure above 0 and the wind speed at least 0",
                    day.name, day.dryBulbMax_C, day.dailyRange_K, day.wetBulb_C, day.pressure_kPa,
                    day.windSpeed_ms),
        0);
  }
  // The first slot takes the pressure in atmospheres, so 101.325 kPa becomes 1. The dry and wet
  // bulb follow, and evaluate fills in the rest of the state.
  double peak[9] = {day.pressure_kPa * kPascalPerKilopascal / air::kPascalPerAtmosphere,
                    day.dryBulbMax_C, day.wetBulb_C};
  if (air::evaluate(static_cast<int>(air::Mode::DryBulbWetBulb), peak) != air::Status::Ok) {
    throw WeatherError(
        fmt::format("{}: dry bulb {} °C with wet bulb {} °C at {} kPa: {}", day.name,
                    day.dryBulbMax_C, day.wetBulb_C, day.pressure_kPa, air::describeRange(1)),
        0);
  }
  // The moisture content found at the peak is held for the whole day. Only the dry bulb changes
  // from hour to hour, and the rest of each hour's state follows from these two and the pressure.
  const double humidityRatio = peak[5];
  WeatherTable table;
  table.name = day.name;
  // Every column gets its 24 rows before the loop, because the loop stores by index and does not
  // append.
  for (auto& column : table.columns) column.assign(24, 0.0);
  for (std::size_t h = 0; h < 24; ++h) {
    table.month.push_back(1);
    table.day.push_back(1);
    table.hour.push_back(static_cast<int>(h) + 1);
    // A fraction of 0 gives the maximum itself. With a maximum of 35 °C and a range of 10 K, a
    // fraction of 0.5 gives 30 °C.
    const double dryBulb = day.dryBulbMax_C - kDailyRangeFractions[h] * day.dailyRange_K;
    // A valid peak does not guarantee valid cooler hours, so each hour is checked and the first
    // failure abandons the whole table.
    if (!completeState(table, h, dryBulb, humidityRatio, day.pressure_kPa)) {
      throw WeatherError(fmt::format("{}: the dry bulb of {} °C at hour {} is out of range; {}",
                                     day.name, dryBulb, h + 1, air::describeRange(4)),
                         0);
    }
    table.columns[ColWindSpeed][h] = day.windSpeed_ms;
  }
  return table;
}

}  // namespace vornax::weather
