// Pump: raises a water stream from its inlet pressure to a given outlet pressure. It delivers its
// rated flow times a control signal, whatever flow it receives, so a flow-balance watch counts the
// time steps in which the two differ. The hydraulic power is m * v * (p_out - p_in); the shaft
// power is that over the pump efficiency (overall over motor efficiency) and the electrical power
// is the shaft power over the motor efficiency. The pump's own losses heat the water, the motor's
// do not. The inlet state comes from pressure and enthalpy, or, with the optional fourth parameter
// at 1 or more, from temperature and pressure.
#include "components/distribution/pump_energy.h"
#include "components/common/streams.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"overall_efficiency", "DM1", "Overall efficiency, motor and pump together"},
    {"motor_efficiency", "DM1", "Motor efficiency"},
    {"rated_flow", "MF1", "Rated mass flow rate"},
    {"inlet_state_mode", "DM1",
     "Optional: 1 or more fixes the inlet state by temperature and pressure, below 1 by pressure "
     "and enthalpy (the default)"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet temperature"},
    {"inlet_flow", "MF1", "Inlet mass flow rate as received (checks and flow-balance watch only)"},
    {"inlet_pressure", "PR2", "Inlet pressure"},
    {"inlet_enthalpy", "SE1", "Inlet specific enthalpy"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"control", "CF1", "Control signal, 0 to 1"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet temperature"},
    {"outlet_flow", "MF1", "Outlet mass flow rate: rated flow times control signal"},
    {"outlet_pressure", "PR2", "Outlet pressure"},
    {"outlet_enthalpy", "SE1", "Outlet specific enthalpy"},
    {"electrical_power", "PW1", "Electrical power"},
    {"hydraulic_power", "PW1", "Hydraulic power"},
    {"power_less_fluid_heat", "PW1", "Electrical power less the heat given to the water"},
    {"imbalance_count", "DM1", "Time steps in which the delivered and received flows differed"},
};

constexpr const char* kBadOverallEfficiency = "The overall efficiency must be between 0 and 1.";
constexpr const char* kBadMotorEfficiency = "The motor efficiency must be between 0 and 1.";
constexpr const char* kMotorBelowOverall =
    "The motor efficiency cannot be less than the overall efficiency.";
constexpr const char* kBadRatedFlow = "The rated flow rate must be greater than 0.";
constexpr const char* kNegativeFlow = "The inlet flow rate is negative.";
constexpr const char* kBadInletPressure = "The inlet pressure must be greater than 0.";
constexpr const char* kNegativeEnthalpy = "The inlet enthalpy is negative.";
constexpr const char* kNegativeOutletPressure = "The outlet pressure is negative.";
constexpr const char* kControlBelowZero = "The pump control signal is less than 0.";
constexpr const char* kControlAboveOne = "The pump control signal is greater than 1.";

constexpr int kFlowOutput = 2;
constexpr int kCountOutput = 8;
constexpr int kModeParameter = 4;

constexpr FlowBalanceWatch kWatch = {ToleranceForm::Relative,
                                     CountStore::Output,
                                     kCountOutput,
                                     CountConversion::Truncate,
                                     "Pump mass balance failed during ",
                                     " timesteps. Please check the connections."};
}  // namespace

