// Effectiveness condensate heater: a hot source fluid of constant specific heat warms a condensate
// stream (liquid water) with a given heat exchanger effectiveness, Q = eps C_min (T_si - T_ci),
// but never beyond the heat that brings the condensate to an approach below its saturation
// temperature, so that it stays liquid. The condensate inlet temperature comes from its pressure
// and enthalpy; the outlet state from the steam properties after the balance.
#include <algorithm>

#include "components/heat_exchangers/condensate_heater.h"
#include "components/common/start_outputs.h"

namespace vx::components {

namespace {
// Heats condensate with a hot stream at a fixed effectiveness, capped so that the water stays
// liquid. Parameters and inputs are copied into the fields of one struct, checked there, and then
// used by the balance, so both read steps must have run before it. The balance ends in one of
// three ways: off because nothing can flow, off because the water is already at its limit, or
// heating. Each way ends in the same output writer, while a failed property call returns before
// any output is set.
constexpr VornaxVariable kParameters[] = {
    {"source_specific_heat", "DM1", "Specific heat of the source fluid, kJ/(kg K)"},
    {"condensate_specific_heat", "DM1", "Specific heat of the condensate, kJ/(kg K)"},
    {"approach", "DT1", "How far below its saturation temperature the condensate may be heated"},
};
// The position in this table, counted from 1, is the number that input() and badInput() take, so
// inserting an entry shifts every later index in the code.
constexpr VornaxVariable kInputs[] = {
    {"source_inlet_temperature", "TE1", "Source fluid inlet temperature"},
    {"source_flow", "MF1", "Source fluid mass flow rate"},
    {"condensate_inlet_temperature", "TE1",
     "Condensate inlet temperature (start-time outputs only)"},
    {"condensate_flow", "MF1", "Condensate mass flow rate"},
    {"condensate_pressure", "PR2", "Condensate pressure"},
    {"condensate_inlet_enthalpy", "SE1", "Condensate inlet specific enthalpy"},
    {"effectiveness", "DM1", "Heat exchanger effectiveness"},
};
constexpr VornaxVariable kOwnOutputs[] = {
    {"effectiveness", "DM1", "Effectiveness applied: the input while heat passes, 0 otherwise"},
};
// The own output follows the stream outputs, which is why the effectiveness is written as output
// 8.
constexpr auto kOutputs = joined(condensate_heater::kStreamOutputs, kOwnOutputs);

constexpr const char* kBadPressure = "The condensate pressure must be greater than 0.";
constexpr const char* kBadEnthalpy = "The condensate enthalpy must be greater than 0.";
constexpr const char* kEffectivenessBelow =
    "The effectiveness of the heat exchanger cannot be less than 0.";
constexpr const char* kEffectivenessAbove =
    "The effectiveness of the heat exchanger cannot be greater than 1.";
}  // namespace

// A const at namespace scope has internal linkage by default; extern makes the descriptor visible
// to other translation units.
extern const VornaxDescriptor kType609 = {
    609,
    "heat_exchangers",
    "Effectiveness condensate heater",
    "Heats condensate with a source fluid of constant specific heat at a given effectiveness, at "
    "most to an approach below saturation.",
    fixed(kParameters),
    fixed(kInputs),
    interfaceOf(kOutputs),
    0};

namespace {

struct Type609 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double sourceCp_kJkgK = 0.0;
  double condensateCp_kJkgK = 0.0;
  double approach_K = 0.0;
  double tSourceIn_C = 0.0;
  double sourceFlow_kgh = 0.0;
  double condensateFlow_kgh = 0.0;
  double pCondensate_kPa = 0.0;
  double hCondensateIn_kJkg = 0.0;
  double effectiveness = 0.0;
  SteamVector steam;

  void declare() { vx::declare(kType609); }

  void readParameters() {
    sourceCp_kJkgK = parameter(1);
    condensateCp_kJkgK = parameter(2);
    approach_K = parameter(3);
  }

  // Only negative values are rejected: a specific heat of 0 is accepted and later gives a capacity
  // rate of 0, which switches the heater off.
  void startTime() {
    readParameters();
    if (sourceCp_kJkgK < 0.0) badParameter(1, condensate_heater::kNegativeSourceCp);
    if (condensateCp_kJkgK < 0.0) badParameter(2, condensate_heater::kNegativeCondensateCp);
    if (approach_K < 0.0) badParameter(3, condensate_heater::kNegativeApproach);
    startFluidAndWaterOutputs();
    setOutput(8, 0.0);
  }

