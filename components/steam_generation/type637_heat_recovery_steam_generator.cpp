// Heat recovery steam generator: a hot source fluid of constant specific heat (typically the
// exhaust of a gas turbine or an engine) raises as much water from its inlet state to a desired
// outlet enthalpy as it can without the two fluids coming closer than the pinch-point
// difference. Unlike the pinch-point generators with a given steam flow, the steam flow is the
// result: in counterflow the source leaves the pinch above the water inlet, and for subcooled
// water that boils the flow is also limited by the heat the source gives above the pinch over
// the saturation temperature, m_2 = m_src c_p (T_si - T_sat - dT_p) / (h_set - h_f); in parallel
// flow the source leaves the pinch above the steam outlet. The feedwater flow received is only
// passed through while the generator is off; a flow-balance watch counts the time steps in which
// it differed from the steam raised.
#include <algorithm>

#include "components/steam_generation/pinch_generator.h"
#include "components/common/start_outputs.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kInputs[] = {
    {"source_inlet_temperature", "TE1", "Source fluid (exhaust gas) inlet temperature"},
    {"source_flow", "MF1", "Source fluid mass flow rate"},
    {"water_inlet_temperature", "TE1", "Feedwater inlet temperature"},
    {"water_flow", "MF1",
     "Feedwater flow received: passed through while off, compared with the steam raised"},
    {"water_inlet_pressure", "PR2", "Feedwater inlet pressure"},
    {"water_inlet_enthalpy", "SE1", "Feedwater inlet specific enthalpy"},
    {"desired_outlet_enthalpy", "SE1", "Desired steam outlet specific enthalpy"},
};
constexpr VornaxVariable kOutputs[] = {
    {"source_outlet_temperature", "TE1", "Source fluid outlet temperature"},
    {"source_flow", "MF1", "Source fluid mass flow rate"},
    {"steam_outlet_temperature", "TE1", "Steam outlet temperature"},
    {"steam_flow", "MF1", "Steam raised (the feedwater flow received while off)"},
    {"steam_outlet_pressure", "PR2", "Steam outlet pressure"},
    {"steam_outlet_enthalpy", "SE1", "Steam outlet specific enthalpy"},
    {"heat_transfer_rate", "PW1", "Heat given by the source to the water"},
    {"imbalance_count", "DM1",
     "Time steps in which the feedwater received and the steam raised disagreed"},
};

constexpr const char* kBadSpecificHeat = "The source fluid specific heat must be greater than 0.";

constexpr int kSteamFlowOutput = 4;
constexpr int kReceivedFlowInput = 4;
constexpr int kCountOutput = 8;

constexpr FlowBalanceWatch kWatch = {
    ToleranceForm::AbsoluteWhenNegative,
    CountStore::Output,
    kCountOutput,
    CountConversion::Truncate,
    "Heat recovery steam generator mass balance failed during ",
    " timesteps. Please check the flow rate connections carefully."};
}  // namespace

