// The steam property vector of a steam-side heat exchanger and the states it asks for: a stream
// from pressure and enthalpy (flag 23), water at a temperature and pressure (flag 12), and the
// saturation states at a pressure (flag 25) or temperature (flag 15). Pressures are in MPa, as the
// property service takes them. Each call answers whether the service succeeded, so that a
// computation can return at once, with no output set, when it did not.
#pragma once

#include "framework/kernel.h"

namespace vx::components {

// Temperature, pressure (MPa), specific enthalpy and the service's vapour quality.
struct SteamState {
  double t_C = 0.0;
  double p_MPa = 0.0;
  double h_kJkg = 0.0;
  double quality = 0.0;
};

// A component's private property vector; the given slots stay as the last call left them.
struct SteamVector {
  double slots[7] = {};

  bool fromPressureEnthalpy(double p_MPa, double h_kJkg, SteamState& out) {
    slots[1] = p_MPa;
    slots[2] = h_kJkg;
    return evaluate(23, out);
  }
  bool fromTemperaturePressure(double t_C, double p_MPa, SteamState& out) {
    slots[0] = t_C;
    slots[1] = p_MPa;
    return evaluate(12, out);
  }
  bool saturatedAtPressure(double p_MPa, double quality, SteamState& out) {
    slots[1] = p_MPa;
    slots[4] = quality;
    return evaluate(25, out);
  }
  bool saturatedAtTemperature(double t_C, double quality, SteamState& out) {
    slots[0] = t_C;
    slots[4] = quality;
    return evaluate(15, out);
  }

 private:
  bool evaluate(int flag, SteamState& out) {
    if (!steamProperties(slots, flag)) return false;
    out = {slots[0], slots[1], slots[2], slots[4]};
    return true;
  }
};

}  // namespace vx::components
