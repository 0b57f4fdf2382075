// The direct-mapped cache of steam property answers (see property_cache.h).
#include "kernel/steam/property_cache.h"

#include <bit>
#include <cstring>

#include "kernel/steam/steam.h"

namespace vornax::steam {
namespace {

std::uint64_t bitsOf(double value) noexcept {
  return std::bit_cast<std::uint64_t>(value);
}

}  // namespace

PropertyCache::PropertyCache() : entries_(new Entry[kEntries]) {
  clear();
}

std::size_t PropertyCache::placeOf(int flag, std::uint64_t first, std::uint64_t second) noexcept {
  // Fibonacci hashing of the two keys and the flag: neighbouring states of a plant differ in the
  // low bits of their mantissas, and the multiplication carries those into the top bits.
  const std::uint64_t mixed =
      (first ^ std::rotl(second, 29) ^ static_cast<std::uint64_t>(flag)) * 0x9E3779B97F4A7C15u;
  return static_cast<std::size_t>(mixed >> (64 - kIndexBits));
}

bool PropertyCache::find(int flag, double slots[7]) noexcept {
  int a = 0;
  int b = 0;
  if (!givenSlots(flag, a, b)) return false;
  ++lookups_;
  const std::uint64_t first = bitsOf(slots[a]);
  const std::uint64_t second = bitsOf(slots[b]);
  const Entry& entry = entries_[placeOf(flag, first, second)];
  if (entry.flag != flag || bitsOf(entry.slots[a]) != first || bitsOf(entry.slots[b]) != second) {
    return false;
  }
  ++hits_;
  std::memcpy(slots, entry.slots, sizeof entry.slots);
  return true;
}

void PropertyCache::keep(int flag, const double slots[7]) noexcept {
  int a = 0;
  int b = 0;
  if (!givenSlots(flag, a, b)) return;
  Entry& entry = entries_[placeOf(flag, bitsOf(slots[a]), bitsOf(slots[b]))];
  entry.flag = flag;
  std::memcpy(entry.slots, slots, sizeof entry.slots);
}

void PropertyCache::clear() noexcept {
  for (std::size_t k = 0; k < kEntries; ++k) entries_[k] = Entry{};
  lookups_ = 0;
  hits_ = 0;
}

}  // namespace vornax::steam
