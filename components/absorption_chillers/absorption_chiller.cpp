// The shared pieces of the absorption chillers: inputs and their checks, on/off rule, steam and
// condensate states, energy balance, off and start-time outputs, steam quality and its warning.
#include "components/absorption_chillers/absorption_chiller.h"

#include <algorithm>

namespace vx::components::chillers {

namespace {
constexpr const char* kNegativeChilledFlow = "The chilled water flow rate is negative.";
constexpr const char* kNegativeCoolingFlow = "The cooling water flow rate is negative.";
constexpr const char* kNegativeSteamFlow = "The steam flow rate is negative.";
constexpr const char* kBadSteamPressure = "The steam inlet pressure must be greater than 0.";
constexpr const char* kBadSteamEnthalpy = "The steam inlet enthalpy must be greater than 0.";
constexpr const char* kBadAtmosphericPressure = "The atmospheric pressure must be greater than 0.";

// The control signal at which the machine may run.
constexpr double kRunningControl = 0.5;
constexpr double kQualityLimit = 2.0;

// A water side's outlet temperature for a heat rate taken from it (negative) or given to it. A
// specific heat of 0, which two machines accept, leaves the stream at its inlet temperature
// instead of sending an infinite or undefined temperature on.
double waterOutletTemperature(double tInlet_C, double heat_kJh, double flow_kgh, double cp_kJkgK) {
  if (cp_kJkgK == 0.0) return tInlet_C;
  // Neither divisor but the specific heat is tested here, so a running balance needs the flows
  // above 0 that ChillerInputs::running() requires. With -21000 kJ/h, 1000 kg/h and 4.2 kJ/(kg K),
  // the change is -5 K: water entering at 12 °C leaves at 7 °C.
  return tInlet_C + heat_kJh / flow_kgh / cp_kJkgK;
}
}  // namespace

void Design::read(int cpChilledParameter, int cpCoolingParameter, int auxiliaryParameter) {
  capacity_kJh = parameter(1);
  cop = parameter(2);
  cpChilled_kJkgK = parameter(cpChilledParameter);
  cpCooling_kJkgK = parameter(cpCoolingParameter);
  auxiliary_kJh = parameter(auxiliaryParameter);
}

double Design::loadFraction(double load_kJh) const {
  // Only the upper side is capped. For a capacity of 100000 kJ/h, a load of 40000 gives 0.4 and a
  // load of 150000 gives 1, while a negative load would stay negative.
  return std::min(1.0, load_kJh / capacity_kJh);
}

// Both figures are divisors later: the capacity in loadFraction(), the COP in
// designHeatInput_kJh().
void Design::checkCapacityAndCop() const {
  if (capacity_kJh <= 0.0) badParameter(1, kBadDesignSize);
  if (cop <= 0.0) badParameter(2, kBadDesignCop);
}

void ChillerInputs::read(bool withCondensateTemperature) {
  tChilledIn_C = input(1);
  chilledFlow_kgh = input(2);
  tCoolingIn_C = input(3);
  coolingFlow_kgh = input(4);
  tSteam_C = input(5);
  steamFlow_kgh = input(6);
  pSteam_kPa = input(7);
  hSteam_kJkg = input(8);
  tSetPoint_C = input(9);
  control = input(10);
  pAtmosphere_kPa = input(11);
  // Without the flag, tCondensate_C keeps the value it had, 0 from its initializer, so only
  // machines that pass true may use it.
  if (withCondensateTemperature) tCondensate_C = input(12);
}

// A water flow of exactly 0 passes, because it is a valid way to stop the machine through
// running(). The pressures and the enthalpy must be strictly positive.
void ChillerInputs::check() const {
  if (chilledFlow_kgh < 0.0) badInput(2, kNegativeChilledFlow);
  if (coolingFlow_kgh < 0.0) badInput(4, kNegativeCoolingFlow);
  if (steamFlow_kgh < 0.0) badInput(6, kNegativeSteamFlow);
  if (pSteam_kPa <= 0.0) badInput(7, kBadSteamPressure);
  if (hSteam_kJkg <= 0.0) badInput(8, kBadSteamEnthalpy);
  if (pAtmosphere_kPa <= 0.0) badInput(11, kBadAtmosphericPressure);
}

bool ChillerInputs::running() const {
  // The strict temperature test makes the load positive for any specific heat above 0. Water
  // arriving exactly at the set point switches the machine off.
  return control >= kRunningControl && chilledFlow_kgh > 0.0 && coolingFlow_kgh > 0.0 &&
         tChilledIn_C > tSetPoint_C;
}

double ChillerInputs::load_kJh(double cpChilled_kJkgK) const {
  // The units reduce to kJ/h: 1000 kg/h at 4.2 kJ/(kg K), cooled from 12 °C to 7 °C, is a load of
  // 21000 kJ/h. Below the set point the result turns negative, so call this for a running machine.
  return chilledFlow_kgh * cpChilled_kJkgK * (tChilledIn_C - tSetPoint_C);
}

// The array carries both the request and the reply of the property service: slot 0 is the
// temperature, 1 the pressure in MPa, 2 the enthalpy and 4 the quality. Pressure and enthalpy fix
// the state here; the steam temperature input is not used. `out` is left untouched on failure.
bool steamInletState(double* steam, const ChillerInputs& in, SteamInlet& out) {
  steam[1] = in.pSteam_kPa / 1000.0;
  steam[2] = in.hSteam_kJkg;
  if (!steamProperties(steam, 23)) return false;
  // The results are copied out because the condensate calls reuse the same array and overwrite
  // these slots.
  out = {steam[1] * 1000.0, steam[2], steam[4]};
  return true;
}

namespace {
Condensate condensateFrom(const double* steam) {
  return {steam[0], steam[1] * 1000.0, steam[2]};
}
}  // namespace

bool saturatedCondensateAt(double* steam, double t_C, Condensate& out) {
  steam[0] = t_C;
  // A quality of 0 selects the liquid end of the saturation line; the pressure and enthalpy then
  // come back from the service.
  steam[4] = 0.0;
  if (!steamProperties(steam, 15)) return false;
  out = condensateFrom(steam);
  return true;
}

bool condensateAt(double* steam, double t_C, double p_kPa, Condensate& out) {
  steam[0] = t_C;
  steam[1] = p_kPa / 1000.0;
  if (!steamProperties(steam, 12)) return false;
  // This first result is stored before the quality test because its pressure is the basis of the
  // second call. If that second call fails, `out` still holds this state although the function
  // returns false.
  out = condensateFrom(steam);
  // A quality of 0 or below, or one that is not a number, keeps the state as the file gives it.
  if (!(steam[4] > 0.0)) return true;
  // Pressure is kept and temperature is given up: the condensate then reports the saturation
  // temperature at this pressure, which may differ from t_C.
  steam[1] = out.p_kPa / 1000.0;
  steam[4] = 0.0;
  if (!steamProperties(steam, 25)) return false;
  out = condensateFrom(steam);
  return true;
}

void OneVariableFile::read(int unitParameter, int countParameter) {
  // Adding 0.1 before truncation absorbs small rounding errors in a whole number held as a double:
  // 9.95 becomes 10, not 9.
  unit = truncatePlusTenth(parameter(unitParameter));
  count = truncatePlusTenth(parameter(countParameter));
}

bool OneVariableFile::lookup(double x, double* values, int valueCount) const {
  // The interpolation takes one count and one coordinate per variable as arrays, so a single
  // variable is passed by address.
  return interpolateData(unit, 1, &count, valueCount, &x, values);
}

void TwoVariableFile::read(int unitParameter, int firstCountParameter, int secondCountParameter) {
  unit = truncatePlusTenth(parameter(unitParameter));
  counts[0] = truncatePlusTenth(parameter(firstCountParameter));
  counts[1] = truncatePlusTenth(parameter(secondCountParameter));
}

bool TwoVariableFile::lookupAtWaterTemperatures(const ChillerInputs& in, double* values,
                                                int valueCount) const {
  // The order must match counts[0] and counts[1]: cooling-water temperature first, set point
  // second.
  const double point[2] = {in.tCoolingIn_C, in.tSetPoint_C};
  return interpolateData(unit, 2, counts, valueCount, point, values);
}

bool steamAndCondensateFromFile(double* steam, const ChillerInputs& in,
                                const OneVariableFile& condensateFile, Operation& run) {
  double temperatureAndGauge[2] = {};
  if (!condensateFile.lookup(in.gaugePressure_kPa(), temperatureAndGauge, 2)) return false;
  if (!steamInletState(steam, in, run.steam)) return false;
  // The file gives a gauge pressure, while the property call needs an absolute one: 100 kPa gauge
  // with an atmosphere of 101.3 kPa becomes 201.3 kPa.
  return condensateAt(steam, temperatureAndGauge[0], temperatureAndGauge[1] + in.pAtmosphere_kPa,
                      run.condensate);
}

double limitedQuality(double quality) {
  // A quality of 5 becomes 2, -20 becomes -2 and 0.95 passes unchanged. The argument order also
  // turns a value that is not a number into 2.
  return std::max(-kQualityLimit, std::min(kQualityLimit, quality));
}

void writeRunning(const ChillerInputs& in, const Design& design, const Operation& operation,
                  OutputLayout layout, std::span<const double> fractions) {
  // When the maps leave less than the load, the chilled water ends above its set point. With a
  // load of 21000 kJ/h and 16800 available, water of 1000 kg/h and 4.2 kJ/(kg K) drops by 4 K
  // instead of 5.
  const double cooling_kJh = std::min(operation.load_kJh, operation.available_kJh);
  const double rejected_kJh = cooling_kJh + operation.heatInput_kJh + design.auxiliary_kJh;
  // Steam no warmer than its condensate cannot carry the heat input: no steam flow then.
  const double steamDrop_kJkg = operation.steam.h_kJkg - operation.condensate.h_kJkg;
  // For example, 22000 kJ/h over a drop of 2200 kJ/kg needs 10 kg/h.
  const double steamFlow_kgh =
      steamDrop_kJkg > 0.0 ? operation.heatInput_kJh / steamDrop_kJkg : 0.0;
  // No heat input and no auxiliary power: a COP of 0 rather than 0 / 0.
  const double drive_kJh = design.auxiliary_kJh + operation.heatInput_kJh;
  const double cop = drive_kJh > 0.0 ? cooling_kJh / drive_kJh : 0.0;

  setOutput(1, waterOutletTemperature(in.tChilledIn_C, -cooling_kJh, in.chilledFlow_kgh,
                                      design.cpChilled_kJkgK));
  setOutput(2, in.chilledFlow_kgh);
  setOutput(3, waterOutletTemperature(in.tCoolingIn_C, rejected_kJh, in.coolingFlow_kgh,
                                      design.cpCooling_kJkgK));
  setOutput(4, in.coolingFlow_kgh);
  setOutput(5, operation.condensate.t_C);
  setOutput(6, steamFlow_kgh);
  setOutput(7, operation.condensate.p_kPa);
  setOutput(8, operation.condensate.h_kJkg);
  setOutput(9, cooling_kJh);
  setOutput(10, rejected_kJh);
  setOutput(11, operation.heatInput_kJh);
  setOutput(12, design.auxiliary_kJh);
  // The span must hold at least layout.fractions values. Two fractions fill outputs 13 and 14,
  // with the COP at 15 and the quality at 16; a third moves both up by one.
  for (int i = 0; i < layout.fractions; ++i) {
    setOutput(layout.firstFraction() + i, fractions[static_cast<std::size_t>(i)]);
  }
  setOutput(layout.cop(), cop);
  setOutput(layout.quality(), limitedQuality(operation.steam.quality));
}

void writeOff(const ChillerInputs& in, double tCondensate_C, OutputLayout layout, double quality) {
  setOutput(1, in.tChilledIn_C);
  setOutput(2, in.chilledFlow_kgh);
  setOutput(3, in.tCoolingIn_C);
  setOutput(4, in.coolingFlow_kgh);
  setOutput(5, tCondensate_C);
  setOutput(6, 0.0);
  setOutput(7, in.pSteam_kPa);
  setOutput(8, in.hSteam_kJkg);
  // This clears the rates, the fractions and the COP in one pass, since the COP stands directly
  // after the last fraction.
  for (int i = 9; i <= layout.cop(); ++i) setOutput(i, 0.0);
  setOutput(layout.quality(), limitedQuality(quality));
}

void setStartOutputsAtSteamState(OutputLayout layout) {
  // Inputs are read directly, so this does not depend on ChillerInputs::read() having run.
  setOutput(1, input(1));
  setOutput(2, 0.0);
  setOutput(3, input(3));
  setOutput(4, 0.0);
  setOutput(5, input(5));
  setOutput(6, 0.0);
  setOutput(7, input(7));
  setOutput(8, input(8));
  for (int i = 9; i <= layout.quality(); ++i) setOutput(i, 0.0);
}

void setStartOutputsWithWater(OutputLayout layout) {
  for (int i = 1; i <= 4; ++i) setOutput(i, input(i));
  setOutput(5, input(12));
  for (int i = 6; i <= layout.quality(); ++i) setOutput(i, 0.0);
}

void warnOnWetSteam(const CallInfo& call, MessageField& field, OutputLayout layout,
                    std::string_view text) {
  field.set(text);
  // The test uses the output as last written, after limiting. Exactly 1 gives no warning.
  if (output(layout.quality()) < 1.0) message(call, field.view(), kWarning);
}

}  // namespace vx::components::chillers
