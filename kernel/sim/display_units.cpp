// The unit table: every unit a value may be shown in, by quantity, with its size in the model's
// unit of that quantity (the first of each quantity). Codes reach it through their unit in
// docs/units.md.
#include "kernel/sim/display_units.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vornax::sim {

namespace {

// Converts values between units of one quantity through a single table, where each entry holds the
// scale and offset that lead to the model's unit. Lookups return pointers into that table, so two
// equal pointers mean the same unit, and a conversion is composed from two entries. Unit codes are
// first turned into their unit through the separate code table. The order of the entries matters:
// a symbol looked up without a quantity gives its first entry. The last part scans expression text
// for numbers written with a unit and words the advice on how to write them.
enum class Quantity {
  Temperature,
  TemperatureDifference,
  Pressure,
  MassFlow,
  Power,
  Energy,
  Mass,
  SpecificEnthalpy,
  Ratio,
  LossCoefficient,
};

// In the model's unit of the quantity: model = shown · scale + offset.
struct KnownUnit {
  const char* symbol;
  Quantity quantity;
  double scale;
  // Added after scaling, so it is in the model's unit: 212 °F gives 212 · 5/9 − 32 · 5/9 = 100 °C.
  double offset;
};

// The model's unit of each quantity first. A temperature difference comes before a temperature so
// that a bare "K" given as the unit of an expression reads as a difference.
constexpr KnownUnit kUnits[] = {
    {"K", Quantity::TemperatureDifference, 1.0, 0.0},
    {"°C", Quantity::Temperature, 1.0, 0.0},
    {"K", Quantity::Temperature, 1.0, -273.15},
    {"°F", Quantity::Temperature, 5.0 / 9.0, -32.0 * 5.0 / 9.0},
    {"kPa", Quantity::Pressure, 1.0, 0.0},
    {"Pa", Quantity::Pressure, 1e-3, 0.0},
    {"bar", Quantity::Pressure, 100.0, 0.0},
    {"MPa", Quantity::Pressure, 1000.0, 0.0},
    {"atm", Quantity::Pressure, 101.325, 0.0},
    {"psi", Quantity::Pressure, 6.894757293168361, 0.0},
    {"kg/h", Quantity::MassFlow, 1.0, 0.0},
    {"kg/s", Quantity::MassFlow, 3600.0, 0.0},
    {"t/h", Quantity::MassFlow, 1000.0, 0.0},
    {"kJ/h", Quantity::Power, 1.0, 0.0},
    {"W", Quantity::Power, 3.6, 0.0},
    {"kW", Quantity::Power, 3600.0, 0.0},
    {"MW", Quantity::Power, 3.6e6, 0.0},
    {"MJ/h", Quantity::Power, 1e3, 0.0},
    {"GJ/h", Quantity::Power, 1e6, 0.0},
    {"kJ", Quantity::Energy, 1.0, 0.0},
    {"MJ", Quantity::Energy, 1e3, 0.0},
    {"GJ", Quantity::Energy, 1e6, 0.0},
    {"Wh", Quantity::Energy, 3.6, 0.0},
    {"kWh", Quantity::Energy, 3600.0, 0.0},
    {"MWh", Quantity::Energy, 3.6e6, 0.0},
    {"GWh", Quantity::Energy, 3.6e9, 0.0},
    {"kg", Quantity::Mass, 1.0, 0.0},
    {"t", Quantity::Mass, 1000.0, 0.0},
    {"kJ/kg", Quantity::SpecificEnthalpy, 1.0, 0.0},
    {"J/kg", Quantity::SpecificEnthalpy, 1e-3, 0.0},
    {"MJ/kg", Quantity::SpecificEnthalpy, 1e3, 0.0},
    {"-", Quantity::Ratio, 1.0, 0.0},
    {"%", Quantity::Ratio, 0.01, 0.0},
    {"kJ/(h·K)", Quantity::LossCoefficient, 1.0, 0.0},
    {"W/K", Quantity::LossCoefficient, 3.6, 0.0},
    {"kW/K", Quantity::LossCoefficient, 3600.0, 0.0},
};

// The words used in messages. The switch has no default, so a compiler that checks enum switches
// can report a quantity added without a name.
const char* nameOf(Quantity q) {
  switch (q) {
    case Quantity::Temperature:
      return "temperature";
    case Quantity::TemperatureDifference:
      return "temperature difference";
    case Quantity::Pressure:
      return "pressure";
    case Quantity::MassFlow:
      return "mass flow";
    case Quantity::Power:
      return "power";
    case Quantity::Energy:
      return "energy";
    case Quantity::Mass:
      return "mass";
    case Quantity::SpecificEnthalpy:
      return "specific enthalpy";
    case Quantity::Ratio:
      return "ratio";
    case Quantity::LossCoefficient:
      return "loss coefficient";
  }
  return "quantity";
}

// Matches the symbol exactly, case included, and returns the first entry: "K" gives the
// temperature difference here. Null when no entry has the symbol.
const KnownUnit* find(std::string_view symbol) {
  for (const KnownUnit& u : kUnits) {
    if (symbol == u.symbol) return &u;
  }
  return nullptr;
}

// Tells apart entries that share a symbol: with Quantity::Temperature, "K" gives the entry whose
// offset is -273.15.
const KnownUnit* find(std::string_view symbol, Quantity quantity) {
  for (const KnownUnit& u : kUnits) {
    if (u.quantity == quantity && symbol == u.symbol) return &u;
  }
  return nullptr;
}

// The unit a base (code or unit) stands for.
std::string unitOf(std::string_view base) {
  // Text found in the code table is read as a code first; anything else passes through unchanged,
  // whether or not it is a known unit.
  return isUnitCode(base) ? unitOfCode(base) : std::string(base);
}

std::string listOf(Quantity quantity) {
  std::string text;
  for (const KnownUnit& u : kUnits) {
    if (u.quantity == quantity) text += (text.empty() ? "" : ", ") + std::string(u.symbol);
  }
  return text;
}

// shown = model · (1/scale) − offset/scale, from the model's unit to `to`; then composed with the
// step from `from` to the model's unit.
Conversion between(const KnownUnit& from, const KnownUnit& to) {
  // Both units must be of one quantity, which is not checked here. From °F to K the scale is 5/9
  // and the offset -17.78 + 273.15 = 255.37, so 32 °F becomes 273.15 K.
  return {from.scale / to.scale, (from.offset - to.offset) / to.scale};
}

// A rate added here also needs its integral in integralOf, which takes everything but power for a
// mass flow.
bool isRate(Quantity q) {
  return q == Quantity::Power || q == Quantity::MassFlow;
}

// The unit of the integral of a rate shown in `shown`: the energy or mass unit of the same size
// times an hour, else the model's unit.
const KnownUnit& integralOf(const KnownUnit& shown) {
  const Quantity integral = shown.quantity == Quantity::Power ? Quantity::Energy : Quantity::Mass;
  const KnownUnit* fallback = nullptr;
  for (const KnownUnit& u : kUnits) {
    if (u.quantity != integral) continue;
    if (!fallback) fallback = &u;
    // Exact comparison works because matching units carry the same constant: MW and MWh are both
    // 3.6e6. For kg/s (3600) no mass unit matches, so the result is kg.
    if (u.scale == shown.scale) return u;
  }
  // Not null, since both energy and mass have entries in the table.
  return *fallback;
}

}  // namespace

