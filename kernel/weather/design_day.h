// Design days after the procedure of the ASHRAE Handbook Fundamentals (2009, ch. 14): 24 hourly
// dry bulbs from the design maximum and the mean daily range, T(h) = T_max - f(h) * range, with
// the published fraction f of each hour (Table 6: 1 at 5 h, 0 at 14 h and 15 h); the moisture is
// that of the coincident wet bulb at the maximum, held through the day (saturated in the hours
// the dry bulb falls below that dew point). A heating design day has no range: 24 equal hours.
// The values may be given in the model or taken from the design-conditions line of an EPW file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "kernel/weather/epw_file.h"
#include "kernel/weather/weather_table.h"

namespace vornax::weather {

// Fraction of the daily range below the maximum, for the hours ending at 1 h to 24 h.
inline constexpr std::array<double, 24> kDailyRangeFractions = {
    0.88, 0.92, 0.95, 0.98, 1.00, 0.98, 0.91, 0.74, 0.55, 0.38, 0.23, 0.13,
    0.05, 0.00, 0.00, 0.06, 0.14, 0.24, 0.39, 0.50, 0.59, 0.68, 0.75, 0.82};

struct DesignDay {
  std::string name;           // "cooling_0.4 of site.epw", "the design day of model.yaml"
  double dryBulbMax_C = 0.0;  // the design dry bulb
  double dailyRange_K = 0.0;  // 0: a constant (heating) day
  double wetBulb_C = 0.0;     // coincident with the maximum
  double pressure_kPa = 101.325;
  double windSpeed_ms = 0.0;
};

// The choices of designDayFromFile, for messages: "cooling_0.4, cooling_1, ...".
std::vector<std::string> designDayChoices();

// The design day `choice` (cooling_0.4, cooling_1, cooling_2, evaporation_0.4, evaporation_1,
// evaporation_2, heating_99.6, heating_99) from the file's design conditions, at the pressure of
// the standard atmosphere at its elevation. Heating days are saturated at the design dry bulb.
// Throws WeatherError when the choice is unknown or the file does not give its values.
DesignDay designDayFromFile(const EpwFile& file, const std::string& choice);

// Throws WeatherError when the moist-air state is out of range or the wet bulb above the dry bulb.
WeatherTable designDayTable(const DesignDay& day);

}  // namespace vornax::weather
