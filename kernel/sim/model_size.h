// Limits on the size of a model file, checked on its text before the YAML reader builds its tree
// of the whole file, which takes some 500 bytes for every value in it: a list of numbers ten
// megabytes long would take gigabytes before its length could be refused.
#pragma once

#include <string>

namespace vornax::sim {

// The most values (numbers, texts, lists and maps) a model file may hold: some 400,000 units of a
// few inputs each, and a YAML tree of about 2.5 GB.
inline constexpr long kMaxModelValues = 5'000'000;

// Throws ModelError when a list or map other than the list of units holds more entries than a
// unit may declare (kMaxDeclaredCount), at the line where it starts, or when the file holds more
// than kMaxModelValues values, at the line where the count passes the limit. The text is read as
// a stream of events, which keeps nothing of it; a file whose separators cannot add up to more
// than kMaxModelValues values is not read at all (a list longer than a unit may declare is then
// refused by the loader). Errors of the YAML syntax are left to the loader.
void checkModelSize(const std::string& text, const std::string& path);

}  // namespace vornax::sim
