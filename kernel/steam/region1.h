// IAPWS-IF97 region 1 (compressed liquid, 273.15 K ≤ T ≤ 623.15 K, p_s(T) ≤ p ≤ 100 MPa): the basic
// equation for the Gibbs free energy, Eq. (7). Flag 15 also evaluates it a little below 273.15 K
// for supercooled water, where the equation extrapolates smoothly.
#pragma once

#include <cstddef>

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {

// Instantiated for kEnthalpy, kProperties, kEnthalpy | kHeatCapacity,
// kEntropy | kHeatCapacity and kAllOutputs.
template <unsigned Outputs = kAllOutputs>
IsobaricState region1(double T_K, double p_MPa) noexcept;

// Region 1 at one pressure: the factors of Eq. (7) that depend on the pressure alone, formed once
// for several temperatures (a state and the saturated liquid of one call, the steps of a Newton
// iteration). at<Outputs>(T) is bit for bit region1<Outputs>(T, p), with the same instantiations.
class Region1AtPressure {
 public:
  static constexpr std::size_t kTerms = 34;  // IAPWS-IF97, Table 2

  explicit Region1AtPressure(double p_MPa) noexcept;
  template <unsigned Outputs = kAllOutputs>
  IsobaricState at(double T_K) const noexcept;

 private:
  double inverseA_;  // 1/(7.1 − π)
  FirstFactors<kTerms> factors_;
};

}  // namespace vornax::steam::detail
