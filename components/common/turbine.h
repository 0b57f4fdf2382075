// What the steam turbines of the library share: the expansion of a section with an isentropic
// efficiency, h_out = h_in - eta * (h_in - h_s(p_out, s_in)), the property calls it needs, and the
// message texts that several turbines use word for word.
#pragma once

#include "components/common/streams.h"
#include "framework/kernel.h"

namespace vx::components::turbine {

inline constexpr const char* kLiquidAtInlet =
    "The steam turbine routine has reported that liquid water (and not steam) is being passed "
    "into the turbine.  Please check the configuration and control of your system model and "
    "re-try the simulation.";
inline constexpr const char* kNegativeLoad = "The turbine load is negative.";
inline constexpr const char* kNegativeSteamInletFlow =
    "The steam inlet mass flow rate is negative.";

// Enthalpy reached by an expansion with the given isentropic efficiency.
inline double expandedEnthalpy(double hIn_kJkg, double hIsentropic_kJkg, double efficiency) {
  return hIn_kJkg - efficiency * (hIn_kJkg - hIsentropic_kJkg);
}

// Isentropic enthalpy at p_kPa and entropy s (flag 24), left in slot 3 of `steam`.
inline bool isentropicState(double* steam, double p_kPa, double s_kJkgK) {
  steam[1] = p_kPa / 1000.0;
  steam[3] = s_kJkgK;
  return steamProperties(steam, 24);
}

// State at p_kPa and h (flag 23): temperature, pressure, enthalpy, entropy and quality in slots
// 1 to 5 of `steam`.
inline bool stateAt(double* steam, double p_kPa, double h_kJkg) {
  return steam::stateFromPressureEnthalpy(steam, p_kPa / 1000.0, h_kJkg);
}

}  // namespace vx::components::turbine
