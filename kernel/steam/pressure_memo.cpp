// The kernel's memo of the pressures of flags 23 and 24 (see pressure_memo.h).
#include "kernel/steam/pressure_memo.h"

#include <bit>
#include <cstdint>

#include "kernel/steam/isobar.h"

namespace vornax::steam {

// An isobar and whether a request has taken it (an isobar with nothing formed is as good as a fresh
// one, whatever pressure it names; `taken` only keeps the count of reuses honest).
struct PressureMemo::Place {
  detail::Isobar isobar{0.0};
  bool taken = false;
};

namespace {

// Fibonacci hashing of the pressure bits: the pressures of one plant differ in the low bits of
// their mantissas, and the multiplication carries those into the top bits.
std::size_t placeOf(double p_MPa) noexcept {
  const std::uint64_t mixed = std::bit_cast<std::uint64_t>(p_MPa) * 0x9E3779B97F4A7C15u;
  return static_cast<std::size_t>(mixed >> (64 - PressureMemo::kIndexBits));
}

}  // namespace

PressureMemo::PressureMemo() : places_(new Place[kPlaces]) {}

PressureMemo::~PressureMemo() = default;

Status PressureMemo::evaluate(int flag, double slots[7]) noexcept {
  const auto kind = static_cast<Flag>(flag);
  if (kind != Flag::PressureEnthalpy && kind != Flag::PressureEntropy) {
    return steam::evaluate(flag, slots);
  }
  ++requests_;
  // The pressure is slot 2 for both flags.
  Place& place = places_[placeOf(slots[1])];
  if (place.taken && place.isobar.holds(slots[1])) ++reuses_;
  place.taken = true;
  return detail::evaluateWith(flag, slots, &place.isobar);
}

void PressureMemo::clear() noexcept {
  for (std::size_t k = 0; k < kPlaces; ++k) {
    places_[k].isobar.reset(0.0);
    places_[k].taken = false;
  }
}

}  // namespace vornax::steam
