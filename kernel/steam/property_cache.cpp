// The set-associative cache of steam property answers (see property_cache.h).
#include "kernel/steam/property_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "kernel/steam/steam.h"

namespace vornax::steam {
namespace {

std::uint64_t bitsOf(double value) noexcept {
  return std::bit_cast<std::uint64_t>(value);
}

std::uint64_t mixBits(std::uint64_t x) noexcept {
  x = (x ^ (x >> 33)) * 0xFF51AFD7ED558CCDu;
  x = (x ^ (x >> 33)) * 0xC4CEB9FE1A85EC53u;
  return x ^ (x >> 33);
}

}  // namespace

PropertyCache::PropertyCache() {
  resize(kInitialEntries / kWays);
}

std::uint64_t PropertyCache::hashOf(int flag, std::uint64_t first,
                                    std::uint64_t second) const noexcept {
  // The states of a plant differ in the low bits of their mantissas: each key goes through the
  // finalizer of MurmurHash3, whose every output bit depends on every input bit, before the two
  // are combined.
  return mixBits(first ^ static_cast<std::uint64_t>(flag)) + mixBits(second) * 0x9E3779B97F4A7C15u;
}

// The set is chosen by the high bits of the hash, the tag is its low byte.
PropertyCache::Entry* PropertyCache::setOf(std::uint64_t hash) const noexcept {
  return &entries_[static_cast<std::size_t>(hash >> setShift_) * kWays];
}

namespace {

std::uint32_t tagOf(std::uint64_t hash) noexcept {
  return static_cast<std::uint32_t>(hash & 0xFFu);
}

}  // namespace

bool PropertyCache::find(int flag, double slots[7]) noexcept {
  int a = 0;
  int b = 0;
  if (!givenSlots(flag, a, b)) return false;
  ++lookups_;
  const std::uint64_t first = bitsOf(slots[a]);
  const std::uint64_t second = bitsOf(slots[b]);
  const std::uint64_t hash = hashOf(flag, first, second);
  const Entry* set = setOf(hash);
  const std::uint32_t tags = set[0].tags;
  const std::uint32_t tag = tagOf(hash);
  for (int way = 0; way < kWays; ++way) {
    if (((tags >> (8 * way)) & 0xFFu) != tag) continue;  // another key: its line is not read
    const Entry& entry = set[way];
    if (entry.flag == flag && bitsOf(entry.slots[a]) == first && bitsOf(entry.slots[b]) == second) {
      ++hits_;
      std::memcpy(slots, entry.slots, sizeof entry.slots);
      return true;
    }
  }
  return false;
}

void PropertyCache::keep(int flag, const double slots[7]) noexcept {
  int a = 0;
  int b = 0;
  if (!givenSlots(flag, a, b)) return;
  ++keptThisStep_;
  place(flag, slots, a, b);
}

// The newest answer goes first in its set, the others move one place down and the oldest leaves;
// the tags move with them.
void PropertyCache::place(int flag, const double slots[7], int a, int b) noexcept {
  const std::uint64_t hash = hashOf(flag, bitsOf(slots[a]), bitsOf(slots[b]));
  Entry* set = setOf(hash);
  const std::uint32_t tags = (set[0].tags << 8) | tagOf(hash);
  std::memmove(&set[1], &set[0], sizeof(Entry) * (kWays - 1));
  set[0].flag = flag;
  set[0].tags = tags;
  std::memcpy(set[0].slots, slots, sizeof set[0].slots);
}

void PropertyCache::startStep() noexcept {
  const std::size_t wanted = std::bit_ceil(8 * static_cast<std::size_t>(keptThisStep_));
  keptThisStep_ = 0;
  if (wanted <= entries() || entries() >= kMaxEntries) return;
  try {
    resize(std::min(wanted, kMaxEntries) / kWays);
  } catch (const std::bad_alloc&) {
    // The table in use stays; the cache only saves time.
  }
}

void PropertyCache::resize(std::size_t sets) {
  // The new table is allocated before the old one is let go, so that a failed allocation leaves
  // the cache as it was.
  std::unique_ptr<Entry[]> grown(new Entry[sets * kWays]);
  std::unique_ptr<Entry[]> old = std::exchange(entries_, std::move(grown));
  const std::size_t oldSets = sets_;
  sets_ = sets;
  setShift_ = 64 - std::countr_zero(sets);
  for (std::size_t k = 0; k < sets * kWays; ++k) entries_[k] = Entry{};
  // The oldest answers first, so that each set keeps its newest.
  for (int way = kWays - 1; way >= 0; --way) {
    for (std::size_t s = 0; s < oldSets; ++s) {
      const Entry& entry = old[s * kWays + static_cast<std::size_t>(way)];
      int a = 0;
      int b = 0;
      if (entry.flag != 0 && givenSlots(entry.flag, a, b)) place(entry.flag, entry.slots, a, b);
    }
  }
}

void PropertyCache::clear() noexcept {
  for (std::size_t k = 0; k < entries(); ++k) entries_[k] = Entry{};
  lookups_ = 0;
  hits_ = 0;
  keptThisStep_ = 0;
}

}  // namespace vornax::steam
