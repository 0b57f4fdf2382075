// The port handling and the section-by-section expansion of the steam turbines with up to five
// injection and five extraction ports (the load-following type 591 and the flow-driven type 592).
// Both read their ports into one port table in input order, order the ports along the turbine by
// falling pressure into an expansion position table (inlet, ports, exhaust), and expand from
// position to position: each section expands with one isentropic efficiency to the next
// position's pressure, injected steam mixes adiabatically with the expanded steam, extracted steam
// leaves at the state reached, and the power is the sum of section flow times enthalpy drop.
//
// The two turbines differ in their fixed inputs and outputs, so the port inputs and the extraction
// streams begin after a number of fixed variables that each turbine gives (its Layout).
#pragma once

#include "framework/component.h"

namespace vx::components::port_turbine {

inline constexpr int kMaxPortsOfOneKind = 5;  // the checked range of each count
inline constexpr int kPortTableSize = 10;
inline constexpr int kPositionTableSize = kPortTableSize + 2;  // inlet, ports, exhaust
inline constexpr int kInjectionPortsParameter = 2;
inline constexpr int kExtractionPortsParameter = 3;

inline constexpr int kInjection = +1;   // kind of a port or position: steam enters (also the inlet)
inline constexpr int kExtraction = -1;  // steam leaves (also the exhaust)

inline constexpr VornaxVariable kInjectionInputs[] = {
    {"injection#_temperature", "TE1",
     "Temperature of the steam injected at the port (replaced by the one computed from pressure "
     "and enthalpy)"},
    {"injection#_flow", "MF1", "Flow rate of the steam injected at the port"},
    {"injection#_pressure", "PR2", "Pressure of the injection port"},
    {"injection#_enthalpy", "SE1", "Specific enthalpy of the steam injected at the port"},
};
inline constexpr VornaxVariable kExtractionInputs[] = {
    {"extraction#_flow", "MF1", "Flow rate taken out at the extraction port"},
    {"extraction#_pressure", "PR2", "Pressure of the extraction port"},
};
inline constexpr VornaxGroup kPortInputGroups[] = {
    group("injection_ports", kInjectionInputs, kInjectionPortsParameter, kMaxPortsOfOneKind),
    group("extraction_ports", kExtractionInputs, kExtractionPortsParameter, kMaxPortsOfOneKind),
};
inline constexpr VornaxVariable kExtractionOutputs[] = {
    {"extraction#_temperature", "TE1",
     "Temperature of the extraction stream (streams in order of falling pressure)"},
    {"extraction#_flow", "MF1", "Flow rate of the extraction stream"},
    {"extraction#_pressure", "PR2", "Pressure of the extraction stream"},
    {"extraction#_enthalpy", "SE1", "Specific enthalpy of the extraction stream"},
};
inline constexpr VornaxGroup kExtractionOutputGroups[] = {
    group("extraction_streams", kExtractionOutputs, kExtractionPortsParameter, kMaxPortsOfOneKind),
};

inline constexpr const char* kBadCapacity = "The capacity of the turbine must be greater than 0.";
inline constexpr const char* kNegativeInletFlow = "The inlet flow rate of the steam is negative.";
inline constexpr const char* kNegativeEfficiency = "The isentropic efficiency is negative.";
inline constexpr const char* kEfficiencyAboveOne = "The isentropic efficiency is greater than 1.";

// Number of fixed inputs and outputs ahead of the port inputs and the extraction streams.
struct Layout {
  int fixedInputs;
  int fixedOutputs;
};

struct PortTurbine {
  Layout layout;

  int injectionsAsRead = 0;
  int extractionsAsRead = 0;
  // The counts the loops use: never negative, and together never more than the port table.
  int injections = 0;
  int extractions = 0;

  // Port table in input order: injection ports first, then extraction ports.
  double TEMP_[kPortTableSize] = {};
  double MDOT_[kPortTableSize] = {};
  double PRESS_[kPortTableSize] = {};
  double ENTH_[kPortTableSize] = {};
  int PORT_[kPortTableSize] = {};
  bool placed[kPortTableSize] = {};

  // Expansion positions: [0] the inlet, then the ports by falling pressure, then the exhaust.
  double TEMP[kPositionTableSize] = {};
  double MDOT[kPositionTableSize] = {};
  double PRESS[kPositionTableSize] = {};
  double ENTH[kPositionTableSize] = {};
  double ENTR[kPositionTableSize] = {};
  double ENTH_INJ[kPositionTableSize] = {};
  double TMPENTH[kPositionTableSize] = {};
  int PORT[kPositionTableSize] = {};

  // Result of the last expansion pass: the flow leaving the last section, and the power.
  double sectionFlow_kgh = 0.0;
  double power = 0.0;

  double steam[7] = {};

  int ports() const { return injections + extractions; }
  int exhaust() const { return ports() + 1; }

  // Input and output numbers; offsets as in the descriptor tables (injection: 0 temperature,
  // 1 flow, 2 pressure, 3 enthalpy; extraction: 0 flow, 1 pressure; stream: 0 temperature, 1 flow,
  // 2 pressure, 3 enthalpy).
  int injectionInput(int port, int offset) const;
  int extractionInput(int port, int offset) const;
  int extractionOutput(int stream, int offset) const;

  // The counts, rounded (plus 0.5, truncated) and bounded by the port table.
  void readPortCounts();
  // First call: the counts read and checked, then the declarations with the counts as read (a
  // negative count declares no port).
  void declare(const VornaxDescriptor& descriptor);

  // A port's inputs into its port-table entry, with the port's checks against the inlet and back
  // pressures (reported, not gated).
  void readInjectionPort(int port, double pInlet_kPa, double pBack_kPa);
  void readExtractionPort(int port, double pInlet_kPa, double pBack_kPa);
  // The injected steam's state from its pressure and enthalpy, replacing the temperature input.
  bool evaluateInjectionPort(int port);

  // Clears the positions and fills positions 1.. with the ports by falling pressure.
  void orderPortsByFallingPressure();
  // The inlet at position 0 (with the inlet flow under trial) and the back pressure at the last.
  void setInlet(double t_C, double p_kPa, double h_kJkg, double s_kJkgK);
  void setExhaust(double pBack_kPa);
  // One expansion from the inlet to the exhaust at the inlet flow MDOT[0].
  bool expand(double efficiency);

  // Extraction streams from the positions of the last pass, in order along the turbine.
  void writeExtractionStreams() const;
  // Every extraction stream without flow at the given state (start time, turbine off).
  void writeExtractionStreamsAtRest(double t_C, double p_kPa, double h_kJkg) const;
  // The exhaust (outputs 1 to 4) and every extraction stream at the state of the inlet inputs
  // with no flow, the other fixed outputs 0: start time, and a turbine off before any pass.
  void writeAtRestAtInletInputs() const;

 private:
  void checkPortPressure(int index, double p_kPa, double pInlet_kPa, double pBack_kPa,
                         const char* negative, const char* aboveInlet, const char* belowBack) const;
  double mixedEnthalpy(double flow_kgh, int position) const;
};

}  // namespace vx::components::port_turbine
