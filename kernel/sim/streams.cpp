// Streams of a plant: the component's stream table expanded over the unit's ports, resolved to
// variable numbers, and the inlets matched to the outlets that feed them.
#include "kernel/sim/streams.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <utility>

namespace vornax::sim {

namespace {

// The port loop normally stops at the first port the unit lacks. This bound ends it for a stream
// whose slots resolve at every port, such as one with '#' in its own name but in none of its
// slots.
constexpr int kMaxPorts = 100;  // the largest port group of the library (the headers)

// Unit codes that checkStreams accepts for a slot. A slot with two codes takes either.
const std::vector<std::string> kTemperature = {"TE1"};
const std::vector<std::string> kSteamPressure = {"PR2"};
const std::vector<std::string> kAirPressure = {"PR2", "PR4"};
const std::vector<std::string> kEnthalpy = {"SE1"};
const std::vector<std::string> kFlow = {"MF1"};
const std::vector<std::string> kRatio = {"DM1"};
const std::vector<std::string> kRate = {"PW1"};

// Replaces every '#' with the port number, so "in#_flow" at port 12 becomes "in12_flow". The loop
// ends because digits never bring in a new '#'. A name without '#' comes back unchanged, and null
// gives an empty string.
std::string withPort(const char* pattern, int port) {
  std::string text(pattern ? pattern : "");
  for (auto hash = text.find('#'); hash != std::string::npos; hash = text.find('#')) {
    text.replace(hash, 1, std::to_string(port));
  }
  return text;
}

// Gives the zero-based position of the first variable with that name, or -1.
int indexOf(const std::vector<NamedVariable>& variables, const std::string& name) {
  for (std::size_t i = 0; i < variables.size(); ++i) {
    if (variables[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Inputs and outputs refer to the model's own lists, so this must not outlive the model. The
// parameter list is expanded for the purpose and therefore held by value.
struct UnitVariables {
  const std::vector<NamedVariable>& inputs;
  const std::vector<NamedVariable>& outputs;
  std::vector<NamedVariable> parameters;

  const std::vector<NamedVariable>* of(int from) const {
    switch (from) {
      case VORNAX_SLOT_INPUT:
        return &inputs;
      case VORNAX_SLOT_OUTPUT:
        return &outputs;
      case VORNAX_SLOT_PARAMETER:
        return &parameters;
      default:
        return nullptr;
    }
  }
};

// The stream at one port (0: a stream without ports); false when the unit lacks a variable of it.
bool resolve(const VornaxStream& declared, int port, const UnitVariables& variables,
             PlantStream& stream) {
  stream.name = withPort(declared.name, port);
  stream.kind = static_cast<StreamKind>(declared.kind);
  stream.inlet = declared.direction == VORNAX_STREAM_IN;
  stream.role = declared.role;
  for (int s = 0; s < VORNAX_STREAM_SLOTS; ++s) {
    const VornaxStreamSlot& slot = declared.slots[s];
    const std::vector<NamedVariable>* list = variables.of(slot.from);
    // A slot with no origin keeps its default state and does not make the stream fail.
    if (!list) continue;
    StreamSlot& resolved = stream.slots[static_cast<std::size_t>(s)];
    resolved.from = slot.from;
    resolved.name = withPort(slot.name, port);
    resolved.index = indexOf(*list, resolved.name);
    // The stream is only half filled at this point. The caller drops it and takes the failure as
    // the end of the ports.
    if (resolved.index < 0) return false;
    resolved.unit = (*list)[static_cast<std::size_t>(resolved.index)].unit;
  }
  return true;
}

void addUnitStreams(const Model& model, int u, std::vector<PlantStream>& streams) {
  const UnitModel& unit = model.units[static_cast<std::size_t>(u)];
  if (!unit.descriptor || unit.streams.empty()) return;
  // Built once per unit, so the parameters are not expanded again for each stream and port.
  const UnitVariables variables{unit.inputNames, unit.outputNames,
                                expandInterface(unit.descriptor->parameters, unit.parameters)};
  for (const VornaxStream& declared : unit.streams) {
    // The '#' in the stream's own name decides whether it repeats over ports, not those in its
    // slots.
    const bool ported =
        std::string(declared.name ? declared.name : "").find('#') != std::string::npos;
    // Ports count from 1, while a stream without ports runs once as port 0. With three ports, 1 to
    // 3 are added and port 4 fails to resolve, which ends the loop; ports after a gap are
    // therefore not looked for. A stream without ports whose variable is absent simply adds
    // nothing.
    for (int port = ported ? 1 : 0; port <= (ported ? kMaxPorts : 0); ++port) {
      PlantStream stream;
      stream.unit = u;
      if (!resolve(declared, port, variables, stream)) break;
      streams.push_back(std::move(stream));
    }
  }
}

// The outlet that feeds an inlet: the one holding most of the outputs its inputs are connected to.
int feedOf(const Model& model, const PlantStream& inlet,
           const std::map<std::pair<int, int>, std::vector<int>>& outletsByOutput) {
  const UnitModel& unit = model.units[static_cast<std::size_t>(inlet.unit)];
  // Counts, per outlet stream number, how many of the inlet's slots are connected to one of its
  // outputs.
  std::map<int, int> votes;
  for (const StreamSlot& slot : inlet.slots) {
    if (slot.from != VORNAX_SLOT_INPUT) continue;
    // A negative index turns into a huge unsigned number, so the bounds check below drops it too.
    const auto at = static_cast<std::size_t>(slot.index);
    if (at >= unit.inputs.size()) continue;
    const InputSource& source = unit.inputs[at];
    if (source.number == 0 || source.kind != InputSource::Kind::Connection) continue;
    // Connections number outputs from 1 and slots from 0, hence the subtraction: output 3 of a
    // unit is looked up as index 2.
    const auto found = outletsByOutput.find({source.from.unit, source.from.output - 1});
    if (found == outletsByOutput.end()) continue;
    for (int outlet : found->second) ++votes[outlet];
  }
  int best = -1, most = 0;
  for (const auto& [outlet, count] : votes) {
    // The comparison is strict and the map is ordered, so a tie goes to the lowest stream number:
    // votes of 2 for stream 4 and 2 for stream 7 give 4. Without votes the result stays -1, an
    // inlet that no outlet feeds.
    if (count > most) best = outlet, most = count;
  }
  return best;
}

}  // namespace

const char* streamKindName(StreamKind kind) {
  switch (kind) {
    case StreamKind::WaterSteam:
      return "water/steam";
    case StreamKind::MoistAir:
      return "moist air";
    case StreamKind::Liquid:
      return "liquid";
    case StreamKind::Power:
      return "power";
    case StreamKind::Heat:
      return "heat";
    case StreamKind::Fuel:
      return "fuel";
  }
  return "unknown";
}

const char* slotRole(StreamKind kind, int slot) {
  // Rows follow the numeric order of StreamKind, which starts at 1, and must stay in step with the
  // table in slotCodes. Kind 2 with slot 2 reads row 1 and gives "flow". An empty string marks a
  // slot the kind does not use.
  static const char* const kRoles[6][VORNAX_STREAM_SLOTS] = {
      {"temperature", "pressure", "enthalpy", "flow"},
      {"temperature", "humidity_ratio", "flow", "pressure"},
      {"temperature", "flow", "specific_heat", ""},
      {"power", "", "", ""},
      {"heat_rate", "boundary_temperature", "", ""},
      {"fuel_rate", "", "", ""},
  };
  const int k = static_cast<int>(kind) - 1;
  if (k < 0 || k >= 6 || slot < 0 || slot >= VORNAX_STREAM_SLOTS) return "";
  return kRoles[k][slot];
}

// Null means that the kind has no such slot, which checkStreams reports when a declaration fills
// it anyway.
const std::vector<std::string>* slotCodes(StreamKind kind, int slot) {
  using Codes = const std::vector<std::string>*;
  static const Codes kCodes[6][VORNAX_STREAM_SLOTS] = {
      {&kTemperature, &kSteamPressure, &kEnthalpy, &kFlow},
      {&kTemperature, &kRatio, &kFlow, &kAirPressure},
      {&kTemperature, &kFlow, &kRatio, nullptr},
      {&kRate, nullptr, nullptr, nullptr},
      {&kRate, &kTemperature, nullptr, nullptr},
      {&kRate, nullptr, nullptr, nullptr},
  };
  const int k = static_cast<int>(kind) - 1;
  if (k < 0 || k >= 6 || slot < 0 || slot >= VORNAX_STREAM_SLOTS) return nullptr;
  return kCodes[k][slot];
}

std::string PlantStream::label(const Model& model) const {
  return model.units[static_cast<std::size_t>(unit)].name + "." + name;
}

bool PlantStream::product() const {
  // A role given in the declaration overrides the kind; only the usual role falls back on counting
  // power and heat as products.
  if (role != VORNAX_ROLE_USUAL) return role == VORNAX_ROLE_PRODUCT;
  return kind == StreamKind::Power || kind == StreamKind::Heat;
}

std::vector<PlantStream> plantStreams(const Model& model) {
  std::vector<PlantStream> streams;
  for (int u = 0; u < static_cast<int>(model.units.size()); ++u) addUnitStreams(model, u, streams);
  // Outlets are indexed only after the streams of all units are collected, because an inlet may be
  // fed by a unit that comes later in the model. One output may belong to several outlets, so each
  // key holds a list.
  std::map<std::pair<int, int>, std::vector<int>> outletsByOutput;
  for (int i = 0; i < static_cast<int>(streams.size()); ++i) {
    const PlantStream& s = streams[static_cast<std::size_t>(i)];
    if (s.inlet) continue;
    for (const StreamSlot& slot : s.slots) {
      if (slot.from == VORNAX_SLOT_OUTPUT) outletsByOutput[{s.unit, slot.index}].push_back(i);
    }
  }
  for (PlantStream& s : streams) {
    if (!s.inlet) continue;
    s.feed = feedOf(model, s, outletsByOutput);
    // Changes another element of the vector being walked, which is fine as long as nothing is
    // added to it here.
    if (s.feed >= 0) ++streams[static_cast<std::size_t>(s.feed)].feeds;
  }
  return streams;
}

namespace {

// The variable a slot names in a descriptor, its port pattern matched as written.
const VornaxVariable* findVariable(const VornaxInterface& interface, const char* name) {
  // The '#' is compared literally here, so "in#_flow" matches a group variable written just that
  // way. Fixed variables are searched before groups, and the result points into the descriptor.
  const std::string wanted(name ? name : "");
  for (int i = 0; i < interface.fixedCount; ++i) {
    if (wanted == interface.fixed[i].name) return &interface.fixed[i];
  }
  for (int g = 0; g < interface.groupCount; ++g) {
    const VornaxGroup& group = interface.groups[g];
    for (int i = 0; i < group.variableCount; ++i) {
      if (wanted == group.variables[i].name) return &group.variables[i];
    }
  }
  return nullptr;
}

const VornaxInterface* interfaceOf(const VornaxDescriptor& d, int from) {
  switch (from) {
    case VORNAX_SLOT_INPUT:
      return &d.inputs;
    case VORNAX_SLOT_OUTPUT:
      return &d.outputs;
    case VORNAX_SLOT_PARAMETER:
      return &d.parameters;
    default:
      return nullptr;
  }
}

}  // namespace

std::vector<std::string> checkStreams(const VornaxDescriptor& descriptor,
                                      std::span<const VornaxStream> streams) {
  // Problems are gathered rather than stopping at the first; an empty list means none was found.
  std::vector<std::string> problems;
  for (const VornaxStream& s : streams) {
    const std::string where = fmt::format("type {} stream '{}'", descriptor.type, s.name);
    if (s.kind < 1 || s.kind > 6) {
      problems.push_back(fmt::format("{}: kind {} is none of 1 to 6", where, s.kind));
      // The slot checks depend on the kind, so they are skipped for an unknown one.
      continue;
    }
    if (s.direction != VORNAX_STREAM_IN && s.direction != VORNAX_STREAM_OUT) {
      problems.push_back(fmt::format("{}: direction {} is neither in nor out", where, s.direction));
    }
    const auto kind = static_cast<StreamKind>(s.kind);
    for (int slot = 0; slot < VORNAX_STREAM_SLOTS; ++slot) {
      const VornaxStreamSlot& given = s.slots[slot];
      const std::vector<std::string>* codes = slotCodes(kind, slot);
      // An empty slot is a problem only where the kind needs it: water/steam needs all its slots,
      // a liquid its temperature and flow, moist air its temperature and flow. A liquid may thus
      // leave out its specific heat, and moist air its humidity ratio and pressure.
      if (given.from == VORNAX_SLOT_NONE) {
        // Only the first slot (the rate or the temperature) is needed by every kind.
        if (slot == 0 || (kind == StreamKind::WaterSteam) ||
            (kind == StreamKind::Liquid && slot == 1) ||
            (kind == StreamKind::MoistAir && slot == 2)) {
          problems.push_back(fmt::format("{}: no {}", where, slotRole(kind, slot)));
        }
        continue;
      }
      if (!codes) {
        problems.push_back(
            fmt::format("{}: a {} stream has no slot {}", where, streamKindName(kind), slot + 1));
        continue;
      }
      const VornaxInterface* interface = interfaceOf(descriptor, given.from);
      // An unknown origin has no interface, so it ends up reported below as a missing variable.
      const VornaxVariable* v = interface ? findVariable(*interface, given.name) : nullptr;
      // Numbered variables outside a group ("outlet1_flow", "outlet2_flow") serve a '#' too.
      if (!v && interface) v = findVariable(*interface, withPort(given.name, 1).c_str());
      if (!v) {
        problems.push_back(fmt::format("{}: {} '{}' is not a variable of the component", where,
                                       slotRole(kind, slot), given.name ? given.name : ""));
        continue;
      }
      if (std::find(codes->begin(), codes->end(), v->unit) == codes->end()) {
        problems.push_back(fmt::format("{}: {} '{}' has unit code {}, not {}", where,
                                       slotRole(kind, slot), v->name, v->unit,
                                       fmt::join(*codes, " or ")));
      }
    }
  }
  return problems;
}

std::span<const VornaxStream> streamsOfType(const VornaxCatalogue* catalogue, int type) {
  // The version is tested before the stream fields, so those are not read from a catalogue below
  // version 2.
  if (!catalogue || catalogue->version < 2 || !catalogue->streams) return {};
  const VornaxStream* begin = catalogue->streams;
  const VornaxStream* end = begin + catalogue->streamCount;
  // Takes the first unbroken run of the type, so a type's streams must stand together in the
  // catalogue. For types 3, 5, 5, 7 and type 5, first is at 1 and last at 3, a span of two. An
  // absent type leaves both at the end and gives an empty span. The span points into the
  // catalogue, which must outlive it.
  const VornaxStream* first =
      std::find_if(begin, end, [type](const VornaxStream& s) { return s.type == type; });
  const VornaxStream* last =
      std::find_if(first, end, [type](const VornaxStream& s) { return s.type != type; });
  return {first, static_cast<std::size_t>(last - first)};
}

}  // namespace vornax::sim
