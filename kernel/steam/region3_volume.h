// The region-3 backward equations v(p, T): the subregion of a state (3a to 3z) and its volume
// equation. Used as the starting density of the Newton iteration on the basic equation.
#pragma once

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {

// Which phase a temperature exactly equal to T_s(p) belongs to (below the critical pressure).
enum class SaturationSide { Liquid, Vapour };

char region3Subregion(double p_MPa, double T_K, SaturationSide side) noexcept;
// Volume from the equation of one subregion ('a' to 'z'); 0 for any other letter.
double region3SubregionVolume(char subregion, double p_MPa, double T_K) noexcept;
double region3BackwardVolume(double p_MPa, double T_K, SaturationSide side) noexcept;
// Volume of the saturated liquid or vapour at (p, T_s) from the equation of the subregion that
// borders the saturation line on that side.
double region3SaturatedVolume(double p_MPa, double T_K, SaturationSide side) noexcept;

}  // namespace vornax::steam::detail
