// The units a person reads: the unit of each unit code (from the code table of docs/units.md), the
// units a value may be shown in instead, and the conversions between them. Values inside the
// kernel stay in the units of their codes; a recorded value or summary value converts only where
// it is shown (results file, summary, period reports).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vornax::sim {

// The unit of a unit code ("°C" for "TE1"); "-" for "" and "-", and the code itself when the table
// does not have it.
std::string unitOfCode(std::string_view code);
bool isUnitCode(std::string_view code);

// The rows of the code table: code, unit, the units it may be shown in as the table lists them.
struct UnitCodeRow {
  const char* code;
  const char* unit;
  const char* shownIn;
};
const std::vector<UnitCodeRow>& unitCodeTable();

// shown = value · scale + offset.
struct Conversion {
  double scale = 1.0;
  double offset = 0.0;
  // The value itself when nothing changes (so that -0 stays -0).
  double operator()(double value) const {
    return scale == 1.0 && offset == 0.0 ? value : value * scale + offset;
  }
};

// How a value in some unit is shown.
struct DisplayUnit {
  std::string unit;  // what is shown: "MW"; the base unit when none was asked for
  Conversion conversion;
  bool convertible = false;  // the base unit is one the conversions know
  // A rate (power, heat, flow): its time integral is a quantity of its own, in `integralUnit`
  // ("MWh" for MW, "kg" for kg/h), reached from the integral of the base values (base unit · h)
  // by `integralConversion`.
  bool rate = false;
  std::string integralUnit;
  Conversion integralConversion;
};

// The outcome of asking for a unit: the display unit, or why it cannot be had and what fits.
struct UnitChoice {
  std::optional<DisplayUnit> unit;
  std::string message;
  std::string fix;
};

// `base` is a unit code, a unit ("kJ/h") or a free label ("-" or "" when none); `requested` the
// unit to show ("" for the base). A free label cannot be converted: asking for another unit then
// fails, and the label is shown as it is.
UnitChoice chooseDisplayUnit(std::string_view base, std::string_view requested);

// What turns a value in the unit of code `from` into the unit of code `to` ("PR4" atm into "PR2"
// kPa: · 101.325) when both are units of one quantity of different size or zero. std::nullopt for
// different quantities, for the same unit, for dimensionless codes (a humidity ratio is no
// relative humidity, though both are ratios) and for codes the table cannot convert.
std::optional<Conversion> conversionBetweenCodes(std::string_view from, std::string_view to);

// The unit of the time integral of values in `base` (a code or a unit): "kJ" for PW1, "kg" for
// kg/h; "" when `base` is not a rate.
std::string integralUnitOf(std::string_view base);

// The time integral of values shown in `shown` (a unit or a code), taken as shown · h, in the unit
// of its own: {"kWh", 1} for kW, {"kg", 3600} for kg/s. std::nullopt when `shown` is not a rate.
struct IntegralUnit {
  std::string unit;
  double factor = 1.0;
};
std::optional<IntegralUnit> integralOfShown(std::string_view shown);

// Every unit of the same quantity as `unit` ("kPa" -> kPa, Pa, bar, MPa, atm, psi); empty when
// the unit is not one the conversions know.
std::vector<std::string> unitsLike(std::string_view unit);

// A unit as written after a number in an expression ("bar" in "10 bar"), with what the number is
// in the model's units of that quantity: {"kPa", 1000} for 10 bar. std::nullopt when `text` starts
// with no known unit; `length` is how much of `text` the unit takes.
struct UnitInText {
  std::size_t length = 0;
  std::string modelUnit;
  Conversion toModel;
};
std::optional<UnitInText> unitAtStart(std::string_view text);

// The first number written with a unit in an expression ("4.0e6 kg/h", "10 bar"), with how to
// write it instead: expressions take plain numbers in the model's units.
struct NumberWithUnit {
  int position = 0;     // of the number, from 0
  std::string written;  // "10 bar"
  std::string message;
  std::string fix;
};
std::optional<NumberWithUnit> findNumberWithUnit(std::string_view expression);

}  // namespace vornax::sim