// The rows are built on the first call and live until the program ends, so callers may keep the
// reference.
const std::vector<UnitCodeRow>& unitCodeTable() {
  static const std::vector<UnitCodeRow> rows = {
#include "kernel/unit_codes.inc"
  };
  return rows;
}

bool isUnitCode(std::string_view code) {
  const auto& rows = unitCodeTable();
  return std::any_of(rows.begin(), rows.end(),
                     [code](const UnitCodeRow& row) { return code == row.code; });
}

std::string unitOfCode(std::string_view code) {
  if (code.empty() || code == "-") return "-";
  for (const UnitCodeRow& row : unitCodeTable()) {
    if (code == row.code) return row.unit;
  }
  // The result alone does not show whether the code was found; callers that need to know ask
  // isUnitCode.
  return std::string(code);
}

// Sets either the unit or the message with its fix. The base fixes the quantity, and the requested
// symbol is then looked up within that quantity.
UnitChoice chooseDisplayUnit(std::string_view base, std::string_view requested) {
  const std::string baseUnit = base.empty() ? "-" : unitOf(base);
  const KnownUnit* from = find(baseUnit);
  UnitChoice choice;
  if (!from) {
    // A label outside the unit table can still be shown as itself, with convertible left false and
    // no conversion.
    if (requested.empty() || requested == baseUnit) {
      choice.unit = DisplayUnit{baseUnit, {}, false, false, "", {}};
      return choice;
    }
    choice.message = fmt::format("the values are in '{}', which cannot be converted to '{}'",
                                 baseUnit, requested);
    choice.fix =
        "give the unit code or unit of the values (e.g. computed_in: PW1), or leave out "
        "the unit to show";
    return choice;
  }
  // Searching within the base's quantity lets °C values be shown in K as temperatures: 25 °C
  // becomes 298.15 K, where the first "K" entry would be a difference.
  const KnownUnit* to = requested.empty() ? from : find(requested, from->quantity);
  if (!to) {
    // Looks through all quantities just to choose the message: a known unit of the wrong quantity,
    // or an unknown symbol.
    const KnownUnit* other = find(requested);
    choice.message =
        other ? fmt::format("'{}' is a unit of {}, but the values are a {} in {}", requested,
                            nameOf(other->quantity), nameOf(from->quantity), baseUnit)
              : fmt::format("'{}' is not a unit vornax knows", requested);
    choice.fix =
        fmt::format("use a unit of {}: {}", nameOf(from->quantity), listOf(from->quantity));
    return choice;
  }
  DisplayUnit unit{to->symbol, between(*from, *to), true, isRate(to->quantity), "", {}};
  if (unit.rate) {
    const KnownUnit& integral = integralOf(*to);
    unit.integralUnit = integral.symbol;
    // Goes from base unit · h straight to the integral's unit. For kg/s shown in t/h the integral
    // is in t, and the factor is 3600 / 1000 = 3.6. Rates have no offset in the table, hence the
    // zero.
    unit.integralConversion = {from->scale / integral.scale, 0.0};
  }
  choice.unit = unit;
  return choice;
}

