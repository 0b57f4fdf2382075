// IAPWS-IF97 region 5 (high-temperature steam, 1073.15 K < T ≤ 2273.15 K, p ≤ 50 MPa): the basic
// equation for the Gibbs free energy, Eqs. (32) to (34), with the coefficients of the 2007
// revision.
#pragma once

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {

IsobaricState region5(double T_K, double p_MPa) noexcept;

}  // namespace vornax::steam::detail
