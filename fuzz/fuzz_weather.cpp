// libFuzzer entry for vornax::fuzz::readWeather (targets.h); run by scripts/fuzz.
#include <cstddef>
#include <cstdint>

#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vornax::fuzz::readWeather(data, size);
}
