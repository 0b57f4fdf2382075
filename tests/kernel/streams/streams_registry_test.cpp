// Registry-wide checks of the streams: every listed component declares streams, every slot names a
// variable the component has with a unit code its kind allows, and stream names are unique within
// a component. Also the reading of a catalogue from before streams, and the streams of a loaded
// example resolved and matched along its connections.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kernel/platform.h"
#include "kernel/sim/streams.h"

namespace {

using vornax::sim::PlantStream;
using vornax::sim::StreamKind;

const vornax::ComponentLibrary& library() {
  static vornax::ComponentLibrary lib(VORNAX_COMPONENT_LIBRARY);
  return lib;
}

constexpr int kListed[] = {
#define COMPONENT(number, family, name) number,
#include "components/components.def"
#undef COMPONENT
};

TEST(StreamRegistry, EveryComponentDeclaresStreamsThatFitItsDescriptor) {
  const VornaxCatalogue* catalogue = library().catalogue();
  ASSERT_NE(catalogue, nullptr);
  ASSERT_GE(catalogue->version, 2);
  for (int type : kListed) {
    SCOPED_TRACE(type);
    const auto streams = vornax::sim::streamsOfType(catalogue, type);
    EXPECT_FALSE(streams.empty()) << "type " << type << " declares no stream";
    const VornaxDescriptor* d = library().descriptor(type);
    ASSERT_NE(d, nullptr);
    for (const std::string& problem : vornax::sim::checkStreams(*d, streams)) {
      ADD_FAILURE() << problem;
    }
    std::set<std::string> names;
    bool in = false, out = false;
    for (const VornaxStream& s : streams) {
      EXPECT_TRUE(names.insert(s.name).second) << "type " << type << " repeats " << s.name;
      in |= s.direction == VORNAX_STREAM_IN;
      out |= s.direction == VORNAX_STREAM_OUT;
    }
    EXPECT_TRUE(in && out) << "type " << type << " needs a stream in and a stream out";
  }
  // Grouped by type: every stream lies in the span of its own type.
  int counted = 0;
  for (int type : kListed) {
    counted += static_cast<int>(vornax::sim::streamsOfType(catalogue, type).size());
  }
  EXPECT_EQ(counted, catalogue->streamCount);
}

// The check itself finds each kind of mistake, so the test above cannot pass by checking nothing.
TEST(StreamRegistry, CheckFindsMissingVariablesWrongCodesAndMissingSlots) {
  const VornaxDescriptor* d = library().descriptor(596);
  ASSERT_NE(d, nullptr);
  const VornaxStream bad[] = {
      {596,
       "unknown",
       VORNAX_STREAM_WATER_STEAM,
       VORNAX_STREAM_IN,
       VORNAX_ROLE_USUAL,
       {{VORNAX_SLOT_INPUT, "inlet_temperature"},
        {VORNAX_SLOT_INPUT, "inlet_pressure"},
        {VORNAX_SLOT_INPUT, "inlet_enthalpy"},
        {VORNAX_SLOT_INPUT, "no_such_flow"}}},
      {596,
       "wrong_code",
       VORNAX_STREAM_WATER_STEAM,
       VORNAX_STREAM_OUT,
       VORNAX_ROLE_USUAL,
       {{VORNAX_SLOT_OUTPUT, "outlet_pressure"},
        {VORNAX_SLOT_OUTPUT, "outlet_pressure"},
        {VORNAX_SLOT_OUTPUT, "outlet_enthalpy"},
        {VORNAX_SLOT_OUTPUT, "outlet_flow"}}},
      {596,
       "no_enthalpy",
       VORNAX_STREAM_WATER_STEAM,
       VORNAX_STREAM_OUT,
       VORNAX_ROLE_USUAL,
       {{VORNAX_SLOT_OUTPUT, "outlet_temperature"},
        {VORNAX_SLOT_OUTPUT, "outlet_pressure"},
        {VORNAX_SLOT_NONE, nullptr},
        {VORNAX_SLOT_OUTPUT, "outlet_flow"}}},
  };
  const auto problems = vornax::sim::checkStreams(*d, bad);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("'no_such_flow' is not a variable"), std::string::npos);
  EXPECT_NE(problems[1].find("has unit code PR2, not TE1"), std::string::npos);
  EXPECT_NE(problems[2].find("no enthalpy"), std::string::npos);
}

TEST(StreamRegistry, ACatalogueOfVersionOneHasNoStreams) {
  VornaxCatalogue old = *library().catalogue();
  old.version = 1;
  EXPECT_TRUE(vornax::sim::streamsOfType(&old, 591).empty());
  EXPECT_TRUE(vornax::sim::streamsOfType(nullptr, 591).empty());
}

const PlantStream& find(const std::vector<PlantStream>& streams, const vornax::sim::Model& model,
                        const std::string& label) {
  for (const PlantStream& s : streams) {
    if (s.label(model) == label) return s;
  }
  throw std::runtime_error("no stream " + label);
}

TEST(PlantStreams, TheRankineLoopClosesThroughItsConnections) {
  const auto model =
      vornax::sim::loadModel(VORNAX_SOURCE_DIR "/examples/rankine/rankine.yaml", library());
  const auto streams = vornax::sim::plantStreams(model);
  const auto labelOf = [&](int i) { return streams[static_cast<std::size_t>(i)].label(model); };
  EXPECT_EQ(labelOf(find(streams, model, "turbine.inlet").feed), "boiler.steam");
  EXPECT_EQ(labelOf(find(streams, model, "condenser.steam_inlet").feed), "turbine.exhaust");
  EXPECT_EQ(labelOf(find(streams, model, "pump.inlet").feed), "condenser.condensate");
  EXPECT_EQ(labelOf(find(streams, model, "boiler.feedwater").feed), "pump.outlet");
  // From outside the plant: the fuel, the cooling water, the pump's motor power.
  for (const char* boundary : {"boiler.fuel", "condenser.cooling_inlet", "pump.motor"}) {
    EXPECT_TRUE(find(streams, model, boundary).boundary()) << boundary;
  }
  const PlantStream& power = find(streams, model, "turbine.shaft");
  EXPECT_TRUE(power.boundary());
  EXPECT_TRUE(power.product());
  EXPECT_FALSE(find(streams, model, "condenser.cooling_outlet").product());
  // The slots resolve to the variables' numbers: the turbine's inlet pressure is input 3.
  const PlantStream& inlet = find(streams, model, "turbine.inlet");
  EXPECT_EQ(inlet.slots[1].index, 2);
  EXPECT_EQ(inlet.slots[1].unit, "PR2");
}

TEST(PlantStreams, PortsAreExpandedOnlyForThePortsAUnitHas) {
  const auto model = vornax::sim::loadModel(
      VORNAX_SOURCE_DIR "/examples/regenerative/regenerative.yaml", library());
  const auto streams = vornax::sim::plantStreams(model);
  int extractions = 0;
  for (const PlantStream& s : streams) {
    if (model.units[static_cast<std::size_t>(s.unit)].type == 591 &&
        s.name.rfind("extraction", 0) == 0) {
      ++extractions;
      EXPECT_EQ(s.feeds, 1) << s.name << " feeds a heater";
    }
  }
  EXPECT_EQ(extractions, 2);
}

}  // namespace