std::optional<Conversion> conversionBetweenCodes(std::string_view from, std::string_view to) {
  // Needed because unitOfCode returns unknown text unchanged: without this check a bare unit such
  // as "kPa" would pass as a code.
  if (!isUnitCode(from) || !isUnitCode(to)) return std::nullopt;
  const KnownUnit* source = find(unitOfCode(from));
  if (!source || source->quantity == Quantity::Ratio) return std::nullopt;
  const KnownUnit* target = find(unitOfCode(to), source->quantity);
  // A target of another quantity is null here; the same pointer means both codes share one unit
  // and nothing needs converting.
  if (!target || target == source) return std::nullopt;
  return between(*source, *target);
}

// Gives the name without a factor. For kg/s it is "kg", although 1 kg/s over an hour is 3600 kg;
// integralOfShown supplies that factor.
std::string integralUnitOf(std::string_view base) {
  const KnownUnit* unit = find(unitOf(base));
  if (!unit || !isRate(unit->quantity)) return "";
  return integralOf(*unit).symbol;
}

std::optional<IntegralUnit> integralOfShown(std::string_view shown) {
  const KnownUnit* unit = find(unitOf(shown));
  if (!unit || !isRate(unit->quantity)) return std::nullopt;
  const KnownUnit& integral = integralOf(*unit);
  return IntegralUnit{integral.symbol, unit->scale / integral.scale};
}

// Takes a unit and does not resolve codes. "°C" lists °C, K and °F, while "K" is found as a
// difference and lists K alone.
std::vector<std::string> unitsLike(std::string_view unit) {
  const KnownUnit* known = find(unit);
  std::vector<std::string> units;
  if (!known) return units;
  for (const KnownUnit& u : kUnits) {
    if (u.quantity == known->quantity) units.push_back(u.symbol);
  }
  return units;
}

