// Water and steam injection humidifier: water or steam from a water/steam stream is injected into
// an air stream until the outlet air reaches a desired humidity (a humidity ratio, or a relative
// humidity). The outlet temperature follows from the energy balance of the mixing, per unit mass
// of dry air,
//   cp (T_in - T_out) + w_in h_g(T_in) - w_out h_g(T_out) + (w_out - w_in) h_inj = 0,
// solved by a search that steps the outlet temperature and divides its step by ten, reversing it,
// whenever the residual changes sign or grows. The injection is capped at the supply; what is not
// absorbed passes on. The injected stream's enthalpy alone enters the balance, so the same device
// serves water spray (cooling the air) and steam (warming it). Air pressures inside are in kPa:
// the air pressure input is in atmospheres.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "components/common/dry_air_properties.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"pressure_drop", "PR2", "Air-side pressure drop, kPa"},
    {"humidity_mode", "DM1",
     "1: desired outlet humidity as a humidity ratio, 2: as a relative humidity"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet air temperature"},
    {"inlet_humidity_ratio", "DM1", "Inlet air humidity ratio (humidity mode 1)"},
    {"inlet_relative_humidity", "PC1", "Inlet air relative humidity, % (humidity mode 2)"},
    {"dry_air_flow", "MF1", "Inlet dry-air mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet air pressure, atm"},
    {"water_temperature", "TE1", "Water/steam inlet temperature"},
    {"water_flow", "MF1", "Water/steam supply flow rate"},
    {"water_pressure", "PR2", "Water/steam inlet pressure"},
    {"water_enthalpy", "SE1", "Water/steam inlet specific enthalpy"},
    {"control", "CF1", "Control signal: on at 0.5 and above"},
    {"desired_humidity", "DM1",
     "Desired outlet humidity: humidity ratio (mode 1) or relative humidity in % (mode 2, unit "
     "PC1)"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet air temperature"},
    {"outlet_humidity_ratio", "DM1", "Outlet air humidity ratio"},
    {"outlet_relative_humidity", "PC1", "Outlet air relative humidity, %"},
    {"dry_air_flow", "MF1", "Outlet dry-air mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet air pressure, atm"},
    {"water_temperature", "TE1", "Water/steam outlet temperature (the inlet's)"},
    {"water_flow", "MF1", "Water/steam outlet flow rate: the supply not absorbed"},
    {"water_pressure", "PR2", "Water/steam outlet pressure (the inlet's)"},
    {"water_enthalpy", "SE1", "Water/steam outlet specific enthalpy (the inlet's)"},
    {"injection_flow", "MF1", "Injection flow rate delivered"},
    {"injection_needed", "MF1", "Injection flow rate needed to reach the desired humidity"},
    {"moist_air_flow", "MF1", "Outlet moist-air mass flow rate"},
    {"search_passes", "DM1", "Number of passes of the last search"},
};

constexpr const char* kNegativeDrop = "The pressure drop cannot be negative.";
constexpr const char* kModeBelowOne = "The humidity mode cannot be less than 1.";
constexpr const char* kModeAboveTwo = "The humidity mode cannot be greater than 2.";
constexpr const char* kNegativeHumidityRatio = "The inlet air humidity ratio is negative.";
constexpr const char* kNegativeRelativeHumidity = "The inlet air relative humidity is negative.";
constexpr const char* kNegativeAirFlow = "The inlet air flow rate is negative.";
constexpr const char* kPressureNotPositive = "The inlet air pressure must be greater than 0.";
constexpr const char* kPressureNotAboveDrop =
    "The inlet air pressure must be greater than than the pressure drop.";
constexpr const char* kNegativeSteamFlow = "The inlet steam flow rate is negative.";
constexpr const char* kNegativeSteamPressure = "The inlet steam pressure is negative.";
constexpr const char* kNegativeSteamEnthalpy = "The inlet steam enthalpy is negative.";
constexpr const char* kNegativeDesiredRatio = "The desired outlet humidity ratio is negative.";
constexpr const char* kNegativeDesiredHumidity =
    "The desired outlet relative humidity is negative.";
constexpr const char* kDesiredHumidityAboveHundred =
    "The desired outlet relative humidity is greater than 100%.";
constexpr const char* kNoSolution =
    "The water/steam injection device could not find a solution at the timestep.  No injection "
    "has been done and the inlet conditions have been set to the outlet conditions.";
// Air at or above its boiling point has no humidity ratio: 0.622 pv / (P - pv) would turn
// negative or infinite.
constexpr const char* kVapourPressureNotBelowTotal =
    "The vapour pressure of the air is not below the air pressure, so its humidity ratio cannot "
    "be found. The humidifier has not been calculated.";

constexpr double kKilopascalsPerAtmosphere = 101.325;
constexpr double kMolarMassRatio = 0.622;  // water vapour over dry air
constexpr double kKelvinOffset = 273.15;
constexpr double kFirstStep_K = 10.0;
constexpr double kResidualTolerance = 0.01;  // kJ/kg dry air
constexpr int kPassLimit = 100;
constexpr double kNoResidual = 9.99E38;
}  // namespace

