// Cooling and dehumidifying coil with air and fluid bypass: a cold fluid (chilled water, brine)
// cools moist air. The coil is idealised: the air that passes it leaves at the coil temperature,
// saturated when that lies at or below the dew point of the entering air, and the coil
// temperature is the mean of the fluid inlet and outlet temperatures. A part of the air bypasses
// the coil (an input) and mixes with the coil air behind it. An inner secant search on the coil
// temperature balances the heat taken up by the fluid,
//   Q_f = m_f c_f (T_fo - T_fi),   T_coil = (T_fi + T_fo) / 2,
// against the heat removed from the coil air, Q_a = m_c (h_i - h_s) - m_w h_w (the condensate
// m_w leaves as liquid at the coil temperature and carries h_w with it). In the three controlled
// modes an outer secant search moves the coil temperature until the outlet air temperature, the
// outlet humidity ratio or the mixed fluid outlet temperature meets its set point; the fluid then
// partly bypasses the coil.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "components/air_treatment/moist_air.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"control_mode", "DM1",
     "0: full capacity, 1: outlet air temperature, 2: outlet humidity ratio, 3: mixed fluid "
     "outlet temperature"},
    {"humidity_mode", "DM1",
     "1: inlet humidity given by the humidity ratio (input 4), 2: by the relative humidity "
     "(input 5)"},
    {"fluid_specific_heat", "DM1", "Specific heat of the fluid, kJ/(kg K)"},
};
constexpr VornaxVariable kInputs[] = {
    {"fluid_inlet_temperature", "TE1", "Fluid inlet temperature"},
    {"fluid_flow", "MF1", "Fluid mass flow rate"},
    {"air_inlet_temperature", "TE1", "Air inlet dry-bulb temperature"},
    {"air_inlet_humidity_ratio", "DM1", "Air inlet humidity ratio (humidity mode 1)"},
    {"air_inlet_relative_humidity", "PC1", "Air inlet relative humidity, % (humidity mode 2)"},
    {"air_flow", "MF1", "Air mass flow rate (dry air)"},
    {"atmospheric_pressure", "PR4", "Air inlet (atmospheric) pressure, atm"},
    {"pressure_drop", "PR4", "Air-side pressure drop, atm"},
    {"air_bypass_fraction", "DM1", "Fraction of the air that bypasses the coil"},
    // Declared only in the control modes 1 to 3: a temperature, and a humidity ratio (DM1) while
    // the control mode (parameter 1) is 2.
    {"set_point", "TE1;p1=2:DM1",
     "Control modes 1 to 3 only: outlet air temperature (mode 1), outlet humidity ratio (mode 2, "
     "unit DM1) or mixed fluid outlet temperature (mode 3)"},
};
constexpr VornaxVariable kOutputs[] = {
    {"fluid_outlet_temperature", "TE1", "Mixed fluid outlet temperature (coil and bypass)"},
    {"fluid_flow", "MF1", "Fluid mass flow rate"},
    {"air_outlet_temperature", "TE1", "Outlet air temperature (coil and bypass air mixed)"},
    {"air_outlet_humidity_ratio", "DM1", "Outlet air humidity ratio"},
    {"air_outlet_relative_humidity", "PC1", "Outlet air relative humidity, %"},
    {"air_flow", "MF1", "Air mass flow rate"},
    {"air_outlet_pressure", "PR4", "Outlet air pressure, atm"},
    {"air_heat_rate", "PW1", "Total heat removed from the air: m_a (h_i - h_out)"},
    {"fluid_heat_rate", "PW1", "Heat taken up by the fluid"},
    {"condensate_temperature", "TE1", "Condensate temperature"},
    {"condensate_flow", "MF1", "Condensate flow rate"},
    {"coil_fluid_outlet_temperature", "TE1", "Fluid temperature leaving the coil branch"},
    {"coil_fluid_flow", "MF1", "Fluid flow rate through the coil"},
    {"bypass_fluid_temperature", "TE1", "Temperature of the bypassed fluid"},
    {"bypass_fluid_flow", "MF1", "Fluid flow rate through the bypass"},
    {"fluid_bypass_fraction", "DM1", "Fluid bypass fraction"},
    {"set_point_steps", "DM1", "Number of steps of the set-point search in this call"},
};

