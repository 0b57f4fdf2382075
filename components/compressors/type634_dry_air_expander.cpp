// Dry-air expander: expands dry air from its inlet pressure to a given lower outlet pressure with
// a given isentropic efficiency and reports the power it produces,
//   W = eta m cp T_in (1 - (P_in / P_out)^-((k - 1) / k)),   T_out = T_in - W / (m cp),
// where cp is the specific heat of air averaged between the inlet and the outlet temperature and
// k = cp / (cp - R). The outlet temperature enters its own cp, so it is found by successive
// substitution.
#include <cmath>

#include "components/compressors/gas_compression.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet air temperature"},
    {"outlet_pressure", "PR2", "Outlet air pressure"},
    {"outlet_flow", "MF1", "Air mass flow rate"},
    {"power", "PW1", "Power produced"},
};

constexpr const char* kEfficiencyAboveOne = "The efficiency  cannot be greater than 1.";
constexpr double kGuessDrop_K = 25.0;
}  // namespace

extern const VornaxDescriptor kType634 = {
    634,
    "compressors",
    "Dry-air expander",
    "Expands dry air with an isentropic efficiency, the specific heat of air averaged between "
    "inlet and outlet, and reports the power produced.",
    none(),
    fixed(air::kDryAirMachineInputs),
    fixed(kOutputs),
    0};

namespace {

struct Expansion {
  double tOut = 0.0;
  double power = 0.0;
};

struct Type634 : air::DryAirMachine {
  void declare() { vx::declare(kType634); }
  void checkInputs() { air::checkDryAirMachineInputs(in, kEfficiencyAboveOne); }

  void compute() {
    const bool runs = in.mayRun() && in.pOut < in.pIn;
    if (!runs) return air::setMachineIdleOutputs(in);
    const Expansion e = expand();
    air::setMachineOutputs(e.tOut, in.pOut, in.flow, e.power);
  }

  // Successive substitution on the outlet temperature, from 25 K below the inlet.
  Expansion expand() const {
    double tGuess = in.tIn - kGuessDrop_K;
    for (int pass = 1;; ++pass) {
      const double cp = air::airMeanSpecificHeatKelvin(in.tIn, tGuess);
      const double exponent = air::isentropicExponent(cp, air::kAirGasConstant);
      const double isentropicPower =
          in.flow * cp * in.tIn * (1.0 - 1.0 / std::pow(in.pIn / in.pOut, exponent));
      const double power = isentropicPower * in.efficiency;
      const double tOut = in.tIn - power / (in.flow * cp);
      if (air::isSettled(tOut - tGuess) || air::isLastPass(pass)) {
        return {tOut, power};
      }
      tGuess = tOut;
    }
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(634, vx::components::Type634)
