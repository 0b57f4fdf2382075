// What the air heat exchangers and the air heater share: the mean specific heat of air over a
// stream's temperature change (temperatures in °C), the outlet pressure and flow of a side with a
// pressure drop, the checks of that pressure drop, and the constant-effectiveness exchange whose
// specific heats depend on the outlet temperatures it finds.
#pragma once

#include <algorithm>

#include "components/common/dry_air_properties.h"
#include "components/common/substitution.h"
#include "framework/kernel.h"

namespace vx::air {

// Mean specific heat of air over a change from ta to tb (°C); the point value at tb when the two
// are equal. A temperature that is not a number takes the mean form.
inline double meanAirSpecificHeat(double ta_C, double tb_C) {
  return airMeanSpecificHeatCelsius(ta_C, tb_C);
}

// One side of an exchanger as it leaves: with flow, the pressure drop applies and the flow
// passes; without (0, or not a number), the outlet stays at the inlet pressure and shows no flow.
struct SideOutlet {
  double pressure = 0.0;
  double flow = 0.0;
};
inline SideOutlet sideOutlet(double flow, double pInlet, double pressureDrop) {
  if (flow > 0.0) return {pInlet - pressureDrop, flow};
  return {pInlet, 0.0};
}

// The pressure-drop checks of input `index` against its side's inlet pressure, in two halves, as
// the exchanger with two sides runs all comparisons before the signs.
inline void checkDropBelowInletPressure(int index, double drop, double pInlet, const char* text) {
  if (drop >= pInlet) badInput(index, text);
}
inline void checkDropNotNegative(int index, double drop, const char* text) {
  if (drop < 0.0) badInput(index, text);
}

// Messages of the hot (air) side and of the effectiveness, alike in both exchangers.
inline constexpr const char* kNegativeHotPressure = "The hot-side inlet air pressure is negative.";
inline constexpr const char* kNegativeHotFlow = "The hot-side inlet air flow rate is negative.";
inline constexpr const char* kHotDropTooLarge =
    "The hot-side pressure drop must be less than the hot-side inlet air pressure.";
inline constexpr const char* kNegativeHotDrop = "The hot-side pressure drop is negative.";

struct ExchangeStreams {
  double tHotIn = 0.0;
  double hotFlow = 0.0;
  double tColdIn = 0.0;
  double coldFlow = 0.0;
  double effectiveness = 0.0;
};
struct ExchangeResult {
  double tHotOut = 0.0;
  double tColdOut = 0.0;
  double heat = 0.0;
};

// A hot air stream gives Q = eps C_min (T_hi - T_ci) to a cold stream, with the air's specific
// heat averaged over its own temperature change; the cold side's specific heat is coldCp(t_ci,
// t_co). Outlets start 25 K from their inlets and are substituted until `settled(dHot, dCold)`
// (the change of each outlet in the pass) or the pass limit; the last pass's values are returned.
template <class ColdSpecificHeat, class Settled>
ExchangeResult exchangeWithEffectiveness(const ExchangeStreams& s, ColdSpecificHeat coldCp,
                                         Settled settled) {
  double tHotOut = s.tHotIn - 25.0;
  double tColdOut = s.tColdIn + 25.0;
  for (int pass = 1;; ++pass) {
    const double cHot = meanAirSpecificHeat(s.tHotIn, tHotOut);
    const double cCold = coldCp(s.tColdIn, tColdOut);
    const double cMin = std::min(cHot * s.hotFlow, cCold * s.coldFlow);
    const double heat = s.effectiveness * cMin * (s.tHotIn - s.tColdIn);
    const double tColdNext = s.tColdIn + heat / cCold / s.coldFlow;
    const double tHotNext = s.tHotIn - heat / cHot / s.hotFlow;
    if (settled(tHotNext - tHotOut, tColdNext - tColdOut) || isLastPass(pass)) {
      return {tHotNext, tColdNext, heat};
    }
    tHotOut = tHotNext;
    tColdOut = tColdNext;
  }
}

// The checks of the effectiveness, input `index`: above 0, at most 1.
inline void checkEffectiveness(int index, double effectiveness) {
  if (effectiveness <= 0.0) badInput(index, "The effectiveness must be greater than 0.");
  if (effectiveness > 1.0) badInput(index, "The effectiveness cannot be greater than 1.");
}

}  // namespace vx::air
