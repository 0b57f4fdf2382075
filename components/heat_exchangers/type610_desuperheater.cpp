// Desuperheating heat exchanger: superheated steam is cooled towards its saturation temperature by
// a sink fluid of constant specific heat (a liquid). The steam is taken down to a set approach
// above saturation, Q = m_s (h_s - h(T_sat + dT_a)), as far as a pinch-point difference between the
// two fluids allows. In counterflow the steam leaves where the sink enters: the cold end is
// corrected first (steam outlet at least dT_p above the sink inlet), then the hot end (sink outlet
// at least dT_p below the steam inlet). In parallel flow both leave at the same end and the steam
// outlet enthalpy is raised in shrinking steps (200, 50, 12.5, ... kJ/kg, down to 0.1) to the
// lowest value that keeps the outlets dT_p apart. This is the pinch logic of the steam generators
// with the roles of the fluids exchanged: here the steam is the hot side. Both flows pass through.
#include <algorithm>

#include "components/common/start_outputs.h"
#include "components/heat_exchangers/steam_state.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"pinch_difference", "DT1", "Pinch-point temperature difference between the two fluids"},
    {"sink_specific_heat", "DM1", "Specific heat of the sink fluid, kJ/(kg K)"},
    {"approach", "DT1", "How far above its saturation temperature the steam is to leave"},
    {"configuration", "DM1", "Flow arrangement: 1 counterflow, 2 parallel flow"},
};
constexpr VornaxVariable kInputs[] = {
    {"sink_inlet_temperature", "TE1", "Sink fluid inlet temperature"},
    {"sink_flow", "MF1", "Sink fluid mass flow rate"},
    {"steam_inlet_temperature", "TE1", "Steam inlet temperature (start-time outputs only)"},
    {"steam_flow", "MF1", "Steam mass flow rate"},
    {"steam_inlet_pressure", "PR2", "Steam inlet pressure"},
    {"steam_inlet_enthalpy", "SE1", "Steam inlet specific enthalpy"},
};
constexpr VornaxVariable kOutputs[] = {
    {"sink_outlet_temperature", "TE1", "Sink fluid outlet temperature"},
    {"sink_flow", "MF1", "Sink fluid mass flow rate"},
    {"steam_outlet_temperature", "TE1", "Steam outlet temperature"},
    {"steam_flow", "MF1", "Steam mass flow rate"},
    {"steam_outlet_pressure", "PR2", "Steam outlet pressure"},
    {"steam_outlet_enthalpy", "SE1", "Steam outlet specific enthalpy"},
    {"heat_transfer_rate", "PW1", "Heat transferred from the steam to the sink fluid"},
};

constexpr const char* kNegativePinch = "The pinchpoint temperature cannot be less than 0.";
constexpr const char* kNegativeSpecificHeat =
    "The specific heat of the sink fluid cannot be less than 0.";
constexpr const char* kNegativeApproach = "The approach cannot be less than 0.";
constexpr const char* kConfigurationBelow =
    "The heat exchanger configuration cannot be less than 1.";
constexpr const char* kConfigurationAbove =
    "The heat exchanger configuration cannot be greater than 2.";
constexpr const char* kNegativeSinkFlow = "The sink fluid inlet flow rate is negative.";
constexpr const char* kNegativeSteamFlow = "The steam inlet flow rate is negative.";
constexpr const char* kBadPressure = "The steam pressure must be greater than 0.";
constexpr const char* kBadEnthalpy = "The steam enthalpy must be greater than 0.";

constexpr int kParallelFlow = 2;
// The steam never leaves closer to saturation than this.
constexpr double kMinimumApproach_K = 0.001;
// Parallel-flow search on the steam outlet enthalpy: first step, shrink factor, last step.
constexpr double kFirstStep_kJkg = 200.0;
constexpr double kStepShrink = 0.25;
constexpr double kFinestStep_kJkg = 0.1;
}  // namespace

