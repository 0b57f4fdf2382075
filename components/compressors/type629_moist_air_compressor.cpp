// Moist-air compressor: compresses a stream of moist air from its inlet pressure to a given outlet
// pressure with a given isentropic efficiency. The dry air is an ideal gas whose specific heat
// rises with temperature; averaged between the inlet and the outlet, it makes the outlet
// temperature depend on itself, so that is found by successive substitution. The water vapour
// travels with the air: the humidity ratio is kept, the relative humidity is found again at the
// outlet from the saturation pressure there, and the vapour's enthalpy rise (saturated-vapour
// enthalpies at the inlet and outlet temperatures) adds to the power:
//   W = m cp (T_out - T_in) + m w (h_g,out - h_g,in).
// The inlet humidity is given either as the humidity ratio or as the relative humidity.
#include <algorithm>

#include "components/compressors/gas_compression.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"humidity_mode", "DM1",
     "1: inlet humidity given by the humidity ratio (input 2), 2: by the relative humidity "
     "(input 3)"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet air temperature"},
    {"inlet_humidity_ratio", "DM1", "Inlet humidity ratio, kg water per kg dry air (mode 1)"},
    {"inlet_relative_humidity", "PC1", "Inlet relative humidity, % (mode 2)"},
    {"inlet_flow", "MF1", "Inlet air mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet air pressure"},
    {"outlet_pressure", "PR2", "Outlet air pressure"},
    {"isentropic_efficiency", "DM1", "Isentropic efficiency"},
    {"control", "CF1", "Control signal: runs at 0.5 and above"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet air temperature"},
    {"outlet_humidity_ratio", "DM1", "Outlet humidity ratio, equal to the inlet's"},
    {"outlet_relative_humidity", "PC1", "Outlet relative humidity, %"},
    {"outlet_flow", "MF1", "Outlet air mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet air pressure"},
    {"power", "PW1", "Compressor power"},
};

constexpr const char* kModeBelowOne = "The humidity mode cannot be less than 1.";
constexpr const char* kModeAboveTwo = "The humidity mode cannot be greater than 2.";
constexpr const char* kNegativeHumidityRatio = "The inlet air humidity ratio is negative.";
constexpr const char* kHumidityBelowZero = "The inlet air relative humidity is less than 0.";
constexpr const char* kHumidityAboveHundred =
    "The inlet air relative humidity is greater than 100.";
constexpr const char* kNegativeFlow = "The inlet air flow rate is negative.";
constexpr const char* kNegativeInletPressure = "The inlet air pressure is negative.";
constexpr const char* kNegativeOutletPressure = "The outlet air pressure is negative.";
constexpr const char* kEfficiencyNotPositive = "The efficiency must be greater than 0.";
constexpr const char* kEfficiencyAboveOne = "The efficiency cannot be greater than 1.";
// Air whose vapour pressure reaches its total pressure (at or above its boiling point) has no
// humidity ratio: the relation 0.622 pv / (P - pv) would turn negative or infinite.
constexpr const char* kVapourPressureNotBelowTotal =
    "The vapour pressure of the inlet air is not below the inlet air pressure, so its humidity "
    "ratio cannot be found. The compressor has not been calculated.";

constexpr double kMolarMassRatio = 0.622;  // water vapour over dry air
constexpr double kGuessRise_K = 10.0;
}  // namespace

