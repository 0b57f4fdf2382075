// Open (direct-contact) feedwater heater: source steam is mixed into the feedwater at the lower of
// the two inlet pressures until the mixture reaches a target enthalpy, given as a degree of
// subcooling below saturation at the mixing pressure (mode 1) or directly (mode 2). The steam
// taken follows from the energy balance, m_s = m_in (h_t - h_in) / (h_st - h_t), up to a maximum;
// steam no richer than the target gives the maximum, steam no richer than the feedwater gives
// nothing. Since the steam taken is a result while the steam supplied is an input, a flow-balance
// watch compares the outlet flow with the flows supplied at the end of each time step.
#include <algorithm>

#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"maximum_steam_flow", "MF1", "Maximum steam flow rate the heater can take"},
    {"mode", "DM1", "1: subcooling at the outlet given; 2: outlet enthalpy given"},
};
constexpr VornaxVariable kInputs[] = {
    {"steam_inlet_temperature", "TE1", "Source steam temperature (start-time outputs only)"},
    {"steam_inlet_flow", "MF1", "Source steam mass flow rate supplied"},
    {"steam_inlet_pressure", "PR2", "Source steam pressure"},
    {"steam_inlet_enthalpy", "SE1", "Source steam specific enthalpy"},
    {"feedwater_inlet_temperature", "TE1", "Inlet water temperature"},
    {"feedwater_inlet_flow", "MF1", "Inlet water mass flow rate"},
    {"feedwater_inlet_pressure", "PR2", "Inlet water pressure"},
    {"feedwater_inlet_enthalpy", "SE1", "Inlet water specific enthalpy"},
    {"outlet_target", "TE1",
     "Mode 1: degrees of subcooling at the outlet; mode 2: desired outlet specific enthalpy"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Outlet mass flow rate (water plus steam taken)"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"required_steam_flow", "MF1", "Steam mass flow rate taken"},
    {"heat_transfer_rate", "PW1", "Heat given by the steam, m_s (h_steam - h_water)"},
    {"supplied_flow", "MF1", "Total inlet mass flow rate supplied (steam plus water)"},
    {"imbalance_count", "DM1", "Time steps in which the outlet and supplied flows disagreed"},
};

constexpr const char* kNegativeMaximum = "The maximum steam flow rate cannot be negative.";
constexpr const char* kModeTooSmall = "The mode cannot be less than 1.";
constexpr const char* kModeTooLarge = "The mode cannot be greater than 2.";
constexpr const char* kNegativeSteamFlow = "The source steam flow rate is negative.";
constexpr const char* kNegativeSteamPressure = "The source steam pressure is negative.";
constexpr const char* kNegativeSteamEnthalpy = "The source steam enthalpy is negative.";
constexpr const char* kNegativeWaterFlow = "The inlet steam flow rate is negative.";
constexpr const char* kNegativeWaterPressure = "The inlet steam pressure is negative.";
constexpr const char* kNegativeWaterEnthalpy = "The inlet steam enthalpy is negative.";
constexpr const char* kNegativeSubcooling = "The degress of subcooling at the outlet is negative.";
constexpr const char* kBadTargetEnthalpy = "The desired outlet enthalpy must be above 0.";

constexpr int kSubcoolingMode = 1;

constexpr int kOutletFlowOutput = 2;
constexpr int kSuppliedFlowOutput = 7;
constexpr int kCountOutput = 8;

constexpr FlowBalanceWatch kWatch = {ToleranceForm::AbsoluteWhenNegative,
                                     CountStore::Output,
                                     kCountOutput,
                                     CountConversion::Truncate,
                                     "Open feedwater heater mass balance failed during ",
                                     " timesteps. Please check the connections."};
}  // namespace

