// What the drive-train components share: an efficiency curve against one variable read from a
// performance-data file (the generator's against part load, the gear box's against the speed
// ratio), and the gear box's shafts, whose inputs, checks and outputs the two gear boxes (Type602
// with a curve, Type603 with a constant efficiency) have in common.
#pragma once

#include <algorithm>

#include "framework/catalogue.h"
#include "framework/kernel.h"

namespace vx::components::drive_train {

// A one-variable performance-data file with one dependent value, the efficiency.
struct EfficiencyCurve {
  int logicalUnit = 0;
  int points = 0;
  double point = 0.0;
  double efficiency = 0.0;

  // The efficiency at x, as the kernel interpolates it (held at the curve's edges); false after a
  // failed interpolation.
  bool readAt(double x) {
    point = x;
    return interpolateData(logicalUnit, 1, &points, 1, &point, &efficiency);
  }
};

inline constexpr const char* kNegativeGearInputPower =
    "The input power to the gear box is negative.";
inline constexpr const char* kNegativeShaftSpeed =
    "The rotational speed of the input shaft is negative.";
inline constexpr const char* kBadGearRatio =
    "The gear ratio for the gear box must be greater than 0.";

inline constexpr VornaxVariable kGearBoxInputs[] = {
    {"input_power", "PW1", "Input shaft power"},
    {"input_speed", "NAV", "Rotational speed of the input shaft"},
};
inline constexpr VornaxVariable kGearBoxOutputs[] = {
    {"output_power", "PW1", "Output shaft power: input power times the efficiency"},
    {"losses", "PW1", "Losses, taken from the output power: P_out (1 - efficiency), at least 0"},
    {"efficiency", "DM1", "Efficiency of the gear box"},
    {"output_speed", "NAV",
     "Rotational speed of the output shaft: input speed over the gear ratio"},
};

// The two shafts of a gear box: the input read and checked, the output written.
struct GearBoxShafts {
  double power_kJh = 0.0;
  double speed = 0.0;

  void read() {
    power_kJh = input(1);
    speed = input(2);
  }
  void check() const {
    if (power_kJh < 0.0) badInput(1, kNegativeGearInputPower);
    if (speed < 0.0) badInput(2, kNegativeShaftSpeed);
  }
  // A gear box turns only when it is driven with power at some speed.
  bool turning() const { return power_kJh > 0.0 && speed > 0.0; }
  // The input power times the efficiency at the speed reduced by the gear ratio; the losses are
  // taken from the output power, so an efficiency above 1 reports none.
  void writeTransmitted(double efficiency, double gearRatio) const {
    const double out_kJh = power_kJh * efficiency;
    setOutput(1, out_kJh);
    setOutput(2, std::max(0.0, out_kJh * (1.0 - efficiency)));
    setOutput(3, efficiency);
    setOutput(4, speed / gearRatio);
  }
};

// Start time and a gear box at rest: every output 0.
inline void writeAllZero(int outputs) {
  for (int i = 1; i <= outputs; ++i) setOutput(i, 0.0);
}

}  // namespace vx::components::drive_train