extern const VornaxDescriptor kType624 = {
    624,
    "air_treatment",
    "Water and steam injection humidifier",
    "Injects water or steam into air up to a desired humidity ratio or relative humidity, capped "
    "at the supply; the outlet temperature follows from the energy balance of the mixing.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Saturation {
  double pressure_kPa = 0.0;
  double vapourEnthalpy = 0.0;  // h_g
};

// The step-halving search (by tenths) on the outlet temperature; the previous residual may be
// carried over from an earlier search.
struct TemperatureSearch {
  double tOut = 0.0;
  double step = kFirstStep_K;
  int passes = 1;
  int previousSign = 0;
  double previousResidual = kNoResidual;

  void restart(double tStart) {
    tOut = tStart;
    step = kFirstStep_K;
    passes = 1;
    previousSign = 0;
  }
  // The next temperature after residual r: the step reverses and shrinks tenfold when the
  // residual changed sign or grew.
  void advance(double r) {
    const int sign = r < 0.0 ? -1 : 1;
    if (previousSign + sign == 0 || std::fabs(r) > std::fabs(previousResidual)) {
      step = -step / 10.0;
    }
    tOut -= step;
    ++passes;
    previousSign = sign;
    previousResidual = r;
  }
};

struct Type624 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  MessageField field;
  double pressureDrop_kPa = 0.0;
  int humidityMode = 1;

  double tIn = 0.0;
  double wIn = 0.0;
  double rhIn = 0.0;  // percent
  double airFlow = 0.0;
  double pIn_kPa = 0.0;
  double tWater = 0.0;
  double waterFlow = 0.0;
  double pWater = 0.0;
  double hWater = 0.0;
  double control = 0.0;
  double desired = 0.0;
  double steam[7] = {};

  // Results of one computing call.
  double cp = 0.0;
  double pOut_kPa = 0.0;
  double vapourEnthalpyIn = 0.0;
  TemperatureSearch search;
  double wOut = 0.0;
  double rhOut = 0.0;
  double unabsorbed = 0.0;
  double delivered = 0.0;
  double needed = 0.0;

  void declare() {
    humidityMode = truncatePlusHalf(parameter(2));
    if (humidityMode < 1) badParameter(2, kModeBelowOne);
    if (humidityMode > 2) badParameter(2, kModeAboveTwo);
    declareCounts(2, static_cast<int>(std::size(kInputs)), static_cast<int>(std::size(kOutputs)),
                  0);
    const int last = static_cast<int>(std::size(kInputs));
    for (int i = 1; i < last; ++i) declareInputUnit(i, kInputs[i - 1].unit);
    declareInputUnit(last, humidityMode == 1 ? "DM1" : "PC1");
    declareOutputUnits(fixed(kOutputs));
  }

  void readParameters() {
    pressureDrop_kPa = parameter(1);
    humidityMode = truncatePlusHalf(parameter(2));
  }

  void startTime() {
    readParameters();
    if (pressureDrop_kPa < 0.0) badParameter(1, kNegativeDrop);
    const double start[] = {input(1), input(2), input(3), 0.0, input(5), input(6), 0.0,
                            input(8), input(9), 0.0,      0.0, 0.0,      0.0};
    for (int i = 1; i <= 13; ++i) setOutput(i, start[i - 1]);
  }

  void readInputs() {
    tIn = input(1);
    wIn = input(2);
    rhIn = input(3);
    airFlow = input(4);
    pIn_kPa = input(5) * kKilopascalsPerAtmosphere;
    tWater = input(6);
    waterFlow = input(7);
    pWater = input(8);
    hWater = input(9);
    control = input(10);
    desired = input(11);
  }

  void checkInputs() const {
    if (wIn < 0.0) badInput(2, kNegativeHumidityRatio);
    if (rhIn < 0.0) badInput(3, kNegativeRelativeHumidity);
    if (airFlow < 0.0) badInput(4, kNegativeAirFlow);
    if (pIn_kPa <= 0.0) badInput(5, kPressureNotPositive);
    if (pIn_kPa <= pressureDrop_kPa) badInput(5, kPressureNotAboveDrop);
    if (waterFlow < 0.0) badInput(7, kNegativeSteamFlow);
    if (pWater < 0.0) badInput(8, kNegativeSteamPressure);
    if (hWater < 0.0) badInput(9, kNegativeSteamEnthalpy);
    if (humidityMode == 1) {
      if (desired < 0.0) badInput(11, kNegativeDesiredRatio);
    } else {
      if (desired < 0.0) badInput(11, kNegativeDesiredHumidity);
      if (desired > 100.0) badInput(11, kDesiredHumidityAboveHundred);
    }
  }

  void endOfStep() {
    if (output(13) >= kPassLimit) {
      field.set(kNoSolution);
      message(call, field.view(), kWarning);
    }
  }

  // Saturation pressure (kPa) and saturated-vapour enthalpy at temperature t.
  bool saturation(double t, Saturation& s) {
    steam[0] = t;
    steam[4] = 1.0;
    if (!steamProperties(steam, 15)) return false;
    s = {steam[1] * 1000.0, steam[2]};
    return true;
  }

  // The humidity ratio of vapour at pv in air at p; false, after a warning, when the air cannot
  // hold it (pv at or above p).
  bool humidityRatio(double pv_kPa, double p_kPa, double& w) const {
    if (pv_kPa >= p_kPa) {
      message(call, kVapourPressureNotBelowTotal, kWarningLower);
      return false;
    }
    w = kMolarMassRatio * pv_kPa / (p_kPa - pv_kPa);
    return true;
  }

  void compute() {
    double dryAir[5];
    air::AIRPROP(tIn + kKelvinOffset, pIn_kPa, dryAir);
    cp = dryAir[air::kSpecificHeat];
    search.previousResidual = kNoResidual;
    Saturation inlet;
    if (!saturation(tIn, inlet) || !completeInletHumidity(inlet.pressure_kPa)) return;
    vapourEnthalpyIn = inlet.vapourEnthalpy;
    pOut_kPa = pIn_kPa - pressureDrop_kPa;
    if (isOff()) return writeOff();
    if (!injectToDesiredHumidity()) return;
    writeOutputs(pOut_kPa, search.passes);
  }

  bool completeInletHumidity(double pSat_kPa) {
    if (humidityMode == 1) {
      rhIn = 100.0 * wIn * pIn_kPa / (wIn + kMolarMassRatio) / pSat_kPa;
      return true;
    }
    return humidityRatio(pSat_kPa * rhIn / 100.0, pIn_kPa, wIn);
  }

  // Written as the conditions that stop it, so that a control signal, supply or air temperature
  // that is not a number runs it.
  bool isOff() const {
    return control < 0.5 || (humidityMode == 2 && rhIn >= desired) ||
           (humidityMode == 1 && wIn >= desired) || waterFlow <= 0.0 || tIn <= 0.0;
  }

  // Off: the air passes unchanged, without pressure drop, and so does the water/steam; the pass
  // count stays as this unit last showed it.
  void writeOff() {
    setInletAsOutlet();
    delivered = 0.0;
    needed = 0.0;
    unabsorbed = waterFlow;
    writeOutputs(pIn_kPa, output(13));
  }

  void setInletAsOutlet() {
    search.tOut = tIn;
    wOut = wIn;
    rhOut = rhIn;
  }

  // Residual of the energy balance per unit mass of dry air at the search's outlet temperature.
  double residual(const Saturation& out) const {
    return cp * (tIn - search.tOut) + wIn * vapourEnthalpyIn - wOut * out.vapourEnthalpy +
           (wOut - wIn) * hWater;
  }

  // The outlet humidity the desired value gives at the outlet temperature, and its vapour
  // pressure.
  bool desiredOutletHumidity(const Saturation& out, double& pv_kPa) {
    if (humidityMode == 2) {
      pv_kPa = out.pressure_kPa * desired / 100.0;
      return humidityRatio(pv_kPa, pOut_kPa, wOut);
    }
    wOut = desired;
    pv_kPa = wOut * pOut_kPa / (wOut + kMolarMassRatio);
    return true;
  }

  bool injectToDesiredHumidity() {
    search.restart(tIn);
    Saturation out;
    double pv_kPa = 0.0;
    for (;;) {
      if (!saturation(search.tOut, out) || !desiredOutletHumidity(out, pv_kPa)) return false;
      const double r = residual(out);
      if (search.passes > kPassLimit) return noSolution();
      if (std::isnan(r)) return noSolutionForValueThatIsNotANumber();
      if (std::fabs(r) <= kResidualTolerance) break;
      search.advance(r);
    }
    rhOut = 100.0 * pv_kPa / out.pressure_kPa;
    needed = airFlow * (wOut - wIn);
    delivered = needed;
    unabsorbed = std::max(0.0, waterFlow - needed);
    if (needed <= waterFlow) return true;
    return injectTheSupply();
  }

  // The search gave up: no injection, the air leaves as it came but with its pressure drop.
  bool noSolution() {
    setInletAsOutlet();
    delivered = 0.0;
    needed = 0.0;
    unabsorbed = waterFlow;
    return true;
  }

  // A residual that is not a number (a desired humidity or an enthalpy that is not one) gives the
  // search no direction: stepping on, it would leave the range of the property service. It ends
  // as a search that found no solution, with its warning at the end of the step.
  bool noSolutionForValueThatIsNotANumber() {
    search.passes = kPassLimit + 1;
    return noSolution();
  }

  // Less supply than needed: all of it is absorbed, and the outlet temperature is found again
  // for the humidity ratio it gives (the previous residual carried over from the first search).
  bool injectTheSupply() {
    wOut = wIn + waterFlow / airFlow;
    const double pv_kPa = wOut * pOut_kPa / (wOut + kMolarMassRatio);
    search.restart(tIn);
    Saturation out;
    for (;;) {
      if (!saturation(search.tOut, out)) return false;
      const double r = residual(out);
      if (search.passes > kPassLimit || std::fabs(r) <= kResidualTolerance || std::isnan(r)) {
        break;
      }
      search.advance(r);
    }
    rhOut = 100.0 * pv_kPa / out.pressure_kPa;
    delivered = airFlow * (wOut - wIn);
    unabsorbed = waterFlow - delivered;
    return true;
  }

  void writeOutputs(double pAir_kPa, double passes) const {
    setOutput(1, search.tOut);
    setOutput(2, wOut);
    setOutput(3, rhOut);
    setOutput(4, airFlow);
    setOutput(5, pAir_kPa / kKilopascalsPerAtmosphere);
    setOutput(6, tWater);
    setOutput(7, unabsorbed);
    setOutput(8, pWater);
    setOutput(9, hWater);
    setOutput(10, delivered);
    setOutput(11, needed);
    setOutput(12, airFlow * (1.0 + wOut));
    setOutput(13, passes);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(624, vx::components::Type624)
