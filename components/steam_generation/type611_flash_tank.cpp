// Flash tank: a hot liquid or two-phase stream is throttled to the tank pressure, loses heat
// through the tank wall, and separates into saturated vapour and saturated liquid, which leave by
// two outlets in the shares of the vapour quality x = (h - h_f) / (h_g - h_f). The heat loss
// UA (T_tank - T_amb) depends on the tank temperature, which depends on the enthalpy left after the
// loss, so the tank temperature is found by a damped fixed point: a relaxation of 0.25, then 0.1
// after 50 passes, and a warning when 100 passes do not settle it within 0.1 K. A tank state
// colder than the surroundings is raised to their temperature. Superheated vapour leaves entirely
// by the vapour outlet and subcooled liquid by the liquid outlet. The tank holds no inventory.
#include <algorithm>
#include <cmath>

#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"surface_area", "DM1", "Tank surface area, m2"},
    {"loss_coefficient", "DM1", "Heat loss per unit area and degree, kJ/(h m2 K)"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature (start-time outputs only)"},
    {"inlet_flow", "MF1", "Inlet mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"tank_pressure", "PE2", "Desired outlet (tank) pressure, kPa; at most the inlet pressure"},
    {"ambient_temperature", "TE1", "Temperature of the surroundings"},
};
constexpr VornaxVariable kOutputs[] = {
    {"vapour_temperature", "TE1", "Vapour outlet temperature"},
    {"vapour_flow", "MF1", "Vapour outlet mass flow rate"},
    {"vapour_pressure", "PR2", "Vapour outlet pressure"},
    {"vapour_enthalpy", "SE1", "Vapour outlet specific enthalpy"},
    {"liquid_temperature", "TE1", "Liquid outlet temperature"},
    {"liquid_flow", "MF1", "Liquid outlet mass flow rate"},
    {"liquid_pressure", "PR2", "Liquid outlet pressure"},
    {"liquid_enthalpy", "SE1", "Liquid outlet specific enthalpy"},
    {"heat_loss", "PW1", "Heat lost to the surroundings"},
};

constexpr const char* kNegativeArea = "The tank surface area cannot be less than 0.";
constexpr const char* kNegativeLossCoefficient = "The tank loss coefficient cannot be less than 0.";
constexpr const char* kNegativeFlow = "The inlet steam flow rate is negative.";
constexpr const char* kNegativePressure = "The inlet steam pressure is negative.";
constexpr const char* kNegativeEnthalpy = "The inlet steam enthalpy is negative.";
constexpr const char* kNegativeTankPressure = "The desired outlet pressure is negative.";
constexpr const char* kNotConverged =
    "The flash tank model has reported that it was unable to converge to a stable solution.  "
    "Please check the parameters and inputs to this model carefully.";

constexpr double kTolerance_K = 0.1;
constexpr double kRelaxation = 0.25;
// After 50 passes the step is a tenth of the change, taken by division as the method states it
// (x / 10 and 0.1 x differ in the last bit for about a third of all x).
constexpr double kLateDivisor = 10.0;
constexpr int kLateAfterPasses = 50;
constexpr int kWarnAfterPasses = 100;
constexpr double kTriplePoint_C = 0.01;
}  // namespace

extern const VornaxDescriptor kType611 = {
    611,
    "steam_generation",
    "Flash tank",
    "Throttles a hot stream to the tank pressure and separates it into saturated vapour and "
    "saturated liquid, with a heat loss found at the tank temperature by a damped iteration.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Outlet {
  double t_C = 0.0;
  double flow_kgh = 0.0;
  double p_MPa = 0.0;
  double h_kJkg = 0.0;
};