extern const VornaxDescriptor kType597 = {
    597,
    "distribution",
    "Pump",
    "Raises a water stream to a given outlet pressure at its rated flow times a control signal, "
    "with electrical power from two efficiencies.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type597 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = true;

  CallInfo call;
  double overallEfficiency = 0.0;
  double motorEfficiency = 0.0;
  double ratedFlow_kgh = 0.0;
  int inletStateMode = 0;

  double tInlet_C = 0.0;
  double flowReceived_kgh = 0.0;
  double pInlet_MPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pOutlet_MPa = 0.0;
  double control = 0.0;
  double steam[7] = {};
  MessageField field;

  static bool hasModeParameter() { return suppliedParameterCount() == kModeParameter; }

  // Three parameters are declared unless exactly four are supplied.
  void declare() {
    const int parameters = hasModeParameter() ? 4 : 3;
    declareCounts(parameters, kType597.inputs.fixedCount, kType597.outputs.fixedCount, 0);
    declareInputUnits(kType597.inputs);
    declareOutputUnits(kType597.outputs);
  }

  void readParameters() {
    overallEfficiency = parameter(1);
    motorEfficiency = parameter(2);
    ratedFlow_kgh = parameter(3);
    inletStateMode = hasModeParameter() ? truncatePlusHalf(parameter(kModeParameter)) : 0;
  }

  void startTime() {
    readParameters();
    if (overallEfficiency <= 0.0 || overallEfficiency > 1.0) badParameter(1, kBadOverallEfficiency);
    if (motorEfficiency <= 0.0 || motorEfficiency > 1.0) badParameter(2, kBadMotorEfficiency);
    if (motorEfficiency < overallEfficiency) badParameter(2, kMotorBelowOverall);
    if (ratedFlow_kgh <= 0.0) badParameter(3, kBadRatedFlow);
    steam::setInletStartOutputs(1, 1, 7);
    kWatch.reset();
  }

  void readInputs() {
    tInlet_C = input(1);
    flowReceived_kgh = input(2);
    pInlet_MPa = input(3) / 1000.0;
    hInlet_kJkg = input(4);
    pOutlet_MPa = input(5) / 1000.0;
    control = input(6);
  }

  void checkInputs() {
    if (flowReceived_kgh < 0.0) badInput(2, kNegativeFlow);
    if (pInlet_MPa <= 0.0) badInput(3, kBadInletPressure);
    if (hInlet_kJkg < 0.0) badInput(4, kNegativeEnthalpy);
    if (pOutlet_MPa < 0.0) badInput(5, kNegativeOutletPressure);
    if (control < 0.0) badInput(6, kControlBelowZero);
    if (control > 1.0) badInput(6, kControlAboveOne);
  }

  // Output 8 is the imbalance count: only the end of a time step changes it.
  void compute() {
    const bool runs = control > 0.0 && pOutlet_MPa > pInlet_MPa;
    if (!evaluateInlet()) return;
    if (!runs) return writeStanding();

    const double flow_kgh = ratedFlow_kgh * control;
    const steam::PumpEnergy energy = steam::pumpEnergy(flow_kgh, steam[5], pOutlet_MPa - pInlet_MPa,
                                                       overallEfficiency, motorEfficiency);

    if (!steam::stateFromPressureEnthalpy(steam, pOutlet_MPa,
                                          hInlet_kJkg + energy.fluidHeat_kJh / flow_kgh))
      return;
    steam::setStateOutputs(1, steam, flow_kgh);
    setOutput(5, energy.electrical_kJh);
    setOutput(6, energy.hydraulic_kJh);
    setOutput(7, energy.electrical_kJh - energy.fluidHeat_kJh);
  }

  // Inlet state from (T, p) or (p, h) by the mode; the returned values replace the inputs.
  bool evaluateInlet() {
    int flag = 23;
    if (inletStateMode >= 1) {
      flag = 12;
      steam[0] = tInlet_C;
      steam[1] = pInlet_MPa;
    } else {
      steam[1] = pInlet_MPa;
      steam[2] = hInlet_kJkg;
    }
    if (!steamProperties(steam, flag)) return false;
    tInlet_C = steam[0];
    pInlet_MPa = steam[1];
    hInlet_kJkg = steam[2];
    return true;
  }

  // Standing pump: no flow, no power, the outlet at the inlet state and inlet pressure.
  void writeStanding() {
    steam::setRestingOutputs(1, tInlet_C, pInlet_MPa * 1000.0, hInlet_kJkg);
    steam::setZeroOutputs(5, 7);
  }

  void endOfStep() {
    const double received_kgh = input(2);
    kWatch.endOfStep(output(kFlowOutput) - received_kgh, received_kgh, call.tolerance);
  }

  void lastCall() { kWatch.lastCall(call, field); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(597, vx::components::Type597)
