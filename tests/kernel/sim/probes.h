// Probe components for the solver tests: small entry points with known behaviour, called through
// the real kernel operations, so that networks with known fixed points can be built.
//   9001 linear: parameters a, b; input x (DM1); output y = a·x + b (DM1). Start time: y = 0.
//   9002 copy:   inputs a (TE1), b (PR2); outputs a_out (TE1), b_out (PR2) = the inputs.
//   9003 uncoded: one input, one output, no unit codes declared.
//   9004 ports:  parameter n; inputs base, then port#_flow for n ports; output total = their sum.
//   9005 table:  parameters logical unit, count; input x; output y read from the one-variable
//                performance-data file on that logical unit.
//   9006 runaway: declares kRunawayCount inputs (beyond what the kernel accepts) and then a unit
//                code for each of them, as a component with a corrupted count would.
//   9007 moded:  parameter mode; input x and output x_out = x, both with the unit by parameter
//                "TE1;p1=2:PR4" (a temperature, an air pressure in atm in mode 2), declared
//                through vx::declareInputUnits as a component declares.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sim/component_source.h"

namespace probes {

inline constexpr int kRunawayCount = 1'000'000;

struct Event {
  int unit = 0;
  vornax::CallKind kind = vornax::CallKind::Iteration;
  double time = 0.0;
  std::vector<double> inputs;
};

// Every call of a probe, in order.
extern std::vector<Event> events;
// Called at every computing call of a probe, after its outputs are set (e.g. to report a fault).
extern std::function<void(int unit, double time)> onCompute;
// Called at every start-time call.
extern std::function<void(int unit)> onStartTime;

const vornax::sim::ComponentSource& components();
void reset();

// Events of one kind, for one unit (0: all units).
std::vector<Event> eventsOf(vornax::CallKind kind, int unit = 0);

}  // namespace probes
