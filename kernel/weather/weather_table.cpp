// The weather columns of a file: the moist-air state of every record from the psychrometrics.
#include "kernel/weather/weather_table.h"

#include <fmt/format.h>

#include <algorithm>

#include "kernel/air/psychrometrics.h"

namespace vornax::weather {

namespace {

struct ColumnInfo {
  const char* name;
  const char* unit;
};
// Indexed by the Column enum, so the two must keep the same order. Pressure is in kPa here but in
// Pa in the file's fields.
constexpr ColumnInfo kColumns[kColumnCount] = {
    {"dry_bulb", "°C"},         {"dew_point", "°C"},
    {"relative_humidity", "%"}, {"pressure", "kPa"},
    {"wet_bulb", "°C"},         {"humidity_ratio", "kg/kg"},
    {"enthalpy", "kJ/kg"},      {"pressure_atm", "atm"},
    {"wind_speed", "m/s"},      {"global_horizontal", "Wh/m²"},
    {"direct_normal", "Wh/m²"}, {"diffuse_horizontal", "Wh/m²"},
    {"sky_cover", "tenths"},
};

constexpr double kPascalPerKilopascal = 1000.0;

}  // namespace

const char* columnName(int column) {
  return kColumns[column].name;
}
const char* columnUnit(int column) {
  return kColumns[column].unit;
}

bool isIntervalColumn(int column) {
  return column == ColGlobalHorizontal || column == ColDirectNormal ||
         column == ColDiffuseHorizontal;
}

// The match is exact, including case.
int columnIndex(const std::string& name) {
  for (int c = 0; c < kColumnCount; ++c) {
    if (name == kColumns[c].name) return c;
  }
  return -1;
}

// Column i must already exist in every column, as nothing is resized here. When the state is out
// of range the row is left untouched.
bool completeState(WeatherTable& table, std::size_t i, double dryBulb_C, double humidityRatio,
                   double pressure_kPa) {
  // The slots are pressure in atm, dry bulb, wet bulb, relative humidity as a fraction, dew point,
  // humidity ratio and, in slot 6, enthalpy. The mode names the two known besides the pressure;
  // evaluate() fills in the others.
  double slots[9] = {pressure_kPa * kPascalPerKilopascal / air::kPascalPerAtmosphere,
                     dryBulb_C,
                     0.0,
                     0.0,
                     0.0,
                     humidityRatio};
  if (air::evaluate(static_cast<int>(air::Mode::DryBulbHumidityRatio), slots) != air::Status::Ok) {
    return false;
  }
  auto& c = table.columns;
  c[ColDryBulb][i] = dryBulb_C;
  c[ColPressure][i] = pressure_kPa;
  c[ColPressureAtm][i] = slots[0];
  c[ColWetBulb][i] = slots[2];
  c[ColDewPoint][i] = slots[4];
  // Read back from the slot rather than from the argument, so that a ratio clamped to saturation
  // is stored as clamped.
  c[ColHumidityRatio][i] = slots[5];
  c[ColEnthalpy][i] = slots[6];
  c[ColRelativeHumidity][i] = 100.0 * slots[3];
  return true;
}

WeatherTable deriveTable(const EpwFile& file) {
  WeatherTable table;
  table.name = file.name;
  table.recordsPerHour = file.recordsPerHour;
  table.month = file.month;
  table.day = file.day;
  table.hour = file.hour;
  const std::size_t n = file.recordCount();
  // completeState() and the assignments below write by index, so the columns need their full
  // length first.
  for (auto& column : table.columns) column.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double dryBulb = file.values[DryBulb][i];
    // A dew point above the dry bulb is supersaturation the data cannot mean: saturated air.
    const double dewPoint = std::min(file.values[DewPoint][i], dryBulb);
    const double pressure_Pa = file.values[Pressure_Pa][i];
    // The vapour pressure of moist air equals the saturation pressure at its dew point, which
    // gives the humidity ratio without iteration.
    const double w =
        air::humidityRatioFromVapourPressure(air::saturationPressure_Pa(dewPoint), pressure_Pa);
    const double pressure_kPa = pressure_Pa / kPascalPerKilopascal;
    // The negated comparison also catches NaN. A vapour pressure that reaches the total pressure
    // leaves no dry air, so no humidity ratio exists; both tests come before completeState() uses
    // w.
    if (!(pressure_Pa > 0.0) || air::saturationPressure_Pa(dewPoint) >= pressure_Pa ||
        !completeState(table, i, dryBulb, w, pressure_kPa)) {
      throw WeatherError(
          fmt::format("{}:{}: dry bulb {} °C, dew point {} °C at {} Pa is not a moist-air state "
                      "the psychrometrics can evaluate; {}",
                      file.name, file.line[i], dryBulb, file.values[DewPoint][i], pressure_Pa,
                      air::describeRange(static_cast<int>(air::Mode::DryBulbHumidityRatio))),
          file.line[i]);
    }
    // The file's own relative humidity is kept; the state above only follows from the dew point.
    if (!file.relativeHumidityAbsent) {
      // Must follow completeState(), which has just written the computed value to this column. The
      // two can differ slightly where the file's dew point and humidity are rounded.
      table.columns[ColRelativeHumidity][i] = file.values[RelativeHumidity][i];
    }
    table.columns[ColWindSpeed][i] = file.values[WindSpeed][i];
    table.columns[ColGlobalHorizontal][i] = file.values[GlobalHorizontal][i];
    table.columns[ColDirectNormal][i] = file.values[DirectNormal][i];
    table.columns[ColDiffuseHorizontal][i] = file.values[DiffuseHorizontal][i];
    table.columns[ColSkyCover][i] = file.values[SkyCover][i];
  }
  return table;
}

}  // namespace vornax::weather
