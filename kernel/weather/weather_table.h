// The hourly weather a plant model reads: the columns of an EPW file, or of a design day, with the
// moist-air state completed by the kernel's psychrometrics (kernel/air). The state of each record
// is taken from its dry bulb, dew point and pressure (the humidity ratio from the saturation
// pressure at the dew point); the file's relative humidity is kept as it stands.
#pragma once

#include <string>
#include <vector>

#include "kernel/weather/epw_file.h"

namespace vornax::weather {

// The columns, in this order: the names models connect to with `from: weather.NAME`.
enum Column : int {
  ColDryBulb,           // °C
  ColDewPoint,          // °C
  ColRelativeHumidity,  // %
  ColPressure,          // kPa
  ColWetBulb,           // °C
  ColHumidityRatio,     // kg/kg dry air
  ColEnthalpy,          // kJ/kg dry air
  ColPressureAtm,       // atm
  ColWindSpeed,         // m/s
  ColGlobalHorizontal,  // Wh/m² over the interval ending at the record
  ColDirectNormal,
  ColDiffuseHorizontal,
  ColSkyCover,  // tenths
  kColumnCount
};

const char* columnName(int column);
const char* columnUnit(int column);
// Whether the column is an amount over the interval ending at the record (the solar fields)
// rather than a state at the record's time.
bool isIntervalColumn(int column);
// -1 when there is no such column.
int columnIndex(const std::string& name);

struct WeatherTable {
  std::string name;  // "site.epw", "the design day ..."
  int recordsPerHour = 1;
  std::vector<int> month, day, hour;  // of each record; hour 1 to 24, ending at its time
  std::vector<std::vector<double>> columns = std::vector<std::vector<double>>(kColumnCount);
  std::size_t size() const { return columns[0].size(); }
};

// Throws WeatherError (naming the line) when a record's state is outside the psychrometrics'
// range.
WeatherTable deriveTable(const EpwFile& file);

// Fills the psychrometric columns of record i from dry bulb, humidity ratio and pressure [kPa];
// a humidity ratio above saturation is clamped to it. False when the state is out of range.
bool completeState(WeatherTable& table, std::size_t i, double dryBulb_C, double humidityRatio,
                   double pressure_kPa);

}  // namespace vornax::weather
