// Steam turbine whose behaviour comes from a performance map instead of an efficiency. For the
// back pressure and the inlet pressure (both as gauge pressures in psi) and the rotational speed,
// the map gives the steam rate Y1 (lb of steam per hp-h) and the shaft power Y2 (hp). The steam
// flow is m = Y1 * Y2 / 2.20462 kg/h, the power P = Y2 * 2684.52 kJ/h, and the exhaust enthalpy
// h_out = h_in - P / m; the isentropic efficiency the map implies, (h_in - h_out) / (h_in - h_s),
// is reported as it is, above 1 included. The inlet flow supplied is checked but not used.
#include "components/common/streams.h"
#include "components/common/turbine.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr double kPsi_kPa = 6.89476;
constexpr double kPound_kg = 2.20462;  // pounds to the kilogram
constexpr double kHorsepower_kJh = 2684.52;
constexpr double kAtmosphere_kPa = 101.325;

constexpr int kIndependentVariables = 3;  // back pressure, speed, inlet pressure
constexpr int kDependentValues = 2;       // steam rate, shaft power

constexpr VornaxVariable kParameters[] = {
    {"data_file_unit", "DM1", "Logical unit of the performance-data file, 10 or above"},
    {"inlet_pressures", "DM1", "Number of inlet pressures in the file, at least 2"},
    {"speeds", "DM1", "Number of speeds in the file, at least 2"},
    {"back_pressures", "DM1", "Number of back pressures in the file, at least 2"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1",
     "Inlet steam temperature (replaced by the one of the inlet state)"},
    {"inlet_flow", "MF1", "Inlet steam flow rate as supplied (checked only)"},
    {"inlet_pressure", "PR2", "Inlet steam pressure"},
    {"inlet_enthalpy", "SE1", "Inlet steam specific enthalpy"},
    {"back_pressure", "PR2", "Exhaust (back) pressure"},
    {"speed", "AV2", "Rotational speed, in the unit of the map"},
    {"atmospheric_pressure", "PE2", "Atmospheric pressure, in atmospheres"},
    {"control", "CF1", "Control signal: the turbine runs at 0.5 and above"},
};
constexpr VornaxVariable kOutputs[] = {
    {"exhaust_temperature", "TE1", "Exhaust temperature"},
    {"steam_flow", "MF1", "Steam flow rate through the turbine, from the map"},
    {"exhaust_pressure", "PR2", "Exhaust pressure"},
    {"exhaust_enthalpy", "SE1", "Exhaust specific enthalpy"},
    {"power", "PW1", "Shaft power"},
    {"efficiency", "DM1", "Isentropic efficiency implied by the map"},
};

constexpr const char* kBadLogicalUnit = "The data file logical unit number cannot be less than 10.";
constexpr const char* kTooFewInletPressures =
    "The number of inlet pressures in the file cannot be less than 2.";
constexpr const char* kTooFewSpeeds = "The number of speeds in the file cannot be less than 2.";
constexpr const char* kTooFewBackPressures =
    "The number of back pressures in the file cannot be less than 2.";
constexpr const char* kBadInletPressure = "The steam inlet pressure must be greater than 0.";
constexpr const char* kBadInletEnthalpy = "The steam inlet enthalpy must be greater than 0.";
constexpr const char* kBadExhaustPressure = "The steam exhaust pressure must be greater than 0.";
constexpr const char* kNegativeSpeed = "The rotational speed is negative.";
constexpr const char* kBadAtmosphericPressure = "The atmospheric pressure must be greater than 0.";

double gaugePsi(double p_kPa, double pAtmosphere_kPa) {
  return (p_kPa - pAtmosphere_kPa) / kPsi_kPa;
}
}  // namespace

