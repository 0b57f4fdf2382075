// Water and steam streams at a component's boundary: a state from pressure and enthalpy, the four
// outputs of a stream (temperature, flow, pressure in kPa, enthalpy) written from a stream or from
// the property vector, the start-time outputs most steam components share (an outlet showing an
// inlet's state with no flow, every rate 0), and the checks of an inlet stream's inputs.
#pragma once

#include "framework/kernel.h"

namespace vx::components::steam {

// The state at p_MPa and h (flag 23) in the property vector `properties`: temperature, pressure,
// enthalpy, entropy and quality in slots 1 to 5; false after a failed call.
inline bool stateFromPressureEnthalpy(double* properties, double p_MPa, double h_kJkg) {
  properties[1] = p_MPa;
  properties[2] = h_kJkg;
  return steamProperties(properties, 23);
}

// The temperature alone at p_MPa and h (flag 123), in slot 1 of `properties`, for a component that
// reads nothing else of the state: it is the temperature of flag 23, bit for bit, at a lower cost;
// slots 4 to 7 are left NaN. False after a failed call.
inline bool temperatureFromPressureEnthalpy(double* properties, double p_MPa, double h_kJkg) {
  properties[1] = p_MPa;
  properties[2] = h_kJkg;
  return steamProperties(properties, 123);
}

// A stream on the scale of the property vector (pressure in MPa).
struct Stream {
  double temperature_C = 0.0;
  double flow_kgh = 0.0;
  double pressure_MPa = 0.0;
  double enthalpy_kJkg = 0.0;
};

// Four outputs from `first` in the order temperature, flow, pressure (kPa), enthalpy.
inline void setStreamOutputs(int first, const Stream& stream) {
  setOutput(first, stream.temperature_C);
  setOutput(first + 1, stream.flow_kgh);
  setOutput(first + 2, stream.pressure_MPa * 1000.0);
  setOutput(first + 3, stream.enthalpy_kJkg);
}

// The state just returned in the property vector (slots 1 to 3), carrying `flow_kgh`.
inline void setStateOutputs(int first, const double* properties, double flow_kgh) {
  setStreamOutputs(first, {properties[0], flow_kgh, properties[1], properties[2]});
}

inline void setZeroOutputs(int first, int last) {
  for (int i = first; i <= last; ++i) setOutput(i, 0.0);
}

// Four outputs from `first`: a stream standing at the given state (pressure in kPa), with no flow.
inline void setRestingOutputs(int first, double t_C, double p_kPa, double h_kJkg) {
  setOutput(first, t_C);
  setOutput(first + 1, 0.0);
  setOutput(first + 2, p_kPa);
  setOutput(first + 3, h_kJkg);
}

inline constexpr const char* kInletNegativeFlow = "The inlet steam flow rate is negative.";
inline constexpr const char* kInletBadPressure = "The inlet steam pressure must be greater than 0.";
inline constexpr const char* kInletBadEnthalpy = "The inlet steam enthalpy must be greater than 0.";

// The checks of the inlet stream's flow, pressure and enthalpy (inputs 2 to 4) that the steam loads
// and the pipe (TYPE605, TYPE606, TYPE613) share; the pressure on any scale.
inline void checkInletInputs(double flow_kgh, double pInlet, double hInlet_kJkg) {
  if (flow_kgh < 0.0) badInput(2, kInletNegativeFlow);
  if (pInlet <= 0.0) badInput(3, kInletBadPressure);
  if (hInlet_kJkg <= 0.0) badInput(4, kInletBadEnthalpy);
}

// Start time: outputs `first` to `first` + 3 show the state of the inlet whose inputs begin at
// `firstInput`, with no flow; outputs after them up to `last` are 0.
inline void setInletStartOutputs(int first = 1, int firstInput = 1, int last = 0) {
  setRestingOutputs(first, input(firstInput), input(firstInput + 2), input(firstInput + 3));
  setZeroOutputs(first + 4, last);
}

}  // namespace vx::components::steam
