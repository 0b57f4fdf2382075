// Reading weather files in the EPW format: the comma-separated text with eight header lines
// (LOCATION, DESIGN CONDITIONS, TYPICAL/EXTREME PERIODS, GROUND TEMPERATURES, HOLIDAYS/DAYLIGHT
// SAVINGS, two COMMENTS lines, DATA PERIODS) and then one record per interval, each record's
// hour ending at its time (hour 1 is 00:00 to 01:00). Only the fields a plant model uses are kept:
// dry bulb, dew point, relative humidity, station pressure, the three solar fields, wind speed and
// total sky cover. A UTF-8 byte-order mark and CRLF line ends are accepted; a value at or above
// its field's missing marker (99.9 °C, 999 %, 999999 Pa, ...) or an empty field is filled by
// linear interpolation between its valid neighbours, with one warning per field giving the count;
// a malformed record is refused with its file and line.
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vornax::weather {

struct WeatherError : std::runtime_error {
  WeatherError(const std::string& what, int line) : std::runtime_error(what), line(line) {}
  int line;  // from 1 in the file; 0 when the fault is not on one line
};

struct Location {
  std::string city, region, country, source, wmo;
  double latitude_deg = 0.0;   // north positive
  double longitude_deg = 0.0;  // east positive
  double timeZone_h = 0.0;     // from UTC
  double elevation_m = 0.0;
};

// The design-conditions line as the file gives it: the fields after each keyword, in the order of
// the ASHRAE climatic design tables (Handbook Fundamentals 2009, ch. 14); std::nullopt where a
// field is empty or not a number.
struct DesignConditions {
  std::string source;  // "Climate Design Data 2009 ASHRAE Handbook", or ""
  std::vector<std::optional<double>> heating, cooling, extremes;
  bool empty() const { return heating.empty() && cooling.empty(); }
};

// Positions of the design-condition fields used here, counted from the field after the keyword.
inline constexpr int kHeatingDryBulb996 = 1;
inline constexpr int kHeatingDryBulb990 = 2;
inline constexpr int kHeatingWindSpeed996 = 13;  // mean wind speed coincident with the 99.6 %
inline constexpr int kCoolingDailyRange = 1;     // mean daily range of the hottest month, K
inline constexpr int kCoolingDryBulb004 = 2;     // then its mean coincident wet bulb; 1 %, 2 %
inline constexpr int kCoolingWetBulb004 = 8;     // evaporation: then its mean coincident dry bulb
inline constexpr int kCoolingWindSpeed004 = 14;  // mean wind speed coincident with the 0.4 %

struct GroundTemperatures {
  double depth_m = 0.0;
  std::array<double, 12> monthly_C{};
};

// The fields kept from each record, in this order in EpwFile::values.
enum Field : int {
  DryBulb,
  DewPoint,
  RelativeHumidity,
  Pressure_Pa,
  GlobalHorizontal,
  DirectNormal,
  DiffuseHorizontal,
  WindSpeed,
  SkyCover,
  kFieldCount
};

struct FieldInfo {
  const char* name;  // the column name models use
  int position;      // field number in a record, from 1
  double missingAt;  // values at or above it are missing
  const char* unit;
};
const FieldInfo& fieldInfo(int field);

struct EpwFile {
  std::string name;  // the path as given, for messages
  Location location;
  DesignConditions design;
  std::vector<GroundTemperatures> ground;
  bool leapYearObserved = false;  // as the holidays line states it
  int recordsPerHour = 1;
  // Per record: its month, day and hour (1 to 24), the line it stands on.
  std::vector<int> month, day, hour, line;
  std::array<std::vector<double>, kFieldCount> values;
  // One per field that had missing values: "site.epw: dry_bulb: 3 missing values ... filled".
  std::vector<std::string> warnings;
  // When the file gives no relative humidity at all, it follows from the dry bulb and dew point.
  bool relativeHumidityAbsent = false;
  bool hasLeapDay() const;
  std::size_t recordCount() const { return month.size(); }
};

// Throws WeatherError naming the file, the line and what is wrong.
EpwFile readEpw(const std::string& path);
EpwFile parseEpw(const std::string& text, const std::string& nameForMessages);

// Days in a month, February with 29 when `leap`.
int daysInMonth(int month, bool leap);

// The pressure of the standard atmosphere at an elevation, ASHRAE Handbook Fundamentals (2017),
// ch. 1, eq. 3 [kPa].
double standardPressure_kPa(double elevation_m);

}  // namespace vornax::weather
