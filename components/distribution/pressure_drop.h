// What the two pressure-drop devices share: their five inputs and the checks on them. The plain
// element (TYPE620) checks the values as read, in kPa; the separating one (TYPE612) checks them
// after dividing the pressures by 1000. Both report every failed check on the pressure drop.
#pragma once

#include "framework/component.h"

namespace vx::components::steam {

inline constexpr VornaxVariable kPressureDropInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature"},
    {"inlet_flow", "MF1", "Inlet mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"pressure_drop", "PR2", "Pressure drop, below the inlet pressure"},
};

inline constexpr const char* kPressureDropNegativeFlow = "The inlet steam flow rate is negative.";
inline constexpr const char* kPressureDropNegativePressure =
    "The inlet steam pressure is negative.";
inline constexpr const char* kPressureDropNegativeEnthalpy =
    "The inlet steam enthalpy is negative.";
inline constexpr const char* kNegativePressureDrop = "The pressure drop is negative.";
inline constexpr const char* kPressureDropNotBelowInlet =
    "The pressure drop must be less than the inlet pressure.";

// The checks of inputs 2 to 5 common to both devices, with the pressures on whatever scale the
// device reads them.
inline void checkPressureDropInputs(double flow_kgh, double pInlet, double hInlet_kJkg,
                                    double pressureDrop) {
  if (flow_kgh < 0.0) badInput(2, kPressureDropNegativeFlow);
  if (pInlet < 0.0) badInput(3, kPressureDropNegativePressure);
  if (hInlet_kJkg < 0.0) badInput(4, kPressureDropNegativeEnthalpy);
  if (pressureDrop < 0.0) badInput(5, kNegativePressureDrop);
  if (pressureDrop >= pInlet) badInput(5, kPressureDropNotBelowInlet);
}

}  // namespace vx::components::steam
