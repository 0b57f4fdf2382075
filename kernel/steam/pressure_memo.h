// What the steam service formed from the pressure of the last (p, h) or (p, s) request, kept for
// the next one, one per kernel. Components ask flags 23 and 24 at one pressure again and again with
// a slightly different enthalpy or entropy: a pipe's segment pass after pass, a turbine stage
// through its flow search, a heater's shell. The saturation temperature, the saturated phases, the
// factors of the pressure of regions 1 and 2 and the bounds of the regions at that pressure depend
// on its bits alone (detail::Isobar), so the next request at the same bits takes them from here and
// forms only what depends on its enthalpy or entropy: the answer is bit for bit the answer of
// steam::evaluate. Any other pressure replaces what is kept; other flags neither use nor change it.
//
// Unlike the property cache this answers requests that were never made before. It is not shared
// between kernels and needs no lock; nothing is allocated after construction.
#pragma once

#include <memory>

#include "kernel/steam/steam.h"

namespace vornax::steam {

namespace detail {
class Isobar;
}

class PressureMemo {
 public:
  PressureMemo();
  ~PressureMemo();
  PressureMemo(const PressureMemo&) = delete;
  PressureMemo& operator=(const PressureMemo&) = delete;

  // As steam::evaluate, with what the last flag-23 or flag-24 request at the same pressure formed.
  Status evaluate(int flag, double slots[7]) noexcept;
  // Forgets the pressure kept.
  void clear() noexcept;

  // Flag-23 and flag-24 requests made, and those that found their pressure kept.
  long requests() const { return requests_; }
  long reuses() const { return reuses_; }

 private:
  std::unique_ptr<detail::Isobar> isobar_;
  bool holding_ = false;
  long requests_ = 0;
  long reuses_ = 0;
};

}  // namespace vornax::steam
