// The exported catalogue of the component library: one entry per line of components.def, in its
// order.
#include "components/catalogue.h"

namespace {
const VornaxCatalogueEntry kEntries[] = {
#define COMPONENT(number, family, name) {&vx::components::kType##number, &TYPE##number},
#include "components/components.def"
#undef COMPONENT
};

const VornaxCatalogue kCatalogue = {1, static_cast<int>(sizeof kEntries / sizeof kEntries[0]),
                                    kEntries};
}  // namespace

const VornaxCatalogue* vornax_component_catalogue(void) {
  return &kCatalogue;
}
