// Moist-air properties after ASHRAE Handbook Fundamentals (2017), chapter 1: the service behind
// MOISTAIRPROPERTIES.
//
// The psychrometric vector has 9 slots: 1 pressure [atm], 2 dry bulb [°C], 3 wet bulb [°C],
// 4 relative humidity [fraction], 5 dew point [°C], 6 humidity ratio [kg/kg dry air], 7 enthalpy
// [kJ/kg dry air, dry air and liquid water at 0 °C as reference]; 8 and 9 unused. The pressure is
// always given; the mode names the other given pair. Every mode fills slots 2..7 and leaves the
// given slots unchanged, bit for bit (a clamped humidity ratio aside, see evaluate). Pure
// functions, no mutable static state, no allocation (describeRange aside). The switches a and b of
// the kernel call do not reach this service.
#pragma once

#include <string>

namespace vornax::air {

enum class Mode : int {
  DryBulbWetBulb = 1,
  DryBulbRelativeHumidity = 2,
  DryBulbHumidityRatio = 4,
  HumidityRatioEnthalpy = 7,
};

enum class Status { Ok, UnknownMode, NotANumber, OutOfRange, NoConvergence };

inline constexpr double kPascalPerAtmosphere = 101325.0;
// The range of every mode: temperatures in °C, the pressure above 0 and at most this.
inline constexpr double kMinTemperature_C = -100.0;
inline constexpr double kMaxTemperature_C = 200.0;
inline constexpr double kMaxPressure_atm = 10.0;

// Fills slots[1..6] (slots 2..7) from the pressure and the pair the mode names; slots[0] is the
// pressure in atm. Returns Ok, or the reason the state was refused, in which case no slot changes.
// Saturation: in modes 4 and 7 a humidity ratio above saturation is clamped to W_s with RH 1 (mode
// 4 keeps the dry bulb; mode 7 keeps the enthalpy and finds the saturated state that has it), which
// is the one case where a given slot (6) is rewritten. Mode 2 with RH 1 returns RH 1 exactly, the
// dew point and wet bulb equal to the dry bulb. Mode 1 with the dry bulb at or below the wet bulb
// keeps both given slots and fills 4..7 with the saturated state at the wet bulb: RH 1, dew point =
// wet bulb, W = W_s(wet bulb), h = h(wet bulb, W_s). Dry air (W = 0), and any vapour pressure below
// saturation at -100 °C, has its dew point at -100 °C, the lower end of the range.
Status evaluate(int mode, double slots[9]) noexcept;

// A sentence stating the valid ranges, for error messages.
std::string describeRange(int mode);

// Building blocks, SI: temperatures in °C, pressures in Pa.
double saturationPressure_Pa(double temperature_C) noexcept;  // over ice below 0 °C
double humidityRatioFromVapourPressure(double vapourPressure_Pa, double pressure_Pa) noexcept;
double moistAirEnthalpy_kJkg(double dryBulb_C, double humidityRatio) noexcept;
// Volume of moist air per kg of dry air [m³/kg], ASHRAE eq. 26.
double moistAirSpecificVolume_m3kg(double dryBulb_C, double humidityRatio,
                                   double pressure_Pa) noexcept;

}  // namespace vornax::air
