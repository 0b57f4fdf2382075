// The exported catalogue of the component library: one entry per line of components.def, in its
// order, and every stream of streams.def.
#include "components/catalogue.h"

namespace {
const VornaxCatalogueEntry kEntries[] = {
#define COMPONENT(number, family, name) {&vx::components::kType##number, &TYPE##number},
#include "components/components.def"
#undef COMPONENT
};

#define I(name) \
  { VORNAX_SLOT_INPUT, name }
#define O(name) \
  { VORNAX_SLOT_OUTPUT, name }
#define P(name) \
  { VORNAX_SLOT_PARAMETER, name }
#define NONE \
  { VORNAX_SLOT_NONE, nullptr }
#define STREAM(type, name, kind, direction, role, a, b, c, d) \
  {type, name, VORNAX_STREAM_##kind, VORNAX_STREAM_##direction, VORNAX_ROLE_##role, {a, b, c, d}},
const VornaxStream kStreams[] = {
#include "components/streams.def"
};
#undef STREAM
#undef NONE
#undef P
#undef O
#undef I

const VornaxCatalogue kCatalogue = {2, static_cast<int>(sizeof kEntries / sizeof kEntries[0]),
                                    kEntries, kStreams,
                                    static_cast<int>(sizeof kStreams / sizeof kStreams[0])};
}  // namespace

const VornaxCatalogue* vornax_component_catalogue(void) {
  return &kCatalogue;
}
