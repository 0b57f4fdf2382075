// The probe components of probes.h.
#include "probes.h"

#include "framework/descriptor.h"
#include "framework/kernel_api.h"

namespace probes {

// Seven probe types share one entry point, which asks the kernel for the current unit, type and
// kind of call, logs the call, and then declares, starts or computes by type. The outputs of a
// call go back to the kernel, while the log and the two hooks stay in globals that a test reads or
// sets. Events pile up across runs until reset() empties them, so a test that counts calls has to
// start from a cleared log.
std::vector<Event> events;
// Empty unless a test sets it; the entry point checks for that before calling it.
std::function<void(int, double)> onCompute;
std::function<void(int)> onStartTime;

namespace {

constexpr VornaxVariable kLinearParameters[] = {{"a", "DM1", "slope"}, {"b", "DM1", "offset"}};
constexpr VornaxVariable kLinearInputs[] = {{"x", "DM1", "argument"}};
constexpr VornaxVariable kLinearOutputs[] = {{"y", "DM1", "a·x + b"}};
constexpr VornaxDescriptor kLinear = {9001,
                                      "probe",
                                      "Linear probe",
                                      "y = a x + b",
                                      {kLinearParameters, 2, nullptr, 0},
                                      {kLinearInputs, 1, nullptr, 0},
                                      {kLinearOutputs, 1, nullptr, 0},
                                      0};

constexpr VornaxVariable kCopyInputs[] = {{"a", "TE1", "a temperature"},
                                          {"b", "PR2", "a pressure"}};
constexpr VornaxVariable kCopyOutputs[] = {{"a_out", "TE1", "input a"},
                                           {"b_out", "PR2", "input b"}};
constexpr VornaxDescriptor kCopy = {9002,
                                    "probe",
                                    "Copy probe",
                                    "copies its inputs",
                                    {nullptr, 0, nullptr, 0},
                                    {kCopyInputs, 2, nullptr, 0},
                                    {kCopyOutputs, 2, nullptr, 0},
                                    0};

constexpr VornaxVariable kPortsParameters[] = {{"ports", "DM1", "number of ports"}};
constexpr VornaxVariable kPortsFixed[] = {{"base", "MF1", "a flow"}};
constexpr VornaxVariable kPortVariables[] = {{"port#_flow", "MF1", "flow at the port"}};
constexpr VornaxGroup kPortsGroup[] = {{"ports", kPortVariables, 1, 1, 5}};
constexpr VornaxVariable kPortsOutputs[] = {{"total", "MF1", "sum of the flows"}};
constexpr VornaxDescriptor kPorts = {9004,
                                     "probe",
                                     "Ports probe",
                                     "sums its flows",
                                     {kPortsParameters, 1, nullptr, 0},
                                     {kPortsFixed, 1, kPortsGroup, 1},
                                     {kPortsOutputs, 1, nullptr, 0},
                                     0};

constexpr VornaxVariable kModedParameters[] = {{"mode", "DM1", "2: x is an air pressure"}};
constexpr VornaxVariable kModedInputs[] = {{"x", "TE1;p1=2:PR4", "°C, or atm in mode 2"}};
constexpr VornaxVariable kModedOutputs[] = {{"x_out", "TE1;p1=2:PR4", "input x"}};
constexpr VornaxDescriptor kModed = {9007,
                                     "probe",
                                     "Moded probe",
                                     "copies its input, whose unit depends on the mode",
                                     {kModedParameters, 1, nullptr, 0},
                                     {kModedInputs, 1, nullptr, 0},
                                     {kModedOutputs, 1, nullptr, 0},
                                     0};

// Declarations through the framework's own pieces, as a component would make them.
void declareCounts(int parameters, int inputs, int outputs) {
  vx::declareCounts(parameters, inputs, outputs, 0);
}

void declareCodes(const VornaxInterface& inputs, const VornaxInterface& outputs, int ports) {
  // The single entry is a port count for the ports probe, the mode for the moded probe and 0 for
  // the others.
  const int counts[] = {ports};
  vx::declareInputUnits(inputs, counts);
  vx::declareOutputUnits(outputs, counts);
}

// Indices count from 1, and the kernel takes them by address, hence the local copy in the
// parameter.
double in(int i) {
  return GETINPUTVALUE(&i);
}
double parameter(int i) {
  return GETPARAMETERVALUE(&i);
}
void out(int i, double value) {
  SETOUTPUTVALUE(&i, &value);
}

// The first flag that is set decides, so the order of the tests matters when several are set
// together. An iteration has no test of its own: it is what remains when no flag is set.
vornax::CallKind callKind() {
  using vornax::CallKind;
  if (GETISVERSIONSIGNINGTIME()) return CallKind::VersionSigning;
  if (GETISLASTCALLOFSIMULATION()) return CallKind::LastCall;
  if (GETISENDOFTIMESTEP()) return CallKind::EndOfStep;
  if (GETISFIRSTCALLOFSIMULATION()) return CallKind::FirstCall;
  if (GETISSTARTTIME()) return CallKind::StartTime;
  return CallKind::Iteration;
}

int inputCount(int type) {
  switch (type) {
    case 9002:
      return 2;
    case 9004:
      // The count arrives as a double; adding 0.5 before truncation rounds it, so 2.9999 becomes 3
      // ports and, with the base flow, 4 inputs. With 0 ports only the base remains.
      return 1 + static_cast<int>(parameter(1) + 0.5);
    case 9006:
      // Differs from the declared count on purpose of use: the log then reads no inputs for this
      // type.
      return 0;
    default:
      return 1;
  }
}

// The parameters of the linear probe, shared by all its units as a component's private storage
// is: read at start time and whenever the kernel says they may belong to another unit.
double gSlope = 0.0;
double gOffset = 0.0;

void declare(int type) {
  switch (type) {
    case 9001:
      declareCounts(2, 1, 1);
      declareCodes(kLinear.inputs, kLinear.outputs, 0);
      break;
    case 9002:
      declareCounts(0, 2, 2);
      declareCodes(kCopy.inputs, kCopy.outputs, 0);
      break;
    case 9003:
      declareCounts(0, 1, 1);
      break;
    case 9005:
      declareCounts(2, 1, 1);
      break;
    case 9006: {
      declareCounts(0, kRunawayCount, 1);
      // The last argument is the length of the code text, three characters.
      for (int i = 1; i <= kRunawayCount; ++i) SETINPUTUNITS(&i, "DM1", 3);
      break;
    }
    case 9004: {
      // Takes the base flow off again, leaving the ports alone. The parameter is read here during
      // the first call, so it must already hold its value by then.
      const int ports = inputCount(type) - 1;
      declareCounts(1, 1 + ports, 1);
      declareCodes(kPorts.inputs, kPorts.outputs, ports);
      break;
    }
    case 9007:
      declareCounts(1, 1, 1);
      declareCodes(kModed.inputs, kModed.outputs, static_cast<int>(parameter(1)));
      break;
  }
}

void compute(int type) {
  switch (type) {
    case 9001:
      // Without this, a unit would compute with the values another one left behind. With units (2,
      // 1) and (-1, 10), the second at input 7 must give 3; the leftover values would give 15.
      if (GETISREREADPARAMETERS()) {
        gSlope = parameter(1);
        gOffset = parameter(2);
      }
      out(1, gSlope * in(1) + gOffset);
      break;
    case 9002:
      out(1, in(1));
      out(2, in(2));
      break;
    case 9003:
    case 9007:
      out(1, in(1));
      break;
    case 9005: {
      const int lu = static_cast<int>(parameter(1)), variables = 1, dependents = 1;
      const int counts[1] = {static_cast<int>(parameter(2))};
      const double x[1] = {in(1)};
      double y[1] = {0.0};
      // With two points x = 0 and 10 and values 100 and 200, an input of 2.5 gives 125.
      INTERPOLATEDATA(&lu, &variables, counts, &dependents, x, y);
      // After an error the output keeps its earlier value, so the placeholder 0 never passes for a
      // result.
      if (!ERRORFOUND()) out(1, y[0]);
      break;
    }
    case 9004: {
      double total = 0.0;
      for (int i = 1; i <= inputCount(type); ++i) total += in(i);
      out(1, total);
      break;
    }
  }
}

void startTime(int type) {
  switch (type) {
    case 9001:
      gSlope = parameter(1);
      gOffset = parameter(2);
      // A fixed 0 instead of a·x + b gives loops a known starting point, from which their number
      // of passes can be worked out. The other types compute from their initial inputs.
      out(1, 0.0);
      break;
    default:
      compute(type);
  }
}

void probeEntry() {
  const int unit = GETCURRENTUNIT();
  const int type = GETCURRENTTYPE();
  const vornax::CallKind kind = callKind();
  Event event{unit, kind, GETSIMULATIONTIME(), {}};
  // The inputs are declared only during the first call, so for these two kinds the event's list
  // stays empty.
  if (kind != vornax::CallKind::VersionSigning && kind != vornax::CallKind::FirstCall) {
    for (int i = 1; i <= inputCount(type); ++i) event.inputs.push_back(in(i));
  }
  // Logged before the dispatch, so the event holds the inputs the call started with and exists
  // even if a hook then reports a fault.
  events.push_back(event);
  switch (kind) {
    case vornax::CallKind::VersionSigning: {
      const int version = 17;
      SETTYPEVERSION(&version);
      break;
    }
    case vornax::CallKind::FirstCall:
      declare(type);
      break;
    case vornax::CallKind::StartTime:
      startTime(type);
      if (onStartTime) onStartTime(unit);
      break;
    case vornax::CallKind::Iteration:
      compute(type);
      if (onCompute) onCompute(unit, GETSIMULATIONTIME());
      break;
    // End of step and last call leave only their event.
    default:
      break;
  }
}

}  // namespace

const vornax::sim::ComponentSource& components() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. Types added without a descriptor are the ones that declare their interface by hand.
  static const vornax::sim::ComponentTable table = [] {
    vornax::sim::ComponentTable t;
    t.add(9001, &probeEntry, &kLinear);
    t.add(9002, &probeEntry, &kCopy);
    t.add(9003, &probeEntry);
    t.add(9004, &probeEntry, &kPorts);
    t.add(9005, &probeEntry);
    t.add(9006, &probeEntry);
    t.add(9007, &probeEntry, &kModed);
    return t;
  }();
  return table;
}

// The shared slope and offset are left alone, since each linear unit loads its own at start time.
void reset() {
  events.clear();
  onCompute = nullptr;
  onStartTime = nullptr;
}

// Returns copies in call order, which a later reset() does not touch; the list is empty when
// nothing matches.
std::vector<Event> eventsOf(vornax::CallKind kind, int unit) {
  std::vector<Event> found;
  for (const Event& e : events) {
    if (e.kind == kind && (unit == 0 || e.unit == unit)) found.push_back(e);
  }
  return found;
}

}  // namespace probes
