// Dry-air property routines shared by the air-side components: AIRPROP (specific volume,
// viscosity, Prandtl number, conductivity and specific heat of dry air from polynomial fits in
// kelvin) and the specific heat of air on the Rankine-like scale R = 1.8·T[°C] + 492, as a point
// value and as the mean between two temperatures (the exact integral of the point polynomial over
// the interval, divided by its width). Pure functions: no state, no errors, integer powers only.
#pragma once

namespace vx::air {

// Results of AIRPROP, in order.
enum AirPropResult { kSpecificVolume = 0, kViscosity, kPrandtl, kConductivity, kSpecificHeat };

// T in kelvin, P in kPa; results[0..4] as above. A temperature that is not a number takes the
// first (T > 400 K) branch of the specific heat.
inline void AIRPROP(const double& temperature_K, const double& pressure_kPa, double results[5]) {
  const double t = temperature_K;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double p = pressure_kPa;
  results[kSpecificVolume] =
      1.836 + 0.0057304 * t - 1.319E-9 * t2 - 0.036364 * p + 1.7586E-4 * p * p - 2.7907E-5 * t * p;
  results[kViscosity] = 1.7531E-6 + 6.6382E-8 * t - 3.8634E-11 * t2 + 1.2279E-14 * t3;
  results[kPrandtl] =
      0.85542 - 8.6742E-4 * t + 1.7383E-6 * t2 - 1.509E-9 * t3 + 4.9145E-13 * t2 * t2;
  results[kConductivity] = 0.0037165 + 7.9354E-5 * t - 1.5903E-8 * t2;
  const bool lowBranch = t <= 400.0;  // false for NaN: NaN takes the first branch
  results[kSpecificHeat] = lowBranch
                               ? 0.81764 + 0.0017855 * t - 5.6517E-6 * t2 + 6.0054E-9 * t3
                               : 1.0027 - 1.7196E-4 * t + 5.8549E-7 * t2 - 2.7594E-10 * t3;
}

// The temperature scale of the specific-heat correlation.
inline double airScaleFromKelvin(double temperature_K) { return (temperature_K - 273.15) * 1.8 + 492.0; }
inline double airScaleFromCelsius(double temperature_C) { return 1.8 * temperature_C + 492.0; }

// Point specific heat of air at scale value R, kJ/(kg·K) (Btu/(lb·°R) × 4.1868).
inline double airSpecificHeatAtScale(double r) {
  return 4.1868 * (0.2317 + 9.0083E-6 * r + 2.1998E-8 * r * r - 9.0067E-12 * r * r * r);
}

// Antiderivative of the point polynomial (before the 4.1868 factor).
inline double airSpecificHeatIntegral(double r) {
  const double r2 = r * r;
  return 0.2317 * r + 4.50415E-6 * r2 + 7.332666666666667E-9 * r2 * r - 2.251675E-12 * r2 * r2;
}

// Mean specific heat between two scale values; the point value when they are equal. Values that
// are not numbers take the mean form (the equality test fails).
inline double airMeanSpecificHeatAtScale(double r1, double r2) {
  if (r1 == r2) return airSpecificHeatAtScale(r2);
  return 4.1868 * (airSpecificHeatIntegral(r2) - airSpecificHeatIntegral(r1)) / (r2 - r1);
}

// Entries by temperature unit, so that no component repeats the conversion.
inline double airSpecificHeatKelvin(double temperature_K) {
  return airSpecificHeatAtScale(airScaleFromKelvin(temperature_K));
}
inline double airSpecificHeatCelsius(double temperature_C) {
  return airSpecificHeatAtScale(airScaleFromCelsius(temperature_C));
}
inline double airMeanSpecificHeatKelvin(double t1_K, double t2_K) {
  if (t1_K == t2_K) return airSpecificHeatKelvin(t2_K);
  return airMeanSpecificHeatAtScale(airScaleFromKelvin(t1_K), airScaleFromKelvin(t2_K));
}
inline double airMeanSpecificHeatCelsius(double t1_C, double t2_C) {
  if (t1_C == t2_C) return airSpecificHeatCelsius(t2_C);
  return airMeanSpecificHeatAtScale(airScaleFromCelsius(t1_C), airScaleFromCelsius(t2_C));
}

}  // namespace vx::air
