// The kernel's memo of the pressures of flags 23 and 24 (see pressure_memo.h).
#include "kernel/steam/pressure_memo.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>

#include "kernel/steam/isobar.h"

namespace vornax::steam {

// An isobar and whether a request has taken it (an isobar with nothing formed is as good as a fresh
// one, whatever pressure it names; `taken` only keeps the count of reuses honest).
struct PressureMemo::Place {
  detail::Isobar isobar{0.0};
  bool taken = false;
  bool usedLast = false;  // of the two places of its pair, the one used more recently
};

PressureMemo::PressureMemo()
    : places_(new Place[kInitialPlaces]),
      placeCount_(kInitialPlaces),
      placeShift_(64 - std::countr_zero(kInitialPlaces / 2)) {}

PressureMemo::~PressureMemo() = default;

// The pair of places of a pressure. The pressures of one plant differ in the low bits of their
// mantissas: the finalizer of MurmurHash3 makes every bit of the pair depend on every bit of the
// pressure.
std::size_t PressureMemo::pairOf(double p_MPa) const noexcept {
  std::uint64_t x = std::bit_cast<std::uint64_t>(p_MPa);
  x = (x ^ (x >> 33)) * 0xFF51AFD7ED558CCDu;
  x = (x ^ (x >> 33)) * 0xC4CEB9FE1A85EC53u;
  return static_cast<std::size_t>((x ^ (x >> 33)) >> placeShift_);
}

Status PressureMemo::evaluate(int flag, double slots[7]) noexcept {
  const auto kind = static_cast<Flag>(flag);
  if (kind != Flag::PressureEnthalpy && kind != Flag::PressureEntropy &&
      kind != Flag::TemperatureFromPressureEnthalpy) {
    return steam::evaluate(flag, slots);
  }
  ++requests_;
  // The pressure is slot 2 for all three flags. It may be kept in either place of its pair; a new
  // one takes the place used less recently.
  Place* const pair = &places_[pairOf(slots[1]) * 2];
  const auto keeps = [&](const Place& place) {
    return place.taken && place.isobar.holds(slots[1]);
  };
  Place* place = keeps(pair[0]) ? &pair[0] : keeps(pair[1]) ? &pair[1] : nullptr;
  if (place) {
    ++reuses_;
  } else {
    ++formedThisStep_;
    place = pair[0].usedLast ? &pair[1] : &pair[0];
  }
  pair[0].usedLast = place == &pair[0];
  pair[1].usedLast = place == &pair[1];
  place->taken = true;
  return detail::evaluateWith(flag, slots, &place->isobar);
}

void PressureMemo::startStep() noexcept {
  const std::size_t wanted = std::bit_ceil(4 * static_cast<std::size_t>(formedThisStep_));
  formedThisStep_ = 0;
  if (wanted <= placeCount_ || placeCount_ >= kMaxPlaces) return;
  const std::size_t count = std::min(wanted, kMaxPlaces);
  Place* grown = new (std::nothrow) Place[count];
  if (grown == nullptr) return;  // the table in use stays; the memo only saves time
  places_.reset(grown);
  placeCount_ = count;
  placeShift_ = 64 - std::countr_zero(count / 2);
}

void PressureMemo::clear() noexcept {
  formedThisStep_ = 0;
  for (std::size_t k = 0; k < placeCount_; ++k) {
    places_[k].isobar.reset(0.0);
    places_[k].taken = false;
    places_[k].usedLast = false;
  }
}

}  // namespace vornax::steam
