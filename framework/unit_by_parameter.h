// Unit codes that depend on a parameter, the way ports depend on a count parameter: a descriptor's
// unit may name, after its usual code, the code it has instead when a parameter takes a value.
//
//   {"set_point", "TE1;p1=2:DM1", "..."}   // TE1; DM1 while parameter 1 (the mode) is 2
//
// The form is CODE, then any number of ";pN=V:CODE" (N the parameter from 1, V a whole number);
// the first alternative whose parameter has the value wins. The component declares the code its
// parameters give (vx::declare does), and the kernel shows and checks the same one, so the two
// cannot disagree. Header-only: the component library and the kernel both read descriptors.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct UnitAlternative {
  int parameter = 0;  // from 1
  long value = 0;
  std::string code;
};

struct UnitByParameter {
  std::string code;  // the usual one
  std::vector<UnitAlternative> alternatives;
};

namespace detail {
inline std::optional<long> wholeNumber(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

// "p1=2:DM1"
inline std::optional<UnitAlternative> alternative(std::string_view text) {
  const auto equals = text.find('=');
  const auto colon = text.find(':');
  if (text.size() < 2 || text[0] != 'p' || equals == std::string_view::npos ||
      colon == std::string_view::npos || colon < equals) {
    return std::nullopt;
  }
  const auto parameter = wholeNumber(text.substr(1, equals - 1));
  const auto value = wholeNumber(text.substr(equals + 1, colon - equals - 1));
  const std::string_view code = text.substr(colon + 1);
  if (!parameter || *parameter < 1 || !value || code.empty()) return std::nullopt;
  return UnitAlternative{static_cast<int>(*parameter), *value, std::string(code)};
}
}  // namespace detail

// The parts of a unit; std::nullopt when it has alternatives that are not of the form above. A
// plain code is a unit without alternatives.
inline std::optional<UnitByParameter> parseUnit(std::string_view unit) {
  UnitByParameter parsed;
  const auto first = unit.find(';');
  parsed.code = std::string(unit.substr(0, first));
  if (parsed.code.empty() && first != std::string_view::npos) return std::nullopt;
  std::string_view rest = first == std::string_view::npos ? "" : unit.substr(first + 1);
  while (first != std::string_view::npos) {
    const auto next = rest.find(';');
    const auto alternative = detail::alternative(rest.substr(0, next));
    if (!alternative) return std::nullopt;
    parsed.alternatives.push_back(*alternative);
    if (next == std::string_view::npos) break;
    rest = rest.substr(next + 1);
  }
  return parsed;
}

// The code a unit has for the given parameters: `parameterAt(n)` gives parameter n (from 1), or
// std::nullopt when the unit has none such. A unit that does not parse is given back as it is.
template <typename ParameterAt>
std::string unitFor(std::string_view unit, ParameterAt parameterAt) {
  const auto parsed = parseUnit(unit);
  if (!parsed) return std::string(unit);
  for (const UnitAlternative& a : parsed->alternatives) {
    const std::optional<double> value = parameterAt(a.parameter);
    if (value && std::isfinite(*value) && std::lround(*value) == a.value &&
        std::fabs(*value - static_cast<double>(a.value)) < 1e-9) {
      return a.code;
    }
  }
  return parsed->code;
}

}  // namespace vx
