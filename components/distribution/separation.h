// Separating a steam or water stream into a vapour outlet and a liquid outlet by its vapour
// quality, shared by the separating pressure drop (TYPE612) and the two-inlet mixer (TYPE614).
// Superheated or saturated vapour (x of 1 or more) leaves whole through the vapour outlet, a
// two-phase state splits into saturated vapour (x·m) and saturated liquid ((1 − x)·m) at the
// outlet pressure, liquid (x of 0 or below) leaves whole through the liquid outlet; the outlet that
// carries nothing shows the saturation state at the outlet pressure.
#pragma once

#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components::steam {

// Outputs 1 to 4 the vapour outlet, 5 to 8 the liquid outlet.
inline constexpr VornaxVariable kSeparatedOutputs[] = {
    {"vapour_temperature", "TE1", "Vapour outlet temperature"},
    {"vapour_flow", "MF1", "Vapour outlet mass flow rate"},
    {"vapour_pressure", "PR2", "Vapour outlet pressure"},
    {"vapour_enthalpy", "SE1", "Vapour outlet specific enthalpy"},
    {"liquid_temperature", "TE1", "Liquid outlet temperature"},
    {"liquid_flow", "MF1", "Liquid outlet mass flow rate"},
    {"liquid_pressure", "PR2", "Liquid outlet pressure"},
    {"liquid_enthalpy", "SE1", "Liquid outlet specific enthalpy"},
};

struct SeparatedOutlets {
  Stream vapour;
  Stream liquid;
};

// Saturated liquid (quality 0) or vapour (quality 1) at p carrying `flow_kgh`; false when the
// property call failed.
inline bool saturatedStream(double* properties, double p_MPa, double quality, double flow_kgh,
                            Stream& out) {
  properties[1] = p_MPa;
  properties[4] = quality;
  if (!steamProperties(properties, 25)) return false;
  out = {properties[0], flow_kgh, properties[1], properties[2]};
  return true;
}

// Splits `mixed` (its state taken before the outlet pressure is applied) of vapour quality
// `quality` into the two outlets at `outlet_MPa`. The single-phase outlet keeps the temperature and
// enthalpy of `mixed`. False when a property call failed.
inline bool separate(double* properties, const Stream& mixed, double quality, double outlet_MPa,
                     SeparatedOutlets& out) {
  const Stream whole = {mixed.temperature_C, mixed.flow_kgh, outlet_MPa, mixed.enthalpy_kJkg};
  if (quality >= 1.0) {
    out.vapour = whole;
    return saturatedStream(properties, outlet_MPa, 0.0, 0.0, out.liquid);
  }
  if (quality > 0.0) {
    return saturatedStream(properties, outlet_MPa, 0.0, (1.0 - quality) * mixed.flow_kgh,
                           out.liquid) &&
           saturatedStream(properties, outlet_MPa, 1.0, quality * mixed.flow_kgh, out.vapour);
  }
  out.liquid = whole;
  return saturatedStream(properties, outlet_MPa, 1.0, 0.0, out.vapour);
}

inline void setSeparatedOutputs(const SeparatedOutlets& outlets) {
  setStreamOutputs(1, outlets.vapour);
  setStreamOutputs(5, outlets.liquid);
}

}  // namespace vx::components::steam
