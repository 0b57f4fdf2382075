// IAPWS-IF97 region 1 (compressed liquid, 273.15 K ≤ T ≤ 623.15 K, p_s(T) ≤ p ≤ 100 MPa): the basic
// equation for the Gibbs free energy, Eq. (7). Flag 15 also evaluates it a little below 273.15 K
// for supercooled water, where the equation extrapolates smoothly.
#pragma once

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {

// Instantiated for kEnthalpy, kProperties, kEnthalpy | kHeatCapacity,
// kEntropy | kHeatCapacity and kAllOutputs.
template <unsigned Outputs = kAllOutputs>
IsobaricState region1(double T_K, double p_MPa) noexcept;

}  // namespace vornax::steam::detail