extern const VornaxDescriptor kType637 = {
    637,
    "steam_generation",
    "Heat recovery steam generator",
    "Raises as much steam to a desired enthalpy as a hot source fluid can give without the "
    "fluids coming closer than a pinch-point difference; the steam flow is the result.",
    fixed(pinch::kModeParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

using pinch::Solution;
using pinch::State;

struct Type637 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = true;

  CallInfo call;
  pinch::ModeParameters parameters;
  pinch::DesiredEnthalpyInputs in;
  pinch::SteamTable steam;
  MessageField field;

  void declare() { vx::declare(kType637); }
  void readParameters() { parameters.read(); }

  void startTime() {
    readParameters();
    parameters.check(kBadSpecificHeat);
    startFluidAndWaterOutputs();
    kWatch.reset();
  }

  void readInputs() { in.read(); }
  void checkInputs() { in.check(); }

  void compute() {
    const double pinch_K = parameters.pinch_K;
    State inlet, liquid, desired;
    if (!steam.fromPressureEnthalpy(in.pInlet_kPa / 1000.0, in.hInlet_kJkg, inlet)) return;
    if (!(in.sourceFlow_kgh > 0.0)) return writeOff(inlet);
    if (!pinch::desiredStates(steam, inlet, in.hDesired_kJkg, liquid, desired)) return;
    // A desired enthalpy equal to the inlet's would raise an unbounded flow: nothing is raised.
    if (inlet.h_kJkg >= desired.h_kJkg || !(in.tSourceIn_C - inlet.t_C > pinch_K) ||
        in.tSourceIn_C - desired.t_C < pinch_K) {
      return writeOff(inlet);
    }

    Solution s;
    s.outlet = {desired.t_C, inlet.p_MPa, desired.h_kJkg, desired.quality};
    const double capacity_kJhK = in.sourceFlow_kgh * parameters.sourceCp_kJkgK;
    const double rise_kJkg = desired.h_kJkg - inlet.h_kJkg;
    double steamFlow_kgh = 0.0;
    if (parameters.configuration == pinch::kCounterflow) {
      const pinch::Zones zones =
          pinch::counterflowZones(pinch::regionOf(inlet.quality), pinch::regionOf(desired.quality));
      if (zones == pinch::Zones::Unhandled) {
        s.tSourceOut_C = in.tSourceIn_C;
      } else if (zones == pinch::Zones::Boiling && desired.h_kJkg > liquid.h_kJkg) {
        // Two limits: the cold end, and the start of evaporation, where the heat the source
        // gives above the pinch over saturation raises the water from saturated liquid to the
        // desired state. A desired state of saturated liquid leaves only the cold end.
        const double coldEndLimit_kgh =
            capacity_kJhK * (in.tSourceIn_C - (inlet.t_C + pinch_K)) / rise_kJkg;
        const double evaporationLimit_kgh = capacity_kJhK *
                                            (in.tSourceIn_C - (liquid.t_C + pinch_K)) /
                                            (desired.h_kJkg - liquid.h_kJkg);
        steamFlow_kgh = std::min(coldEndLimit_kgh, evaporationLimit_kgh);
        s.heat_kJh = steamFlow_kgh * rise_kJkg;
        s.tSourceOut_C = in.tSourceIn_C - s.heat_kJh / capacity_kJhK;
      } else {
        // The source leaves the pinch above the water inlet.
        steamFlow_kgh = leavingAt(inlet.t_C + pinch_K, capacity_kJhK, rise_kJkg, s);
      }
    } else {
      // Parallel flow: the source leaves the pinch above the steam outlet.
      steamFlow_kgh = leavingAt(desired.t_C + pinch_K, capacity_kJhK, rise_kJkg, s);
    }
    // Output 8, the watch's count, belongs to the end-of-step call and is never set here.
    pinch::writeOutputs(s, in.sourceFlow_kgh, steamFlow_kgh);
  }

  // The source leaves at `tSourceOut_C`; the steam raised carries the heat it gave.
  double leavingAt(double tSourceOut_C, double capacity_kJhK, double rise_kJkg, Solution& s) const {
    s.tSourceOut_C = tSourceOut_C;
    s.heat_kJh = capacity_kJhK * (in.tSourceIn_C - tSourceOut_C);
    return s.heat_kJh / rise_kJkg;
  }

  // Off: the feedwater received passes at its inlet state, as the property service returned it.
  void writeOff(const State& inlet) {
    pinch::writeOffState(in, inlet.t_C, inlet.p_MPa, inlet.h_kJkg);
  }

  void endOfStep() {
    const double raised_kgh = output(kSteamFlowOutput);
    kWatch.endOfStep(raised_kgh - input(kReceivedFlowInput), raised_kgh, call.tolerance);
  }

  void lastCall() { kWatch.lastCall(call, field); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(637, vx::components::Type637)