extern const VornaxDescriptor kType619 = {
    619,
    "heat_exchangers",
    "Open feedwater heater",
    "Mixes steam into feedwater to a target subcooling or enthalpy, taking only the steam it "
    "needs up to a maximum.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type619 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = true;

  CallInfo call;
  double steamMax_kgh = 0.0;
  int mode = kSubcoolingMode;
  double hSteam_kJkg = 0.0;
  double pSteam_kPa = 0.0;
  double tWater_C = 0.0;
  double waterFlow_kgh = 0.0;
  double pWater_kPa = 0.0;
  double hWater_kJkg = 0.0;
  double target = 0.0;  // subcooling (K) in mode 1, enthalpy (kJ/kg) in mode 2
  double steam[7] = {};
  MessageField field;

  void declare() { vx::declare(kType619); }

  void readParameters() {
    steamMax_kgh = parameter(1);
    mode = truncateToInt(parameter(2));
  }

  void startTime() {
    readParameters();
    if (steamMax_kgh < 0.0) badParameter(1, kNegativeMaximum);
    if (mode < 1) badParameter(2, kModeTooSmall);
    if (mode > 2) badParameter(2, kModeTooLarge);
    steam::setInletStartOutputs(1, 1, 7);
    kWatch.reset();
  }

  void readInputs() {
    pSteam_kPa = input(3);
    hSteam_kJkg = input(4);
    tWater_C = input(5);
    waterFlow_kgh = input(6);
    pWater_kPa = input(7);
    hWater_kJkg = input(8);
    target = input(9);
  }

  void checkInputs() {
    if (input(2) < 0.0) badInput(2, kNegativeSteamFlow);
    if (pSteam_kPa < 0.0) badInput(3, kNegativeSteamPressure);
    if (hSteam_kJkg < 0.0) badInput(4, kNegativeSteamEnthalpy);
    if (waterFlow_kgh < 0.0) badInput(6, kNegativeWaterFlow);
    if (pWater_kPa < 0.0) badInput(7, kNegativeWaterPressure);
    if (hWater_kJkg < 0.0) badInput(8, kNegativeWaterEnthalpy);
    if (mode == kSubcoolingMode) {
      if (target < 0.0) badInput(9, kNegativeSubcooling);
    } else if (target <= 0.0) {
      badInput(9, kBadTargetEnthalpy);
    }
  }

  void compute() {
    // Without feedwater nothing mixes: the water state passes with no flow.
    if (!(waterFlow_kgh > 0.0)) {
      return writeOutputs(tWater_C, 0.0, pWater_kPa, hWater_kJkg, 0.0);
    }
    const double pMix_kPa = std::min(pSteam_kPa, pWater_kPa);
    double hTarget_kJkg = target;
    if (mode == kSubcoolingMode && !subcooledEnthalpy(pMix_kPa / 1000.0, target, hTarget_kJkg)) {
      return;
    }
    if (hWater_kJkg >= hTarget_kJkg || !(hSteam_kJkg > hWater_kJkg)) {
      return writeOutputs(tWater_C, waterFlow_kgh, pWater_kPa, hWater_kJkg, 0.0);
    }
    const double steamTaken_kgh = steamNeeded(hTarget_kJkg);
    const double outletFlow_kgh = steamTaken_kgh + waterFlow_kgh;
    if (!steam::stateFromPressureEnthalpy(
            steam, pMix_kPa / 1000.0,
            (hWater_kJkg * waterFlow_kgh + hSteam_kJkg * steamTaken_kgh) / outletFlow_kgh))
      return;
    writeOutputs(steam[0], outletFlow_kgh, steam[1] * 1000.0, steam[2], steamTaken_kgh);
  }

  // Enthalpy of the liquid `subcooling_K` below saturation at the mixing pressure.
  bool subcooledEnthalpy(double pMix_MPa, double subcooling_K, double& h_kJkg) {
    steam[1] = pMix_MPa;
    steam[4] = 0.0;
    if (!steamProperties(steam, 25)) return false;
    steam[0] -= subcooling_K;
    steam[1] = pMix_MPa;
    if (!steamProperties(steam, 12)) return false;
    h_kJkg = steam[2];
    return true;
  }

  // Energy balance of the mixing, m_in (h_t - h_in) = m_s (h_st - h_t), up to the maximum; steam
  // that cannot reach the target is taken at the maximum.
  double steamNeeded(double hTarget_kJkg) const {
    if (!(hSteam_kJkg > hTarget_kJkg)) return steamMax_kgh;
    return std::min((hTarget_kJkg - hWater_kJkg) * waterFlow_kgh / (hSteam_kJkg - hTarget_kJkg),
                    steamMax_kgh);
  }

  // Output 8, the watch's count, belongs to the end-of-step call and is never set here.
  void writeOutputs(double t_C, double flow_kgh, double p_kPa, double h_kJkg,
                    double steamTaken_kgh) {
    setOutput(1, t_C);
    setOutput(2, flow_kgh);
    setOutput(3, p_kPa);
    setOutput(4, h_kJkg);
    setOutput(5, steamTaken_kgh);
    setOutput(6, steamTaken_kgh * (hSteam_kJkg - hWater_kJkg));
    setOutput(kSuppliedFlowOutput, input(2) + input(6));
  }

  void endOfStep() {
    const double outlet_kgh = output(kOutletFlowOutput);
    kWatch.endOfStep(outlet_kgh - output(kSuppliedFlowOutput), outlet_kgh, call.tolerance);
  }

  void lastCall() { kWatch.lastCall(call, field); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(619, vx::components::Type619)