extern const VornaxDescriptor kType629 = {
    629,
    "compressors",
    "Moist-air compressor",
    "Compresses moist air with an isentropic efficiency; the specific heat of the dry air is "
    "averaged between inlet and outlet and the vapour's enthalpy rise adds to the power.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type629 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  int humidityMode = 1;
  double tIn_K = 0.0;
  double humidityRatio = 0.0;
  double relativeHumidity = 0.0;  // fraction
  double flow_kgh = 0.0;
  double pIn_kPa = 0.0;
  double pOut_kPa = 0.0;
  double efficiency = 0.0;
  double control = 0.0;
  double steam[7] = {};

  void declare() { vx::declare(kType629); }

  void readParameters() { humidityMode = truncatePlusTenth(parameter(1)); }

  void startTime() {
    readParameters();
    if (humidityMode < 1) badParameter(1, kModeBelowOne);
    if (humidityMode > 2) badParameter(1, kModeAboveTwo);
    setOutput(1, input(1));
    setOutput(2, input(2));
    setOutput(3, input(3));
    setOutput(4, 0.0);
    setOutput(5, input(5));
    setOutput(6, 0.0);
  }

  void readInputs() {
    tIn_K = input(1) + air::kKelvinOffset;
    humidityRatio = input(2);
    relativeHumidity = input(3) / 100.0;
    flow_kgh = input(4);
    pIn_kPa = input(5);
    pOut_kPa = input(6);
    efficiency = input(7);
    control = input(8);
  }

  void checkInputs() {
    if (humidityRatio < 0.0) badInput(2, kNegativeHumidityRatio);
    if (relativeHumidity < 0.0) badInput(3, kHumidityBelowZero);
    if (relativeHumidity > 1.0) badInput(3, kHumidityAboveHundred);
    if (flow_kgh < 0.0) badInput(4, kNegativeFlow);
    if (pIn_kPa < 0.0) badInput(5, kNegativeInletPressure);
    if (pOut_kPa < 0.0) badInput(6, kNegativeOutletPressure);
    if (efficiency <= 0.0) badInput(7, kEfficiencyNotPositive);
    if (efficiency > 1.0) badInput(7, kEfficiencyAboveOne);
  }

  // Saturation pressure (kPa) and saturated-vapour enthalpy at a temperature in kelvin.
  bool saturatedVapour(double t_K, double& pSat_kPa, double& hVapour_kJkg) {
    steam[0] = t_K - air::kKelvinOffset;
    steam[4] = 1.0;
    if (!steamProperties(steam, 15)) return false;
    pSat_kPa = steam[1] * 1000.0;
    hVapour_kJkg = steam[2];
    return true;
  }

  void compute() {
    double pSatIn_kPa = 0.0, hVapourIn_kJkg = 0.0;
    if (!saturatedVapour(tIn_K, pSatIn_kPa, hVapourIn_kJkg)) return;

    // An inlet pressure of 0 would make the pressure ratio infinite: such a stream is not
    // compressed. A stream that is not compressed passes on, whatever its humidity: only a
    // running compressor needs a humidity ratio that means something (the given one is passed
    // when the vapour pressure reaches the total pressure).
    const bool runs = flow_kgh > 0.0 && control >= 0.5 && pOut_kPa > pIn_kPa && pIn_kPa > 0.0;
    if (!runs) {
      if (humidityMode == 1 || pSatIn_kPa * relativeHumidity < pIn_kPa) {
        findInletHumidity(pSatIn_kPa);
      }
      return writeNotRunning();
    }
    if (!findInletHumidity(pSatIn_kPa)) return;

    const air::AirCompression c =
        air::compressAir(tIn_K, pIn_kPa, pOut_kPa, efficiency, kGuessRise_K);
    if (!c.withinCorrelation) return message(call, air::kOutsideCorrelation, "FATAL");
    double pSatOut_kPa = 0.0, hVapourOut_kJkg = 0.0;
    if (!saturatedVapour(c.tOut, pSatOut_kPa, hVapourOut_kJkg)) return;
    const double pVapourOut_kPa = humidityRatio * pOut_kPa / (humidityRatio + kMolarMassRatio);
    const double power_kJh = flow_kgh * c.cp * (c.tOut - tIn_K) +
                             flow_kgh * humidityRatio * (hVapourOut_kJkg - hVapourIn_kJkg);
    setOutput(1, c.tOut - air::kKelvinOffset);
    setOutput(2, humidityRatio);
    setOutput(3, 100.0 * pVapourOut_kPa / pSatOut_kPa);
    setOutput(4, flow_kgh);
    setOutput(5, pOut_kPa);
    setOutput(6, power_kJh);
  }

  // Completes the inlet humidity from whichever of humidity ratio and relative humidity the mode
  // gives; false (after a warning) when the humidity ratio has no meaning.
  bool findInletHumidity(double pSatIn_kPa) {
    if (humidityMode == 1) {
      relativeHumidity = humidityRatio * pIn_kPa / (humidityRatio + kMolarMassRatio) / pSatIn_kPa;
      return true;
    }
    const double pVapour_kPa = pSatIn_kPa * relativeHumidity;
    if (pVapour_kPa >= pIn_kPa) {
      message(call, kVapourPressureNotBelowTotal, kWarningLower);
      return false;
    }
    humidityRatio = kMolarMassRatio * pVapour_kPa / (pIn_kPa - pVapour_kPa);
    return true;
  }

  void writeNotRunning() {
    setOutput(1, tIn_K - air::kKelvinOffset);
    setOutput(2, humidityRatio);
    setOutput(3, relativeHumidity * 100.0);
    setOutput(4, std::max(0.0, flow_kgh));
    setOutput(5, pIn_kPa);
    setOutput(6, 0.0);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(629, vx::components::Type629)
