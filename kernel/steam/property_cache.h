// A cache of steam property answers, one per kernel. Within a time step most property calls
// repeat, bit for bit, a call already made in that step: the solver passes the same inlet states
// to a unit at every pass once they have converged, and a turbine's flow search expands the same
// sections again. The service's answer is a function of the flag and the two given slots alone
// (it fills every other slot and leaves the given ones as they were), so a repeated request can be
// answered from the last answer with the same flag and the same bits in the given slots, and the
// result is bit for bit what the evaluation would give.
//
// The cache is four-way set-associative: each request has one set of four places, and a new
// answer takes the set's oldest place. It grows with the plant: at the start of each time step
// (startStep) it takes at least eight places for every answer kept in the step before, so that a
// step's answers fill the sets to an eighth on average and hardly a set overflows before the
// next pass asks for them again, up to kMaxEntries (16 MB); a plant of a few units keeps the
// small table that stays in the processor's caches. Only successful answers are
// kept, so every error is evaluated, and reported, again. It is not shared between kernels and
// needs no lock; it allocates only when it grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vornax::steam {

class PropertyCache {
 public:
  static constexpr int kWays = 4;
  static constexpr std::size_t kInitialEntries = 4096;
  static constexpr std::size_t kMaxEntries = std::size_t{1} << 18;

  PropertyCache();

  // On a hit writes the kept answer into all 7 slots and returns true.
  bool find(int flag, double slots[7]) noexcept;
  // Keeps the answer of a successful evaluation, `slots` as the evaluation left them.
  void keep(int flag, const double slots[7]) noexcept;
  // A new time step begins: grows the table when the step before kept more answers than an
  // eighth of its places (the kept answers move over).
  void startStep() noexcept;
  // Forgets every answer and the counts; the size stays.
  void clear() noexcept;

  std::size_t entries() const { return sets_ * kWays; }
  long lookups() const { return lookups_; }
  long hits() const { return hits_; }

 private:
  // One cache line: the flag (0 for a free place) and the 7 slots of the answer, the given two
  // being the key. The first place of a set also holds a byte of the hash of each place's key
  // (`tags`, place k in byte k), so that a request the set does not hold reads one line, not four.
  struct alignas(64) Entry {
    int flag;
    std::uint32_t tags;
    double slots[7];
  };
  static_assert(kWays * 8 <= 32, "a tag byte for each place of a set");

  std::uint64_t hashOf(int flag, std::uint64_t first, std::uint64_t second) const noexcept;
  Entry* setOf(std::uint64_t hash) const noexcept;
  void place(int flag, const double slots[7], int a, int b) noexcept;
  void resize(std::size_t sets);

  std::unique_ptr<Entry[]> entries_;
  std::size_t sets_ = 0;
  int setShift_ = 64;
  long lookups_ = 0;
  long hits_ = 0;
  long keptThisStep_ = 0;
};

}  // namespace vornax::steam
