// What the steam service formed from the pressures of recent (p, h) or (p, s) requests, kept for
// the next ones, one memo per kernel. Components ask flags 23 and 24 at one pressure again and
// again with a slightly different enthalpy or entropy: a pipe's segment pass after pass, a turbine
// stage through its flow search, a heater's shell; and the solver's next pass asks the same
// pressures again. The saturation temperature, the saturated phases, the factors of the pressure
// of regions 1 and 2 and the bounds of the regions at a pressure depend on its bits alone
// (detail::Isobar), so a request at pressure bits that are kept takes them from here and forms only
// what depends on its enthalpy or entropy: the answer is bit for bit the answer of steam::evaluate.
//
// The memo is two-way set-associative: each pressure has a pair of places, and a new one takes
// over the place of the pair used less recently (everything formed for the old one is then
// forgotten). It grows with the plant as the property cache does: at the start of each time step
// (startStep) to at least four places for every pressure the step before had to form anew, up to
// kMaxPlaces (about 7.5 MB); a small plant keeps the small table. Other flags neither use nor change it. Unlike the property cache it answers
// requests that were never made before. It is not shared between kernels and needs no lock; it
// allocates only when it grows.
#pragma once

#include <cstddef>
#include <memory>

#include "kernel/steam/steam.h"

namespace vornax::steam {

namespace detail {
class Isobar;
}

class PressureMemo {
 public:
  static constexpr std::size_t kInitialPlaces = 64;
  static constexpr std::size_t kMaxPlaces = 8192;

  PressureMemo();
  ~PressureMemo();
  PressureMemo(const PressureMemo&) = delete;
  PressureMemo& operator=(const PressureMemo&) = delete;

  // As steam::evaluate, with what earlier flag-23 or flag-24 requests at the same pressure formed.
  Status evaluate(int flag, double slots[7]) noexcept;
  // A new time step begins: grows the table when the step before formed more pressures anew than
  // a quarter of its places (what was kept is forgotten).
  void startStep() noexcept;
  // Forgets every pressure kept.
  void clear() noexcept;

  std::size_t places() const { return placeCount_; }

  // Flag-23 and flag-24 requests made, and those that found their pressure kept.
  long requests() const { return requests_; }
  long reuses() const { return reuses_; }

 private:
  struct Place;
  std::size_t pairOf(double p_MPa) const noexcept;

  std::unique_ptr<Place[]> places_;
  std::size_t placeCount_ = 0;
  int placeShift_ = 64;
  long formedThisStep_ = 0;
  long requests_ = 0;
  long reuses_ = 0;
};

}  // namespace vornax::steam
