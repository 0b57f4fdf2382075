// Flow-driven steam turbine with up to five injection and five extraction ports: the sibling of the
// load-following type 591 with the same ports, the same ordering of the ports by falling pressure
// and the same section-by-section expansion, h_out = h_in - eta * (h_in - h_s(p_out, s_in)), but
// the inlet flow is given. One expansion pass at that flow gives the power, the exhaust and the
// extraction streams; there is no flow search and no flow-balance watch. The power is not limited
// to the capacity: at the end of a time step in which it exceeded the capacity the turbine warns.
// The extraction flows are not checked against the inlet flow, so an exhaust flow below 0 is
// possible; the unit downstream rejects it.
#include "components/turbines/port_turbine.h"
#include "components/common/turbine.h"
#include "framework/component.h"

namespace vx::components {

namespace {
using namespace port_turbine;

constexpr Layout kLayout = {7, 7};  // fixed inputs and outputs ahead of the ports and streams

constexpr VornaxVariable kParameters[] = {
    {"capacity", "PW1",
     "Rated power of the turbine, in the unit of the power; above it the turbine warns"},
    {"injection_ports", "DM1", "Number of injection ports, 0 to 5"},
    {"extraction_ports", "DM1", "Number of extraction ports, 0 to 5"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet steam temperature (used only while the turbine is off)"},
    {"inlet_flow", "MF1", "Inlet steam flow rate: the flow expanded in the turbine"},
    {"inlet_pressure", "PR2", "Inlet steam pressure"},
    {"inlet_enthalpy", "SE1", "Inlet steam specific enthalpy"},
    {"back_pressure", "PR2", "Back (exhaust) pressure"},
    {"control", "CF1", "Control signal: the turbine runs at 0.5 and above"},
    {"isentropic_efficiency", "DM1", "Isentropic efficiency of every section"},
};
constexpr VornaxVariable kOutputs[] = {
    {"exhaust_temperature", "TE1", "Exhaust temperature"},
    {"exhaust_flow", "MF1",
     "Exhaust flow rate: inlet plus injected less extracted flow (below 0 when the extractions "
     "take more than enters)"},
    {"exhaust_pressure", "PR2", "Exhaust pressure"},
    {"exhaust_enthalpy", "SE1", "Exhaust specific enthalpy"},
    {"power", "PW1", "Power produced"},
    {"efficiency", "DM1", "Isentropic efficiency in use"},
    {"capacity_fraction", "DM1", "Power divided by the capacity (not limited to 1)"},
};

constexpr const char* kBadInletPressure = "The pressure of the inlet steam must be greater than 0.";
constexpr const char* kBadInletEnthalpy = "The enthalpy of the inlet steam must be greater than 0.";
constexpr const char* kBadBackPressure = "The back (exhaust) pressure must be greater than 0.";
constexpr const char* kBackAboveInlet =
    "The back (exhaust) pressure cannot be greater than the inlet pressure.";
constexpr const char* kCapacityExceeded =
    "The steam turbine routine has reported that the given inlet conditions cause the capacity of "
    "the device to be exceeded.  The power output has not been limited.";

constexpr int kCapacityFractionOutput = 7;
}  // namespace

extern const VornaxDescriptor kType592 = {
    592,
    "turbines",
    "Flow-driven steam turbine with injection and extraction ports",
    "Expands a given inlet steam flow through a multi-section turbine with up to five injection "
    "and five extraction ports and reports the power it produces.",
    fixed(kParameters),
    withGroups(kInputs, kPortInputGroups),
    withGroups(kOutputs, kExtractionOutputGroups),
    0};

namespace {

struct Type592 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double capacity = 0.0;

  double tInlet_C = 0.0;
  double inletFlow_kgh = 0.0;
  double pInlet_kPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pBack_kPa = 0.0;
  double control = 0.0;
  double efficiency = 0.0;

  PortTurbine ports{kLayout};

  void declare() { ports.declare(kType592); }

  void readParameters() {
    capacity = parameter(1);
    ports.readPortCounts();
  }

  void startTime() {
    readParameters();
    if (capacity <= 0.0) badParameter(1, kBadCapacity);
    ports.writeAtRestAtInletInputs();
  }

  void readInputs() {
    tInlet_C = input(1);
    inletFlow_kgh = input(2);
    pInlet_kPa = input(3);
    hInlet_kJkg = input(4);
    pBack_kPa = input(5);
    control = input(6);
    efficiency = input(7);
  }

  // The fixed inputs, then every port: all checks of the call run before the one error gate.
  void checkInputs() {
    if (inletFlow_kgh < 0.0) badInput(2, kNegativeInletFlow);
    if (pInlet_kPa <= 0.0) badInput(3, kBadInletPressure);
    if (hInlet_kJkg <= 0.0) badInput(4, kBadInletEnthalpy);
    if (pBack_kPa <= 0.0) badInput(5, kBadBackPressure);
    if (pBack_kPa > pInlet_kPa) badInput(5, kBackAboveInlet);
    if (efficiency < 0.0) badInput(7, kNegativeEfficiency);
    if (efficiency > 1.0) badInput(7, kEfficiencyAboveOne);
    for (int port = 1; port <= ports.injections; ++port) {
      ports.readInjectionPort(port, pInlet_kPa, pBack_kPa);
    }
    for (int port = 1; port <= ports.extractions; ++port) {
      ports.readExtractionPort(port, pInlet_kPa, pBack_kPa);
    }
  }

  void compute() {
    double* steam = ports.steam;
    if (!turbine::stateAt(steam, pInlet_kPa, hInlet_kJkg)) return;
    const double t_C = steam[0], p_kPa = steam[1] * 1000.0, h_kJkg = steam[2], s = steam[3];
    const double quality = steam[4];
    // Liquid water cannot drive the turbine; a quality of exactly 0 passes.
    if (quality < 0.0 && inletFlow_kgh > 0.0) {
      ports.writeAtRestAtInletInputs();
      message(call, turbine::kLiquidAtInlet, kFatalMessage);
      return;
    }
    if (!(control >= 0.5 && inletFlow_kgh > 0.0)) return ports.writeAtRestAtInletInputs();
    for (int port = 1; port <= ports.injections; ++port) {
      if (!ports.evaluateInjectionPort(port)) return;
    }
    ports.orderPortsByFallingPressure();
    ports.setInlet(t_C, p_kPa, h_kJkg, s);
    ports.MDOT[0] = inletFlow_kgh;
    ports.setExhaust(pBack_kPa);
    if (!ports.expand(efficiency)) return;
    writeResults();
  }

  // No test of the inlet against the exhaust enthalpy and no limit on the power.
  void writeResults() {
    const int last = ports.exhaust();
    setOutput(1, ports.TEMP[last]);
    setOutput(2, ports.sectionFlow_kgh);
    setOutput(3, ports.PRESS[last]);
    setOutput(4, ports.ENTH[last]);
    setOutput(5, ports.power);
    setOutput(6, efficiency);
    setOutput(kCapacityFractionOutput, ports.power / capacity);
    ports.writeExtractionStreams();
  }

  // The capacity is not enforced, only reported, once for each time step that exceeded it.
  void endOfStep() {
    if (output(kCapacityFractionOutput) > 1.0) message(call, kCapacityExceeded, kWarning);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(592, vx::components::Type592)
