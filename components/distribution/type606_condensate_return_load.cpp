// Steam load with condensate return: a steam user whose outlet state is given (outlet pressure
// and enthalpy). The load receives Q = m·(h_in − h_out); only the fraction f of the flow returns
// to the system, the rest is lost with its energy, so the energy taken from the system is
// E = m·h_in − f·m·h_out and the loss E − Q. Without flow the outlet shows the inlet state.
#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature"},
    {"inlet_flow", "MF1", "Mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"outlet_pressure", "PR2", "Outlet pressure, at most the inlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy, at most the inlet enthalpy"},
    {"return_fraction", "DM1", "Fraction of the flow returned to the system, 0 to 1"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"returned_flow", "MF1", "Flow returned to the system"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"energy_taken", "PW1", "Energy taken from the system"},
    {"heat_delivered", "PW1", "Heat delivered to the load"},
    {"energy_lost", "PW1", "Energy lost with the flow not returned"},
    {"lost_flow", "MF1", "Flow not returned"},
};

constexpr const char* kOutletPressureAboveInlet =
    "The outlet steam pressure cannot be greater than the inlet steam pressure.";
constexpr const char* kOutletEnthalpyAboveInlet =
    "The outlet steam enthalpy cannot be greater than the inlet steam enthalpy.";
constexpr const char* kNegativeFraction =
    "The fraction of steam (or steam condensate) that is returned to the system cannot be less "
    "than 0.";
constexpr const char* kFractionAboveOne =
    "The fraction of steam (or steam condensate) that is returned to the system cannot be greater "
    "than 1.";
}  // namespace

extern const VornaxDescriptor kType606 = {
    606,
    "distribution",
    "Steam load with condensate return",
    "Steam user with a given outlet state that returns a given fraction of the flow, reporting "
    "the heat delivered and the energy lost with the rest.",
    none(),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type606 {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double flow_kgh = 0.0;
  double pInlet_MPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pOutlet_MPa = 0.0;
  double hOutlet_kJkg = 0.0;
  double returnFraction = 0.0;
  double properties[7] = {};

  void declare() { vx::declare(kType606); }

  void startTime() { steam::setInletStartOutputs(1, 1, 8); }

  void readInputs() {
    flow_kgh = input(2);
    pInlet_MPa = input(3) / 1000.0;
    hInlet_kJkg = input(4);
    pOutlet_MPa = input(5) / 1000.0;
    hOutlet_kJkg = input(6);
    returnFraction = input(7);
  }

  // The outlet state is compared with the inlet only while steam flows.
  void checkInputs() {
    steam::checkInletInputs(flow_kgh, pInlet_MPa, hInlet_kJkg);
    if (flow_kgh > 0.0 && pOutlet_MPa > pInlet_MPa) badInput(5, kOutletPressureAboveInlet);
    if (flow_kgh > 0.0 && hOutlet_kJkg > hInlet_kJkg) badInput(6, kOutletEnthalpyAboveInlet);
    if (returnFraction < 0.0) badInput(7, kNegativeFraction);
    if (returnFraction > 1.0) badInput(7, kFractionAboveOne);
  }

  void compute() {
    const bool flows = flow_kgh > 0.0;
    if (!flows) flow_kgh = 0.0;  // a flow that is not a number as well
    if (!steam::stateFromPressureEnthalpy(properties, flows ? pOutlet_MPa : pInlet_MPa,
                                          flows ? hOutlet_kJkg : hInlet_kJkg))
      return;
    const double hOut_kJkg = properties[2];
    const double taken_kJh =
        flows ? flow_kgh * hInlet_kJkg - flow_kgh * returnFraction * hOut_kJkg : 0.0;
    const double delivered_kJh = flows ? flow_kgh * (hInlet_kJkg - hOut_kJkg) : 0.0;
    steam::setStateOutputs(1, properties, flow_kgh * returnFraction);
    setOutput(5, taken_kJh);
    setOutput(6, delivered_kJh);
    setOutput(7, taken_kJh - delivered_kJh);
    setOutput(8, flow_kgh * (1.0 - returnFraction));
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(606, vx::components::Type606)
