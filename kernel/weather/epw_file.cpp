// Reading EPW weather files: the header lines, the records, and the filling of missing values.
#include "kernel/weather/epw_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kernel/air/psychrometrics.h"
#include "kernel/data/number_text.h"

namespace vornax::weather {

// ASHRAE Handbook Fundamentals (2017), ch. 1, eq. 3.
double standardPressure_kPa(double elevation_m) {
  // The base stays positive only below about 44 300 m; location() refuses elevations above 9000 m
  // well before that. At 1000 m: 1 - 0.0225577 = 0.97744, to the power 5.2559 is 0.8870, so about
  // 89.9 kPa.
  return 101.325 * std::pow(1.0 - 2.25577e-5 * elevation_m, 5.2559);
}

namespace {

// Field numbers and missing markers of the EPW data dictionary.
constexpr FieldInfo kFields[kFieldCount] = {
    {"dry_bulb", 7, 99.9, "°C"},
    {"dew_point", 8, 99.9, "°C"},
    {"relative_humidity", 9, 999.0, "%"},
    {"pressure", 10, 999999.0, "Pa"},
    {"global_horizontal", 14, 9999.0, "Wh/m²"},
    {"direct_normal", 15, 9999.0, "Wh/m²"},
    {"diffuse_horizontal", 16, 9999.0, "Wh/m²"},
    {"wind_speed", 22, 999.0, "m/s"},
    {"sky_cover", 23, 99.0, "tenths"},
};
constexpr int kRecordFields = 23;  // through total sky cover, the last field kept
constexpr int kHeaderLines = 8;
constexpr int kMaxRecordsPerHour = 60;

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// The result has at least one field, even for an empty line, so fields[0] can be read without a
// test. Empty fields keep their place: "a,,b" gives three, and a comma at the end adds an empty
// last one.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    // After the last comma `comma` is npos, and the huge count comma - start is cut by substr to
    // the rest of the line.
    fields.push_back(trim(std::string_view(line).substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

std::string upper(std::string text) {
  // toupper is undefined for negative values, which a plain char can hold for UTF-8 bytes, hence
  // the cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// For fields where a bad number is either tolerated or reported in the caller's own words; the
// kind of fault is dropped.
std::optional<double> optionalNumber(const std::string& text) {
  double value = 0.0;
  if (data::parseFiniteNumber(text, value) != data::NumberFault::None) return std::nullopt;
  return value;
}

// Holds the state of one pass over one text. parse() moves the result out at the end, so an object
// serves for one call.
class Parser {
 public:
  explicit Parser(const std::string& name) { file_.name = name; }

  EpwFile parse(const std::string& text) {
    std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // UTF-8 byte-order mark
    bool haveLocation = false;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      // Counted before blank lines are skipped, so the number in a message is that of the line in
      // the file.
      ++lineNumber_;
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (trim(line).empty()) continue;
      std::vector<std::string> fields = splitFields(line);
      // Header lines are recognised only until the first record; after it a line starting with a
      // word goes to record() and is refused there unless it has the form of a record.
      if (!records_ && isHeader(fields[0])) {
        haveLocation |= header(fields);
        continue;
      }
      if (!haveLocation) fail("an EPW file begins with its LOCATION line", "LOCATION,City,...");
      records_ = true;
      record(fields);
    }
    if (!haveLocation) fail0("an EPW file begins with its LOCATION line; this one has none");
    if (file_.recordCount() == 0) fail0("the file has its header but no weather records");
    // Done after the last record, because a gap needs the valid value after it and an absent
    // pressure needs the elevation.
    fillMissing();
    return std::move(file_);
  }

 private:
  [[noreturn]] void fail(const std::string& what, const std::string& expected) const {
    throw WeatherError(
        fmt::format("{}:{}: {} (expected: {})", file_.name, lineNumber_, what, expected),
        lineNumber_);
  }
  [[noreturn]] void fail0(const std::string& what) const {
    throw WeatherError(fmt::format("{}: {}", file_.name, what), 0);
  }

  // A record starts with its year, a number, and a header line with a keyword. An empty first
  // field counts as a record.
  static bool isHeader(const std::string& first) {
    return !first.empty() && !optionalNumber(first).has_value();
  }

  // True for the LOCATION line.
  bool header(const std::vector<std::string>& fields) {
    // Four lines beyond the usual eight are let through, so the 13th is refused. This ends the
    // reading of a text that is not an EPW file early, with a clear message.
    if (++headerLines_ > kHeaderLines + 4) {
      fail(fmt::format("'{}' is neither a header line nor a record", fields[0].substr(0, 40)),
           "a record starting with its year");
    }
    const std::string keyword = upper(fields[0]);
    // location() returns nothing; the comma operator runs it and then yields true.
    if (keyword == "LOCATION") return location(fields), true;
    if (keyword == "DESIGN CONDITIONS") designConditions(fields);
    if (keyword == "GROUND TEMPERATURES") groundTemperatures(fields);
    if (keyword == "HOLIDAYS/DAYLIGHT SAVINGS" && fields.size() > 1) {
      file_.leapYearObserved = upper(fields[1]).starts_with("Y");
    }
    // The count must be known before the first record, since checkSequence() relies on it. Without
    // this line it stays at 1.
    if (keyword == "DATA PERIODS" && fields.size() > 2) dataPeriods(fields);
    return false;
  }

  void location(const std::vector<std::string>& f) {
    // The keyword is f[0], so ten fields give the texts f[1] to f[5] and the four numbers f[6] to
    // f[9].
    if (f.size() < 10) {
      fail(fmt::format("the LOCATION line has {} fields, not 10", f.size()),
           "LOCATION,city,region,country,source,WMO,latitude,longitude,time zone,elevation");
    }
    Location& l = file_.location;
    l.city = f[1], l.region = f[2], l.country = f[3], l.source = f[4], l.wmo = f[5];
    const char* names[] = {"latitude", "longitude", "time zone", "elevation"};
    double* targets[] = {&l.latitude_deg, &l.longitude_deg, &l.timeZone_h, &l.elevation_m};
    for (int i = 0; i < 4; ++i) {
      const auto value = optionalNumber(f[6 + static_cast<std::size_t>(i)]);
      if (!value) {
        fail(fmt::format("the {} '{}' is not a number", names[i], f[6 + static_cast<size_t>(i)]),
             "decimal degrees, hours from UTC and metres");
      }
      *targets[i] = *value;
    }
    if (std::fabs(l.latitude_deg) > 90 || std::fabs(l.longitude_deg) > 180 ||
        l.elevation_m < -1000 || l.elevation_m > 9000) {
      fail("the latitude, longitude or elevation is out of range",
           "latitude -90 to 90, longitude -180 to 180, elevation -1000 to 9000 m");
    }
  }

  // A keyword selects the list that the following fields go to; fields before the first keyword
  // are dropped. For "HEATING,1,-5.2" heating[0] is 1 and heating[1], the place
  // kHeatingDryBulb996, is -5.2.
  void designConditions(const std::vector<std::string>& f) {
    DesignConditions& d = file_.design;
    if (f.size() > 2) d.source = f[2];
    std::vector<std::optional<double>>* target = nullptr;
    for (std::size_t i = 3; i < f.size(); ++i) {
      const std::string keyword = upper(f[i]);
      if (keyword == "HEATING") {
        target = &d.heating;
      } else if (keyword == "COOLING") {
        target = &d.cooling;
      } else if (keyword == "EXTREMES") {
        target = &d.extremes;
      } else if (target) {
        // An empty field is stored as nullopt rather than left out, as the kHeating... and
        // kCooling... positions would otherwise shift.
        target->push_back(optionalNumber(f[i]));
      }
    }
  }

  void groundTemperatures(const std::vector<std::string>& f) {
    const auto count = f.size() > 1 ? optionalNumber(f[1]) : std::nullopt;
    // The range is tested before the cast to an unsigned size. Each depth takes 16 fields after
    // the first two: 3 depths need 2 + 48 = 50. A count of 0 passes and adds no depth.
    if (!count || *count < 0 || *count > 20 || f.size() < 2 + 16 * static_cast<size_t>(*count)) {
      fail("the GROUND TEMPERATURES line does not hold the depths it announces",
           "a count, then per depth: depth, conductivity, density, specific heat, 12 months");
    }
    for (int layer = 0; layer < static_cast<int>(*count); ++layer) {
      const std::size_t at = 2 + 16 * static_cast<std::size_t>(layer);
      GroundTemperatures g;
      // An unreadable depth becomes 0, while an unreadable monthly temperature below is an error.
      g.depth_m = optionalNumber(f[at]).value_or(0.0);
      for (std::size_t m = 0; m < 12; ++m) {
        const auto value = optionalNumber(f[at + 4 + m]);
        if (!value)
          fail(fmt::format("ground temperature '{}' is not a number", f[at + 4 + m]), "°C");
        g.monthly_C[m] = *value;
      }
      file_.ground.push_back(g);
    }
  }

  void dataPeriods(const std::vector<std::string>& f) {
    const auto perHour = optionalNumber(f[2]);
    // The floor test refuses fractions such as 1.5, which the cast below would silently cut to 1.
    if (!perHour || *perHour < 1 || *perHour > kMaxRecordsPerHour ||
        *perHour != std::floor(*perHour)) {
      fail(fmt::format("'{}' records per hour", f[2]), "a whole number from 1 to 60");
    }
    file_.recordsPerHour = static_cast<int>(*perHour);
  }

  int wholeField(const std::vector<std::string>& f, int position, const char* what, int lo,
                 int hi) const {
    // `position` counts from 1, as in the messages. The caller must have checked that the line has
    // that many fields.
    const auto value = optionalNumber(f[static_cast<std::size_t>(position - 1)]);
    if (!value || *value != std::floor(*value) || *value < lo || *value > hi) {
      fail(fmt::format("the {} '{}' (field {}) is not a whole number from {} to {}", what,
                       f[static_cast<std::size_t>(position - 1)], position, lo, hi),
           "year,month,day,hour,minute,flags,dry bulb,...");
    }
    return static_cast<int>(*value);
  }

  void record(const std::vector<std::string>& f) {
    // Tested first, because the fields below are read by position without another check. Fields
    // after the 23rd are ignored.
    if (f.size() < kRecordFields) {
      fail(fmt::format("a record of {} fields; it needs at least {} (through total sky cover)",
                       f.size(), kRecordFields),
           "35 comma-separated fields");
    }
    const int month = wholeField(f, 2, "month", 1, 12);
    // February 29 is accepted whatever the year; the year in field 1 is not read.
    const int day = wholeField(f, 3, "day", 1, daysInMonth(month, true));
    const int hour = wholeField(f, 4, "hour", 1, 24);
    // Must come before the push_back calls below, as it compares this record with the last one
    // stored.
    checkSequence(month, day, hour);
    for (int k = 0; k < kFieldCount; ++k) {
      const FieldInfo& info = kFields[k];
      const std::string& text = f[static_cast<std::size_t>(info.position - 1)];
      // Starting from the missing marker makes fillField() treat an empty field like one that
      // holds the marker. Text that is not a number is refused instead.
      double value = info.missingAt;  // an empty field is missing
      if (!text.empty()) {
        if (const data::NumberFault fault = data::parseFiniteNumber(text, value);
            fault != data::NumberFault::None) {
          fail(fmt::format("field {} ({}): {}", info.position, info.name,
                           data::describeNumberFault(fault, text)),
               fmt::format("a number in {}, or {} for a missing value", info.unit, info.missingAt));
        }
      }
      // Every kept field gets one value per record, so all the vectors stay as long as
      // file_.month.
      file_.values[static_cast<std::size_t>(k)].push_back(value);
    }
    file_.month.push_back(month);
    file_.day.push_back(day);
    file_.hour.push_back(hour);
    file_.line.push_back(lineNumber_);
  }

  // Records follow one another hour by hour, `recordsPerHour` to each hour; the year may wrap
  // from December 31 to January 1, and February 29 may stand between the 28th and March 1.
  void checkSequence(int month, int day, int hour) {
    const std::size_t n = file_.recordCount();
    // The first record may stand at any date and hour; only the steps after it are checked.
    if (n == 0) {
      inHour_ = 1;
      return;
    }
    const int pm = file_.month.back(), pd = file_.day.back(), ph = file_.hour.back();
    // Another record of the same hour. With 4 records per hour inHour_ goes from 1 to 4, and a
    // fifth falls through to the error below.
    if (month == pm && day == pd && hour == ph && inHour_ < file_.recordsPerHour) {
      ++inHour_;
      return;
    }
    bool follows = false;
    // A new hour may start only when the previous one is full; otherwise a record within the hour
    // is missing.
    if (inHour_ == file_.recordsPerHour) {
      if (ph < 24) {
        follows = month == pm && day == pd && hour == ph + 1;
      } else if (hour == 1) {
        const bool nextDay = month == pm && day == pd + 1 && day <= daysInMonth(pm, true);
        // pm % 12 + 1 turns December (12) into January (1). After February 28 hour 24, both
        // February 29 and March 1 are accepted.
        const bool nextMonth = day == 1 && (month == pm % 12 + 1) &&
                               (pd == daysInMonth(pm, true) || (pm == 2 && pd == 28));
        follows = nextDay || nextMonth;
      }
    }
    if (!follows) {
      fail(fmt::format("the record of {}/{} hour {} follows {}/{} hour {}: records must follow "
                       "one another hour by hour ({} to an hour), so one is missing, repeated or "
                       "out of order",
                       month, day, hour, pm, pd, ph, file_.recordsPerHour),
           fmt::format("{}/{} hour {}", pm, pd, ph % 24 + 1));
    }
    inHour_ = 1;
  }

  void fillMissing() {
    // The order of the Field enum matters: the dry bulb is complete before an absent dew point is
    // computed from it, and the dew point is dealt with before the relative humidity, whose values
    // it may need.
    for (int k = 0; k < kFieldCount; ++k) fillField(k);
  }

  void fillField(int k) {
    const FieldInfo& info = kFields[k];
    std::vector<double>& v = file_.values[static_cast<std::size_t>(k)];
    const auto missing = [&](double x) { return x >= info.missingAt; };
    // Counted before filling, for the warning, and to send a field without a single valid value to
    // fillAbsentField().
    const auto count = std::count_if(v.begin(), v.end(), missing);
    if (count == 0) return;
    if (static_cast<std::size_t>(count) == v.size()) {
      fillAbsentField(k);
      return;
    }
    std::size_t previous = v.size();  // the last valid index, or none
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (missing(v[i])) continue;
      const std::size_t gapStart = previous == v.size() ? 0 : previous + 1;
      // With 10, missing, missing, 16 the gap becomes 10 + 6 * 1/3 = 12 and 10 + 6 * 2/3 = 14. A
      // gap at the start has no earlier value and takes the first valid one.
      for (std::size_t j = gapStart; j < i; ++j) {
        v[j] = previous == v.size()
                   ? v[i]
                   : v[previous] + (v[i] - v[previous]) * static_cast<double>(j - previous) /
                                       static_cast<double>(i - previous);
      }
      previous = i;
    }
    // A gap at the end repeats the last valid value. `previous` is a real index here, since at
    // least one value is valid.
    for (std::size_t j = previous + 1; j < v.size(); ++j) v[j] = v[previous];
    file_.warnings.push_back(
        fmt::format("{}: {}: {} missing value{} (empty, or {} and above) filled by linear "
                    "interpolation between the valid values on either side",
                    file_.name, info.name, count, count == 1 ? "" : "s", info.missingAt));
  }

  // A field with no valid value at all: the dry bulb cannot be made up; the dew point follows
  // from the relative humidity, the pressure from the elevation; the rest are taken as 0.
  void fillAbsentField(int k) {
    std::vector<double>& v = file_.values[static_cast<std::size_t>(k)];
    const char* name = kFields[k].name;
    std::string how;
    if (k == DryBulb) {
      fail0("dry_bulb: every value is missing (99.9 or empty), so the file holds no weather");
    } else if (k == Pressure_Pa) {
      const double p = standardPressure_kPa(file_.location.elevation_m) * 1000.0;
      std::fill(v.begin(), v.end(), p);
      how = fmt::format("taken as the standard atmosphere at the elevation of {} m, {:.0f} Pa",
                        file_.location.elevation_m, p);
    } else if (k == RelativeHumidity) {
      // The column keeps its missing markers; the flag tells deriveTable() to use the relative
      // humidity of the computed state instead.
      file_.relativeHumidityAbsent = true;
      how = "found from the dry bulb and the dew point";
    } else if (k == DewPoint) {
      dewPointFromRelativeHumidity();
      how = "found from the dry bulb and the relative humidity";
    } else {
      std::fill(v.begin(), v.end(), 0.0);
      how = "taken as 0";
    }
    file_.warnings.push_back(
        fmt::format("{}: {}: every value is missing; {}", file_.name, name, how));
  }

  void dewPointFromRelativeHumidity() {
    const auto& rh = file_.values[RelativeHumidity];
    // 999.0 must equal the missing marker of relative_humidity in kFields.
    if (file_.relativeHumidityAbsent ||
        !std::any_of(rh.begin(), rh.end(), [](double x) { return x < 999.0; })) {
      fail0(
          "dew_point and relative_humidity: every value of both is missing, so the file gives "
          "no humidity");
    }
    // The later pass over this column then finds nothing missing, so its warning is given only
    // once.
    fillField(RelativeHumidity);  // first its own gaps
    auto& dp = file_.values[DewPoint];
    for (std::size_t i = 0; i < dp.size(); ++i) {
      // Slot 0 is the pressure in atm, 1 the dry bulb, 3 the relative humidity as a fraction; the
      // dew point comes back in slot 4. The pressure column is filled later and may still hold
      // markers, so 1 atm is used. A humidity of 104 % counts as 1.0.
      double slots[9] = {1.0, file_.values[DryBulb][i], 0, std::clamp(rh[i] / 100.0, 0.0, 1.0)};
      dp[i] = air::evaluate(2, slots) == air::Status::Ok ? slots[4] : file_.values[DryBulb][i];
    }
  }

  EpwFile file_;
  int lineNumber_ = 0;
  int headerLines_ = 0;
  // Records stored so far for the hour of the last record.
  int inHour_ = 0;
  bool records_ = false;
};

}  // namespace

const FieldInfo& fieldInfo(int field) {
  return kFields[field];
}

// `month` must be 1 to 12; it indexes the table unchecked.
int daysInMonth(int month, bool leap) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Looks at the records themselves, not at what the holidays line states in leapYearObserved.
bool EpwFile::hasLeapDay() const {
  for (std::size_t i = 0; i < month.size(); ++i) {
    if (month[i] == 2 && day[i] == 29) return true;
  }
  return false;
}

EpwFile parseEpw(const std::string& text, const std::string& nameForMessages) {
  return Parser(nameForMessages).parse(text);
}

EpwFile readEpw(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports a failure as false instead of throwing a filesystem_error, so
  // callers get a WeatherError.
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw WeatherError(fmt::format("cannot read the weather file '{}': {}", path,
                                   std::filesystem::exists(path, ec) ? "it is not a regular file"
                                                                     : "it does not exist"),
                       0);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw WeatherError(fmt::format("cannot read the weather file '{}'", path), 0);
  std::ostringstream text;
  // An empty file gives an empty text, which the parser refuses for its lack of a LOCATION line.
  text << in.rdbuf();
  return parseEpw(text.str(), path);
}

}  // namespace vornax::weather
