// Parsing and refusing numbers from user files.
#include "kernel/data/number_text.h"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace vornax::data {

namespace {

// Turns a complete piece of text into a finite double, or into the reason it was refused.
// parseFiniteNumber leaves syntax and range to std::from_chars, asks spellsNonFinite when that
// fails or leaves characters over, and writes its result only on success. describeNumberFault then
// turns the reason into a sentence.
std::string lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// nan, inf, infinity, with a sign, and the YAML spellings .nan and .inf.
bool spellsNonFinite(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  const std::string word = lowercase(text);
  return word == "nan" || word == "inf" || word == "infinity";
}

}  // namespace

NumberFault parseFiniteNumber(std::string_view text, double& value) {
  std::string_view digits = text;
  const bool plus = !digits.empty() && digits.front() == '+';
  if (plus) digits.remove_prefix(1);
  // from_chars takes no leading '+', so it was removed above. Without the second test, '+-5' would
  // then be read as -5.
  if (digits.empty() || (plus && digits.front() == '-')) return NumberFault::NotANumber;
  const char* end = digits.data() + digits.size();
  double parsed = 0.0;
  const auto [ptr, ec] = std::from_chars(digits.data(), end, parsed, std::chars_format::general);
  if (ec == std::errc::result_out_of_range && ptr == end) {
    // Out of range either way: strtod says which.
    const std::string copy(digits);
    // strtod needs the terminated copy. It gives infinity for '1e999' and 0 for '1e-999', so
    // comparing with 1 separates the two.
    return std::fabs(std::strtod(copy.c_str(), nullptr)) >= 1.0 ? NumberFault::TooLarge
                                                                : NumberFault::TooSmall;
  }
  if (ec != std::errc() || ptr != end) {
    return spellsNonFinite(text) ? NumberFault::NotFinite : NumberFault::NotANumber;
  }
  // from_chars itself accepts 'nan' and 'inf' and reports success. The spelling '.inf' fails there
  // and is caught by spellsNonFinite above.
  if (!std::isfinite(parsed)) return NumberFault::NotFinite;
  if (std::fpclassify(parsed) == FP_SUBNORMAL) return NumberFault::TooSmall;
  value = parsed;
  return NumberFault::None;
}

std::string describeNumberFault(NumberFault fault, std::string_view text) {
  switch (fault) {
    case NumberFault::None:
      return fmt::format("'{}' is a number", text);
    case NumberFault::NotANumber:
      return fmt::format("'{}' is not a number", text);
    case NumberFault::NotFinite:
      return fmt::format("'{}' is not a finite number", text);
    case NumberFault::TooLarge:
      return fmt::format("'{}' is too large for a number (the largest is about {:.3g})", text,
                         std::numeric_limits<double>::max());
    case NumberFault::TooSmall:
      return fmt::format(
          "'{}' is below the smallest normal number ({:.3g}) and would lose its precision", text,
          std::numeric_limits<double>::min());
  }
  return "";
}

}  // namespace vornax::data
