// What the two condensate heaters (TYPE608 with its pinch point, TYPE609 with a given
// effectiveness) share: the outlets they report first, the messages of their common parameters,
// and the condensate limit. A condensate heater warms liquid water with a source fluid of constant
// specific heat and never heats it closer than an approach to its saturation temperature, so that
// it stays liquid.
#pragma once

#include <algorithm>

#include "components/heat_exchangers/steam_state.h"
#include "components/heat_exchangers/variable_tables.h"
#include "framework/component.h"

namespace vx::components::condensate_heater {

// Outputs 1 to 7 of both heaters; each appends its own (`joined`).
inline constexpr VornaxVariable kStreamOutputs[] = {
    {"source_outlet_temperature", "TE1", "Source fluid outlet temperature"},
    {"source_flow", "MF1", "Source fluid mass flow rate"},
    {"condensate_outlet_temperature", "TE1", "Condensate outlet temperature"},
    {"condensate_flow", "MF1", "Condensate mass flow rate"},
    {"condensate_outlet_pressure", "PR2", "Condensate outlet pressure"},
    {"condensate_outlet_enthalpy", "SE1", "Condensate outlet specific enthalpy"},
    {"heat_transfer_rate", "PW1", "Heat transferred from the source fluid to the condensate"},
};
inline constexpr const char* kNegativeSourceCp =
    "The specific heat of the source fluid cannot be less than 0.";
inline constexpr const char* kNegativeCondensateCp =
    "The specific heat of the condensate cannot be less than 0.";
inline constexpr const char* kNegativeApproach = "The approach temperature cannot be less than 0.";
inline constexpr const char* kNegativeSourceFlow = "The source fluid inlet flow rate is negative.";
inline constexpr const char* kNegativeCondensateFlow =
    "The condensate inlet flow rate is negative.";

// The highest state the condensate may reach at its pressure: its saturation temperature less the
// approach, but at least 0.0001 K below, so that it stays liquid.
struct Limit {
  double tSat_C = 0.0;
  double pSat_MPa = 0.0;
  double tMax_C = 0.0;
  double hMax_kJkg = 0.0;
};
inline constexpr double kMinimumApproach_K = 0.0001;

inline bool condensateLimit(SteamVector& steam, double p_MPa, double approach_K, Limit& out) {
  SteamState saturated, limit;
  if (!steam.saturatedAtPressure(p_MPa, 0.0, saturated)) return false;
  out.tSat_C = saturated.t_C;
  out.pSat_MPa = saturated.p_MPa;
  out.tMax_C = saturated.t_C - std::max(approach_K, kMinimumApproach_K);
  if (!steam.fromTemperaturePressure(out.tMax_C, out.pSat_MPa, limit)) return false;
  out.hMax_kJkg = limit.h_kJkg;
  return true;
}

}  // namespace vx::components::condensate_heater
