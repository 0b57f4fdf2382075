// libFuzzer entry for vornax::fuzz::driveComponent (component_driver.h) on the component library
// built beside it with the fuzzer's instrumentation; run by scripts/fuzz.
#include <cstddef>
#include <cstdint>

#include "fuzz/component_driver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vornax::fuzz::setComponentLibrary(VORNAX_FUZZ_COMPONENT_LIBRARY);
  vornax::fuzz::setDataFolder(VORNAX_SOURCE_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vornax::fuzz::driveComponent(data, size);
}
