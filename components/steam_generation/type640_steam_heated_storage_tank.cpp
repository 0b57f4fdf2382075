// Steam-heated storage tank: a closed tank full of liquid water at a fixed pressure, into which up
// to two steam streams are admitted; each admitted stream leaves through its own outlet as liquid
// at the tank's state, and the tank loses heat through its surface. Over a time step the energy
// balance M c dT/dt = m_1 (h_1 - c T) + m_2 (h_2 - c T) - UA (T - T_amb) is linear in T for a
// fixed specific heat, so it is integrated exactly: dT/dt = a + b T gives the end temperature and
// the mean over the step in closed form. The specific heat is taken at the mean, found by a short
// fixed point. The temperature at the beginning of the step and at its end are the unit's two
// stored values; the end-of-step call carries the end into the next step. The tank never passes
// the saturation temperature at its pressure.
#include <cmath>

#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"tank_volume", "DM1", "Tank volume, m3"},
    {"surface_area", "DM1", "Tank surface area, m2"},
    {"tank_pressure", "PR2", "Pressure of the water in the tank"},
    {"initial_temperature", "TE1", "Tank temperature at the start, at most saturation"},
    {"loss_coefficient", "DM1", "Heat loss per unit area and degree, kJ/(h m2 K)"},
};
constexpr VornaxVariable kInputs[] = {
    {"steam1_temperature", "TE1", "Steam temperature at inlet 1"},
    {"steam1_flow", "MF1", "Steam mass flow rate at inlet 1"},
    {"steam1_pressure", "PR2", "Steam pressure at inlet 1; below the tank's the inlet is closed"},
    {"steam1_enthalpy", "SE1", "Steam specific enthalpy at inlet 1"},
    {"steam2_temperature", "TE1", "Steam temperature at inlet 2"},
    {"steam2_flow", "MF1", "Steam mass flow rate at inlet 2"},
    {"steam2_pressure", "PR2", "Steam pressure at inlet 2; below the tank's the inlet is closed"},
    {"steam2_enthalpy", "SE1", "Steam specific enthalpy at inlet 2"},
    {"ambient_temperature", "TE1", "Temperature of the surroundings"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet1_temperature", "TE1", "Outlet 1 temperature (inlet 1's when it is closed)"},
    {"outlet1_flow", "MF1", "Outlet 1 mass flow rate, equal to the inlet 1 flow"},
    {"outlet1_pressure", "PR2", "Outlet 1 pressure"},
    {"outlet1_enthalpy", "SE1", "Outlet 1 specific enthalpy"},
    {"outlet2_temperature", "TE1", "Outlet 2 temperature (inlet 2's when it is closed)"},
    {"outlet2_flow", "MF1", "Outlet 2 mass flow rate, equal to the inlet 2 flow"},
    {"outlet2_pressure", "PR2", "Outlet 2 pressure"},
    {"outlet2_enthalpy", "SE1", "Outlet 2 specific enthalpy"},
    {"tank_temperature", "TE1", "Tank temperature, mean over the time step"},
    {"heat_loss", "PW1", "Heat lost to the surroundings"},
    {"heat_from_inlet1", "PW1", "Heat given to the tank by inlet 1"},
    {"heat_from_inlet2", "PW1", "Heat given to the tank by inlet 2"},
};

constexpr const char* kBadVolume = "The tank volume must be greater than 0.";
constexpr const char* kBadArea = "The surface area of the tank must be greater than 0.";
constexpr const char* kBadPressure = "The tank pressure must be greater than 0.";
constexpr const char* kInitialAboveSaturation =
    "The initial temperature of the tank cannot be greater that the saturation temperature.";
constexpr const char* kNegativeLossCoefficient = "The thermal loss coefficient cannot be negative.";
constexpr const char* kNegativeFlow[] = {"The steam flow rate at inlet 1 is negative.",
                                         "The steam flow rate at inlet 2 is negative."};
constexpr const char* kBadInletPressure[] = {
    "The steam pressure at inlet 1 must be greater than 0.",
    "The steam pressure at inlet 2 must be greater than 0."};
constexpr const char* kBadInletEnthalpy[] = {
    "The steam enthalpy at inlet 1 must be greater than 0.",
    "The steam enthalpy at inlet 2 must be greater than 0."};

// The mean temperature is settled when two passes agree within this, or after the last pass.
constexpr double kTolerance_K = 0.001;
constexpr int kLastPass = 50;

// Specific heat of the tank water, kJ/(kg K), T in °C.
double waterSpecificHeat(double t) {
  return (((4.96294e-10 * t - 2.19826e-7) * t + 4.36677e-5) * t - 0.00265473) * t + 4.21922;
}

// expm1(z) / z and (expm1(z) - z) / z^2, the growth of a linear ODE over a step and of its mean,
// without the cancellation of e^z - 1 and of the difference with z when z is small; at z = 0 they
// are 1 and 1/2, which is the step without decay.
double growth(double z) {
  return z == 0.0 ? 1.0 : std::expm1(z) / z;
}
double meanGrowth(double z) {
  if (std::fabs(z) < 1e-3) return 0.5 + z * (1.0 / 6.0 + z * (1.0 / 24.0 + z / 120.0));
  return (std::expm1(z) - z) / (z * z);
}
}  // namespace

extern const VornaxDescriptor kType640 = {
    640,
    "steam_generation",
    "Steam-heated storage tank",
    "Closed tank of water at a fixed pressure heated by up to two steam inlets, whose condensate "
    "leaves at the tank's state, with surface losses; the temperature is integrated exactly over "
    "each time step.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    2};

namespace {

struct SteamInlet {
  double temperature_C = 0.0;  // as given, passed on while the inlet is closed
  double flow_kgh = 0.0;
  double pressure_kPa = 0.0;
  double h_kJkg = 0.0;
  double p_MPa = 0.0;  // the tank's pressure once the inlet is open
  double admitted_kgh = 0.0;
};

struct Type640 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double volume = 0.0;
  double area = 0.0;
  double pTank_MPa = 0.0;
  double tInitial_C = 0.0;
  double lossCoefficient = 0.0;
  SteamInlet inlet[2];
  double tAmbient_C = 0.0;
  double steam[7] = {};
  double tSaturation_C = 0.0;
  double mass_kg = 0.0;
  // Result of the step: mean and end temperature, the specific heat they were taken with, and
  // the enthalpy of the outlets.
  double tMean_C = 0.0;
  double tEnd_C = 0.0;
  double specificHeat = 0.0;
  double hOutlet_kJkg = 0.0;

  void declare() { vx::declare(kType640); }

  void readParameters() {
    volume = parameter(1);
    area = parameter(2);
    pTank_MPa = parameter(3) / 1000.0;
    tInitial_C = parameter(4);
    lossCoefficient = parameter(5);
  }

  // A tank without a positive pressure has no saturation state to check the rest against.
  void startTime() {
    readParameters();
    if (pTank_MPa <= 0.0) {
      badParameter(3, kBadPressure);
      return;
    }
    if (!saturatedLiquidAtTankPressure()) return;
    if (volume <= 0.0) badParameter(1, kBadVolume);
    if (area <= 0.0) badParameter(2, kBadArea);
    if (tInitial_C > tSaturation_C) badParameter(4, kInitialAboveSaturation);
    if (lossCoefficient < 0.0) badParameter(5, kNegativeLossCoefficient);
    for (int port = 0; port < 2; ++port) {
      const int first = 4 * port + 1;
      setOutput(first, input(first));
      setOutput(first + 1, 0.0);
      setOutput(first + 2, input(first + 2));
      setOutput(first + 3, input(first + 3));
    }
    setOutput(9, tInitial_C);
    for (int i = 10; i <= 12; ++i) setOutput(i, 0.0);
    setStaticValue(1, tInitial_C);
    setStaticValue(2, tInitial_C);
  }

  void readInputs() {
    for (int port = 0; port < 2; ++port) {
      const int first = 4 * port + 1;
      SteamInlet& s = inlet[port];
      s.temperature_C = input(first);
      s.flow_kgh = input(first + 1);
      s.pressure_kPa = input(first + 2);
      s.p_MPa = s.pressure_kPa / 1000.0;
      s.h_kJkg = input(first + 3);
    }
    tAmbient_C = input(9);
  }

  void checkInputs() {
    for (int port = 0; port < 2; ++port) {
      const int first = 4 * port + 1;
      if (inlet[port].flow_kgh < 0.0) badInput(first + 1, kNegativeFlow[port]);
      if (inlet[port].p_MPa <= 0.0) badInput(first + 2, kBadInletPressure[port]);
      if (inlet[port].h_kJkg <= 0.0) badInput(first + 3, kBadInletEnthalpy[port]);
    }
  }

  void compute() {
    const double tBegin_C = staticValue(1);
    // Steam is admitted only at or above the tank pressure, and is then at the tank's pressure.
    for (SteamInlet& s : inlet) {
      const bool open = s.p_MPa >= pTank_MPa;
      s.admitted_kgh = open ? s.flow_kgh : 0.0;
      if (open) s.p_MPa = pTank_MPa;
    }
    if (!saturatedLiquidAtTankPressure()) return;
    mass_kg = volume / steam[5];
    // The inlet states are only checked to be states the steam service can evaluate.
    for (const SteamInlet& s : inlet) {
      if (!steam::stateFromPressureEnthalpy(steam, s.p_MPa, s.h_kJkg)) return;
    }
    integrateOverTheStep(tBegin_C);
    if (!outletStateAtTheTank()) return;
    if (tEnd_C > tSaturation_C) tEnd_C = tSaturation_C;

    setStaticValue(1, tBegin_C);
    setStaticValue(2, tEnd_C);
    for (int port = 0; port < 2; ++port) writeOutlet(port);
    setOutput(9, tMean_C);
    setOutput(10, lossCoefficient * area * (tMean_C - tAmbient_C));
    setOutput(11, heatFrom(inlet[0]));
    setOutput(12, heatFrom(inlet[1]));
  }

  // The start of the next step is the end of this one.
  void endOfStep() { setStaticValue(1, staticValue(2)); }

  bool saturatedLiquidAtTankPressure() {
    steam[1] = pTank_MPa;
    steam[4] = 0.0;
    if (!steamProperties(steam, 25)) return false;
    tSaturation_C = steam[0];
    return true;
  }

  // dT/dt = a + b T with the specific heat at the estimate of the mean temperature, solved exactly
  // from the temperature at the beginning of the step; the estimate is moved to the mean until
  // two passes agree, at most 51 passes.
  void integrateOverTheStep(double tBegin_C) {
    const double ua = lossCoefficient * area;
    const double steamIn_kgh = inlet[0].admitted_kgh + inlet[1].admitted_kgh;
    const double steamEnthalpy_kJh =
        inlet[0].admitted_kgh * inlet[0].h_kJkg + inlet[1].admitted_kgh * inlet[1].h_kJkg;
    const double dt_h = call.timeStep;
    double tEstimate_C = tBegin_C;
    for (int pass = 0;; ++pass) {
      specificHeat = waterSpecificHeat(tEstimate_C);
      const double a = (steamEnthalpy_kJh + ua * tAmbient_C) / (mass_kg * specificHeat);
      const double b = -steamIn_kgh / mass_kg - ua / (mass_kg * specificHeat);
      const double z = b * dt_h;
      // T_end = (T_i + a/b) e^z - a/b and its mean (T_i + a/b)(e^z - 1)/z - a/b, with b = 0 as
      // their limit.
      tEnd_C = tBegin_C * (1.0 + z * growth(z)) + a * dt_h * growth(z);
      tMean_C = tBegin_C * growth(z) + a * dt_h * meanGrowth(z);
      if (!(std::fabs(tMean_C - tEstimate_C) > kTolerance_K) || pass == kLastPass) return;
      tEstimate_C = tMean_C;
    }
  }

  // Liquid at the tank pressure and the mean temperature; water that would pass saturation is
  // saturated liquid.
  bool outletStateAtTheTank() {
    steam[0] = tMean_C;
    steam[1] = pTank_MPa;
    if (!steamProperties(steam, 12)) return false;
    hOutlet_kJkg = steam[2];
    if (steam[4] >= 0.0) {
      if (!saturatedLiquidAtTankPressure()) return false;
      tMean_C = steam[0];
      hOutlet_kJkg = steam[2];
    }
    return true;
  }

  double heatFrom(const SteamInlet& s) const {
    return s.admitted_kgh * (s.h_kJkg - specificHeat * tMean_C);
  }

  // An admitted stream leaves as liquid at the tank's state; a closed inlet's outlet repeats it.
  void writeOutlet(int port) {
    const SteamInlet& s = inlet[port];
    const int first = 4 * port + 1;
    const bool admitted = s.admitted_kgh > 0.0;
    setOutput(first, admitted ? tMean_C : s.temperature_C);
    setOutput(first + 1, s.flow_kgh);
    setOutput(first + 2, admitted ? pTank_MPa * 1000.0 : s.pressure_kPa);
    setOutput(first + 3, admitted ? hOutlet_kJkg : s.h_kJkg);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(640, vx::components::Type640)
