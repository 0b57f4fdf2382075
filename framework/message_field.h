// The 800-character, blank-filled message field in which components compose their messages, and the
// count formatting of the last-call reports: prefix, the count as decimal digits, suffix.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vx {

class MessageField {
 public:
  static constexpr std::size_t kLength = 800;

  MessageField() { clear(); }
  void clear() { text_.fill(' '); }
  // Fills the field with `text`, blanks after it; a longer text is cut at 800 characters.
  void set(std::string_view text);
  // prefix + digits of `count` + suffix; the prefix ends and the suffix begins with its own blank.
  void setCount(std::string_view prefix, long long count, std::string_view suffix);

  const char* data() const { return text_.data(); }
  std::size_t size() const { return kLength; }
  std::string_view view() const { return {text_.data(), kLength}; }
  // The text without its trailing blanks.
  std::string_view trimmed() const;

 private:
  void append(std::size_t& at, std::string_view piece);
  std::array<char, kLength> text_{};
};

}  // namespace vx
