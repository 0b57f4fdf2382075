// Load-following steam turbine with up to five injection and five extraction ports. Steam expands
// from the inlet to the back pressure section by section, each section ending at a port (taken in
// order of falling pressure) or at the exhaust, with one isentropic efficiency for every section:
// h_out = h_in - eta * (h_in - h_s(p_out, s_in)). Injected steam mixes adiabatically with the
// expanded steam; extracted steam leaves at the state the expansion has reached. The power is the
// sum over the sections of section flow times enthalpy drop, and the turbine searches the inlet
// flow at which that power meets the load (limited to the capacity) within 0.5 %. The inlet flow
// actually supplied is not used in the computation: the system is expected to feed back the
// required inlet flow, and a flow-balance watch counts the time steps in which it did not.
#include <algorithm>
#include <cmath>

#include "components/turbines/port_turbine.h"
#include "components/common/streams.h"
#include "components/common/turbine.h"
#include "framework/component.h"

namespace vx::components {

namespace {
using namespace port_turbine;

constexpr int kMaxSearchPasses = 1000;
constexpr double kLoadFloor = 0.0001;              // loads below this are taken as none
constexpr double kConvergedRelativeError = 0.005;  // power within 0.5 % of the load
constexpr double kMinimumFlowStep_kgh = 100.0;

constexpr Layout kLayout = {8, 9};  // fixed inputs and outputs ahead of the ports and streams

constexpr VornaxVariable kParameters[] = {
    {"capacity", "PW1", "Largest power the turbine can deliver, in the unit of the load"},
    {"injection_ports", "DM1", "Number of injection ports, 0 to 5"},
    {"extraction_ports", "DM1", "Number of extraction ports, 0 to 5"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet steam temperature (used only while the turbine is off)"},
    {"inlet_flow", "MF1",
     "Inlet steam flow rate as supplied (used only by the checks and the flow-balance watch)"},
    {"inlet_pressure", "PR2", "Inlet steam pressure"},
    {"inlet_enthalpy", "SE1", "Inlet steam specific enthalpy"},
    {"back_pressure", "PR2", "Back (exhaust) pressure"},
    {"load", "PW1", "Power demanded of the turbine"},
    {"control", "CF1", "Control signal: the turbine runs at 0.5 and above"},
    {"isentropic_efficiency", "DM1", "Isentropic efficiency of every section"},
};
constexpr VornaxVariable kOutputs[] = {
    {"exhaust_temperature", "TE1", "Exhaust temperature"},
    {"exhaust_flow", "MF1", "Exhaust flow rate"},
    {"exhaust_pressure", "PR2", "Exhaust pressure"},
    {"exhaust_enthalpy", "SE1", "Exhaust specific enthalpy"},
    {"required_inlet_flow", "MF1", "Inlet steam flow rate at which the power meets the load"},
    {"power", "PW1", "Power produced"},
    {"unmet_load", "PW1",
     "Capacity-limited load minus power produced (negative when the turbine produces more)"},
    {"efficiency", "DM1", "Isentropic efficiency in use"},
    {"part_load", "DM1", "Capacity-limited load divided by the capacity"},
};
constexpr const char* kNegativeInletPressure = "The pressure of the inlet steam is negative.";
constexpr const char* kNegativeInletEnthalpy = "The enthalpy of the inlet steam is negative.";
constexpr const char* kNegativeBackPressure = "The back (exhaust) pressure is negative.";
constexpr const char* kNotConverged = "The steam turbine failed to converge.";

constexpr FlowBalanceWatch kWatch = {
    ToleranceForm::Relative,
    CountStore::StaticValue,
    1,
    CountConversion::PlusHalf,
    "The steam turbine model has reported that the sum of the inlet steam flow rates and the sum "
    "of the outlet steam flows was not equal for ",
    " timesteps during the simulation. Please check your connections carefully."};
}  // namespace

extern const VornaxDescriptor kType591 = {
    591,
    "turbines",
    "Load-following steam turbine with injection and extraction ports",
    "Finds the inlet steam flow at which a multi-section turbine with up to five injection and "
    "five extraction ports delivers the load.",
    fixed(kParameters),
    withGroups(kInputs, kPortInputGroups),
    withGroups(kOutputs, kExtractionOutputGroups),
    1};

namespace {

struct Type591 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double capacity = 0.0;

  double tInlet_C = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pBack_kPa = 0.0;
  double load = 0.0;
  double control = 0.0;
  double efficiency = 0.0;
  double partLoad = 0.0;
  double injectedTotal_kgh = 0.0;
  double extractedTotal_kgh = 0.0;

  PortTurbine ports{kLayout};
  MessageField field;

  void declare() { ports.declare(kType591); }

  void readParameters() {
    capacity = parameter(1);
    ports.readPortCounts();
  }

  void startTime() {
    readParameters();
    if (capacity <= 0.0) badParameter(1, kBadCapacity);
    ports.writeAtRestAtInletInputs();
    kWatch.reset();
  }

  void readInputs() {
    tInlet_C = input(1);
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    pBack_kPa = input(5);
    load = input(6);
    control = input(7);
    efficiency = input(8);
  }

  void checkInputs() {
    if (input(2) < 0.0) badInput(2, kNegativeInletFlow);
    if (pInlet_kPa < 0.0) badInput(3, kNegativeInletPressure);
    if (hInlet_kJkg < 0.0) badInput(4, kNegativeInletEnthalpy);
    if (pBack_kPa < 0.0) badInput(5, kNegativeBackPressure);
    if (load < 0.0) badInput(6, turbine::kNegativeLoad);
    if (efficiency < 0.0) badInput(8, kNegativeEfficiency);
    if (efficiency > 1.0) badInput(8, kEfficiencyAboveOne);
  }

