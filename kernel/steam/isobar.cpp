// The parts of a (p, h) or (p, s) evaluation that depend on the pressure alone, each formed on
// first use by the code that forms it when nothing is kept (see isobar.h).
#include "kernel/steam/isobar.h"

#include <bit>
#include <memory>
#include <type_traits>

#include "kernel/steam/region4.h"

namespace vornax::steam::detail {
static_assert(std::is_trivially_destructible_v<Region1AtPressure> &&
              std::is_trivially_destructible_v<Region2AtPressure>);

namespace {

int indexOf(SaturationSide side) noexcept {
  return side == SaturationSide::Liquid ? 0 : 1;
}

}  // namespace

void Isobar::reset(double p_MPa) noexcept {
  p_MPa_ = p_MPa;
  pressureBits_ = std::bit_cast<std::uint64_t>(p_MPa);
  TsFormed_ = false;
  region1Formed_ = false;
  region2Formed_ = false;
  phaseFormed_[0] = phaseFormed_[1] = {};
  enthalpyFormed_[0] = enthalpyFormed_[1] = {};
  boundsFormed_ = 0;
}

bool Isobar::holds(double p_MPa) const noexcept {
  return std::bit_cast<std::uint64_t>(p_MPa) == pressureBits_;
}

double Isobar::saturationTemperature() noexcept {
  if (!TsFormed_) {
    Ts_K_ = detail::saturationTemperature(p_MPa_);
    TsFormed_ = true;
  }
  return Ts_K_;
}

// The factors are trivially destructible, so forming them anew over old ones needs no destruction.
const Region1AtPressure& Isobar::region1() noexcept {
  if (!region1Formed_) {
    std::construct_at(&region1_, p_MPa_);
    region1Formed_ = true;
  }
  return region1_;
}

const Region2AtPressure& Isobar::region2() noexcept {
  if (!region2Formed_) {
    std::construct_at(&region2_, p_MPa_);
    region2Formed_ = true;
  }
  return region2_;
}

Status Isobar::saturatedPhase(SaturationSide side, PhaseState& phase) noexcept {
  const int k = indexOf(side);
  if (!phaseFormed_[k].done) {
    const bool liquid = side == SaturationSide::Liquid;
    SaturationStates states{};
    phaseFormed_[k] = {
        true, saturationStates(saturationTemperature(), p_MPa_, states,
                               liquid ? SaturatedPhases::Liquid : SaturatedPhases::Vapour)};
    phases_[k] = liquid ? states.liquid : states.vapour;
  }
  phase = phases_[k];
  return phaseFormed_[k].status;
}

Status Isobar::enthalpyForQuality(SaturationSide side, double& h) noexcept {
  const int k = indexOf(side);
  if (!enthalpyFormed_[k].done) {
    enthalpyFormed_[k] = {
        true, saturatedEnthalpyForQuality(saturationTemperature(), p_MPa_, side, enthalpies_[k])};
  }
  h = enthalpies_[k];
  return enthalpyFormed_[k].status;
}

}  // namespace vornax::steam::detail
