// Moist-air properties after ASHRAE Handbook Fundamentals (2017), chapter 1: the service behind
// MOISTAIRPROPERTIES.
//
// The psychrometric vector has 9 slots: 1 pressure [atm], 2 dry bulb [°C], 3 wet bulb [°C],
// 4 relative humidity [fraction], 5 dew point [°C], 6 humidity ratio [kg/kg dry air], 7 enthalpy
// [kJ/kg dry air, dry air and liquid water at 0 °C as reference]; 8 and 9 unused. The pressure is
// always given; the mode names the other given pair. Every mode fills slots 2..7 and leaves the
// given slots unchanged. Pure functions, no mutable static state.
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
