// IAPWS-IF97 region 2 (steam, 273.15 K ≤ T ≤ 623.15 K up to p_s(T), 623.15 K < T ≤ 863.15 K up to
// the B23 line, 863.15 K < T ≤ 1073.15 K up to 100 MPa): the basic equation for the Gibbs free
// energy, Eqs. (15) to (17). Flag 15 also evaluates it a little below 273.15 K on the saturation
// line of supercooled water.
#pragma once

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {

// Instantiated for kEnthalpy, kProperties, kEnthalpy | kHeatCapacity,
// kEntropy | kHeatCapacity and kAllOutputs.
template <unsigned Outputs = kAllOutputs>
IsobaricState region2(double T_K, double p_MPa) noexcept;

}  // namespace vornax::steam::detail
