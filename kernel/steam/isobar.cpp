// The parts of a (p, h) or (p, s) evaluation that depend on the pressure alone, each formed on
// first use by the code that forms it when nothing is kept (see isobar.h).
#include "kernel/steam/isobar.h"

#include <bit>
#include <memory>
#include <type_traits>

namespace vornax::steam::detail {

static_assert(std::is_trivially_destructible_v<Region1AtPressure> &&
              std::is_trivially_destructible_v<Region2AtPressure>);

void Isobar::reset(double p_MPa) noexcept {
  p_MPa_ = p_MPa;
  pressureBits_ = std::bit_cast<std::uint64_t>(p_MPa);
  TsFormed_ = false;
  region1Formed_ = false;
  region2Formed_ = false;
  // Only the flags: a status is read only once its part is formed. (Copying one cleared record
  // over the other would read it back before its stores have landed.)
  phaseFormed_[0].done = false;
  phaseFormed_[1].done = false;
  enthalpyFormed_[0].done = false;
  enthalpyFormed_[1].done = false;
  boundsFormed_ = 0;
}

// The factors are trivially destructible, so forming them anew over old ones needs no destruction.
const Region1AtPressure& Isobar::formRegion1() noexcept {
  std::construct_at(&region1_, p_MPa_);
  region1Formed_ = true;
  return region1_;
}

const Region2AtPressure& Isobar::formRegion2() noexcept {
  std::construct_at(&region2_, p_MPa_, Region2AtPressure::WithLogarithm{});
  region2Formed_ = true;
  return region2_;
}

void Isobar::formSaturatedPhase(int side) noexcept {
  phaseFormed_[side] = {
      true, detail::saturatedPhase(saturationTemperature(), p_MPa_,
                                   side == 0 ? SaturationSide::Liquid : SaturationSide::Vapour,
                                   phases_[side])};
}

void Isobar::formEnthalpyForQuality(int side) noexcept {
  enthalpyFormed_[side] = {
      true, saturatedEnthalpyForQuality(saturationTemperature(), p_MPa_,
                                        side == 0 ? SaturationSide::Liquid : SaturationSide::Vapour,
                                        enthalpies_[side])};
}

}  // namespace vornax::steam::detail
