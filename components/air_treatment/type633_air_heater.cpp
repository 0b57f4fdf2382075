// Air heater with a capacity limit and a set point: heats an air stream towards a set-point
// temperature with at most its capacity,
//   Q = min(Q_max, m c (T_set - T_i)),   T_o = T_i + Q / (m c),
// where c is the mean specific heat of air between the inlet and the outlet, so the outlet is
// found by successive substitution (it reaches the set point unless the capacity binds). The
// energy input is Q over the thermal efficiency. The air has a pressure drop.
#include <algorithm>

#include "components/air_treatment/air_exchange.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"capacity", "PW1", "Heating capacity: the most heat given to the air"},
};
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet air temperature"},
    {"inlet_pressure", "PR2", "Inlet air pressure"},
    {"inlet_flow", "MF1", "Air mass flow rate"},
    {"thermal_efficiency", "DM1", "Heat delivered to the air over the energy input"},
    {"pressure_drop", "PR2", "Air-side pressure drop"},
    {"set_point_temperature", "TE1", "Set-point outlet temperature"},
    {"control", "CF1", "Control signal: on at 0.5 and above"},
};
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet air temperature"},
    {"outlet_pressure", "PR2", "Outlet air pressure"},
    {"outlet_flow", "MF1", "Air mass flow rate"},
    {"heat_rate", "PW1", "Heat delivered to the air"},
    {"energy_input", "PW1", "Energy input: heat delivered over the thermal efficiency"},
};

constexpr const char* kBadCapacity = "The capacity must be greater than 0.";
constexpr const char* kNegativePressure = "The inlet air pressure is negative.";
constexpr const char* kNegativeFlow = "The inlet air flow rate is negative.";
constexpr const char* kEfficiencyNotPositive = "The thermal efficiency must be greater than 0.";
constexpr const char* kEfficiencyAboveOne = "The thermal efficiency  cannot be greater than 1.";
constexpr const char* kDropTooLarge = "The pressure drop must be less than the inlet air pressure.";
constexpr const char* kNegativeDrop = "The pressure drop is negative.";
}  // namespace

extern const VornaxDescriptor kType633 = {
    633,
    "air_treatment",
    "Air heater with capacity limit and set point",
    "Heats air towards a set point with a limited capacity and a thermal efficiency, the "
    "specific heat of air averaged between inlet and outlet.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Heating {
  double tOut = 0.0;
  double heat = 0.0;
};

struct Type633 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double capacity_kJh = 0.0;
  double tIn_C = 0.0;
  double pIn_kPa = 0.0;
  double flow_kgh = 0.0;
  double efficiency = 0.0;
  double drop_kPa = 0.0;
  double tSet_C = 0.0;
  double control = 0.0;

  void declare() { vx::declare(kType633); }

  void readParameters() { capacity_kJh = parameter(1); }

  void startTime() {
    readParameters();
    if (capacity_kJh <= 0.0) badParameter(1, kBadCapacity);
    setOutput(1, input(1));
    setOutput(2, input(2));
    for (int i = 3; i <= 5; ++i) setOutput(i, 0.0);
  }

  void readInputs() {
    tIn_C = input(1);
    pIn_kPa = input(2);
    flow_kgh = input(3);
    efficiency = input(4);
    drop_kPa = input(5);
    tSet_C = input(6);
    control = input(7);
  }

  void checkInputs() {
    if (pIn_kPa < 0.0) badInput(2, kNegativePressure);
    if (flow_kgh < 0.0) badInput(3, kNegativeFlow);
    if (efficiency <= 0.0) badInput(4, kEfficiencyNotPositive);
    if (efficiency > 1.0) badInput(4, kEfficiencyAboveOne);
    air::checkDropBelowInletPressure(5, drop_kPa, pIn_kPa, kDropTooLarge);
    air::checkDropNotNegative(5, drop_kPa, kNegativeDrop);
  }

  void compute() {
    // Written as the conditions that stop it, so that a value that is not a number runs it.
    const bool idle = flow_kgh <= 0.0 || control < 0.5 || tIn_C >= tSet_C;
    if (idle) return writeNotRunning();
    const Heating h = heat();
    setOutput(1, h.tOut);
    setOutput(2, pIn_kPa - drop_kPa);
    setOutput(3, flow_kgh);
    setOutput(4, h.heat);
    setOutput(5, h.heat / efficiency);
  }

  // Successive substitution on the outlet temperature, from the set point.
  Heating heat() const {
    double tOut = tSet_C;
    for (int pass = 1;; ++pass) {
      const double c = air::meanAirSpecificHeat(tIn_C, tOut);
      const double q = std::min(capacity_kJh, flow_kgh * c * (tSet_C - tIn_C));
      const double tNext = tIn_C + q / flow_kgh / c;
      if (air::isSettled(tNext - tOut) || air::isLastPass(pass)) return {tNext, q};
      tOut = tNext;
    }
  }

  void writeNotRunning() {
    const air::SideOutlet side = air::sideOutlet(flow_kgh, pIn_kPa, drop_kPa);
    setOutput(1, tIn_C);
    setOutput(2, side.pressure);
    setOutput(3, side.flow);
    setOutput(4, 0.0);
    setOutput(5, 0.0);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(633, vx::components::Type633)
