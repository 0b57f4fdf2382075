// What the moist-air components (the cooling coil, the evaporative cooler and humidifier) share:
// the calls of the kernel's psychrometric service by the pair of properties they give, the
// state read back from the psychrometric vector, the inlet state by the humidity mode, and the
// checks and messages of the inlet humidity, the atmospheric pressure and the pressure drop.
// Pressures here are psychrometric pressures, in atmospheres.
#pragma once

#include "framework/kernel.h"

namespace vx::air {

// Slots of the psychrometric vector, from 0.
enum PsychrometricSlot {
  kPsyPressure = 0,
  kPsyDryBulb,
  kPsyWetBulb,
  kPsyRelativeHumidity,
  kPsyDewPoint,
  kPsyHumidityRatio,
  kPsyEnthalpy
};

// The given pair of each mode of the service.
enum PsychrometricMode {
  kGivenDryBulbWetBulb = 1,
  kGivenDryBulbRelativeHumidity = 2,
  kGivenDryBulbHumidityRatio = 4,
  kGivenHumidityRatioEnthalpy = 7
};

// The two switches passed with every call; each component passes its own per call.
struct PsychrometricSwitches {
  int a = 0;
  int b = 0;
};

struct MoistAirState {
  double pressure = 0.0;  // atm
  double dryBulb = 0.0;
  double wetBulb = 0.0;
  double relativeHumidity = 0.0;  // fraction
  double dewPoint = 0.0;
  double humidityRatio = 0.0;
  double enthalpy = 0.0;  // kJ/kg dry air
};

// A component's psychrometric vector and the calls it makes with it. Every call fills the
// pressure and the given pair, asks the service, and answers whether no error is pending; the
// state is then the vector as the service left it.
class Psychrometrics {
 public:
  bool fromDryBulbAndWetBulb(const CallInfo& call, PsychrometricSwitches s, double pressure,
                             double dryBulb, double wetBulb) {
    slots_[kPsyDryBulb] = dryBulb;
    slots_[kPsyWetBulb] = wetBulb;
    return evaluate(call, kGivenDryBulbWetBulb, s, pressure);
  }
  bool fromDryBulbAndRelativeHumidity(const CallInfo& call, PsychrometricSwitches s,
                                      double pressure, double dryBulb, double relativeHumidity) {
    slots_[kPsyDryBulb] = dryBulb;
    slots_[kPsyRelativeHumidity] = relativeHumidity;
    return evaluate(call, kGivenDryBulbRelativeHumidity, s, pressure);
  }
  bool fromDryBulbAndHumidityRatio(const CallInfo& call, PsychrometricSwitches s, double pressure,
                                   double dryBulb, double humidityRatio) {
    slots_[kPsyDryBulb] = dryBulb;
    slots_[kPsyHumidityRatio] = humidityRatio;
    return evaluate(call, kGivenDryBulbHumidityRatio, s, pressure);
  }
  bool fromHumidityRatioAndEnthalpy(const CallInfo& call, PsychrometricSwitches s, double pressure,
                                    double humidityRatio, double enthalpy) {
    slots_[kPsyHumidityRatio] = humidityRatio;
    slots_[kPsyEnthalpy] = enthalpy;
    return evaluate(call, kGivenHumidityRatioEnthalpy, s, pressure);
  }
  // The inlet air: humidity mode 1 gives it by its humidity ratio, 2 by its relative humidity
  // (a fraction); the other slot is passed too and comes back completed.
  bool inlet(const CallInfo& call, PsychrometricSwitches s, int humidityMode, double pressure,
             double dryBulb, double humidityRatio, double relativeHumidity) {
    slots_[kPsyDryBulb] = dryBulb;
    slots_[kPsyHumidityRatio] = humidityRatio;
    slots_[kPsyRelativeHumidity] = relativeHumidity;
    const int mode = humidityMode == 1 ? kGivenDryBulbHumidityRatio : kGivenDryBulbRelativeHumidity;
    return evaluate(call, mode, s, pressure);
  }

  MoistAirState state() const {
    return {slots_[kPsyPressure],         slots_[kPsyDryBulb],  slots_[kPsyWetBulb],
            slots_[kPsyRelativeHumidity], slots_[kPsyDewPoint], slots_[kPsyHumidityRatio],
            slots_[kPsyEnthalpy]};
  }

 private:
  bool evaluate(const CallInfo& call, int mode, PsychrometricSwitches s, double pressure) {
    slots_[kPsyPressure] = pressure;
    return moistAirProperties(call, mode, s.a, slots_, s.b);
  }
  double slots_[9] = {};
};

// Messages shared by the moist-air components, word for word.
inline constexpr const char* kHumidityModeOneOrTwo = "The humidity mode must be 1 or 2.";
inline constexpr const char* kNegativeHumidityRatio = "The humidity ratio is negative.";
inline constexpr const char* kNegativeRelativeHumidity = "The relative humidity is negative.";
inline constexpr const char* kRelativeHumidityAboveHundred =
    "The relative humidity is greater than 100.";
inline constexpr const char* kAtmosphericPressureNotPositive =
    "The atmospheric pressure is less than or equal to 0.";
inline constexpr const char* kNegativePressureDrop = "The pressure drop is negative.";
inline constexpr const char* kPressureDropAboveAtmospheric =
    "The pressure drop is greater than the atmospheric pressure.";

inline void checkHumidityMode(int index, int mode) {
  if (mode != 1 && mode != 2) badParameter(index, kHumidityModeOneOrTwo);
}

// The inlet humidity ratio (input wIndex) and relative humidity (input rhIndex, read as a
// fraction); both are checked whatever the humidity mode.
inline void checkInletHumidity(int wIndex, double humidityRatio, int rhIndex,
                               double relativeHumidity) {
  if (humidityRatio < 0.0) badInput(wIndex, kNegativeHumidityRatio);
  if (relativeHumidity < 0.0) badInput(rhIndex, kNegativeRelativeHumidity);
  if (relativeHumidity > 1.0) badInput(rhIndex, kRelativeHumidityAboveHundred);
}

// The atmospheric pressure (input pIndex) and the pressure drop (input pIndex + 1), which must
// leave a pressure above 0.
inline void checkPressureAndDrop(int pIndex, double pressure, double drop) {
  if (pressure <= 0.0) badInput(pIndex, kAtmosphericPressureNotPositive);
  if (drop < 0.0) badInput(pIndex + 1, kNegativePressureDrop);
  if (drop >= pressure) badInput(pIndex + 1, kPressureDropAboveAtmospheric);
}

}  // namespace vx::air
