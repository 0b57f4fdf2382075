// Single-stage load-following steam turbine without ports. The steam expands from the inlet state
// to the exhaust pressure with an isentropic efficiency, h_out = h_in - eta * (h_in - h_s(p_out,
// s_in)), and the turbine asks for the flow that delivers the load (limited to the capacity) with
// that enthalpy drop, m = L / (h_in - h_out), at most a given maximum flow. The inlet flow actually
// supplied is not used in the computation: the system is expected to feed back the flow asked for,
// and a flow-balance watch counts the time steps in which it did not.
#include <algorithm>

#include "components/common/streams.h"
#include "components/common/turbine.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr double kLoadFloor = 0.0001;  // loads below this are taken as none

constexpr VornaxVariable kParameters[] = {
    {"capacity", "PW1", "Rated power of the turbine, in the unit of the load"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1",
     "Inlet steam temperature (replaced by the one of the inlet state)"},
    {"inlet_flow", "MF1",
     "Inlet steam flow rate as supplied (used only by the checks and the flow-balance watch)"},
    {"inlet_pressure", "PR2", "Inlet steam pressure"},
    {"inlet_enthalpy", "SE1", "Inlet steam specific enthalpy"},
    {"exhaust_pressure", "PR2", "Exhaust pressure"},
    {"load", "PW1", "Power demanded of the turbine"},
    {"control", "CF1", "Control signal: the turbine runs at 0.5 and above"},
    {"isentropic_efficiency", "DM1", "Isentropic efficiency"},
    {"maximum_flow", "MF1", "Maximum steam flow rate through the turbine"},
};
constexpr VornaxVariable kOutputs[] = {
    {"exhaust_temperature", "TE1", "Exhaust temperature"},
    {"steam_flow", "MF1", "Steam flow rate through the turbine: the flow it asks for"},
    {"exhaust_pressure", "PR2", "Exhaust pressure"},
    {"exhaust_enthalpy", "SE1", "Exhaust specific enthalpy"},
    {"power", "PW1", "Power produced"},
    {"unmet_load", "PW1", "Load minus power produced"},
    {"efficiency", "DM1", "Isentropic efficiency in use"},
    {"part_load", "DM1", "Power divided by the capacity, at most 1"},
};

constexpr const char* kBadCapacity = "The capacity must be greater than 0.";
constexpr const char* kNegativeInletPressure = "The steam inlet pressure is negative.";
constexpr const char* kNegativeInletEnthalpy = "The steam inlet enthalpy is negative.";
constexpr const char* kNegativeExhaustPressure = "The steam exhaust pressure is negative.";
constexpr const char* kNegativeEfficiency = "The isentropic efficiency cannot be less than 0.";
constexpr const char* kEfficiencyAboveOne = "The isentropic efficiency cannot be greater than 1.";
constexpr const char* kNegativeMaximumFlow = "The maximum steam flow rate is negative.";

constexpr FlowBalanceWatch kWatch = {
    ToleranceForm::Relative,
    CountStore::StaticValue,
    1,
    CountConversion::PlusHalf,
    "The steam turbine model has reported that the inlet steam flow rate and the outlet steam "
    "flow rate were not equal for ",
    " timesteps during the simulation. Please check your connections carefully."};
}  // namespace

extern const VornaxDescriptor kType722 = {
    722,
    "turbines",
    "Single-stage load-following steam turbine",
    "Finds the steam flow at which a single-section turbine with an isentropic efficiency "
    "delivers the load, up to a maximum flow.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    1};

namespace {

struct Type722 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = true;

  CallInfo call;
  double capacity = 0.0;

  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pExhaust_kPa = 0.0;
  double load = 0.0;
  double control = 0.0;
  double efficiency = 0.0;
  double maximumFlow_kgh = 0.0;

  double steam[7] = {};
  MessageField field;

  void declare() { vx::declare(kType722); }

  void readParameters() { capacity = parameter(1); }

  void startTime() {
    readParameters();
    if (capacity <= 0.0) badParameter(1, kBadCapacity);
    steam::setInletStartOutputs(1, 1, 8);
    kWatch.reset();
  }

  void readInputs() {
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    pExhaust_kPa = input(5);
    load = input(6);
    control = input(7);
    efficiency = input(8);
    maximumFlow_kgh = input(9);
  }

  // The load floor applies before the error gate, after the checks.
  void checkInputs() {
    if (input(2) < 0.0) badInput(2, turbine::kNegativeSteamInletFlow);
    if (pInlet_kPa < 0.0) badInput(3, kNegativeInletPressure);
    if (hInlet_kJkg < 0.0) badInput(4, kNegativeInletEnthalpy);
    if (pExhaust_kPa < 0.0) badInput(5, kNegativeExhaustPressure);
    if (load < 0.0) badInput(6, turbine::kNegativeLoad);
    if (efficiency < 0.0) badInput(8, kNegativeEfficiency);
    if (efficiency > 1.0) badInput(8, kEfficiencyAboveOne);
    if (maximumFlow_kgh < 0.0) badInput(9, kNegativeMaximumFlow);
    if (load < kLoadFloor) load = 0.0;
  }

  // The inlet is tested for liquid water whether the turbine runs or not.
  void compute() {
    if (!turbine::stateAt(steam, pInlet_kPa, hInlet_kJkg)) return;
    const double tInlet_C = steam[0], pInletState_kPa = steam[1] * 1000.0;
    const double hIn_kJkg = steam[2], sIn_kJkgK = steam[3];
    if (steam[4] <= 0.0) return message(call, turbine::kLiquidAtInlet, kFatalMessage);
    const bool runs = control >= 0.5 && pExhaust_kPa < pInletState_kPa && load > 0.0;
    if (!runs) return writeStopped(tInlet_C, pInletState_kPa, hIn_kJkg);

    if (!turbine::isentropicState(steam, pExhaust_kPa, sIn_kJkgK)) return;
    const double hExpanded_kJkg = turbine::expandedEnthalpy(hIn_kJkg, steam[2], efficiency);
    if (!turbine::stateAt(steam, pExhaust_kPa, hExpanded_kJkg)) return;
    const double tOut_C = steam[0], pOut_kPa = steam[1] * 1000.0, hOut_kJkg = steam[2];

    const double limitedLoad = std::min(load, capacity);
    double flow_kgh = hIn_kJkg > hOut_kJkg ? limitedLoad / (hIn_kJkg - hOut_kJkg) : 0.0;
    flow_kgh = std::min(flow_kgh, maximumFlow_kgh);
    const double power = flow_kgh * (hIn_kJkg - hOut_kJkg);
    setOutput(1, tOut_C);
    setOutput(2, flow_kgh);
    setOutput(3, pOut_kPa);
    setOutput(4, hOut_kJkg);
    setOutput(5, power);
    setOutput(6, load - power);
    setOutput(7, efficiency);
    setOutput(8, std::min(1.0, power / capacity));
  }

  // Off: no flow and no power, the whole load unmet, the exhaust at the inlet state.
  void writeStopped(double t_C, double p_kPa, double h_kJkg) {
    steam::setRestingOutputs(1, t_C, p_kPa, h_kJkg);
    setOutput(5, 0.0);
    setOutput(6, load);
    setOutput(7, 0.0);
    setOutput(8, 0.0);
  }

  void endOfStep() {
    const double supplied_kgh = input(2);
    kWatch.endOfStep(supplied_kgh - output(2), supplied_kgh, call.tolerance);
  }

  void lastCall() { kWatch.lastCall(call, field); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(722, vx::components::Type722)
