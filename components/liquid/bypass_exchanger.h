// What the two constant-effectiveness liquid exchangers with a source bypass share: the ten
// outputs (the source after the bypass rejoins, the load, the bypass and exchanger streams, the
// bypass fraction and the heat rate), their start-time values, and the checks on the
// effectiveness, the two specific heats (parameters 1 to 3) and the two flows (inputs 2 and 4).
#pragma once

#include "framework/component.h"

namespace vx::components::liquid {

inline constexpr VornaxVariable kBypassExchangerOutputs[] = {
    {"source_outlet_temperature", "TE1", "Source outlet temperature after the bypass rejoins"},
    {"source_flow", "MF1", "Source flow rate"},
    {"load_outlet_temperature", "TE1", "Load outlet temperature"},
    {"load_flow", "MF1", "Load flow rate"},
    {"bypass_temperature", "TE1", "Temperature of the source bypass stream (source inlet)"},
    {"bypass_flow", "MF1", "Source bypass flow rate"},
    {"exchanger_source_outlet_temperature", "TE1",
     "Source temperature leaving the exchanger, before the bypass rejoins"},
    {"exchanger_source_flow", "MF1", "Source flow through the exchanger"},
    {"bypass_fraction", "DM1", "Source bypass fraction b"},
    {"heat_transfer_rate", "PW1", "Heat transfer rate"},
};

// The operating state the outputs are set from.
struct BypassState {
  double sourceOutlet_C = 0.0;  // T_so, after the bypass rejoins
  double sourceFlow_kgh = 0.0;
  double loadOutlet_C = 0.0;  // T_lo
  double loadFlow_kgh = 0.0;
  double sourceInlet_C = 0.0;      // also the bypass stream's temperature
  double exchangerOutlet_C = 0.0;  // T_sx
  double bypassFraction = 0.0;     // b
  double heat_kJh = 0.0;
};

// The state with nothing exchanged: both streams leave as they came.
inline BypassState idleState(double sourceInlet_C, double sourceFlow_kgh, double loadInlet_C,
                             double loadFlow_kgh) {
  return {sourceInlet_C, sourceFlow_kgh, loadInlet_C, loadFlow_kgh,
          sourceInlet_C, sourceInlet_C,  0.0,         0.0};
}

inline void setBypassOutputs(const BypassState& s) {
  setOutput(1, s.sourceOutlet_C);
  setOutput(2, s.sourceFlow_kgh);
  setOutput(3, s.loadOutlet_C);
  setOutput(4, s.loadFlow_kgh);
  setOutput(5, s.sourceInlet_C);
  setOutput(6, s.sourceFlow_kgh * s.bypassFraction);
  setOutput(7, s.exchangerOutlet_C);
  setOutput(8, s.sourceFlow_kgh * (1.0 - s.bypassFraction));
  setOutput(9, s.bypassFraction);
  setOutput(10, s.heat_kJh);
}

// Start time: the inlets with no flow and no heat.
inline void setBypassStartOutputs() {
  setBypassOutputs(idleState(input(1), 0.0, input(3), 0.0));
}

inline void checkExchangerParameters(double effectiveness, double sourceHeat, double loadHeat) {
  if (effectiveness < 0.0) badParameter(1, "The effectiveness cannot be less than 0.");
  if (effectiveness > 1.0) badParameter(1, "The effectiveness cannot be more than 1.");
  if (sourceHeat <= 0.0) {
    badParameter(2, "The specific heat of the source fluid must be greater than 0.");
  }
  if (loadHeat <= 0.0)
    badParameter(3, "The specific heat of the load fluid must be greater than 0.");
}

inline void checkExchangerFlows(double sourceFlow_kgh, double loadFlow_kgh) {
  if (sourceFlow_kgh < 0.0) badInput(2, "The source flow rate is negative.");
  if (loadFlow_kgh < 0.0) badInput(4, "The load flow rate is negative.");
}

}  // namespace vx::components::liquid
