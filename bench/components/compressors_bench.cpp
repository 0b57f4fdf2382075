// Speed of one computing call of each gas compressor and the expander, made through the kernel as
// a simulation makes it (call-kind queries, identity, inputs, checks, the computation, outputs),
// with repeated and with new inputs. The inputs are those of a running machine, so every call goes
// through the substitution of its outlet temperature; the moist-air compressor also makes its two
// saturation-state calls to the steam service.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"

namespace {

using vornax::bench::UnitCase;

// Typical operating points: a compressor stage from the atmosphere to about 3 bar, an expander
// from 8 bar and 400 °C.
const struct {
  const char* name;
  UnitCase unit;
} kCases[] = {
    {"IdealGasCompressor623", {623, {1.005, 0.287}, {20.0, 100.0, 3600.0, 290.0, 0.82, 1.0}}},
    {"MoistAirCompressor629", {629, {2}, {25.0, 0.0, 60.0, 3600.0, 101.325, 290.0, 0.82, 1.0}}},
    {"DryAirCompressor630", {630, {}, {20.0, 100.0, 3600.0, 290.0, 0.82, 1.0}}},
    {"DryAirExpander634", {634, {}, {400.0, 800.0, 2000.0, 101.325, 0.85, 1.0}}},
};

const bool kRegistered = [] {
  for (const auto& c : kCases) vornax::bench::registerComputingCall(c.name, c.unit);
  return true;
}();

}  // namespace
