// What the fired steam boilers share: the firing rule, the heat given towards the set point, the
// split of the fuel energy into heat, combustion losses and other losses, the part-load ratio, and
// the texts of the checks on the stream and the control signal. The boiler with efficiency inputs
// (Type638) and the boiler with an efficiency map (Type639) differ only in where the two
// efficiencies come from.
#pragma once

#include <algorithm>

#include "components/common/streams.h"
#include "framework/kernel.h"

namespace vx::components::fired_boiler {

inline constexpr const char* kNegativeCapacity = "The rated capacity cannot be negative.";
inline constexpr const char* kNegativeFlow = "The steam inlet flow rate is negative.";
inline constexpr const char* kBadPressure = "The inlet steam pressure must be greater than 0.";
inline constexpr const char* kBadEnthalpy = "The inlet steam enthalpy must be greater than 0.";
inline constexpr const char* kNegativeControl = "The input control signal is negative.";
inline constexpr const char* kBadDesiredEnthalpy =
    "The desired steam enthalpy must be greater than 0.";

// The boiler fires only for a flow, a control signal and an inlet below the set point.
inline bool fires(double flow_kgh, double control, double hInlet_kJkg, double hDesired_kJkg) {
  return flow_kgh > 0.0 && control > 0.0 && hInlet_kJkg < hDesired_kJkg;
}

struct Firing {
  double heat_kJh = 0.0;
  double hOutlet_kJkg = 0.0;
};

// The heat given while firing: what the set point needs when the capacity times the control
// exceeds it, otherwise all that is available. At equality the limit branch gives the same outlet
// through h_in + Q / m.
inline Firing fireTowardsSetPoint(double capacity_kJh, double control, double flow_kgh,
                                  double hInlet_kJkg, double hDesired_kJkg) {
  const double available_kJh = std::max(0.0, capacity_kJh * control);
  const double needed_kJh = std::max(0.0, flow_kgh * (hDesired_kJkg - hInlet_kJkg));
  if (available_kJh > needed_kJh) return {needed_kJh, hDesired_kJkg};
  return {available_kJh, hInlet_kJkg + available_kJh / flow_kgh};
}

struct FuelAndLosses {
  double fuel_kJh = 0.0;
  double combustionLosses_kJh = 0.0;
  double otherLosses_kJh = 0.0;
};

// F = Q / eta_b, L_c = F (1 - eta_c), L_o = F - L_c - Q. No heat burns no fuel, whatever the
// efficiency; the callers make sure that heat above 0 comes with an efficiency above 0.
inline FuelAndLosses fuelAndLosses(double heat_kJh, double boilerEfficiency,
                                   double combustionEfficiency) {
  const double fuel_kJh = heat_kJh > 0.0 ? heat_kJh / boilerEfficiency : 0.0;
  const double combustionLosses_kJh = fuel_kJh * (1.0 - combustionEfficiency);
  return {fuel_kJh, combustionLosses_kJh, fuel_kJh - combustionLosses_kJh - heat_kJh};
}

// Heat given over the rated capacity; a boiler of no capacity runs at a part load of 0.
inline double partLoadRatio(double heat_kJh, double capacity_kJh) {
  return capacity_kJh > 0.0 ? heat_kJh / capacity_kJh : 0.0;
}

// The stream and firing inputs that both boilers read: inputs 1 to 5 (inlet temperature, flow,
// pressure, enthalpy, control signal) and the desired enthalpy, whose number differs.
struct BoilerInlet {
  double tInlet_C = 0.0;
  double flow_kgh = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double control = 0.0;
  double hDesired_kJkg = 0.0;

  void read(int desiredIndex) {
    tInlet_C = input(1);
    flow_kgh = input(2);
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    control = input(5);
    hDesired_kJkg = input(desiredIndex);
  }
  void checkStreamAndControl() const {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_kPa <= 0.0) badInput(3, kBadPressure);
    if (hInlet_kJkg <= 0.0) badInput(4, kBadEnthalpy);
    if (control < 0.0) badInput(5, kNegativeControl);
  }
  void checkDesired(int desiredIndex) const {
    if (hDesired_kJkg <= 0.0) badInput(desiredIndex, kBadDesiredEnthalpy);
  }
  bool firesNow() const { return fires(flow_kgh, control, hInlet_kJkg, hDesired_kJkg); }
  Firing fire(double capacity_kJh) const {
    return fireTowardsSetPoint(capacity_kJh, control, flow_kgh, hInlet_kJkg, hDesired_kJkg);
  }
  // Not firing: the stream leaves as it came; outputs 5 to lastOutput are 0.
  void writePassingThrough(int lastOutput) const {
    setOutput(1, tInlet_C);
    setOutput(2, flow_kgh);
    setOutput(3, pInlet_kPa);
    setOutput(4, hInlet_kJkg);
    for (int i = 5; i <= lastOutput; ++i) setOutput(i, 0.0);
  }
  // The outlet state at the inlet pressure (steam property flag 23); false after a failed call.
  bool outletState(double* steam, double hOutlet_kJkg) const {
    return steam::stateFromPressureEnthalpy(steam, pInlet_kPa / 1000.0, hOutlet_kJkg);
  }
  // The outlet at the state the steam service returned (slot 2 in MPa) with the inlet flow.
  void writeOutlet(const double* steam) const { steam::setStateOutputs(1, steam, flow_kgh); }
};

}  // namespace vx::components::fired_boiler
