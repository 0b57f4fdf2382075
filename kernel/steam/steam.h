// Water and steam properties after IAPWS-IF97 (2012 revision), the service behind STEAM_PROPERTIES.
//
// The component-facing entry is `evaluate`: it takes the 7-slot property vector of the kernel
// interface (1 T [°C], 2 p [MPa], 3 h [kJ/kg], 4 s [kJ/(kg·K)], 5 quality, 6 v [m³/kg], 7 unused),
// fills every slot from the two given by the flag, and leaves the given slots bit for bit as they
// were. It allocates nothing and holds no mutable static state, so it is safe from several threads.
#pragma once

#include <string>

namespace vornax::steam {

// The property flags: each names the two given slots.
enum class Flag : int {
  TemperaturePressure = 12,
  TemperatureQuality = 15,
  PressureEnthalpy = 23,
  PressureEntropy = 24,
  PressureQuality = 25,
  EnthalpyQuality = 35,
  // The temperature alone from (p, h), for a component that reads nothing else of the state (a
  // pipe's segment passes): slot 1 as flag 23 gives it, bit for bit, with the same status; slots 4
  // to 7 are set to NaN, since nothing is formed for them.
  TemperatureFromPressureEnthalpy = 123,
};

enum class Status {
  Ok,
  UnknownFlag,    // not one of 12, 15, 23, 24, 25, 35, 123
  NotANumber,     // a given slot is NaN or infinite
  OutOfRange,     // a given value lies outside the range of the flag
  NoConvergence,  // an inner iteration failed (never expected inside the range)
};

// The two slots (from 0) that a flag gives; false for an unknown flag.
constexpr bool givenSlots(int flag, int& first, int& second) noexcept {
  switch (static_cast<Flag>(flag)) {
    case Flag::TemperaturePressure:
      first = 0, second = 1;
      return true;
    case Flag::TemperatureQuality:
      first = 0, second = 4;
      return true;
    case Flag::PressureEnthalpy:
    case Flag::TemperatureFromPressureEnthalpy:
      first = 1, second = 2;
      return true;
    case Flag::PressureEntropy:
      first = 1, second = 3;
      return true;
    case Flag::PressureQuality:
      first = 1, second = 4;
      return true;
    case Flag::EnthalpyQuality:
      first = 2, second = 4;
      return true;
  }
  return false;
}

// Fills slots 1..7 of `slots` from the two given by `flag`. On any status but Ok the vector may be
// partly written except for the given slots, which are never changed.
Status evaluate(int flag, double slots[7]) noexcept;

// A sentence stating the valid range of the given values of a flag, for error messages, e.g.
// "pressure from 0.000611657 to 100 MPa and enthalpy ...". Unknown flags give the list of flags.
std::string describeRange(int flag);

// Phase of a state, for people (the `vornax steam` command).
enum class Phase { CompressedLiquid, WetSteam, Superheated, Supercritical };
Phase phaseOf(double temperature_C, double pressure_MPa, double quality) noexcept;
const char* phaseName(Phase phase) noexcept;

// Constants of IAPWS-IF97.
inline constexpr double kCriticalTemperature_K = 647.096;
inline constexpr double kCriticalPressure_MPa = 22.064;
inline constexpr double kCriticalDensity = 322.0;         // kg/m³
inline constexpr double kSpecificGasConstant = 0.461526;  // kJ/(kg·K)

}  // namespace vornax::steam
