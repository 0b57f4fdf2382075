// Dry-air compressor: compresses dry air from its inlet pressure to a given outlet pressure with a
// given isentropic efficiency,
//   T_s = T_in (P_out / P_in)^((k - 1) / k),   T_out = T_in + (T_s - T_in) / eta,
//   W = m cp (T_out - T_in),
// where cp is the specific heat of air averaged between the inlet and the outlet temperature and
// k = cp / (cp - R). The outlet temperature enters its own cp, so it is found by successive
// substitution. The moist-air compressor is the same machine with water vapour added.
#include "components/compressors/gas_compression.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet air temperature"},
    {"outlet_pressure", "PR2", "Outlet air pressure"},
    {"outlet_flow", "MF1", "Air mass flow rate"},
    {"power", "PW1", "Compressor power"},
};

constexpr const char* kEfficiencyAboveOne = "The efficiency cannot be greater than 1.";
constexpr double kGuessRise_K = 25.0;
}  // namespace

extern const VornaxDescriptor kType630 = {
    630,
    "compressors",
    "Dry-air compressor",
    "Compresses dry air with an isentropic efficiency, the specific heat of air averaged between "
    "inlet and outlet.",
    none(),
    fixed(air::kDryAirMachineInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type630 : air::DryAirMachine {
  void declare() { vx::declare(kType630); }
  void checkInputs() { air::checkDryAirMachineInputs(in, kEfficiencyAboveOne); }

  void compute() {
    // An inlet pressure of 0 would make the pressure ratio infinite: such a stream is not
    // compressed.
    const bool runs = in.mayRun() && in.pOut > in.pIn && in.pIn > 0.0;
    if (!runs) return air::setMachineIdleOutputs(in);
    const air::AirCompression c =
        air::compressAir(in.tIn, in.pIn, in.pOut, in.efficiency, kGuessRise_K);
    if (!c.withinCorrelation) return message(call, air::kOutsideCorrelation, "FATAL");
    air::setMachineOutputs(c.tOut, in.pOut, in.flow, in.flow * c.cp * (c.tOut - in.tIn));
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(630, vx::components::Type630)
