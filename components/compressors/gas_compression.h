// What the gas compressors and the expander share: the ideal-gas isentropic relation with an
// isentropic efficiency, the successive substitution that averages the specific heat of air
// between the inlet and the outlet temperature, and the four-output stream layout (outlet
// temperature, outlet pressure, flow, power) with the start-time and not-running states of the
// single-stream machines. Temperatures in kelvin unless the name says otherwise.
#pragma once

#include <algorithm>
#include <cmath>

#include "components/common/dry_air_properties.h"
#include "components/common/substitution.h"
#include "framework/catalogue.h"
#include "framework/kernel.h"

namespace vx::air {

inline constexpr double kKelvinOffset = 273.15;
inline constexpr double kAirGasConstant = 0.287;  // kJ/(kg·K)

// Exponent (k - 1) / k of the isentropic relation T2 / T1 = (p2 / p1)^e, with k = cp / (cp - R).
inline double isentropicExponent(double cp, double gasConstant) {
  const double k = cp / (cp - gasConstant);
  return (k - 1.0) / k;
}

// Outlet temperature of a compression from tIn over `pressureRatio` (outlet over inlet): the
// isentropic end point, with the rise divided by the isentropic efficiency.
inline double compressorOutletTemperature(double tIn, double pressureRatio, double exponent,
                                          double efficiency) {
  const double tIsentropic = tIn * std::pow(pressureRatio, exponent);
  return tIn + (tIsentropic - tIn) / efficiency;
}

struct AirCompression {
  double tOut = 0.0;
  double cp = 0.0;  // mean specific heat of the last pass
  // False when the substitution left the specific-heat correlation (see below): tOut is then no
  // answer.
  bool withinCorrelation = true;
};

// The specific-heat polynomial of air falls with temperature and, far above the temperatures of air
// machines, below the gas constant; there the ideal-gas exponent loses its meaning and the
// substitution runs away to values that are not numbers (a pressure ratio of a few hundred from a
// warm inlet). Such a compression has no answer, and the unit stops with this message rather than
// pass the runaway on. (An input that is not a number still passes through as the checks let it.)
inline constexpr const char* kOutsideCorrelation =
    "The compressed air leaves the range of the specific-heat correlation of air: its mean "
    "specific heat falls to the gas constant or below. The pressure ratio is too large for the "
    "inlet temperature.";

// Dry air compressed from pIn to pOut: the outlet temperature depends on the specific heat averaged
// up to it, so it is found by successive substitution from tIn + guessRise.
inline AirCompression compressAir(double tIn, double pIn, double pOut, double efficiency,
                                  double guessRise) {
  double tGuess = tIn + guessRise;
  for (int pass = 1;; ++pass) {
    const double cp = airMeanSpecificHeatKelvin(tIn, tGuess);
    if (cp <= kAirGasConstant) return {tGuess, cp, false};
    const double tOut = compressorOutletTemperature(
        tIn, pOut / pIn, isentropicExponent(cp, kAirGasConstant), efficiency);
    if (isSettled(tOut - tGuess) || isLastPass(pass)) {
      return {tOut, cp};
    }
    tGuess = tOut;
  }
}

// Inputs shared by the single-stream machines: inlet temperature (read in kelvin), inlet
// pressure, flow, outlet pressure, isentropic efficiency, control signal.
struct GasMachineInputs {
  double tIn = 0.0;
  double pIn = 0.0;
  double flow = 0.0;
  double pOut = 0.0;
  double efficiency = 0.0;
  double control = 0.0;

  void read() {
    tIn = input(1) + kKelvinOffset;
    pIn = input(2);
    flow = input(3);
    pOut = input(4);
    efficiency = input(5);
    control = input(6);
  }
  // A machine runs with flow, a control signal of at least 0.5 and the pressure ratio it needs.
  bool mayRun() const { return flow > 0.0 && control >= 0.5; }
};

// The inputs of the dry-air compressor and expander, in the order GasMachineInputs reads them.
inline constexpr VornaxVariable kDryAirMachineInputs[] = {
    {"inlet_temperature", "TE1", "Inlet air temperature"},
    {"inlet_pressure", "PR2", "Inlet air pressure"},
    {"inlet_flow", "MF1", "Air mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet air pressure"},
    {"isentropic_efficiency", "DM1", "Isentropic efficiency"},
    {"control", "CF1", "Control signal: runs at 0.5 and above"},
};

// Checks of the dry-air compressor and expander, which differ only in the wording of the upper
// limit of the efficiency.
inline void checkDryAirMachineInputs(const GasMachineInputs& in, const char* efficiencyAboveOne) {
  if (in.pIn < 0.0) badInput(2, "The inlet air pressure is negative.");
  if (in.flow < 0.0) badInput(3, "The inlet air flow rate is negative.");
  if (in.pOut < 0.0) badInput(4, "The outlet air pressure is negative.");
  if (in.efficiency <= 0.0) badInput(5, "The efficiency must be greater than 0.");
  if (in.efficiency > 1.0) badInput(5, efficiencyAboveOne);
}

// Outputs of the single-stream machines: 1 outlet temperature (°C), 2 outlet pressure, 3 flow,
// 4 power.
inline void setMachineOutputs(double tOut, double pOut, double flow, double power) {
  setOutput(1, tOut - kKelvinOffset);
  setOutput(2, pOut);
  setOutput(3, flow);
  setOutput(4, power);
}
// At start time the outlet shows the inlet, with no flow and no power.
inline void setMachineStartOutputs() {
  setOutput(1, input(1));
  setOutput(2, input(2));
  setOutput(3, 0.0);
  setOutput(4, 0.0);
}
// Not running: the gas leaves at its inlet temperature and pressure, the flow passes (never
// negative), no power.
inline void setMachineIdleOutputs(const GasMachineInputs& in) {
  setMachineOutputs(in.tIn, in.pIn, std::max(0.0, in.flow), 0.0);
}

// The skeleton members that the dry-air compressor and expander share with their interface; each
// adds its declaration, its checks' wording and its computation.
struct DryAirMachine {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  GasMachineInputs in;

  void startTime() { setMachineStartOutputs(); }
  void readInputs() { in.read(); }
};

}  // namespace vx::air
