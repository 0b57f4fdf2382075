// Numbers read from the files a user writes (model files, CSV time series, performance-data
// files): a finite decimal number that fills its text, with the reason when it is not one. Values
// that are not a number, infinite, too large for a double or so small that they lose precision
// (subnormal) are refused with a message of their own, so that a `nan` or a `1e999` in a file is
// reported where it stands instead of spreading through a run.
#pragma once

#include <string>
#include <string_view>

namespace vornax::data {

enum class NumberFault { None, NotANumber, NotFinite, TooLarge, TooSmall };

// Parses the whole of `text` (surrounding blanks not allowed; a leading '+' is).
NumberFault parseFiniteNumber(std::string_view text, double& value);

// "'nan' is not a finite number", "'1e999' is too large ...": the reason, for messages.
std::string describeNumberFault(NumberFault fault, std::string_view text);

}  // namespace vornax::data
