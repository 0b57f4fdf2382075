// Moist-air properties from ASHRAE Handbook Fundamentals (2017), chapter 1, in SI units: the
// saturation pressure of eq. 5 (over ice) and eq. 6 (over liquid water), the humidity ratio of
// eq. 20, the wet-bulb relations of eqs. 33 and 35, the enthalpy of eq. 30 and the specific volume
// of eq. 26, all for the ideal-gas mixture without enhancement factor. Dew point, wet bulb and the
// saturated state of a given enthalpy are found by Newton steps held inside a shrinking bracket, so
// each search ends after a bounded number of passes. The ice and water branches of the saturation
// pressure meet at the triple point, 0.01 °C, where the two fits agree to better than 1e-8
// relative; splitting there keeps the dew-point search smooth across the freezing point.
#include "kernel/air/psychrometrics.h"

#include <algorithm>
#include <cmath>

namespace vornax::air {
namespace {

constexpr double kKelvinAtZeroCelsius = 273.15;
constexpr double kTriplePoint_C = 0.01;
constexpr double kFreezingPoint_C = 0.0;
// Ratio of the molar masses of water and dry air (ASHRAE eq. 20) and the gas constant of dry air
// (eq. 1 with M_da = 28.966 kg/kmol).
constexpr double kMolarMassRatio = 0.621945;
constexpr double kGasConstantDryAir_JkgK = 287.042;
constexpr double kVolumeFactor = 1.607858;  // 1 / kMolarMassRatio, eq. 26
// Searches stop when the step or the bracket is below this, far inside the 1e-6 K asked of them.
constexpr double kTolerance_K = 1e-9;
constexpr int kMaxPasses = 100;
constexpr int kNewtonPasses = 12;  // then pure bisection, which always ends within kMaxPasses

// ln p_ws [ln Pa] and its temperature derivative [1/K], ASHRAE eqs. 5 and 6.
struct LnSaturation {
  double value;
  double slope;
};

LnSaturation lnSaturationPressure(double t_C) noexcept {
  const double t = t_C + kKelvinAtZeroCelsius;
  const double lnT = std::log(t);
  if (t_C <= kTriplePoint_C) {
    constexpr double c1 = -5.6745359e+03, c2 = 6.3925247, c3 = -9.677843e-03, c4 = 6.2215701e-07,
                     c5 = 2.0747825e-09, c6 = -9.484024e-13, c7 = 4.1635019;
    return {c1 / t + c2 + t * (c3 + t * (c4 + t * (c5 + t * c6))) + c7 * lnT,
            -c1 / (t * t) + c3 + t * (2 * c4 + t * (3 * c5 + t * 4 * c6)) + c7 / t};
  }
  constexpr double c8 = -5.8002206e+03, c9 = 1.3914993, c10 = -4.8640239e-02, c11 = 4.1764768e-05,
                   c12 = -1.4452093e-08, c13 = 6.5459673;
  return {c8 / t + c9 + t * (c10 + t * (c11 + t * c12)) + c13 * lnT,
          -c8 / (t * t) + c10 + t * (2 * c11 + t * 3 * c12) + c13 / t};
}

// Humidity ratio of saturated air and its temperature derivative; `defined` is false where the
// saturation pressure reaches the total pressure (air at that temperature holds any amount of
// vapour).
struct Saturation {
  bool defined;
  double humidityRatio;
  double slope;  // dW_s/dT [1/K]
};

Saturation saturationAt(double t_C, double pressure_Pa) noexcept {
  const LnSaturation ln = lnSaturationPressure(t_C);
  const double pws = std::exp(ln.value);
  const double margin = pressure_Pa - pws;
  if (!(margin > 0)) return {false, 0.0, 0.0};
  return {true, kMolarMassRatio * pws / margin,
          kMolarMassRatio * pressure_Pa * pws * ln.slope / (margin * margin)};
}

double vapourPressureFromHumidityRatio(double humidityRatio, double pressure_Pa) noexcept {
  return pressure_Pa * humidityRatio / (kMolarMassRatio + humidityRatio);
}

// One pass of a root search: the residual of an increasing function and its slope; `beyond` marks
// a point where the function is undefined but known to lie above the root.
struct Probe {
  double residual;
  double slope;
  bool beyond;
};

// Root of an increasing function inside [lower, upper], starting from `guess`. Newton steps that
// leave the bracket become bisections, and after kNewtonPasses the search only bisects, so it ends
// within kMaxPasses whatever the function does (the wet-bulb relation jumps at 0 °C).
template <class Function>
bool findRoot(Function&& f, double lower, double upper, double guess, double& root) noexcept {
  double x = std::clamp(guess, lower, upper);
  for (int pass = 1; pass <= kMaxPasses; ++pass) {
    const Probe probe = f(x);
    if (!probe.beyond && probe.residual == 0) {
      root = x;
      return true;
    }
    if (probe.beyond || probe.residual > 0) {
      upper = x;
    } else {
      lower = x;
    }
    if (upper - lower <= kTolerance_K) {
      root = 0.5 * (lower + upper);
      return true;
    }
    double next = 0.5 * (lower + upper);
    if (pass <= kNewtonPasses && !probe.beyond && probe.slope > 0) {
      const double newton = x - probe.residual / probe.slope;
      if (newton > lower && newton < upper) {
        if (std::fabs(newton - x) <= kTolerance_K) {
          root = newton;
          return true;
        }
        next = newton;
      }
    }
    x = next;
  }
  return false;
}

// Dew point of a vapour pressure given as its logarithm, at most `upper`. Below the saturation
// pressure at -100 °C (dry air included) the dew point is held at -100 °C, the lower end of the
// range of eq. 5.
Status dewPointFromLnVapourPressure(double lnVapourPressure, double upper_C,
                                    double& dewPoint_C) noexcept {
  if (lnVapourPressure <= lnSaturationPressure(kMinTemperature_C).value) {
    dewPoint_C = kMinTemperature_C;
    return Status::Ok;
  }
  // Start from the Clausius-Clapeyron estimate 1/T_d = 1/T - ln(p_w/p_ws(T)) / (L/R_v).
  const LnSaturation atUpper = lnSaturationPressure(upper_C);
  const double tUpper = upper_C + kKelvinAtZeroCelsius;
  const double latentOverR_K = upper_C > 0 ? 5420.0 : 6140.0;
  const double inverse = 1.0 / tUpper - (lnVapourPressure - atUpper.value) / latentOverR_K;
  const double guess = 1.0 / inverse - kKelvinAtZeroCelsius;
  auto residual = [lnVapourPressure](double t_C) noexcept {
    const LnSaturation ln = lnSaturationPressure(t_C);
    return Probe{ln.value - lnVapourPressure, ln.slope, false};
  };
  return findRoot(residual, kMinTemperature_C, upper_C, guess, dewPoint_C) ? Status::Ok
                                                                           : Status::NoConvergence;
}

Status dewPointFromHumidityRatio(double humidityRatio, double pressure_Pa, double upper_C,
                                 double& dewPoint_C) noexcept {
  if (humidityRatio <= 0) {
    dewPoint_C = kMinTemperature_C;
    return Status::Ok;
  }
  const double lnVapour = std::log(vapourPressureFromHumidityRatio(humidityRatio, pressure_Pa));
  return dewPointFromLnVapourPressure(lnVapour, upper_C, dewPoint_C);
}

// Humidity ratio that a wet bulb implies (ASHRAE eq. 33 over water, eq. 35 over ice) and its
// derivative with respect to the wet bulb.
struct WetBulbRelation {
  bool defined;
  double humidityRatio;
  double slope;
};

WetBulbRelation humidityRatioFromWetBulb(double dryBulb_C, double wetBulb_C,
                                         double pressure_Pa) noexcept {
  const Saturation sat = saturationAt(wetBulb_C, pressure_Pa);
  if (!sat.defined) return {false, 0.0, 0.0};
  const bool water = wetBulb_C >= kFreezingPoint_C;
  const double a = water ? 2501.0 : 2830.0;  // latent heat at 0 °C [kJ/kg]
  const double b = water ? 2.326 : 0.24;     // its change with the wet bulb
  const double c = water ? 4.186 : 2.1;      // specific heat of the condensate
  const double numerator =
      (a - b * wetBulb_C) * sat.humidityRatio - 1.006 * (dryBulb_C - wetBulb_C);
  const double denominator = a + 1.86 * dryBulb_C - c * wetBulb_C;
  const double w = numerator / denominator;
  const double dNumerator = -b * sat.humidityRatio + (a - b * wetBulb_C) * sat.slope + 1.006;
  return {true, w, (dNumerator + c * w) / denominator};
}

// Whether a humidity ratio has two wet bulbs at this dry bulb. At 0 °C the water relation (eq. 33)
// lies below the ice relation (eq. 35) whenever the dry bulb is above 0 °C, so a humidity ratio
// between the two values has one wet bulb over ice below 0 °C and one over water above it.
bool hasTwoWetBulbs(double dryBulb_C, double humidityRatio, double pressure_Pa) noexcept {
  const Saturation sat = saturationAt(kFreezingPoint_C, pressure_Pa);
  if (!sat.defined) return false;
  const double overWater =
      (2501.0 * sat.humidityRatio - 1.006 * dryBulb_C) / (2501.0 + 1.86 * dryBulb_C);
  const double overIce =
      (2830.0 * sat.humidityRatio - 1.006 * dryBulb_C) / (2830.0 + 1.86 * dryBulb_C);
  return humidityRatio >= overWater && humidityRatio < overIce;
}

// Wet bulb of an unsaturated state, between its dew point and its dry bulb. Where there are two,
// the one chosen is the one that bisection of [dew point, dry bulb] reaches (the rule psychrolib
// follows): halve the bracket while it still spans 0 °C, then finish by Newton steps on the side
// that is left, where the relation is smooth and the root unique.
Status wetBulbFromHumidityRatio(double dryBulb_C, double humidityRatio, double dewPoint_C,
                                double pressure_Pa, double& wetBulb_C) noexcept {
  auto residual = [=](double t_C) noexcept {
    const WetBulbRelation rel = humidityRatioFromWetBulb(dryBulb_C, t_C, pressure_Pa);
    return Probe{rel.humidityRatio - humidityRatio, rel.slope, !rel.defined};
  };
  double lower = dewPoint_C, upper = dryBulb_C;
  if (lower < kFreezingPoint_C && upper >= kFreezingPoint_C &&
      hasTwoWetBulbs(dryBulb_C, humidityRatio, pressure_Pa)) {
    for (int pass = 0; lower < kFreezingPoint_C && upper >= kFreezingPoint_C; ++pass) {
      if (pass == kMaxPasses) return Status::NoConvergence;
      const double middle = 0.5 * (lower + upper);
      const Probe probe = residual(middle);
      (probe.beyond || probe.residual > 0 ? upper : lower) = middle;
    }
  }
  // The wet bulb lies about a third of the way from the dew point to the dry bulb.
  const double guess = lower + (upper - lower) / 3.0;
  return findRoot(residual, lower, upper, guess, wetBulb_C) ? Status::Ok : Status::NoConvergence;
}

struct Result {
  double dryBulb_C = 0;
  double wetBulb_C = 0;
  double relativeHumidity = 0;
  double dewPoint_C = 0;
  double humidityRatio = 0;
  double enthalpy_kJkg = 0;
  bool humidityRatioClamped = false;  // the given humidity ratio was above saturation
};

bool inTemperatureRange(double t_C) noexcept {
  return t_C >= kMinTemperature_C && t_C <= kMaxTemperature_C;
}

// The saturated state at a temperature: dew point and wet bulb equal it, RH is exactly 1.
Status saturatedState(double t_C, double pressure_Pa, Result& r) noexcept {
  const Saturation sat = saturationAt(t_C, pressure_Pa);
  if (!sat.defined) return Status::OutOfRange;
  r.wetBulb_C = t_C;
  r.dewPoint_C = t_C;
  r.relativeHumidity = 1.0;
  r.humidityRatio = sat.humidityRatio;
  r.enthalpy_kJkg = moistAirEnthalpy_kJkg(t_C, sat.humidityRatio);
  return Status::Ok;
}

// Relative humidity, dew point, wet bulb and enthalpy of an unsaturated state of known dry bulb and
// humidity ratio. The wet bulb is searched only when it is not already known.
Status completeUnsaturated(double pressure_Pa, double dryBulb_C, double humidityRatio,
                           bool wetBulbKnown, Result& r) noexcept {
  const double vapour_Pa = vapourPressureFromHumidityRatio(humidityRatio, pressure_Pa);
  r.relativeHumidity = std::min(1.0, vapour_Pa / saturationPressure_Pa(dryBulb_C));
  r.humidityRatio = humidityRatio;
  r.enthalpy_kJkg = moistAirEnthalpy_kJkg(dryBulb_C, humidityRatio);
  Status status = dewPointFromHumidityRatio(humidityRatio, pressure_Pa, dryBulb_C, r.dewPoint_C);
  if (status != Status::Ok || wetBulbKnown) return status;
  return wetBulbFromHumidityRatio(dryBulb_C, humidityRatio, r.dewPoint_C, pressure_Pa, r.wetBulb_C);
}

Status fromDryBulbWetBulb(double pressure_Pa, double dryBulb_C, double wetBulb_C, Result& r) {
  if (!inTemperatureRange(dryBulb_C) || !inTemperatureRange(wetBulb_C)) return Status::OutOfRange;
  // At or below the wet bulb the air is saturated at the wet bulb (fog or a measuring slip); the
  // state returned is the saturated one at the wet bulb with RH exactly 1.
  if (dryBulb_C <= wetBulb_C) return saturatedState(wetBulb_C, pressure_Pa, r);
  const WetBulbRelation rel = humidityRatioFromWetBulb(dryBulb_C, wetBulb_C, pressure_Pa);
  if (!rel.defined || rel.humidityRatio < 0) return Status::OutOfRange;
  r.wetBulb_C = wetBulb_C;
  return completeUnsaturated(pressure_Pa, dryBulb_C, rel.humidityRatio, true, r);
}

Status fromDryBulbRelativeHumidity(double pressure_Pa, double dryBulb_C, double relativeHumidity,
                                   Result& r) {
  if (!inTemperatureRange(dryBulb_C) || relativeHumidity < 0 || relativeHumidity > 1) {
    return Status::OutOfRange;
  }
  if (relativeHumidity == 1) return saturatedState(dryBulb_C, pressure_Pa, r);
  const LnSaturation lnSat = lnSaturationPressure(dryBulb_C);
  const double vapour_Pa = relativeHumidity * std::exp(lnSat.value);
  if (vapour_Pa >= pressure_Pa) return Status::OutOfRange;
  r.relativeHumidity = relativeHumidity;
  r.humidityRatio = kMolarMassRatio * vapour_Pa / (pressure_Pa - vapour_Pa);
  r.enthalpy_kJkg = moistAirEnthalpy_kJkg(dryBulb_C, r.humidityRatio);
  Status status = Status::Ok;
  if (relativeHumidity > 0) {
    status = dewPointFromLnVapourPressure(std::log(relativeHumidity) + lnSat.value, dryBulb_C,
                                          r.dewPoint_C);
  } else {
    r.dewPoint_C = kMinTemperature_C;
  }
  if (status != Status::Ok) return status;
  return wetBulbFromHumidityRatio(dryBulb_C, r.humidityRatio, r.dewPoint_C, pressure_Pa,
                                  r.wetBulb_C);
}

Status fromDryBulbHumidityRatio(double pressure_Pa, double dryBulb_C, double humidityRatio,
                                Result& r) {
  if (!inTemperatureRange(dryBulb_C) || humidityRatio < 0) return Status::OutOfRange;
  const Saturation sat = saturationAt(dryBulb_C, pressure_Pa);
  if (sat.defined && humidityRatio >= sat.humidityRatio) {
    // Supersaturated: the excess is taken as condensed out; the dry bulb is kept.
    r.humidityRatioClamped = humidityRatio > sat.humidityRatio;
    return saturatedState(dryBulb_C, pressure_Pa, r);
  }
  return completeUnsaturated(pressure_Pa, dryBulb_C, humidityRatio, false, r);
}

double saturatedEnthalpy_kJkg(double t_C, const Saturation& sat) noexcept {
  return moistAirEnthalpy_kJkg(t_C, sat.humidityRatio);
}

// The saturated state whose enthalpy is `enthalpy_kJkg`, no colder than `lower_C`.
Status saturatedStateOfEnthalpy(double pressure_Pa, double enthalpy_kJkg, double lower_C,
                                Result& r) noexcept {
  const Saturation atLower = saturationAt(lower_C, pressure_Pa);
  if (!atLower.defined || saturatedEnthalpy_kJkg(lower_C, atLower) > enthalpy_kJkg) {
    return Status::OutOfRange;
  }
  auto residual = [=](double t_C) noexcept {
    const Saturation sat = saturationAt(t_C, pressure_Pa);
    if (!sat.defined) return Probe{0.0, 0.0, true};
    const double slope = 1.006 + 1.86 * sat.humidityRatio + sat.slope * (2501.0 + 1.86 * t_C);
    return Probe{saturatedEnthalpy_kJkg(t_C, sat) - enthalpy_kJkg, slope, false};
  };
  double t_C = 0;
  if (!findRoot(residual, lower_C, kMaxTemperature_C, lower_C, t_C)) return Status::NoConvergence;
  Status status = saturatedState(t_C, pressure_Pa, r);
  r.dryBulb_C = t_C;
  // The enthalpy stays the given one; the state's own differs from it by the search tolerance.
  r.enthalpy_kJkg = enthalpy_kJkg;
  return status;
}

Status fromHumidityRatioEnthalpy(double pressure_Pa, double humidityRatio, double enthalpy_kJkg,
                                 Result& r) {
  if (humidityRatio < 0) return Status::OutOfRange;
  // Eq. 30 solved for the dry bulb.
  const double dryBulb_C =
      (enthalpy_kJkg - 2501.0 * humidityRatio) / (1.006 + 1.86 * humidityRatio);
  if (dryBulb_C > kMaxTemperature_C) return Status::OutOfRange;
  if (dryBulb_C < kMinTemperature_C) {
    // Only a supersaturated state (fog whose condensate would warm the air) can still be brought
    // into range by condensing the excess.
    const Saturation atMin = saturationAt(kMinTemperature_C, pressure_Pa);
    if (!(atMin.defined && humidityRatio > atMin.humidityRatio)) return Status::OutOfRange;
    r.humidityRatioClamped = true;
    return saturatedStateOfEnthalpy(pressure_Pa, enthalpy_kJkg, kMinTemperature_C, r);
  }
  const Saturation sat = saturationAt(dryBulb_C, pressure_Pa);
  if (sat.defined && humidityRatio > sat.humidityRatio) {
    r.humidityRatioClamped = true;
    return saturatedStateOfEnthalpy(pressure_Pa, enthalpy_kJkg, dryBulb_C, r);
  }
  r.dryBulb_C = dryBulb_C;
  return completeUnsaturated(pressure_Pa, dryBulb_C, humidityRatio, false, r);
}

enum Slot {
  kPressure = 0,
  kDryBulb,
  kWetBulb,
  kRelativeHumidity,
  kDewPoint,
  kHumidityRatio,
  kEnthalpy
};

}  // namespace

double saturationPressure_Pa(double temperature_C) noexcept {
  return std::exp(lnSaturationPressure(temperature_C).value);
}

double humidityRatioFromVapourPressure(double vapourPressure_Pa, double pressure_Pa) noexcept {
  return kMolarMassRatio * vapourPressure_Pa / (pressure_Pa - vapourPressure_Pa);
}

double moistAirEnthalpy_kJkg(double dryBulb_C, double humidityRatio) noexcept {
  return 1.006 * dryBulb_C + humidityRatio * (2501.0 + 1.86 * dryBulb_C);
}

double moistAirSpecificVolume_m3kg(double dryBulb_C, double humidityRatio,
                                   double pressure_Pa) noexcept {
  return kGasConstantDryAir_JkgK * (dryBulb_C + kKelvinAtZeroCelsius) *
         (1.0 + kVolumeFactor * humidityRatio) / pressure_Pa;
}

Status evaluate(int mode, double slots[9]) noexcept {
  int first = 0, second = 0;
  switch (mode) {
    case 1:
      first = kDryBulb, second = kWetBulb;
      break;
    case 2:
      first = kDryBulb, second = kRelativeHumidity;
      break;
    case 4:
      first = kDryBulb, second = kHumidityRatio;
      break;
    case 7:
      first = kHumidityRatio, second = kEnthalpy;
      break;
    default:
      return Status::UnknownMode;
  }
  const double pressure_atm = slots[kPressure];
  const double a = slots[first];
  const double b = slots[second];
  if (!std::isfinite(pressure_atm) || !std::isfinite(a) || !std::isfinite(b)) {
    return Status::NotANumber;
  }
  if (!(pressure_atm > 0) || pressure_atm > kMaxPressure_atm) return Status::OutOfRange;
  const double pressure_Pa = pressure_atm * kPascalPerAtmosphere;

  Result r;
  r.dryBulb_C = first == kDryBulb ? a : 0.0;
  Status status = Status::Ok;
  switch (mode) {
    case 1:
      status = fromDryBulbWetBulb(pressure_Pa, a, b, r);
      break;
    case 2:
      status = fromDryBulbRelativeHumidity(pressure_Pa, a, b, r);
      break;
    case 4:
      status = fromDryBulbHumidityRatio(pressure_Pa, a, b, r);
      break;
    default:
      status = fromHumidityRatioEnthalpy(pressure_Pa, a, b, r);
      break;
  }
  if (status != Status::Ok) return status;

  // Write only what the mode computes, so the given slots keep their bits.
  const double computed[7] = {pressure_atm, r.dryBulb_C,     r.wetBulb_C,    r.relativeHumidity,
                              r.dewPoint_C, r.humidityRatio, r.enthalpy_kJkg};
  for (int slot = kDryBulb; slot <= kEnthalpy; ++slot) {
    const bool given = slot == first || slot == second;
    const bool clampedHumidity = slot == kHumidityRatio && r.humidityRatioClamped;
    if (!given || clampedHumidity) slots[slot] = computed[slot];
  }
  return Status::Ok;
}

std::string describeRange(int mode) {
  const std::string common =
      "pressure above 0 and at most 10 atm; temperatures from -100 to 200 \u00b0C";
  switch (mode) {
    case 1:
      return "mode 1 (dry bulb, wet bulb): " + common +
             "; a wet bulb whose saturation pressure is below the total pressure and that is not "
             "below the wet bulb of dry air at that dry bulb";
    case 2:
      return "mode 2 (dry bulb, relative humidity): " + common +
             "; relative humidity from 0 to 1 as a fraction, with a vapour pressure below the "
             "total "
             "pressure";
    case 4:
      return "mode 4 (dry bulb, humidity ratio): " + common + "; humidity ratio 0 or above";
    case 7:
      return "mode 7 (humidity ratio, enthalpy): " + common +
             "; humidity ratio 0 or above and an enthalpy that puts the dry bulb in that range";
    default:
      return "the modes are 1 (dry bulb, wet bulb), 2 (dry bulb, relative humidity), 4 (dry bulb, "
             "humidity ratio) and 7 (humidity ratio, enthalpy)";
  }
}

}  // namespace vornax::air
