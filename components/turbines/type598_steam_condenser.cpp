// Steam condenser: condenses a steam stream against a cooling fluid of constant specific heat and
// finds the condensing pressure, the condensate leaving subcooled by a given number of degrees, the
// heat the steam gives up, Q = m_s * (h_s - h_k), and the cooling-fluid outlet temperature,
// T_co = T_ci + Q / (c_c * m_c). Three configurations fix the condensing pressure: (1) the largest
// of several candidate pressures (superheat removal, a stepped heat balance, subcooling and pinch
// limits), (2) a stepped heat balance with the pinch between the cooling-fluid outlet and the
// condensate, (3) the saturation pressure at the cooling-fluid inlet plus the pinch, the cooling
// fluid not being warmed. The condensing pressure never falls below a minimum.
#include <algorithm>
#include <cmath>

#include "components/common/start_outputs.h"
#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"pinch_temperature_difference", "DT1", "Pinch-point temperature difference"},
    {"cooling_fluid_specific_heat", "DM1", "Specific heat of the cooling fluid, kJ/(kg K)"},
    {"condensate_specific_heat", "DM1", "Specific heat of the steam condensate, kJ/(kg K)"},
    {"minimum_condensing_pressure", "PR2", "Minimum condensing pressure"},
    {"subcooling", "TD1", "Degrees of subcooling of the condensate"},
    {"configuration", "DM1", "Configuration indicator, 1 to 3"},
};
constexpr VornaxVariable kInputs[] = {
    {"cooling_inlet_temperature", "TE1", "Cooling fluid inlet temperature"},
    {"cooling_flow", "MF1", "Cooling fluid flow rate"},
    {"steam_inlet_temperature", "TE1", "Steam inlet temperature (start-time outputs only)"},
    {"steam_flow", "MF1", "Steam flow rate"},
    {"steam_inlet_pressure", "PR2", "Steam inlet pressure"},
    {"steam_inlet_enthalpy", "SE1", "Steam inlet specific enthalpy"},
};
constexpr VornaxVariable kOutputs[] = {
    {"cooling_outlet_temperature", "TE1", "Cooling fluid outlet temperature"},
    {"cooling_flow", "MF1", "Cooling fluid flow rate"},
    {"condensate_temperature", "TE1", "Condensate temperature"},
    {"condensate_flow", "MF1", "Condensate flow rate, equal to the steam flow"},
    {"condensing_pressure", "PR2", "Condensing pressure"},
    {"condensate_enthalpy", "SE1", "Condensate specific enthalpy"},
    {"heat_rejected", "PW1", "Heat given up by the steam"},
};

constexpr const char* kNegativePinch = "The pinchpoint temperature difference cannot be negative.";
constexpr const char* kBadCoolingSpecificHeat =
    "The specific heat of the cooling fluid must be greater than 0.";
constexpr const char* kBadCondensateSpecificHeat =
    "The specific heat of the steam condensate must be greater than 0.";
constexpr const char* kBadMinimumPressure =
    "The minimum condensing pressure must be greater than 0.";
constexpr const char* kNegativeSubcooling = "The degrees of subcooling cannot be negative.";
constexpr const char* kConfigurationBelowOne = "The configuration indicator cannot be less than 1.";
constexpr const char* kConfigurationAboveThree =
    "The configuration indicator cannot be greater than 3.";
constexpr const char* kNegativeCoolingFlow = "The cooling fluid inlet flow rate is negative.";
constexpr const char* kNegativeSteamFlow = "The steam inlet flow rate is negative.";
constexpr const char* kBadSteamPressure = "The steam inlet pressure must be greater than 0.";
constexpr const char* kBadSteamEnthalpy = "The steam inlet enthalpy must be greater than 0.";
constexpr const char* kLiquidAtInlet =
    "The steam condenser routine has reported that liquid water (and not steam) is being passed "
    "into the condenser.";
constexpr const char* kSaturationAbove373 =
    "The steam condenser routine has calculated a saturated steam temperature above 373.";
constexpr const char* kNotConverged = "The steam condenser routine failed to converge.";

constexpr double kSubcoolingFloor_K = 0.001;
constexpr double kReportedSubcoolingFloor_K = 0.01;  // no-flow state and configuration 3
constexpr double kSaturationLimit_C = 373.0;         // just below the critical temperature
constexpr double kFirstStep_K = 10.0;
constexpr double kBalanceTolerance = 0.001;  // |Q - Q_c| < 0.001 Q
constexpr int kMaxSearchPasses = 1000;

// Condensate (or state) handed to the outputs: pressure in MPa, as the property service works.
struct Condensate {
  double t_C = 0.0;
  double p_MPa = 0.0;
  double h_kJkg = 0.0;
};