constexpr const char* kBadControlMode = "The control mode must be between 0 and 3.";
constexpr const char* kBadSpecificHeat = "The specific heat of the fluid must be greater than 0.";
constexpr const char* kNegativeFluidFlow = "The fluid flow rate is negative.";
constexpr const char* kNegativeAirFlow = "The air flow rate is negative.";
constexpr const char* kBypassBelowZero = "The bypass fraction is less than 0.";
constexpr const char* kBypassAboveOne = "The bypass fraction is greater than 1.";

constexpr air::PsychrometricSwitches kSwitches{0, 1};
constexpr int kFixedInputs = 9;

// The coil-temperature searches: the heat balance stops at 0.1 kJ/h, the set point at 0.001 (K,
// or g/kg in mode 2); each at most 101 passes; the condensate correction at 10 kJ/h or 10
// repeats.
constexpr double kHeatTolerance_kJh = 0.1;
constexpr double kSetPointTolerance = 0.001;
constexpr int kSearchPassLimit = 100;
constexpr double kCondensateTolerance_kJh = 10.0;
constexpr int kCondensateRepeats = 10;
// A step that ends further than this from its set point (K, or g/kg in mode 2) warns: ten times
// the search's tolerance, which a settled search can leave.
constexpr double kSetPointMissed = 0.01;
// A controlled coil in modes 2 and 3 stays this far below the inlet dew point, so it keeps
// condensing.
constexpr double kBelowDewPoint_K = 0.01;

enum ControlMode { kFullCapacity = 0, kAirTemperature = 1, kHumidityRatio = 2, kFluidTemperature };

// Both stop rules of the searches: the objective changed by at most max(tol, tol * f) (f signed)
// in the last pass, or it is itself within tol of 0.
bool settled(double f, double fPrevious, double tolerance) {
  return std::fabs(f - fPrevious) <= std::max(tolerance, tolerance * f) ||
         std::fabs(f) <= tolerance;
}

double limited(double x, double a, double b) {
  return std::min(std::max(x, std::min(a, b)), std::max(a, b));
}

// The secant step from (xPrevious, fPrevious) through (x, f), limited to the interval between a
// and b. Equal objective values, or values that are not numbers, give no step: `fallback` (a
// limit of the interval) is taken instead, so the kernel never sees a temperature that is not a
// number.
double secantStep(double x, double xPrevious, double f, double fPrevious, double a, double b,
                  double fallback) {
  const double next = limited(x - f * (x - xPrevious) / (f - fPrevious), a, b);
  return std::isfinite(next) ? next : fallback;
}

}  // namespace

