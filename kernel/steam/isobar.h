// One pressure of a (p, h) or (p, s) request and what the IAPWS-IF97 evaluation forms from the
// pressure alone: the saturation temperature T_s(p), Eq. (31), the saturated phases at it, the
// factors of the pressure of regions 1 and 2 (Region1AtPressure, Region2AtPressure) that the
// Newton steps on T share, and the values at fixed temperatures that bound the regions. Each is
// formed the first time a request asks for it, by the code that forms it when nothing is kept, and
// depends on nothing but the bits of the pressure. So a request answered with an Isobar kept from
// an earlier request at the same pressure bits is bit for bit the request answered afresh, and
// one that needs less than its predecessor forms nothing it does not use.
//
// A pipe's segment, a heater's shell or a turbine's stage asks flag 23 or 24 at one pressure pass
// after pass with a slightly different enthalpy or entropy: the kernel keeps an Isobar for each of
// the recent pressures (PressureMemo) so that only the first of those requests forms these parts.
// Forming is out of line; what is formed is handed out inline. The ln π of region 2 is formed with
// its factors, since the entropy of every Newton step's last evaluation needs it.
#pragma once

#include <bit>
#include <cstdint>

#include "kernel/steam/region1.h"
#include "kernel/steam/region2.h"
#include "kernel/steam/region3_volume.h"
#include "kernel/steam/region4.h"
#include "kernel/steam/states.h"

namespace vornax::steam::detail {

class Isobar {
 public:
  // Values of the pressure alone that bound the phases and regions, each formed by the caller's
  // code on first use (see `remembered`).
  enum class Bound : unsigned {
    LowestEnthalpy,         // h_1(273.15 K, p), the low end of the range of flag 23
    LowestEntropy,          // s_1(273.15 K, p), the low end of the range of flag 24
    HighestEnthalpy,        // h at the upper temperature limit
    HighestEntropy,         // s at the upper temperature limit
    Region1EnthalpyAt623K,  // h_1(623.15 K, p), on the region 1/3 boundary
    Region1EntropyAt623K,   // s_1(623.15 K, p)
    Region2EnthalpyOnB23,   // h_2(T_B23(p), p), on the region 2/3 boundary
    Region2EntropyOnB23,    // s_2(T_B23(p), p)
    Region2EnthalpyAtTmax,  // h_2(1073.15 K, p), on the region 2/5 boundary
    Region2EntropyAtTmax,   // s_2(1073.15 K, p)
    kCount
  };

  explicit Isobar(double p_MPa) noexcept { reset(p_MPa); }

  // Forgets everything formed and takes another pressure.
  void reset(double p_MPa) noexcept;
  // Whether the request's pressure is this one, bit for bit (−0 is not +0, and no NaN matches).
  bool holds(double p_MPa) const noexcept {
    return std::bit_cast<std::uint64_t>(p_MPa) == pressureBits_;
  }
  double pressure() const noexcept { return p_MPa_; }

  // Inline as region4.h has it, so that its latency overlaps the work that does not wait for it.
  double saturationTemperature() noexcept {
    if (!TsFormed_) {
      Ts_K_ = detail::saturationTemperature(p_MPa_);
      TsFormed_ = true;
    }
    return Ts_K_;
  }
  const Region1AtPressure& region1() noexcept { return region1Formed_ ? region1_ : formRegion1(); }
  const Region2AtPressure& region2() noexcept { return region2Formed_ ? region2_ : formRegion2(); }

  // One saturated phase at (T_s(p), p) in full, as saturationStates forms it.
  Status saturatedPhase(SaturationSide side, PhaseState& phase) noexcept {
    const int k = side == SaturationSide::Liquid ? 0 : 1;
    if (!phaseFormed_[k].done) formSaturatedPhase(k);
    phase = phases_[k];
    return phaseFormed_[k].status;
  }
  // Only the enthalpy of a saturated phase, for the quality of a state that it does not classify
  // (in region 3 from the table when there is one, otherwise from the equation).
  Status enthalpyForQuality(SaturationSide side, double& h) noexcept {
    const int k = side == SaturationSide::Liquid ? 0 : 1;
    if (!enthalpyFormed_[k].done) formEnthalpyForQuality(k);
    h = enthalpies_[k];
    return enthalpyFormed_[k].status;
  }

  // The bound `which`, formed by form() the first time it is asked for.
  template <class Form>
  double remembered(Bound which, Form form) noexcept {
    const unsigned bit = 1u << static_cast<unsigned>(which);
    if ((boundsFormed_ & bit) == 0) {
      bounds_[static_cast<unsigned>(which)] = form();
      boundsFormed_ |= bit;
    }
    return bounds_[static_cast<unsigned>(which)];
  }

 private:
  // A saturated phase or its enthalpy with the status of its forming.
  struct Formed {
    bool done = false;
    Status status = Status::Ok;
  };

  const Region1AtPressure& formRegion1() noexcept;
  const Region2AtPressure& formRegion2() noexcept;
  void formSaturatedPhase(int side) noexcept;  // 0 liquid, 1 vapour
  void formEnthalpyForQuality(int side) noexcept;

  double p_MPa_ = 0.0;
  std::uint64_t pressureBits_ = 0;
  bool TsFormed_ = false;
  bool region1Formed_ = false;
  bool region2Formed_ = false;
  double Ts_K_;
  // The factors take some 700 bytes, which a fresh isobar does not clear: each is constructed
  // where it is first asked for (the members of a union are left alone until then).
  union {
    Region1AtPressure region1_;
  };
  union {
    Region2AtPressure region2_;
  };
  Formed phaseFormed_[2];
  PhaseState phases_[2];
  Formed enthalpyFormed_[2];
  double enthalpies_[2];
  unsigned boundsFormed_ = 0;
  double bounds_[static_cast<unsigned>(Bound::kCount)];
};

// The service itself (steam.cpp), answering with `remembered` when it is given: flags 23 and 24
// use it when their pressure is the one it holds and reset it to theirs otherwise; other flags
// leave it alone. Without it (nullptr) every request forms its own.
Status evaluateWith(int flag, double slots[7], Isobar* remembered) noexcept;

}  // namespace vornax::steam::detail
