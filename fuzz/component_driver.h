// The fuzz target that reaches the real components: any bytes become a single-unit model of one of
// the library's components (its type, parameters, inputs, time step and number of steps chosen by
// the bytes, mostly within and around the ranges a plant has, now and then far outside them), run
// through the scripted kernel call by call: version signing, first call, start time, one or more
// computing calls per step with an end-of-step call, and the last call. The library is the real
// component library, loaded by path, so a crash or a sanitizer report in any component shows.
//
// It also checks what the sanitizers cannot: after every computing call made with finite
// parameters and inputs, an output that is not a finite number must come with a report of the unit
// (an error, a warning or a notice). Otherwise it aborts, and the fuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vornax::fuzz {

// The component library the target drives; set once before the first input.
void setComponentLibrary(std::string path);
// The folder whose examples/ and tests/data/ performance-data files are offered to the unit on its
// logical units (every unit number 1 to 30 names one of them, chosen by the bytes).
void setDataFolder(std::string sourceDir);

int driveComponent(const std::uint8_t* data, std::size_t size);

}  // namespace vornax::fuzz