enum class Search { Found, Failed };
}  // namespace

extern const VornaxDescriptor kType598 = {
    598,
    "turbines",
    "Steam condenser",
    "Condenses steam against a cooling fluid, finding the condensing pressure, the subcooled "
    "condensate, the heat rejected and the cooling-fluid outlet temperature.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type598 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double pinch_K = 0.0;
  double cCooling_kJkgK = 0.0;
  double cCondensate_kJkgK = 0.0;
  double pMinimum_MPa = 0.0;
  double subcoolingAsRead_K = 0.0;
  double subcooling_K = 0.0;  // never below 0.001
  int configuration = 0;

  double tCoolingIn_C = 0.0;
  double coolingFlow_kgh = 0.0;
  double steamFlow_kgh = 0.0;
  double pSteam_MPa = 0.0;
  double hSteam_kJkg = 0.0;

  double steam[7] = {};

  void declare() { vx::declare(kType598); }

  void readParameters() {
    pinch_K = parameter(1);
    cCooling_kJkgK = parameter(2);
    cCondensate_kJkgK = parameter(3);
    pMinimum_MPa = parameter(4) / 1000.0;
    subcoolingAsRead_K = parameter(5);
    configuration = truncatePlusHalf(parameter(6));
    subcooling_K = subcoolingAsRead_K;
    if (subcooling_K < kSubcoolingFloor_K) subcooling_K = kSubcoolingFloor_K;
  }

  void startTime() {
    readParameters();
    if (pinch_K < 0.0) badParameter(1, kNegativePinch);
    if (cCooling_kJkgK <= 0.0) badParameter(2, kBadCoolingSpecificHeat);
    if (cCondensate_kJkgK <= 0.0) badParameter(3, kBadCondensateSpecificHeat);
    if (pMinimum_MPa <= 0.0) badParameter(4, kBadMinimumPressure);
    if (subcoolingAsRead_K < 0.0) badParameter(5, kNegativeSubcooling);
    if (configuration < 1) badParameter(6, kConfigurationBelowOne);
    if (configuration > 3) badParameter(6, kConfigurationAboveThree);
    startFluidAndWaterOutputs();
  }

  void readInputs() {
    tCoolingIn_C = input(1);
    coolingFlow_kgh = input(2);
    steamFlow_kgh = input(4);
    pSteam_MPa = input(5) / 1000.0;
    hSteam_kJkg = input(6);
  }

  void checkInputs() {
    if (coolingFlow_kgh < 0.0) badInput(2, kNegativeCoolingFlow);
    if (steamFlow_kgh < 0.0) badInput(4, kNegativeSteamFlow);
    if (pSteam_MPa <= 0.0) badInput(5, kBadSteamPressure);
    if (hSteam_kJkg <= 0.0) badInput(6, kBadSteamEnthalpy);
  }

  void compute() {
    if (steamFlow_kgh <= 0.0 || coolingFlow_kgh <= 0.0) return condenseWithoutFlow();
    switch (configuration) {
      case 1:
        return condenseAtLargestCandidate();
      case 2:
        return condenseBySteppedBalance();
      case 3:
        return condenseAtCoolingInlet();
      default:
        return;  // reported at start time
    }
  }

  // No heat passes: the condensate sits just below the saturation temperature of the cooling
  // inlet plus the pinch, or of the minimum pressure if that is higher.
  void condenseWithoutFlow() {
    const double below_K = std::max(kReportedSubcoolingFloor_K, subcooling_K);
    Condensate k;
    if (!saturatedAtTemperature(tCoolingIn_C + pinch_K, 0.0)) return;
    k = {steam[0] - below_K, steam[1], steam[2]};
    if (k.p_MPa < pMinimum_MPa) {
      if (!saturatedAtPressure(pMinimum_MPa)) return;
      k = {steam[0] - below_K, steam[1], steam[2]};
    }
    if (!liquid(k.t_C, k.p_MPa)) return;
    k = {steam[0], steam[1], steam[2]};
    writeOutputs(tCoolingIn_C, k, 0.0);
  }

  // Configuration 2: the cooling-fluid outlet temperature is stepped up from T_ci + 10, with the
  // condensate a pinch above it and subcooled below the saturation temperature, until the steam's
  // heat and the cooling fluid's heat agree; a step that overshoots is taken back and divided by
  // 10.
  void condenseBySteppedBalance() {
    double tSteam_C = 0.0, quality = 0.0;
    if (!inletState(tSteam_C, quality)) return;
    if (quality < 0.0) return message(call, kLiquidAtInlet, kFatalMessage);

    double step_K = kFirstStep_K;
    double tCoolingOut_C = tCoolingIn_C + step_K;
    for (int pass = 1;; ++pass) {
      if (pass > kMaxSearchPasses) return message(call, kNotConverged, kFatalMessage);
      double tCondensate_C = tCoolingOut_C + pinch_K;
      const double tSaturation_C = std::min(tCondensate_C + subcooling_K, kSaturationLimit_C);
      if (!saturatedAtTemperature(tSaturation_C, 0.0)) return;
      const double pSaturation_MPa = steam[1];
      if (!liquid(tCondensate_C, pSaturation_MPa)) return;
      Condensate k = {steam[0], steam[1], steam[2]};
      const double heat_kJh = steamFlow_kgh * (hSteam_kJkg - k.h_kJkg);
      // Steam that can give up no heat (saturated liquid at the condensing conditions or below).
      if (pass == 1 && heat_kJh <= 0.0) return condenseWithoutFlow();
      const double coolingHeat_kJh = coolingHeat(tCoolingOut_C);

      if (std::fabs(heat_kJh - coolingHeat_kJh) < kBalanceTolerance * heat_kJh) {
        return finish(coolingOutletFor(heat_kJh), k, heat_kJh, pSaturation_MPa);
      }
      if (coolingHeat_kJh >= heat_kJh) {
        tCoolingOut_C = tCoolingOut_C - step_K + step_K / 10.0;
        step_K /= 10.0;
      } else if (step_K < 0.005) {
        return finish(tCoolingOut_C, k, heat_kJh, pSaturation_MPa);
      } else {
        tCoolingOut_C += step_K;
      }
      if (tSaturation_C >= kSaturationLimit_C) {
        return message(call, kSaturationAbove373, kFatalMessage);
      }
    }
  }

  // Configuration 3: the steam condenses at the saturation pressure of the cooling inlet plus the
  // pinch; the condensate temperature is lowered by the subcooling, its enthalpy is the saturated
  // liquid's. The inlet state is not evaluated.
  void condenseAtCoolingInlet() {
    const double below_K = std::max(kReportedSubcoolingFloor_K, subcooling_K);
    if (!saturatedAtTemperature(tCoolingIn_C + pinch_K, 0.0)) return;
    const Condensate k = {steam[0] - below_K, steam[1], steam[2]};
    finish(tCoolingIn_C, k, steamFlow_kgh * (hSteam_kJkg - k.h_kJkg), k.p_MPa);
  }

  // Configuration 1: the condensing pressure is the largest of the minimum pressure and four
  // candidates: p1 removes the superheat against the cooling fluid, p2 balances the heat by
  // stepping, p3 and p4 keep the subcooling and pinch limits.
  void condenseAtLargestCandidate() {
    double tSteam_C = 0.0, quality = 0.0;
    if (!inletState(tSteam_C, quality)) return;
    const bool superheated = quality > 1.0;

    double p1_MPa = 0.0, p2_MPa = 0.0;
    if (superheated) {
      if (!superheatCandidate(tSteam_C, p1_MPa)) return;
      if (steppedCandidate(p2_MPa) == Search::Failed) return;
    }
    const double subcoolingHeat_kJh = cCondensate_kJkgK * steamFlow_kgh * subcooling_K;
    if (!saturatedAtTemperature(
            tCoolingIn_C + subcoolingHeat_kJh / cCooling_kJkgK / coolingFlow_kgh + pinch_K, 0.0)) {
      return;
    }
    const double p3_MPa = steam[1];
    if (!saturatedAtTemperature(tCoolingIn_C + pinch_K + subcooling_K, 0.0)) return;
    const double p4_MPa = steam[1];

    const double pCondensing_MPa = std::max({pMinimum_MPa, p1_MPa, p2_MPa, p3_MPa, p4_MPa});
    if (!saturatedAtPressure(pCondensing_MPa)) return;
    const double tSaturation_C = steam[0];
    const double pSaturation_MPa = steam[1];
    Condensate k = {tSaturation_C - subcooling_K, pCondensing_MPa, 0.0};
    if (!liquid(k.t_C, k.p_MPa)) return;
    k.h_kJkg = steam[2];
    const double heat_kJh = steamFlow_kgh * (hSteam_kJkg - k.h_kJkg);
    finish(coolingOutletFor(heat_kJh), k, heat_kJh, pSaturation_MPa);
  }

  // The pressure at which saturated liquid has the enthalpy left after the cooling fluid, warmed
  // to the steam temperature less the pinch, has taken the superheat, plus the subcooling.
  bool superheatCandidate(double tSteam_C, double& p1_MPa) {
    const double heat_kJh = coolingFlow_kgh * cCooling_kJkgK * (tSteam_C - pinch_K - tCoolingIn_C);
    const double h1_kJkg =
        hSteam_kJkg - heat_kJh / steamFlow_kgh + cCondensate_kJkgK * subcooling_K;
    p1_MPa = 0.0;
    if (!(h1_kJkg > 0.0)) return true;
    steam[2] = h1_kJkg;
    steam[4] = 0.0;
    if (!steamProperties(steam, 35)) return false;
    p1_MPa = steam[1];
    return true;
  }

  // The stepped heat balance of configuration 1: saturation at the cooling-fluid outlet plus the
  // pinch, condensate subcooled below it.
  Search steppedCandidate(double& p2_MPa) {
    double step_K = kFirstStep_K;
    double tCoolingOut_C = tCoolingIn_C + step_K;
    for (int pass = 1;; ++pass) {
      if (pass > kMaxSearchPasses) {
        message(call, kNotConverged, kFatalMessage);
        return Search::Failed;
      }
      const double tSaturation_C = tCoolingOut_C + pinch_K;
      if (!saturatedAtTemperature(tSaturation_C, 1.0)) return Search::Failed;
      const double pSaturation_MPa = steam[1];
      if (!liquid(tSaturation_C - subcooling_K, pSaturation_MPa)) return Search::Failed;
      const double heat_kJh = steamFlow_kgh * (hSteam_kJkg - steam[2]);
      const double coolingHeat_kJh = coolingHeat(tCoolingOut_C);

      if (std::fabs(heat_kJh - coolingHeat_kJh) < kBalanceTolerance * heat_kJh) {
        p2_MPa = pSaturation_MPa;
        return Search::Found;
      }
      if (coolingHeat_kJh >= heat_kJh) {
        tCoolingOut_C = tCoolingOut_C - step_K + step_K / 10.0;
        step_K /= 10.0;
      } else if (step_K < 0.001) {
        p2_MPa = pSaturation_MPa;
        return Search::Found;
      } else {
        tCoolingOut_C += step_K;
      }
      if (tSaturation_C >= kSaturationLimit_C) {
        message(call, kSaturationAbove373, kFatalMessage);
        return Search::Failed;
      }
    }
  }

  // The condensing pressure never falls below the minimum: below it the condensate is taken at
  // the minimum pressure, subcooled below its saturation temperature.
  void finish(double tCoolingOut_C, Condensate k, double heat_kJh, double pSaturation_MPa) {
    if (pSaturation_MPa < pMinimum_MPa) {
      if (!saturatedAtPressure(pMinimum_MPa)) return;
      k.t_C = steam[0] - subcooling_K;
      k.p_MPa = pMinimum_MPa;
      if (!liquid(k.t_C, k.p_MPa)) return;
      k.h_kJkg = steam[2];
      heat_kJh = steamFlow_kgh * (hSteam_kJkg - k.h_kJkg);
      if (configuration != 3) tCoolingOut_C = coolingOutletFor(heat_kJh);
    }
    writeOutputs(tCoolingOut_C, k, heat_kJh);
  }

  double coolingHeat(double tCoolingOut_C) const {
    return coolingFlow_kgh * cCooling_kJkgK * (tCoolingOut_C - tCoolingIn_C);
  }
  double coolingOutletFor(double heat_kJh) const {
    return tCoolingIn_C + heat_kJh / cCooling_kJkgK / coolingFlow_kgh;
  }

  void writeOutputs(double tCoolingOut_C, const Condensate& k, double heat_kJh) {
    setOutput(1, tCoolingOut_C);
    setOutput(2, coolingFlow_kgh);
    setOutput(3, k.t_C);
    setOutput(4, steamFlow_kgh);
    setOutput(5, k.p_MPa * 1000.0);
    setOutput(6, k.h_kJkg);
    setOutput(7, heat_kJh);
  }

  // The steam's state at (p, h); the returned enthalpy replaces the input.
  bool inletState(double& t_C, double& quality) {
    if (!steam::stateFromPressureEnthalpy(steam, pSteam_MPa, hSteam_kJkg)) return false;
    t_C = steam[0];
    pSteam_MPa = steam[1];
    hSteam_kJkg = steam[2];
    quality = steam[4];
    return true;
  }

  bool saturatedAtTemperature(double t_C, double quality) {
    steam[0] = t_C;
    steam[4] = quality;
    return steamProperties(steam, 15);
  }
  bool saturatedAtPressure(double p_MPa) {
    steam[1] = p_MPa;
    steam[4] = 0.0;
    return steamProperties(steam, 25);
  }
  bool liquid(double t_C, double p_MPa) {
    steam[0] = t_C;
    steam[1] = p_MPa;
    return steamProperties(steam, 12);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(598, vx::components::Type598)
