// The component library's catalogue, declared from the one list of components (components.def):
// for every listed type its descriptor and its exported entry point, and the exported function
// through which a kernel reads them all. Defined in catalogue.cpp; the types it uses are the binary
// interface shared with the kernel (framework/catalogue.h).
#pragma once

#include "framework/catalogue.h"

#define COMPONENT(number, family, name)        \
  extern "C" void TYPE##number();              \
  namespace vx::components {                   \
  extern const VornaxDescriptor kType##number; \
  }
#include "components/components.def"
#undef COMPONENT

extern "C" __attribute__((visibility("default"))) const VornaxCatalogue* vornax_component_catalogue(
    void);