extern const VornaxDescriptor kType508 = {
    508,
    "air_treatment",
    "Cooling and dehumidifying coil with bypass control",
    "Idealised cooling coil on a cold fluid, with air bypass and a fluid bypass that controls the "
    "outlet air temperature, the outlet humidity ratio or the mixed fluid outlet temperature.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

// The air leaving the coil at one coil temperature, and the condensate and heat that go with it.
struct CoilAir {
  air::MoistAirState air;
  double condensateFlow = 0.0;
  double condensateEnthalpy = 0.0;
  double heat = 0.0;  // Q_a, removed from the coil air
};

// What the full-capacity search leaves for the controlled one.
struct FullCapacity {
  double firstTemperature = 0.0;
  double firstHumidityRatio = 0.0;     // of the first trial's mixed air
  double firstFluidTemperature = 0.0;  // T_fi + Q_a / (m_f c_f) at the first trial
  double lastTemperature = 0.0;
};

struct Type508 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  int controlMode = kFullCapacity;
  int humidityMode = 1;
  double fluidCp = 0.0;

  double tFluidIn = 0.0;
  double fluidFlow = 0.0;
  double tAirIn = 0.0;
  double wIn = 0.0;
  double rhIn = 0.0;  // fraction
  double airFlow = 0.0;
  double pAtm = 0.0;
  double pressureDrop = 0.0;
  double bypass = 0.0;
  double setPoint = 0.0;

  air::Psychrometrics psy;
  double steam[7] = {};

  // Working values of one computing call.
  double hIn = 0.0;
  double pOut = 0.0;
  double coilAirFlow = 0.0;
  air::MoistAirState bypassAir;
  CoilAir coil;
  air::MoistAirState mixed;
  double tFluidOut = 0.0;  // leaving the coil branch
  double fluidHeat = 0.0;
  double coilFraction = 1.0;
  int steps = 0;
  // The coil air of a fluid that leaves at the air inlet temperature depends on the inlets
  // alone, not on the pass of the set-point search: found once per call.
  std::optional<CoilAir> coilAtAirTemperature;

  void declare() {
    controlMode = truncatePlusTenth(parameter(1));  // unchecked here: only sizes the interface
    const bool controlled = controlMode > 0;
    declareCounts(3, controlled ? kFixedInputs + 1 : kFixedInputs,
                  static_cast<int>(std::size(kOutputs)), 0);
    for (int i = 1; i <= kFixedInputs; ++i) declareInputUnit(i, kInputs[i - 1].unit);
    if (controlled) {
      declareInputUnit(kFixedInputs + 1, controlMode == kHumidityRatio ? "DM1" : "TE1");
    }
    declareOutputUnits(fixed(kOutputs));
  }

  void readParameters() {
    controlMode = truncatePlusTenth(parameter(1));
    humidityMode = truncatePlusTenth(parameter(2));
    fluidCp = parameter(3);
  }

  void startTime() {
    readParameters();
    if (controlMode < 0 || controlMode > 3) badParameter(1, kBadControlMode);
    air::checkHumidityMode(2, humidityMode);
    if (fluidCp <= 0.0) badParameter(3, kBadSpecificHeat);
    const double start[] = {input(1), 0.0, input(3), input(4), input(5), 0.0, input(7), 0.0, 0.0,
                            input(3), 0.0, input(1), 0.0,      input(1), 0.0, 0.0,      0.0};
    for (int i = 1; i <= 17; ++i) setOutput(i, start[i - 1]);
  }

  void readInputs() {
    tFluidIn = input(1);
    fluidFlow = input(2);
    tAirIn = input(3);
    wIn = input(4);
    rhIn = input(5) / 100.0;
    airFlow = input(6);
    pAtm = input(7);
    pressureDrop = input(8);
    bypass = input(9);
    if (controlMode > 0) setPoint = input(10);
  }

  void checkInputs() {
    if (fluidFlow < 0.0) badInput(2, kNegativeFluidFlow);
    air::checkInletHumidity(4, wIn, 5, rhIn);
    if (airFlow < 0.0) badInput(6, kNegativeAirFlow);
    air::checkPressureAndDrop(7, pAtm, pressureDrop);
    if (bypass < 0.0) badInput(9, kBypassBelowZero);
    if (bypass > 1.0) badInput(9, kBypassAboveOne);
  }

  void compute() {
    if (!psy.inlet(call, kSwitches, humidityMode, pAtm, tAirIn, wIn, rhIn)) return;
    const air::MoistAirState inlet = psy.state();
    pAtm = inlet.pressure;
    tAirIn = inlet.dryBulb;
    rhIn = inlet.relativeHumidity;
    wIn = inlet.humidityRatio;
    hIn = inlet.enthalpy;
    // The bypass air, at the outlet pressure; its dew point decides wet or dry coil.
    if (!psy.fromHumidityRatioAndEnthalpy(call, kSwitches, pAtm - pressureDrop, wIn, hIn)) return;
    bypassAir = psy.state();
    pOut = bypassAir.pressure;
    steps = 0;
    coilAtAirTemperature.reset();
    coilAirFlow = airFlow * (1.0 - bypass);

    if (!(airFlow > 0.0)) return noAirFlow();
    if (coilInactive()) return passAirThrough();
    activeCoil();
  }

  // A value that is not a number never makes the coil inactive.
  bool coilInactive() const {
    return fluidFlow <= 0.0 || bypass >= 1.0 || tAirIn <= tFluidIn ||
           (controlMode == kAirTemperature && setPoint >= tAirIn) ||
           (controlMode == kHumidityRatio && setPoint >= wIn) ||
           (controlMode == kFluidTemperature && setPoint <= tFluidIn);
  }

  // No air: the air state is the inlet state at the inlet pressure; nothing is exchanged.
  void noAirFlow() {
    if (!psy.fromHumidityRatioAndEnthalpy(call, kSwitches, pAtm, wIn, hIn)) return;
    mixed = psy.state();
    mixed.pressure = pAtm;
    coilFraction = 1.0;
    writeOutputs(tFluidIn, 0.0, 0.0, tAirIn, 0.0, tFluidIn);
  }

  // Coil inactive: all fluid bypasses, the air passes with its pressure drop; moisture that the
  // lower pressure no longer holds falls out.
  void passAirThrough() {
    mixed = bypassAir;
    coilFraction = 0.0;
    const bool fallsOut = wIn > mixed.humidityRatio;
    const double airHeat = fallsOut ? airFlow * (hIn - mixed.enthalpy) : 0.0;
    const double condensate = fallsOut ? airFlow * (wIn - mixed.humidityRatio) : 0.0;
    writeOutputs(tFluidIn, airHeat, 0.0, mixed.dryBulb, condensate, tFluidIn);
  }

  void activeCoil() {
    FullCapacity full;
    if (!fullCapacity(full)) return;
    coilFraction = 1.0;
    if (controlNeeded() && !controlled(full)) return;
    writeOutputs(mixedFluidTemperature(), airFlow * (hIn - mixed.enthalpy), fluidHeat,
                 coil.air.dryBulb, coil.condensateFlow, tFluidOut);
  }

  bool controlNeeded() const {
    switch (controlMode) {
      case kAirTemperature:
        return setPoint >= mixed.dryBulb;
      case kHumidityRatio:
        return setPoint >= mixed.humidityRatio;
      case kFluidTemperature:
        return tFluidOut > setPoint;
      default:
        return false;
    }
  }

  // The coil air at coil temperature t: dry above the dew point (the humidity ratio kept),
  // saturated at or below it; its condensate and the heat removed from it.
  bool coilAir(double t) {
    const bool dry = !(t <= bypassAir.dewPoint);
    const bool ok = dry ? psy.fromDryBulbAndHumidityRatio(call, kSwitches, pOut, t, wIn)
                        : psy.fromDryBulbAndRelativeHumidity(call, kSwitches, pOut, t, 1.0);
    if (!ok) return false;
    coil.air = psy.state();
    coil.condensateFlow = std::max(0.0, coilAirFlow * (wIn - coil.air.humidityRatio));
    if (!condensateEnthalpy(coil.air.dryBulb)) return false;
    coil.heat = heatRemoved();
    return true;
  }

  // Saturated liquid at the condensate temperature. Without condensate its enthalpy carries
  // nothing (it is only ever multiplied by the condensate flow), so the steam service is not asked.
  bool condensateEnthalpy(double t) {
    if (!(coil.condensateFlow > 0.0)) return true;
    steam[0] = t;
    steam[4] = 0.0;
    if (!steamProperties(steam, 15)) return false;
    coil.condensateEnthalpy = steam[2];
    return true;
  }

  // The air gives up its enthalpy drop less what the condensate carries away as liquid.
  double heatRemoved() const {
    return coilAirFlow * (hIn - coil.air.enthalpy) - coil.condensateFlow * coil.condensateEnthalpy;
  }

  // The bypass air and the coil air mixed.
  bool mix() {
    const double w = bypass * bypassAir.humidityRatio + (1.0 - bypass) * coil.air.humidityRatio;
    const double h = bypass * bypassAir.enthalpy + (1.0 - bypass) * coil.air.enthalpy;
    if (!psy.fromHumidityRatioAndEnthalpy(call, kSwitches, coil.air.pressure, w, h)) return false;
    mixed = psy.state();
    return true;
  }

  double fluidHeatForOutlet(double tOut) const { return fluidCp * fluidFlow * (tOut - tFluidIn); }

  // One trial of a heat-balance search at coil temperature t with all fluid through the coil:
  // the residual Q_f - Q_a, the fluid leaving at 2 t - T_fi.
  bool balanceTrial(double t, double& residual) {
    if (!coilAir(t)) return false;
    tFluidOut = 2.0 * t - tFluidIn;
    fluidHeat = fluidHeatForOutlet(tFluidOut);
    residual = fluidHeat - coil.heat;
    return true;
  }

  bool fullCapacity(FullCapacity& full) {
    double t1 = 0.5 * tFluidIn + 0.5 * tAirIn;
    double r1 = 0.0;
    if (!balanceTrial(t1, r1) || !mix()) return false;
    full.firstTemperature = t1;
    full.firstHumidityRatio = mixed.humidityRatio;
    full.firstFluidTemperature = tFluidIn + coil.heat / (fluidFlow * fluidCp);
    double t2 = tFluidIn + 0.25 * (tAirIn - tFluidIn);
    // Only the last trial's mixed air is kept, so the trials before it need none.
    for (int n = 0;; ++n) {
      double r2 = 0.0;
      if (!balanceTrial(t2, r2)) return false;
      if (settled(r2, r1, kHeatTolerance_kJh) || n > kSearchPassLimit) break;
      const double t = secantStep(t2, t1, r2, r1, tAirIn, tFluidIn, t2);
      t1 = t2;
      r1 = r2;
      t2 = t;
    }
    full.lastTemperature = t2;
    return mix();
  }

  // Set-point objective of the current state.
  double objective() const {
    switch (controlMode) {
      case kAirTemperature:
        return mixed.dryBulb - setPoint;
      case kHumidityRatio:
        return 1000.0 * (mixed.humidityRatio - setPoint);
      default:
        return mixedFluidTemperature() - setPoint;
    }
  }

  // In modes 2 and 3 the coil stays below the inlet dew point.
  double belowDewPoint(double t) const {
    return t >= bypassAir.dewPoint ? bypassAir.dewPoint - kBelowDewPoint_K : t;
  }

  // The limits of the coil temperature in the set-point search, and the limit taken when a step
  // cannot be made: the warm end, where the coil cools least.
  double searchLow() const { return controlMode == kAirTemperature ? tFluidIn : tAirIn; }
  double searchHigh() const { return controlMode == kAirTemperature ? setPoint : tFluidIn; }
  double warmLimit() const {
    const double warm = std::max(searchLow(), searchHigh());
    return controlMode == kAirTemperature ? warm : belowDewPoint(warm);
  }

  bool controlled(const FullCapacity& full) {
    double xPrevious = full.lastTemperature;
    double fPrevious = objective();
    double x = setPoint;
    if (controlMode != kAirTemperature) {
      // The first point is one secant step through the first and the last full-capacity trials.
      const double fFirst = controlMode == kHumidityRatio
                                ? 1000.0 * (full.firstHumidityRatio - setPoint)
                                : full.firstFluidTemperature - setPoint;
      const double warm = std::max(tAirIn, tFluidIn);
      x = secantStep(xPrevious, full.firstTemperature, fPrevious, fFirst, tAirIn, tFluidIn,
                     controlMode == kHumidityRatio ? belowDewPoint(warm) : warm);
      if (controlMode == kHumidityRatio) x = belowDewPoint(x);
    }
    for (int pass = 1;; ++pass) {
      if (!fluidLimitedCoil(x)) return false;
      updateCoilFraction();
      const double f = objective();
      if (settled(f, fPrevious, kSetPointTolerance) || pass > kSearchPassLimit) {
        return controlMode != kFluidTemperature || mix();
      }
      double next = secantStep(x, xPrevious, f, fPrevious, searchLow(), searchHigh(), warmLimit());
      if (controlMode != kAirTemperature) next = belowDewPoint(next);
      xPrevious = x;
      fPrevious = f;
      x = next;
      ++steps;
    }
  }

  // One pass of the set-point search at coil temperature t: the fluid that takes up what the
  // coil removes from the air, limited by the fluid flow at hand (then the coil temperature is
  // found again by the heat balance) and by the air inlet temperature.
  bool fluidLimitedCoil(double t) {
    if (!coilAir(t)) return false;
    fluidHeat = coil.heat;
    const double tAllFluid = tFluidIn + coil.heat / fluidCp / fluidFlow;
    const double tMean = 0.5 * tFluidIn + 0.5 * tAllFluid;
    if (tMean > t) {
      if (!fluidLimitedBalance(t, tMean)) return false;
      // The balance can ask the fluid to leave warmer than the air comes in: it cannot.
      if (tFluidOut > tAirIn && !fluidAtAirTemperature()) return false;
    } else if (tAllFluid > tAirIn) {
      if (!fluidAtAirTemperature()) return false;
    } else {
      tFluidOut = 2.0 * t - tFluidIn;
    }
    // The fluid set point needs no mixed air but the last pass's (controlled() mixes it then).
    return controlMode == kFluidTemperature || mix();
  }

  // All the fluid through the coil cannot take up Q_a at t: the coil temperature that balances
  // the two, by the inner search. The coil-branch outlet is the one of that balance (keeping the
  // outlet of an earlier pass would report more heat than the fluid's temperature rise carries).
  bool fluidLimitedBalance(double t, double tMean) {
    double x1 = t;
    double r1 = fluidHeatForOutlet(tFluidIn + coil.heat / fluidCp / fluidFlow) - coil.heat;
    // The start lies within the search's limits, as every step does: for a small fluid flow the
    // mean of the all-fluid outlet would lie far above the air, beyond the property range.
    const double high = controlMode == kAirTemperature ? setPoint : tAirIn;
    double x2 = limited(tFluidIn + 0.5 * (tMean - tFluidIn), tFluidIn, high);
    for (int n = 0;; ++n) {
      double r2 = 0.0;
      if (!balanceTrial(x2, r2)) return false;
      if (settled(r2, r1, kHeatTolerance_kJh) || n > kSearchPassLimit) break;
      const double next = secantStep(x2, x1, r2, r1, tFluidIn, high, x2);
      x1 = x2;
      r1 = r2;
      x2 = next;
    }
    return true;
  }

  // The fluid would leave warmer than the air enters: it leaves at the air inlet temperature,
  // and the coil air follows from that heat, corrected for the enthalpy of its condensate.
  bool fluidAtAirTemperature() {
    tFluidOut = tAirIn;
    if (coilAtAirTemperature) {
      coil = *coilAtAirTemperature;
      fluidHeat = coil.heat;
      return true;
    }
    fluidHeat = fluidHeatForOutlet(tAirIn);
    double carried = 0.0;
    for (int repeat = 0;; ++repeat) {
      const double hCoil = hIn - fluidHeat / coilAirFlow - carried / coilAirFlow;
      if (!psy.fromHumidityRatioAndEnthalpy(call, kSwitches, pOut, wIn, hCoil)) return false;
      coil.air = psy.state();
      coil.condensateFlow = std::max(0.0, coilAirFlow * (wIn - coil.air.humidityRatio));
      if (!condensateEnthalpy(coil.air.dryBulb)) return false;
      coil.heat = heatRemoved();
      fluidHeat = coil.heat;
      const double carriedNow = coil.condensateFlow * coil.condensateEnthalpy;
      if (std::fabs(carriedNow - carried) <= kCondensateTolerance_kJh ||
          repeat >= kCondensateRepeats) {
        coilAtAirTemperature = coil;
        return true;
      }
      carried = carriedNow;
    }
  }

  // The share of the fluid that passes the coil to take up Q_f with its branch outlet at T_fo.
  // Where no share between 0 and 1 does, the fluid balance decides: a heat taken up leaves with
  // all the fluid through the coil, warmed by Q_f / (m_f c_f); none leaves it all bypassed.
  // Either way the fluid's temperature rise carries the reported heat.
  void updateCoilFraction() {
    const double fraction = (fluidHeat / fluidFlow / fluidCp) / (tFluidOut - tFluidIn);
    if (std::isfinite(fraction) && fraction >= 0.0 && fraction <= 1.0) {
      coilFraction = fraction;
    } else if (fluidHeat > 0.0) {
      coilFraction = 1.0;
      tFluidOut = tFluidIn + fluidHeat / fluidFlow / fluidCp;
    } else {
      coilFraction = 0.0;
      fluidHeat = 0.0;
    }
  }

  double mixedFluidTemperature() const {
    return coilFraction * tFluidOut + (1.0 - coilFraction) * tFluidIn;
  }

  // A controlled coil whose step ended away from its set point says so once per step, with what
  // it reached. The storage is shared by every unit of this type, so everything is read anew.
  void endOfStep() const {
    const int mode = truncatePlusTenth(parameter(1));
    if (mode < kAirTemperature || mode > kFluidTemperature) return;
    // No air, or no fluid through the coil: nothing was controlled.
    if (!(input(6) > 0.0) || !(output(13) > 0.0)) return;
    const double target = input(10);
    const double reached = mode == kAirTemperature  ? output(3)
                           : mode == kHumidityRatio ? output(4)
                                                    : output(1);
    const double scale = mode == kHumidityRatio ? 1000.0 : 1.0;
    if (!(std::fabs(reached - target) * scale > kSetPointMissed)) return;
    message(call, setPointMissedText(mode, reached, target), kWarning);
  }

  static std::string setPointMissedText(int mode, double reached, double target) {
    const char* what = mode == kAirTemperature  ? "outlet air temperature"
                       : mode == kHumidityRatio ? "outlet humidity ratio"
                                                : "mixed fluid outlet temperature";
    const char* unit = mode == kHumidityRatio ? " kg/kg" : " °C";
    char text[320];
    std::snprintf(text, sizeof text,
                  "The cooling coil could not meet its set point: the %s reached %.6g%s against "
                  "a set point of %.6g%s. Check the fluid flow rate and inlet temperature, or "
                  "the set point (input 10).",
                  what, reached, unit, target, unit);
    return text;
  }

  void writeOutputs(double tFluidMixed, double airHeat, double heatToFluid, double tCondensate,
                    double condensateFlow, double tCoilFluidOut) const {
    setOutput(1, tFluidMixed);
    setOutput(2, fluidFlow);
    setOutput(3, mixed.dryBulb);
    setOutput(4, mixed.humidityRatio);
    setOutput(5, 100.0 * mixed.relativeHumidity);
    setOutput(6, airFlow);
    setOutput(7, mixed.pressure);
    setOutput(8, airHeat);
    setOutput(9, heatToFluid);
    setOutput(10, tCondensate);
    setOutput(11, condensateFlow);
    setOutput(12, tCoilFluidOut);
    setOutput(13, fluidFlow * coilFraction);
    setOutput(14, tFluidIn);
    setOutput(15, fluidFlow * (1.0 - coilFraction));
    setOutput(16, 1.0 - coilFraction);
    setOutput(17, steps);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(508, vx::components::Type508)
