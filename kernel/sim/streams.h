// The streams of a plant: which inputs, outputs and parameters of each unit form one stream through
// a port (declared by the component library, framework/catalogue.h), with the ports of each unit
// expanded, and which outlet of one unit feeds which inlet of another. Also the check of a stream
// table against the descriptors, which the registry tests run over the whole library.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "framework/catalogue.h"
#include "kernel/sim/model.h"

namespace vornax::sim {

enum class StreamKind { WaterSteam = 1, MoistAir = 2, Liquid = 3, Power = 4, Heat = 5, Fuel = 6 };
const char* streamKindName(StreamKind kind);  // "water/steam", "moist air", ...
// The role of each slot of a kind ("temperature", "pressure", ...), "" where the kind has none.
const char* slotRole(StreamKind kind, int slot);
// The unit codes a slot may have; nullptr where the kind has no such slot.
const std::vector<std::string>* slotCodes(StreamKind kind, int slot);

struct StreamSlot {
  int from = VORNAX_SLOT_NONE;  // VORNAX_SLOT_INPUT, _OUTPUT, _PARAMETER
  int index = -1;               // from 0, in the unit's inputs, outputs or parameters
  std::string name;
  std::string unit;  // the variable's unit code
  bool present() const { return from != VORNAX_SLOT_NONE && index >= 0; }
};

struct PlantStream {
  int unit = 0;  // from 0, in model order
  std::string name;
  StreamKind kind = StreamKind::WaterSteam;
  bool inlet = true;
  int role = VORNAX_ROLE_USUAL;
  std::array<StreamSlot, VORNAX_STREAM_SLOTS> slots;
  // For an inlet: the outlet stream (index into the plant's streams) that feeds it, or -1 when
  // it comes from outside the plant. For an outlet: how many inlets it feeds.
  int feed = -1;
  int feeds = 0;
  // "turbine.exhaust"
  std::string label(const Model& model) const;
  bool boundary() const { return inlet ? feed < 0 : feeds == 0; }
  // Leaving the plant, on the product side of the account (power and heat unless the role says
  // loss; materials only with the role product).
  bool product() const;
};

// The streams of every unit in model order, each unit's in the order its component declares them,
// with the inlets matched to the outlets that feed them through the model's connections.
std::vector<PlantStream> plantStreams(const Model& model);

// The problems of a component's stream table against its descriptor: a slot naming a variable it
// does not have, a unit code the slot's kind does not allow, a kind or direction out of range.
std::vector<std::string> checkStreams(const VornaxDescriptor& descriptor,
                                      std::span<const VornaxStream> streams);

// The streams a catalogue declares for one type; empty for a catalogue before version 2.
std::span<const VornaxStream> streamsOfType(const VornaxCatalogue* catalogue, int type);

}  // namespace vornax::sim

namespace vornax::sim {

// The values of a plant's streams at every step a run kept: per stream its four slot values (in
// the units of their codes; NaN for a slot the stream lacks), then its energy and exergy rates
// relative to the dead state, in kJ/h.
struct StreamRecord {
  static constexpr int kWidth = VORNAX_STREAM_SLOTS + 2;
  static constexpr int kEnergy = VORNAX_STREAM_SLOTS;
  static constexpr int kExergy = VORNAX_STREAM_SLOTS + 1;
  std::vector<PlantStream> streams;
  std::vector<double> times;
  std::vector<double> values;  // steps × streams × kWidth
  DeadState deadState;
  double at(std::size_t step, std::size_t stream, int column) const {
    return values[(step * streams.size() + stream) * kWidth + static_cast<std::size_t>(column)];
  }
};

}  // namespace vornax::sim