  // Input 3 is skipped because the balance takes the inlet temperature from pressure and enthalpy.
  void readInputs() {
    tSourceIn_C = input(1);
    sourceFlow_kgh = input(2);
    condensateFlow_kgh = input(4);
    pCondensate_kPa = input(5);
    hCondensateIn_kJkg = input(6);
    effectiveness = input(7);
  }

  // Zero flows are accepted and handled as an off state, whereas pressure and enthalpy must be
  // strictly positive. An effectiveness of exactly 0 or 1 passes.
  void checkInputs() {
    if (sourceFlow_kgh < 0.0) badInput(2, condensate_heater::kNegativeSourceFlow);
    if (condensateFlow_kgh < 0.0) badInput(4, condensate_heater::kNegativeCondensateFlow);
    if (pCondensate_kPa <= 0.0) badInput(5, kBadPressure);
    if (hCondensateIn_kJkg <= 0.0) badInput(6, kBadEnthalpy);
    if (effectiveness < 0.0) badInput(7, kEffectivenessBelow);
    if (effectiveness > 1.0) badInput(7, kEffectivenessAbove);
  }

  void compute() {
    SteamState condensateIn;
    if (!steam.fromPressureEnthalpy(pCondensate_kPa / 1000.0, hCondensateIn_kJkg, condensateIn)) {
      return;
    }
    const double sourceRate = sourceCp_kJkgK * sourceFlow_kgh;
    const double condensateRate = condensateCp_kJkgK * condensateFlow_kgh;
    // The negated comparisons also send NaN to the off state. Past this point both flows and the
    // source specific heat are nonzero, which the divisions below rely on.
    if (!(condensateRate > 0.0) || !(sourceRate > 0.0) || !(tSourceIn_C > condensateIn.t_C)) {
      return writeOutputs(tSourceIn_C, condensateIn, 0.0, 0.0);
    }
    condensate_heater::Limit limit;
    if (!condensateLimit(steam, condensateIn.p_MPa, approach_K, limit)) return;
    // Without this exit the second term of the minimum below could turn negative and the
    // condensate would be cooled.
    if (condensateIn.t_C >= limit.tMax_C) {
      // Off at the limit: the outlet is the inlet state, evaluated once more as the method does.
      SteamState condensateOut;
      if (!steam.fromPressureEnthalpy(condensateIn.p_MPa, condensateIn.h_kJkg, condensateOut)) {
        return;
      }
      return writeOutputs(tSourceIn_C, condensateOut, 0.0, 0.0);
    }

    // Example: rates of 1000 and 2100 kJ/(h K), inlets at 200 and 80 °C and effectiveness 0.5 give
    // 0.5 * 1000 * 120 = 60000 kJ/h. With 500 kg/h of condensate 100 kJ/kg below its limit, the
    // cap of 50000 kJ/h wins and the source leaves at 150 °C.
    const double heat_kJh = std::min(
        effectiveness * std::min(sourceRate, condensateRate) * (tSourceIn_C - condensateIn.t_C),
        condensateFlow_kgh * (limit.hMax_kJkg - condensateIn.h_kJkg));
    SteamState condensateOut;
    if (!steam.fromPressureEnthalpy(
            limit.pSat_MPa, condensateIn.h_kJkg + heat_kJh / condensateFlow_kgh, condensateOut)) {
      return;
    }
    // The requested effectiveness is reported even when the cap sets the heat.
    writeOutputs(tSourceIn_C - heat_kJh / (sourceFlow_kgh * sourceCp_kJkgK), condensateOut,
                 heat_kJh, effectiveness);
  }

  void writeOutputs(double tSourceOut_C, const SteamState& condensateOut, double heat_kJh,
                    double applied) {
    setOutput(1, tSourceOut_C);
    setOutput(2, sourceFlow_kgh);
    setOutput(3, condensateOut.t_C);
    setOutput(4, condensateFlow_kgh);
    setOutput(5, condensateOut.p_MPa * 1000.0);
    setOutput(6, condensateOut.h_kJkg);
    setOutput(7, heat_kJh);
    setOutput(8, applied);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(609, vx::components::Type609)