  void compute() {
    if (load < kLoadFloor) load = 0.0;
    if (!readInjectionPorts() || !readExtractionPorts()) return;
    ports.orderPortsByFallingPressure();
    load = std::min(load, capacity);
    partLoad = std::min(1.0, load / capacity);
    const bool runs = control >= 0.5 && pBack_kPa < pInlet_kPa && load > 0.0;
    if (!runs) return writeStopped(tInlet_C, pInlet_kPa, hInlet_kJkg);
    if (!evaluateInlet()) return;
    if (!searchInletFlow()) return;
    writeResults();
  }

  // The ports are checked group by group, and the first group with an error ends the call; each
  // injected steam's state is evaluated as its port is read.
  bool readInjectionPorts() {
    injectedTotal_kgh = 0.0;
    for (int port = 1; port <= ports.injections; ++port) {
      ports.readInjectionPort(port, pInlet_kPa, pBack_kPa);
      if (errorFound()) return false;
      if (!ports.evaluateInjectionPort(port)) return false;
      injectedTotal_kgh += ports.MDOT_[port - 1];
    }
    return true;
  }

  bool readExtractionPorts() {
    extractedTotal_kgh = 0.0;
    for (int port = 1; port <= ports.extractions; ++port) {
      ports.readExtractionPort(port, pInlet_kPa, pBack_kPa);
      if (errorFound()) return false;
      extractedTotal_kgh += ports.MDOT_[ports.injections + port - 1];
    }
    return true;
  }

  // Inlet state at (p, h); liquid water (quality 0 or below) cannot drive the turbine.
  bool evaluateInlet() {
    double* steam = ports.steam;
    if (!turbine::stateAt(steam, pInlet_kPa, hInlet_kJkg)) return false;
    ports.setInlet(steam[0], steam[1] * 1000.0, steam[2], steam[3]);
    if (steam[4] <= 0.0) {
      message(call, turbine::kLiquidAtInlet, kFatalMessage);
      return false;
    }
    ports.setExhaust(pBack_kPa);
    return true;
  }

  // Steps the inlet flow from the least flow that feeds every extraction: the step halves and
  // turns at each change of sign of the power error, and turns when the error grows.
  bool searchInletFlow() {
    double& inletFlow_kgh = ports.MDOT[0];
    const double minimumFlow_kgh = std::max(0.0, extractedTotal_kgh - injectedTotal_kgh);
    inletFlow_kgh = minimumFlow_kgh;
    double step_kgh = std::max(kMinimumFlowStep_kgh, load / 100.0);
    double previousError = 0.0;
    int previousSign = 0;
    bool firstPass = true;
    bool converged = false;
    for (int passes = 1;; ++passes) {
      if (!ports.expand(efficiency)) return false;
      const double power = ports.power;
      const double error = power - load;
      const int sign = error >= 0.0 ? 1 : -1;
      if (firstPass) {
        if (power > load) return true;  // the least flow already gives more than the load
        firstPass = false;
        inletFlow_kgh += step_kgh;
        previousError = error;
        previousSign = sign;
      } else if (std::fabs(error / load) < kConvergedRelativeError) {
        converged = true;
      } else {
        if (sign != previousSign) {
          step_kgh = -step_kgh / 2.0;
        } else if (std::fabs(error) > std::fabs(previousError)) {
          step_kgh = -step_kgh;
        }
        inletFlow_kgh += step_kgh;
        previousError = error;
        previousSign = sign;
      }
      if (passes > kMaxSearchPasses) {
        message(call, kNotConverged, kFatalMessage);
        return false;
      }
      if (converged) return true;
      if (inletFlow_kgh < minimumFlow_kgh) inletFlow_kgh = minimumFlow_kgh;
    }
  }

  void writeResults() {
    const int last = ports.exhaust();
    const double* TEMP = ports.TEMP;
    const double* PRESS = ports.PRESS;
    const double* ENTH = ports.ENTH;
    if (!(ENTH[0] > ENTH[last])) return writeStopped(TEMP[0], PRESS[0], ENTH[0]);
    setOutput(1, TEMP[last]);
    setOutput(2, ports.sectionFlow_kgh);
    setOutput(3, PRESS[last]);
    setOutput(4, ENTH[last]);
    setOutput(5, ports.MDOT[0]);
    setOutput(6, ports.power);
    setOutput(7, load - ports.power);
    setOutput(8, efficiency);
    setOutput(9, partLoad);
    ports.writeExtractionStreams();
  }

  // The turbine does not run: no flow and no power, the whole load unmet, and every outgoing
  // stream at the given inlet state.
  void writeStopped(double t_C, double p_kPa, double h_kJkg) {
    steam::setRestingOutputs(1, t_C, p_kPa, h_kJkg);
    setOutput(5, 0.0);
    setOutput(6, 0.0);
    setOutput(7, load);
    setOutput(8, 0.0);
    setOutput(9, 0.0);
    ports.writeExtractionStreamsAtRest(t_C, p_kPa, h_kJkg);
  }

  // Flows in (supplied inlet flow and injections) against flows out (exhaust and extractions).
  void endOfStep() {
    ports.readPortCounts();
    const double supplied_kgh = input(2);
    double imbalance_kgh = supplied_kgh - output(2);
    for (int port = 1; port <= ports.injections; ++port) {
      imbalance_kgh += input(ports.injectionInput(port, 1));
    }
    for (int port = 1; port <= ports.extractions; ++port) {
      imbalance_kgh -= input(ports.extractionInput(port, 0));
    }
    kWatch.endOfStep(imbalance_kgh, supplied_kgh, convergenceTolerance());
  }

  void lastCall() { kWatch.lastCall(call, field); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(591, vx::components::Type591)