extern const VornaxDescriptor kType610 = {
    610,
    "heat_exchangers",
    "Desuperheating heat exchanger",
    "Cools superheated steam towards saturation with a liquid sink, within a pinch-point "
    "difference, in counterflow or parallel flow.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

// The outlet of both fluids and the heat, as the computation settles them.
struct Desuperheating {
  double tSinkOut_C = 0.0;
  SteamState steamOut;
  double heat_kJh = 0.0;
};

struct Type610 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double pinch_K = 0.0;
  double sinkCp_kJkgK = 0.0;
  double approach_K = 0.0;
  int configuration = 1;
  double tSinkIn_C = 0.0;
  double sinkFlow_kgh = 0.0;
  double steamFlow_kgh = 0.0;
  double pSteam_kPa = 0.0;
  double hSteam_kJkg = 0.0;
  SteamVector steam;

  void declare() { vx::declare(kType610); }

  void readParameters() {
    pinch_K = parameter(1);
    sinkCp_kJkgK = parameter(2);
    approach_K = parameter(3);
    configuration = truncatePlusTenth(parameter(4));
  }

  void startTime() {
    readParameters();
    if (pinch_K < 0.0) badParameter(1, kNegativePinch);
    // A specific heat of 0 would divide the heat by zero: it fails with the same message.
    if (sinkCp_kJkgK <= 0.0) badParameter(2, kNegativeSpecificHeat);
    if (approach_K < 0.0) badParameter(3, kNegativeApproach);
    if (configuration < 1) badParameter(4, kConfigurationBelow);
    if (configuration > 2) badParameter(4, kConfigurationAbove);
    startFluidAndWaterOutputs();
  }

  void readInputs() {
    tSinkIn_C = input(1);
    sinkFlow_kgh = input(2);
    steamFlow_kgh = input(4);
    pSteam_kPa = input(5);
    hSteam_kJkg = input(6);
  }

  void checkInputs() {
    if (sinkFlow_kgh < 0.0) badInput(2, kNegativeSinkFlow);
    if (steamFlow_kgh < 0.0) badInput(4, kNegativeSteamFlow);
    if (pSteam_kPa <= 0.0) badInput(5, kBadPressure);
    if (hSteam_kJkg <= 0.0) badInput(6, kBadEnthalpy);
  }

  void compute() {
    SteamState steamIn;
    if (!steam.fromPressureEnthalpy(pSteam_kPa / 1000.0, hSteam_kJkg, steamIn)) return;
    Desuperheating off{tSinkIn_C, steamIn, 0.0};
    if (!(steamFlow_kgh > 0.0) || !(sinkFlow_kgh > 0.0)) return writeOutputs(off);

    SteamState saturatedVapour, target;
    if (!steam.saturatedAtPressure(steamIn.p_MPa, 1.0, saturatedVapour)) return;
    const double tTarget_C = saturatedVapour.t_C + std::max(kMinimumApproach_K, approach_K);
    if (!steam.fromTemperaturePressure(tTarget_C, saturatedVapour.p_MPa, target)) return;
    if (!(steamIn.h_kJkg > target.h_kJkg) || !(steamIn.t_C - tSinkIn_C > pinch_K)) {
      return writeOutputs(off);
    }

    // First solution: the steam leaves at the target, P_sat as the target state returns it.
    Desuperheating x;
    x.steamOut = target;
    x.heat_kJh = heatFrom(steamIn, target.h_kJkg);
    x.tSinkOut_C = sinkOutlet(x.heat_kJh);
    const bool settled =
        configuration == kParallelFlow ? parallelFlow(steamIn, x) : counterflow(steamIn, x);
    if (settled) writeOutputs(x);
  }

  double heatFrom(const SteamState& steamIn, double hOut_kJkg) const {
    return steamFlow_kgh * (steamIn.h_kJkg - hOut_kJkg);
  }
  double sinkOutlet(double heat_kJh) const {
    return tSinkIn_C + heat_kJh / (sinkFlow_kgh * sinkCp_kJkgK);
  }

  // The steam leaves where the sink enters: first keep the steam outlet dT_p above the sink
  // inlet, then the sink outlet dT_p below the steam inlet.
  bool counterflow(const SteamState& steamIn, Desuperheating& x) {
    const double pSat_MPa = x.steamOut.p_MPa;
    if (x.steamOut.t_C - tSinkIn_C < pinch_K) {
      if (!steam.fromTemperaturePressure(tSinkIn_C + pinch_K, pSat_MPa, x.steamOut)) return false;
      x.heat_kJh = heatFrom(steamIn, x.steamOut.h_kJkg);
      x.tSinkOut_C = sinkOutlet(x.heat_kJh);
    }
    if (steamIn.t_C - x.tSinkOut_C < pinch_K) {
      x.tSinkOut_C = steamIn.t_C - pinch_K;
      x.heat_kJh = sinkFlow_kgh * sinkCp_kJkgK * (steamIn.t_C - pinch_K - tSinkIn_C);
      return steam.fromPressureEnthalpy(pSat_MPa, steamIn.h_kJkg - x.heat_kJh / steamFlow_kgh,
                                        x.steamOut);
    }
    return true;
  }

  // Both fluids leave at the same end: raise the steam outlet enthalpy in steps until the outlets
  // are dT_p apart, stepping back and refining at each feasible state until the step is 0.1 or
  // less. Each pass lowers the heat, so the search ends at the latest where no heat passes.
  bool parallelFlow(const SteamState& steamIn, Desuperheating& x) {
    if (x.steamOut.t_C - x.tSinkOut_C >= pinch_K) return true;
    const double pSat_MPa = x.steamOut.p_MPa;
    double step_kJkg = kFirstStep_kJkg;
    double hOut_kJkg = x.steamOut.h_kJkg;
    for (;;) {
      hOut_kJkg += step_kJkg;
      x.heat_kJh = heatFrom(steamIn, hOut_kJkg);
      x.tSinkOut_C = sinkOutlet(x.heat_kJh);
      if (!steam.fromPressureEnthalpy(pSat_MPa, hOut_kJkg, x.steamOut)) return false;
      hOut_kJkg = x.steamOut.h_kJkg;
      if (x.steamOut.t_C - x.tSinkOut_C < pinch_K) continue;
      if (!(step_kJkg > kFinestStep_kJkg)) return true;
      hOut_kJkg -= step_kJkg;
      step_kJkg *= kStepShrink;
    }
  }

  void writeOutputs(const Desuperheating& x) {
    setOutput(1, x.tSinkOut_C);
    setOutput(2, sinkFlow_kgh);
    setOutput(3, x.steamOut.t_C);
    setOutput(4, steamFlow_kgh);
    setOutput(5, x.steamOut.p_MPa * 1000.0);
    setOutput(6, x.steamOut.h_kJkg);
    setOutput(7, x.heat_kJh);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(610, vx::components::Type610)