extern const VornaxDescriptor kType628 = {
    628,
    "turbines",
    "Steam turbine with a performance map",
    "Takes the steam rate and shaft power of a turbine from a performance map of inlet pressure, "
    "speed and back pressure, and derives the flow, the exhaust state and the implied efficiency.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type628 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  int logicalUnit = 0;
  // Grid counts in the order of the map's variables: back pressures, speeds, inlet pressures.
  int counts[kIndependentVariables] = {};

  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pBack_kPa = 0.0;
  double speed = 0.0;
  double pAtmosphere_kPa = 0.0;
  double control = 0.0;

  double steam[7] = {};
  double point[kIndependentVariables] = {};
  double map[kDependentValues] = {};

  void declare() { vx::declare(kType628); }

  void readParameters() {
    logicalUnit = truncatePlusTenth(parameter(1));
    counts[2] = truncatePlusTenth(parameter(2));
    counts[1] = truncatePlusTenth(parameter(3));
    counts[0] = truncatePlusTenth(parameter(4));
  }

  void startTime() {
    readParameters();
    if (logicalUnit < 10) badParameter(1, kBadLogicalUnit);
    if (counts[2] < 2) badParameter(2, kTooFewInletPressures);
    if (counts[1] < 2) badParameter(3, kTooFewSpeeds);
    if (counts[0] < 2) badParameter(4, kTooFewBackPressures);
    steam::setInletStartOutputs(1, 1, 6);
  }

  void readInputs() {
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    pBack_kPa = input(5);
    speed = input(6);
    pAtmosphere_kPa = input(7) * kAtmosphere_kPa;
    control = input(8);
  }

  void checkInputs() {
    if (input(2) < 0.0) badInput(2, turbine::kNegativeSteamInletFlow);
    if (pInlet_kPa <= 0.0) badInput(3, kBadInletPressure);
    if (hInlet_kJkg <= 0.0) badInput(4, kBadInletEnthalpy);
    if (pBack_kPa <= 0.0) badInput(5, kBadExhaustPressure);
    if (speed < 0.0) badInput(6, kNegativeSpeed);
    if (pAtmosphere_kPa <= 0.0) badInput(7, kBadAtmosphericPressure);
  }

  // The map is consulted whether the turbine runs or not; the control signal only zeroes the flow.
  void compute() {
    const double on = control >= 0.5 ? 1.0 : 0.0;
    if (!turbine::stateAt(steam, pInlet_kPa, hInlet_kJkg)) return;
    const double tIn_C = steam[0], pIn_kPa = steam[1] * 1000.0, hIn_kJkg = steam[2];
    const double sIn_kJkgK = steam[3];

    point[0] = gaugePsi(pBack_kPa, pAtmosphere_kPa);
    point[1] = speed;
    point[2] = gaugePsi(pIn_kPa, pAtmosphere_kPa);
    if (!interpolateData(logicalUnit, kIndependentVariables, counts, kDependentValues, point,
                         map)) {
      return;
    }
    const double steamRate_lbhph = map[0], power_hp = map[1];
    const double flow_kgh = steamRate_lbhph * power_hp / kPound_kg * on;
    if (flow_kgh <= 0.0) return writeOutputs(tIn_C, 0.0, pIn_kPa, hIn_kJkg, 0.0, 0.0);

    const double power_kJh = power_hp * kHorsepower_kJh;
    if (!turbine::stateAt(steam, pBack_kPa, hIn_kJkg - power_kJh / flow_kgh)) return;
    const double tOut_C = steam[0], pOut_kPa = steam[1] * 1000.0, hOut_kJkg = steam[2];
    if (!turbine::isentropicState(steam, pBack_kPa, sIn_kJkgK)) return;
    const double efficiency = impliedEfficiency(hIn_kJkg, hOut_kJkg, steam[2]);
    writeOutputs(tOut_C, flow_kgh, pOut_kPa, hOut_kJkg, power_kJh, efficiency);
  }

  // With no isentropic drop (h_s at or above h_in) no efficiency can be implied: 0 is reported
  // rather than a division by zero or a negative drop.
  static double impliedEfficiency(double hIn_kJkg, double hOut_kJkg, double hIsentropic_kJkg) {
    const double isentropicDrop_kJkg = hIn_kJkg - hIsentropic_kJkg;
    if (!(isentropicDrop_kJkg > 0.0)) return 0.0;
    return (hIn_kJkg - hOut_kJkg) / isentropicDrop_kJkg;
  }

  void writeOutputs(double t_C, double flow_kgh, double p_kPa, double h_kJkg, double power_kJh,
                    double efficiency) const {
    setOutput(1, t_C);
    setOutput(2, flow_kgh);
    setOutput(3, p_kPa);
    setOutput(4, h_kJkg);
    setOutput(5, power_kJh);
    setOutput(6, efficiency);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(628, vx::components::Type628)