struct Type611 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double area = 0.0;
  double lossCoefficient = 0.0;
  double flow_kgh = 0.0;
  double pInlet_MPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pTank_MPa = 0.0;
  double tAmbient_C = 0.0;
  double steam[7] = {};
  // The tank state of the last pass: temperature, pressure, enthalpy, quality; and its heat loss.
  double tTank_C = 0.0;
  double hTank_kJkg = 0.0;
  double quality = 0.0;
  double heatLoss_kJh = 0.0;
  Outlet vapour;
  Outlet liquid;

  void declare() { vx::declare(kType611); }

  void readParameters() {
    area = parameter(1);
    lossCoefficient = parameter(2);
  }

  void startTime() {
    readParameters();
    if (area < 0.0) badParameter(1, kNegativeArea);
    if (lossCoefficient < 0.0) badParameter(2, kNegativeLossCoefficient);
    for (int first : {1, 5}) {
      setOutput(first, input(1));
      setOutput(first + 1, 0.0);
      setOutput(first + 2, input(3));
      setOutput(first + 3, input(4));
    }
    setOutput(9, 0.0);
  }

  void readInputs() {
    flow_kgh = input(2);
    pInlet_MPa = input(3) / 1000.0;
    hInlet_kJkg = input(4);
    pTank_MPa = input(5) / 1000.0;
    tAmbient_C = input(6);
  }

  void checkInputs() {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_MPa < 0.0) badInput(3, kNegativePressure);
    if (hInlet_kJkg < 0.0) badInput(4, kNegativeEnthalpy);
    if (pTank_MPa < 0.0) badInput(5, kNegativeTankPressure);
    // A tank cannot be above the pressure of its feed: it works at the inlet pressure then.
    if (pTank_MPa > pInlet_MPa) pTank_MPa = pInlet_MPa;
  }

  void compute() {
    if (!steam::stateFromPressureEnthalpy(steam, pInlet_MPa, hInlet_kJkg)) return;
    pInlet_MPa = steam[1];
    hInlet_kJkg = steam[2];
    if (!findTankState(steam[0])) return;
    if (!separate()) return;
    writeOutlet(1, vapour);
    writeOutlet(5, liquid);
    setOutput(9, heatLoss_kJh);
  }

  // The damped fixed point on the tank temperature, from the inlet temperature. A pass never
  // takes more heat from the stream than cooling it to the surroundings gives (nor adds more than
  // warming it to them): a large UA would otherwise drive the enthalpy out of the property range
  // on the way to a fixed point that exists.
  bool findTankState(double tEstimate_C) {
    const double ua = area * lossCoefficient;
    double hAmbient_kJkg = 0.0;
    if (flow_kgh > 0.0 && ua > 0.0 && !enthalpyAtAmbient(hAmbient_kJkg)) return false;
    const double hLowest_kJkg = std::min(hInlet_kJkg, hAmbient_kJkg);
    const double hHighest_kJkg = std::max(hInlet_kJkg, hAmbient_kJkg);
    for (int pass = 1;; ++pass) {
      heatLoss_kJh = ua * (tEstimate_C - tAmbient_C);
      double h_kJkg = hInlet_kJkg;
      if (flow_kgh > 0.0 && ua > 0.0) {
        h_kJkg = hInlet_kJkg - heatLoss_kJh / flow_kgh;
        if (h_kJkg < hLowest_kJkg || h_kJkg > hHighest_kJkg) {
          h_kJkg = std::clamp(h_kJkg, hLowest_kJkg, hHighest_kJkg);
          heatLoss_kJh = flow_kgh * (hInlet_kJkg - h_kJkg);
        }
      }
      if (!tankStateAt(h_kJkg)) return false;
      if (pass > kWarnAfterPasses) {
        message(call, kNotConverged, kWarningLower);
        return true;
      }
      const double change_K = tTank_C - tEstimate_C;
      if (!(std::fabs(change_K) > kTolerance_K)) return true;
      tEstimate_C += pass > kLateAfterPasses ? change_K / kLateDivisor : kRelaxation * change_K;
    }
  }

  // The stream at the surroundings' temperature and the tank pressure: the furthest a heat loss
  // (or gain) can take it. Surroundings below the triple point bound it there, where water stays.
  bool enthalpyAtAmbient(double& h_kJkg) {
    double state[7] = {std::max(tAmbient_C, kTriplePoint_C), pTank_MPa, 0.0, 0.0, 0.0, 0.0, 0.0};
    if (!steamProperties(state, 12)) return false;
    h_kJkg = state[2];
    return true;
  }

  // The state at the tank pressure after the loss, raised to the surroundings' temperature if it
  // would be colder.
  bool tankStateAt(double h_kJkg) {
    if (!steam::stateFromPressureEnthalpy(steam, pTank_MPa, h_kJkg)) return false;
    if (steam[0] < tAmbient_C) {
      steam[0] = tAmbient_C;
      steam[1] = pTank_MPa;
      if (!steamProperties(steam, 12)) return false;
    }
    tTank_C = steam[0];
    pTank_MPa = steam[1];
    hTank_kJkg = steam[2];
    quality = steam[4];
    return true;
  }

  // Vapour and liquid outlets by the quality of the last pass; an outlet without flow shows the
  // saturated state at the tank pressure.
  bool separate() {
    const Outlet tank = {tTank_C, flow_kgh, pTank_MPa, hTank_kJkg};
    if (quality >= 1.0) {
      vapour = tank;
      return saturatedAt(0.0, 0.0, liquid);
    }
    if (quality <= 0.0) {
      liquid = tank;
      return saturatedAt(1.0, 0.0, vapour);
    }
    return saturatedAt(0.0, (1.0 - quality) * flow_kgh, liquid) &&
           saturatedAt(1.0, quality * flow_kgh, vapour);
  }

  bool saturatedAt(double x, double flow, Outlet& outlet) {
    steam[1] = pTank_MPa;
    steam[4] = x;
    if (!steamProperties(steam, 25)) return false;
    outlet = {steam[0], flow, steam[1], steam[2]};
    return true;
  }

  void writeOutlet(int first, const Outlet& outlet) {
    setOutput(first, outlet.t_C);
    setOutput(first + 1, outlet.flow_kgh);
    setOutput(first + 2, outlet.p_MPa * 1000.0);
    setOutput(first + 3, outlet.h_kJkg);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(611, vx::components::Type611)
