// The exported catalogue of the component library, built from components.def.
#include "framework/catalogue.h"

// The expansion opens its own namespace, so the include must stay at global scope.
#define COMPONENT(number, family)              \
  extern "C" void TYPE##number();              \
  namespace vx::components {                   \
  extern const VornaxDescriptor kType##number; \
  }
#include "components/components.def"
#undef COMPONENT

namespace {
// Second expansion of the same list, so entries keep its order.
const VornaxCatalogueEntry kEntries[] = {
#define COMPONENT(number, family) {&vx::components::kType##number, &TYPE##number},
#include "components/components.def"
#undef COMPONENT
};

const VornaxCatalogue kCatalogue = {1, static_cast<int>(sizeof kEntries / sizeof kEntries[0]),
                                    kEntries};
}  // namespace

// C linkage keeps the name unmangled for lookup by name; the result points to static storage, so
// callers must not free it.
extern "C" __attribute__((visibility("default"))) const VornaxCatalogue* vornax_component_catalogue(
    void) {
  return &kCatalogue;
}
