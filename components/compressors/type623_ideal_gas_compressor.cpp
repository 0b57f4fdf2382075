// Ideal-gas compressor: compresses a gas of constant specific heat cp and gas constant R (both
// parameters) from its inlet pressure to a given outlet pressure with a given isentropic
// efficiency, in closed form:
//   k = cp / (cp - R),   T_s = T_in (P_out / P_in)^((k - 1) / k),
//   T_out = T_in + (T_s - T_in) / eta,   W = m cp (T_out - T_in).
// It is the constant-property sibling of the dry-air and moist-air compressors.
#include "components/compressors/gas_compression.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"specific_heat", "DM1", "Specific heat of the gas at constant pressure, kJ/(kg K)"},
    {"gas_constant", "DM1", "Gas constant of the gas, kJ/(kg K); below the specific heat"},
};
// The order is a contract: GasMachineInputs::read() and the input numbers in checkInputs() address
// these entries by position, counted from 1.
constexpr VornaxVariable kInputs[] = {
    {"inlet_temperature", "TE1", "Inlet gas temperature"},
    {"inlet_pressure", "PR2", "Inlet gas pressure"},
    {"inlet_flow", "MF1", "Gas mass flow rate"},
    {"outlet_pressure", "PR2", "Outlet gas pressure"},
    {"isentropic_efficiency", "DM1", "Isentropic efficiency"},
    {"control", "CF1", "Control signal: runs at 0.5 and above"},
};
// Same order as air::setMachineOutputs() writes them, outputs 1 to 4.
constexpr VornaxVariable kOutputs[] = {
    {"outlet_temperature", "TE1", "Outlet gas temperature"},
    {"outlet_pressure", "PR2", "Outlet gas pressure"},
    {"outlet_flow", "MF1", "Gas mass flow rate"},
    {"power", "PW1", "Compressor power"},
};

constexpr const char* kNegativeSpecificHeat = "The specific heat of the gas cannot be negative.";
constexpr const char* kNegativeGasConstant = "The gas constant cannot be negative.";
constexpr const char* kGasConstantNotBelowSpecificHeat =
    "The gas constant must be less than the specific heat of the gas.";
constexpr const char* kBadInletPressure = "The inlet pressure must be greater than 0.";
constexpr const char* kNegativeFlow = "The inlet flow rate is negative.";
constexpr const char* kBadOutletPressure = "The outlet pressure must be greater than 0.";
constexpr const char* kEfficiencyNotPositive = "The efficiency must be greater than 0.";
constexpr const char* kEfficiencyAboveOne = "The efficiency cannot be greater than 1.";
}  // namespace

extern const VornaxDescriptor kType623 = {
    623,
    "compressors",
    "Ideal-gas compressor",
    "Compresses an ideal gas of constant specific heat with an isentropic efficiency, in closed "
    "form.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type623 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double cp = 0.0;
  double gasConstant = 0.0;
  air::GasMachineInputs in;

  void declare() { vx::declare(kType623); }

  void readParameters() {
    cp = parameter(1);
    gasConstant = parameter(2);
  }

  // The two sign checks and the comparison together leave 0 <= R < cp, which keeps the divisor cp
  // - R in the exponent above zero. Equality is rejected too, so cp = R = 0 is also reported.
  void startTime() {
    readParameters();
    if (cp < 0.0) badParameter(1, kNegativeSpecificHeat);
    if (gasConstant < 0.0) badParameter(2, kNegativeGasConstant);
    if (gasConstant >= cp) badParameter(2, kGasConstantNotBelowSpecificHeat);
    // Takes the temperature and pressure straight from inputs 1 and 2, because `in` is not filled
    // here.
    air::setMachineStartOutputs();
  }

  void readInputs() { in.read(); }

  // Both pressures must be above zero because compute() raises their ratio to a power, and the
  // efficiency because the temperature rise is divided by it. Zero flow is accepted and leads to
  // the idle outputs.
  void checkInputs() {
    if (in.pIn <= 0.0) badInput(2, kBadInletPressure);
    if (in.flow < 0.0) badInput(3, kNegativeFlow);
    if (in.pOut <= 0.0) badInput(4, kBadOutletPressure);
    if (in.efficiency <= 0.0) badInput(5, kEfficiencyNotPositive);
    if (in.efficiency > 1.0) badInput(5, kEfficiencyAboveOne);
  }

  void compute() {
    // Without a pressure rise there is nothing to compress, so equal pressures also idle; output 2
    // then shows the inlet pressure, not the requested outlet pressure.
    const bool runs = in.mayRun() && in.pOut > in.pIn;
    if (!runs) return air::setMachineIdleOutputs(in);
    // Reduces to R / cp: with cp = 1.0 and R = 0.2, k = 1.25 and the exponent is 0.2. Constant cp
    // means no iteration is needed.
    const double exponent = air::isentropicExponent(cp, gasConstant);
    // Continuing with 300 K, a pressure ratio of 32 and an efficiency of 0.75: the isentropic end
    // point is 600 K, and the outlet 300 + 300 / 0.75 = 700 K.
    const double tOut =
        air::compressorOutletTemperature(in.tIn, in.pOut / in.pIn, exponent, in.efficiency);
    // Both temperatures are still in kelvin; setMachineOutputs() converts the outlet to °C.
    air::setMachineOutputs(tOut, in.pOut, in.flow, in.flow * cp * (tOut - in.tIn));
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(623, vx::components::Type623)