// Tries every entry and keeps the longest symbol that fits, then pairs it with the first entry of
// its quantity as the model's unit.
std::optional<UnitInText> unitAtStart(std::string_view text) {
  const KnownUnit* longest = nullptr;
  for (const KnownUnit& u : kUnits) {
    const std::string_view symbol(u.symbol);
    if (!text.starts_with(symbol)) continue;
    // "kg" must not match the start of "kgx"; a unit ends where a name would not go on.
    const char next = text.size() > symbol.size() ? text[symbol.size()] : ' ';
    const bool nameGoesOn =
        std::isalnum(static_cast<unsigned char>(next)) || next == '_' || next == '.';
    if (nameGoesOn) continue;
    // Both "kJ" and "kJ/kg" fit the text "kJ/kg", as '/' does not continue a name, so the length
    // decides. The strict comparison keeps the earlier of two equal symbols, which makes "K" a
    // difference.
    if (!longest || symbol.size() > std::string_view(longest->symbol).size()) longest = &u;
  }
  if (!longest) return std::nullopt;
  // Found in every case, because the matched entry itself belongs to the quantity.
  const KnownUnit* model = nullptr;
  for (const KnownUnit& u : kUnits) {
    if (u.quantity == longest->quantity) {
      model = &u;
      break;
    }
  }
  return UnitInText{
      std::string_view(longest->symbol).size(), model->symbol, {longest->scale, longest->offset}};
}

namespace {
// The point counts as part of a name, so digits after it, as in "tank.2", do not start a number.
bool isNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// The length of the number at the start of `text` (digits, a point, an exponent), or 0.
std::size_t numberLength(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
    ++i;
  // A run of points ("..", "1.2.3") is no number the parser would take.
  const std::string_view run = text.substr(0, i);
  if (run.find_first_of("0123456789") == std::string_view::npos ||
      std::count(run.begin(), run.end(), '.') > 1) {
    return 0;
  }
  // The exponent is taken only when a digit follows it: "1.5e-3" has length 6, while "3e" stays at
  // length 1.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const std::size_t digits = j;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
    if (j > digits) i = j;
  }
  return i;
}

std::string howToWrite(const std::string& number, const std::string& unit, const UnitInText& found,
                       const std::string& written) {
  // strtod, not stod: "1e999" reads as infinity rather than throwing out of the loader.
  const double value = std::strtod(number.c_str(), nullptr);
  const double converted = found.toModel(value);
  // Must come before the next check: "K" is found as a difference, whose model unit is also "K",
  // and the temperature reading would be lost. 300 K gives 26.85 as a temperature or 300 as a
  // difference.
  if (unit == "K") {
    return fmt::format(
        "write {:.6g} for {} as a temperature (°C), or {:.6g} for a temperature "
        "difference",
        value - 273.15, written, value);
  }
  // The number is repeated as it was written, without rounding or reformatting.
  if (unit == found.modelUnit) {
    return fmt::format("write {}: {} is the model's unit", number, unit);
  }
  std::string text =
      fmt::format("write {:.6g} for {} (in {})", converted, written, found.modelUnit);
  // The quantity alone does not tell which pressure unit the place expects, so both are given: 2
  // bar becomes 200, or 1.97385 in atm.
  if (found.modelUnit == "kPa") {
    text += fmt::format(", or {:.6g} for a psychrometric pressure in atm", converted / 101.325);
  }
  return text;
}
}  // namespace

// Walks the text and returns at the first number that unitAtStart finds a unit behind. A sign is
// not part of the number: "-5 bar" reports "5 bar" at position 1.
std::optional<NumberWithUnit> findNumberWithUnit(std::string_view expression) {
  for (std::size_t i = 0; i < expression.size(); ++i) {
    // Skips digits inside a name, so the 1 of "T1" is not taken for a number.
    if (i > 0 && isNameCharacter(expression[i - 1])) continue;
    const std::size_t length = numberLength(expression.substr(i));
    if (length == 0) continue;
    // Blanks before the unit are optional, and the reported text has one in any case: "10bar" is
    // quoted as "10 bar".
    std::size_t at = i + length;
    while (at < expression.size() && expression[at] == ' ') ++at;
    const auto unit = unitAtStart(expression.substr(at));
    if (!unit) {
      // Moves to the last character of the number; the loop's own step then goes past it.
      i += length - 1;
      continue;
    }
    const std::string number(expression.substr(i, length));
    const std::string symbol(expression.substr(at, unit->length));
    const std::string written = number + " " + symbol;
    return NumberWithUnit{static_cast<int>(i), written,
                          fmt::format("'{}': a number in an expression carries no unit; it is in "
                                      "the model's unit of its quantity",
                                      written),
                          howToWrite(number, symbol, *unit, written)};
  }
  return std::nullopt;
}

}  // namespace vornax::sim
