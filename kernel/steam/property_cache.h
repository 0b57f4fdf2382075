// A small cache of steam property answers, one per kernel. Within a time step most property calls
// repeat, bit for bit, a call already made in that step: the solver passes the same inlet states
// to a unit at every pass once they have converged, and a turbine's flow search expands the same
// sections again. The service's answer is a function of the flag and the two given slots alone
// (it fills every other slot and leaves the given ones as they were), so a repeated request can be
// answered from the last answer with the same flag and the same bits in the given slots, and the
// result is bit for bit what the evaluation would give.
//
// The cache is direct-mapped: each request has one place, which a later request may take over.
// Only successful answers are kept, so every error is evaluated, and reported, again. It is not
// shared between kernels and needs no lock; nothing is allocated after construction.
#pragma once

#include <cstdint>
#include <memory>

namespace vornax::steam {

class PropertyCache {
 public:
  static constexpr int kIndexBits = 12;
  static constexpr std::size_t kEntries = std::size_t{1} << kIndexBits;

  PropertyCache();

  // On a hit writes the kept answer into all 7 slots and returns true.
  bool find(int flag, double slots[7]) noexcept;
  // Keeps the answer of a successful evaluation, `slots` as the evaluation left them.
  void keep(int flag, const double slots[7]) noexcept;
  void clear() noexcept;

  long lookups() const { return lookups_; }
  long hits() const { return hits_; }

 private:
  // One cache line: the flag (0 for a free place) and the 7 slots of the answer, the given two
  // being the key.
  struct alignas(64) Entry {
    int flag;
    double slots[7];
  };

  static std::size_t placeOf(int flag, std::uint64_t first, std::uint64_t second) noexcept;

  std::unique_ptr<Entry[]> entries_;
  long lookups_ = 0;
  long hits_ = 0;
};

}  // namespace vornax::steam
