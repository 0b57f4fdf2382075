// Condensate pump: raises a water stream to a desired outlet pressure, delivering exactly the flow
// it receives. It runs when its control signal is above 0.5, the desired pressure is above the
// inlet pressure and water flows; its energy balance is that of the pump (TYPE597), with the
// thermal loss fraction as the drive's efficiency. Standing, it passes the stream at the inlet
// state and pressure.
#include "components/distribution/pump_energy.h"
#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"pump_efficiency", "DM1", "Overall pump efficiency"},
    {"thermal_loss_fraction", "DM1",
     "Thermal loss fraction, used as the efficiency of the drive; at least the pump efficiency"},
};
// Rows are addressed by position, counted from 1: input(5) in readInputs and badInput(5, ...) in
// checkInputs both mean the fifth row. Reordering rows requires changing those numbers too; the
// parameter and output tables work the same way.
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature"},
    {"inlet_flow", "MF1", "Mass flow rate"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"outlet_pressure", "PR2", "Desired outlet pressure"},
    {"control", "CF1", "Control signal: the pump runs above 0.5"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Mass flow rate, equal to the inlet flow"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"electrical_power", "PW1", "Power drawn"},
    {"hydraulic_power", "PW1", "Hydraulic power"},
    {"power_less_fluid_heat", "PW1", "Power drawn less the heat given to the water"},
};

constexpr const char* kBadPumpEfficiency = "The pump efficiency must be between 0 and 1.";
constexpr const char* kBadLossFraction = "The thermal loss fraction must be between 0 and 1.";
constexpr const char* kLossFractionBelowEfficiency =
    "The thermal loss fraction cannot be less that the pump efficiency.";
constexpr const char* kNegativeFlow = "The inlet steam flow rate is negative.";
constexpr const char* kBadInletPressure = "The inlet steam pressure must be above 0.";
constexpr const char* kBadEnthalpy = "The inlet steam enthalpy must be above 0.";
constexpr const char* kBadOutletPressure = "The desired outlet pressure must be above 0.";

// The comparison is strict, so a signal of exactly 0.5 leaves the pump standing.
constexpr double kRunningControl = 0.5;
}  // namespace

extern const VornaxDescriptor kType618 = {
    618,
    "distribution",
    "Condensate pump",
    "Raises the water it receives to a desired outlet pressure while its control signal is above "
    "0.5, with power and fluid heating from two efficiencies.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type618 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double pumpEfficiency = 0.0;
  double lossFraction = 0.0;

  double tInlet_C = 0.0;
  double flow_kgh = 0.0;
  double pInlet_MPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pOutlet_MPa = 0.0;
  double control = 0.0;
  // Shared by both property calls in compute: the outlet state overwrites the inlet state, so
  // inlet values must be taken out before the second call.
  double properties[7] = {};

  void declare() { vx::declare(kType618); }

  void readParameters() {
    pumpEfficiency = parameter(1);
    lossFraction = parameter(2);
  }

  void startTime() {
    readParameters();
    if (pumpEfficiency <= 0.0 || pumpEfficiency > 1.0) badParameter(1, kBadPumpEfficiency);
    if (lossFraction <= 0.0 || lossFraction > 1.0) badParameter(2, kBadLossFraction);
    // Equal values are accepted: 0.6 with 0.6 passes, while a fraction of 0.5 with an efficiency
    // of 0.6 is reported against parameter 2.
    if (lossFraction < pumpEfficiency) badParameter(2, kLossFractionBelowEfficiency);
    steam::setInletStartOutputs(1, 1, 7);
  }

  // Pressures are scaled here, so an input of 500 becomes 0.5 MPa. compute overwrites the inlet
  // pressure and enthalpy, so they must be read again before it runs anew.
  void readInputs() {
    tInlet_C = input(1);
    flow_kgh = input(2);
    pInlet_MPa = input(3) / 1000.0;
    hInlet_kJkg = input(4);
    pOutlet_MPa = input(5) / 1000.0;
    control = input(6);
  }

  // Zero flow passes, and so does an outlet pressure at or below the inlet pressure; compute
  // treats both as a standing pump.
  void checkInputs() {
    if (flow_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_MPa <= 0.0) badInput(3, kBadInletPressure);
    if (hInlet_kJkg <= 0.0) badInput(4, kBadEnthalpy);
    if (pOutlet_MPa <= 0.0) badInput(5, kBadOutletPressure);
  }

  void compute() {
    // The flow condition also protects the division by flow_kgh further down.
    const bool runs = control > kRunningControl && pOutlet_MPa > pInlet_MPa && flow_kgh > 0.0;
    if (!runs) return writeStanding();

    if (!steam::stateFromPressureEnthalpy(properties, pInlet_MPa, hInlet_kJkg)) return;
    // The pressure rise and the outlet enthalpy start from the state the property call returned,
    // not from the raw inputs.
    pInlet_MPa = properties[1];
    hInlet_kJkg = properties[2];
    // properties[5] must still belong to the inlet state here, so this call has to precede the
    // outlet property call.
    const steam::PumpEnergy energy = steam::pumpEnergy(
        flow_kgh, properties[5], pOutlet_MPa - pInlet_MPa, pumpEfficiency, lossFraction);

    // The heat given to the water is spread over the flow: 2000 kJ/h into 1000 kg/h raises the
    // enthalpy by 2 kJ/kg. The outlet temperature then follows from that enthalpy at the raised
    // pressure. If the call fails, compute ends without setting outputs.
    if (!steam::stateFromPressureEnthalpy(properties, pOutlet_MPa,
                                          hInlet_kJkg + energy.fluidHeat_kJh / flow_kgh))
      return;
    steam::setStateOutputs(1, properties, flow_kgh);
    setOutput(5, energy.electrical_kJh);
    setOutput(6, energy.hydraulic_kJh);
    setOutput(7, energy.electrical_kJh - energy.fluidHeat_kJh);
  }

  // Standing: the stream passes as it came, unpressurised, with no property call.
  void writeStanding() {
    // The temperature is the input as read, whereas a running pump reports one derived from
    // pressure and enthalpy. The flow is passed on even when the control signal is off.
    steam::setStreamOutputs(1, {tInlet_C, flow_kgh, pInlet_MPa, hInlet_kJkg});
    steam::setZeroOutputs(5, 7);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(618, vx::components::Type618)
