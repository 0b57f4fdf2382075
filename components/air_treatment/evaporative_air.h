// What the evaporative cooler and the evaporative humidifier share: air passes a wetted medium
// and moves along its wet-bulb line, with a pressure drop and a constant parasitic power while
// the device runs. Both take the same parameters, the same seven first inputs and give the same
// outputs; they differ in their eighth input (a saturation efficiency, or a desired outlet
// relative humidity) and in how far down the wet-bulb line the air goes.
#pragma once

#include <array>

#include "components/air_treatment/moist_air.h"
#include "framework/component.h"

namespace vx::air {

inline constexpr VornaxVariable kEvaporativeParameters[] = {
    {"humidity_mode", "DM1",
     "1: inlet humidity given by the humidity ratio (input 2), 2: by the relative humidity "
     "(input 3)"},
    {"parasitic_power", "PW1", "Parasitic energy draw (pump, fan share) while running"},
};

// The inputs, with the eighth that each device names.
constexpr std::array<VornaxVariable, 8> evaporativeInputs(VornaxVariable eighth) {
  return {{{"inlet_temperature", "TE1", "Inlet air dry-bulb temperature"},
           {"inlet_humidity_ratio", "DM1", "Inlet air humidity ratio (humidity mode 1)"},
           {"inlet_relative_humidity", "PC1", "Inlet air relative humidity, % (humidity mode 2)"},
           {"air_flow", "MF1", "Air mass flow rate"},
           {"atmospheric_pressure", "PR4", "Atmospheric (inlet) pressure, atm"},
           {"pressure_drop", "PR4", "Air-side pressure drop, atm"},
           {"control", "CF1", "Control signal: on at 0.5 and above"},
           eighth}};
}

inline constexpr VornaxVariable kEvaporativeOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet air dry-bulb temperature"},
    {"outlet_humidity_ratio", "DM1", "Outlet air humidity ratio"},
    {"outlet_relative_humidity", "PC1", "Outlet air relative humidity, %"},
    {"air_flow", "MF1", "Air mass flow rate"},
    {"outlet_pressure", "PR4", "Outlet air pressure, atm"},
    {"parasitic_power", "PW1", "Parasitic power while running, else 0"},
    {"heat_rate", "PW1", "Enthalpy flow removed from the air: m (h_in - h_out)"},
};

template <std::size_t N>
constexpr VornaxInterface fixedArray(const std::array<VornaxVariable, N>& variables) {
  return {variables.data(), static_cast<int>(N), nullptr, 0};
}

inline constexpr const char* kNegativeParasiticPower =
    "The parasitic energy draw cannot be negative.";
inline constexpr const char* kNegativeFlowRate = "The flow rate is negative.";

// The skeleton members both devices share; each adds its declaration, the check of its eighth
// input and its computation.
struct EvaporativeDevice {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;
  static constexpr PsychrometricSwitches kInletSwitches{1, 0};
  static constexpr PsychrometricSwitches kPlainSwitches{0, 0};

  CallInfo call;
  int humidityMode = 1;
  double parasiticPower = 0.0;
  double tIn = 0.0;
  double wIn = 0.0;
  double rhIn = 0.0;  // fraction
  double flow = 0.0;
  double pAtm = 0.0;
  double pressureDrop = 0.0;
  double control = 0.0;
  double eighth = 0.0;  // input 8 as read (a percent input divided by 100 by the device)
  Psychrometrics psy;

  MoistAirState inlet;
  double pOut = 0.0;

  void readParameters() {
    humidityMode = truncatePlusHalf(parameter(1));
    parasiticPower = parameter(2);
  }

  void startTime() {
    readParameters();
    checkHumidityMode(1, humidityMode);
    if (parasiticPower < 0.0) badParameter(2, kNegativeParasiticPower);
    const double start[] = {input(1), input(2), input(3), 0.0, input(5), 0.0, 0.0};
    for (int i = 1; i <= 7; ++i) setOutput(i, start[i - 1]);
  }

  void readInputs() {
    tIn = input(1);
    wIn = input(2);
    rhIn = input(3) / 100.0;
    flow = input(4);
    pAtm = input(5);
    pressureDrop = input(6);
    control = input(7);
    eighth = input(8);
  }

  // Inputs 2 to 6, in order; the device checks input 8 after them.
  void checkCommonInputs() const {
    checkInletHumidity(2, wIn, 3, rhIn);
    if (flow < 0.0) badInput(4, kNegativeFlowRate);
    checkPressureAndDrop(5, pAtm, pressureDrop);
  }

  // The inlet state, whose dry bulb, relative humidity and humidity ratio replace the inputs,
  // and the outlet pressure.
  bool inletState() {
    if (!psy.inlet(call, kInletSwitches, humidityMode, pAtm, tIn, wIn, rhIn)) return false;
    inlet = psy.state();
    tIn = inlet.dryBulb;
    rhIn = inlet.relativeHumidity;
    wIn = inlet.humidityRatio;
    pOut = pAtm - pressureDrop;
    return true;
  }

  // The air at the outlet pressure with the inlet's humidity ratio and enthalpy: the outlet of a
  // device that does not run.
  bool unchangedOutlet() {
    return psy.fromHumidityRatioAndEnthalpy(call, kPlainSwitches, pOut, wIn, inlet.enthalpy);
  }

  void writeOutputs(const MoistAirState& outlet, bool running) const {
    setOutput(1, outlet.dryBulb);
    setOutput(2, outlet.humidityRatio);
    setOutput(3, 100.0 * outlet.relativeHumidity);
    setOutput(4, flow);
    setOutput(5, pOut);
    setOutput(6, running ? parasiticPower : 0.0);
    setOutput(7, flow * (inlet.enthalpy - outlet.enthalpy));
  }
};

}  // namespace vx::air
