// Composition of the blank-filled message field.
#include "framework/message_field.h"

#include <charconv>

namespace vx {

// Each composition blanks the field, then copies its pieces through this function, which advances
// one shared position and drops whatever would pass character 800.
void MessageField::append(std::size_t& at, std::string_view piece) {
  for (char c : piece) {
    if (at >= kLength) return;
    text_[at++] = c;
  }
}

void MessageField::set(std::string_view text) {
  clear();
  std::size_t at = 0;
  append(at, text);
}

void MessageField::setCount(std::string_view prefix, long long count, std::string_view suffix) {
  // A 64-bit count needs at most 20 characters with its sign, so the conversion fits.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, count);
  clear();
  std::size_t at = 0;
  append(at, prefix);
  append(at, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  append(at, suffix);
}

std::string_view MessageField::trimmed() const {
  // An all-blank field ends at 0 and gives an empty view.
  std::size_t end = kLength;
  while (end > 0 && text_[end - 1] == ' ') --end;
  return {text_.data(), end};
}

}  // namespace vx
