// Condensate heater: a hot source fluid of constant specific heat warms a condensate stream
// (liquid water), at most to an approach below the condensate's saturation temperature, so that it
// stays liquid, and with the source kept a pinch-point difference above the condensate. Both
// fluids are treated with constant specific heats in the exchanger balance; the condensate outlet
// state comes from the steam properties at the end. In counterflow (configuration 1) the pinch
// sits at the source inlet when the source has the larger capacity rate and at its outlet
// otherwise; in parallel flow (configuration 2) both fluids leave dT_p apart. The heater also
// reports the lowest source inlet temperature that would bring the condensate to its limit, and
// its effectiveness, taken against the larger of the two capacity rates.
#include <algorithm>

#include "components/heat_exchangers/condensate_heater.h"
#include "components/common/start_outputs.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"pinch_difference", "DT1", "Pinch-point temperature difference between the two fluids"},
    {"source_specific_heat", "DM1", "Specific heat of the source fluid, kJ/(kg K)"},
    {"condensate_specific_heat", "DM1", "Specific heat of the condensate, kJ/(kg K)"},
    {"approach", "DT1", "How far below its saturation temperature the condensate may be heated"},
    {"configuration", "DM1", "Flow arrangement: 1 counterflow, 2 parallel flow"},
};
constexpr VornaxVariable kInputs[] = {
    {"source_inlet_temperature", "TE1", "Source fluid inlet temperature"},
    {"source_flow", "MF1", "Source fluid mass flow rate"},
    {"condensate_inlet_temperature", "TE1", "Condensate inlet temperature"},
    {"condensate_flow", "MF1", "Condensate mass flow rate"},
    {"condensate_pressure", "PR2", "Condensate pressure"},
    {"condensate_inlet_enthalpy", "SE1", "Condensate inlet specific enthalpy"},
};
constexpr VornaxVariable kOwnOutputs[] = {
    {"required_source_temperature", "TE1",
     "Lowest source inlet temperature that heats the condensate to its limit"},
    {"effectiveness", "DM1", "Heat over the larger capacity rate times the inlet difference"},
};
constexpr auto kOutputs = joined(condensate_heater::kStreamOutputs, kOwnOutputs);

constexpr const char* kNegativePinch = "The pinchpoint temperature cannot be less than 0.";
constexpr const char* kConfigurationBelow = "The hx configuration index cannot be less than 1.";
constexpr const char* kConfigurationAbove = "The hx configuration index cannot be greater than 2.";
constexpr const char* kNegativePressure = "The condensate pressure is negative.";
constexpr const char* kNegativeEnthalpy = "The condensate enthalpy is negative.";

constexpr int kParallelFlow = 2;
}  // namespace

extern const VornaxDescriptor kType608 = {
    608,
    "heat_exchangers",
    "Condensate heater",
    "Heats condensate with a source fluid of constant specific heat to an approach below "
    "saturation, within a pinch-point difference, in counterflow or parallel flow.",
    fixed(kParameters),
    fixed(kInputs),
    interfaceOf(kOutputs),
    0};

namespace {

// The settled exchange: source outlet, condensate outlet (pressure and enthalpy before the final
// state call), heat, required source temperature and effectiveness.
struct Heating {
  double tSourceOut_C = 0.0;
  SteamState condensateOut;
  double heat_kJh = 0.0;
  double tRequired_C = 0.0;
  double effectiveness = 0.0;
};

struct Type608 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double pinch_K = 0.0;
  double sourceCp_kJkgK = 0.0;
  double condensateCp_kJkgK = 0.0;
  double approach_K = 0.0;
  int configuration = 1;
  double tSourceIn_C = 0.0;
  double sourceFlow_kgh = 0.0;
  double tCondensateIn_C = 0.0;
  double condensateFlow_kgh = 0.0;
  double pCondensate_kPa = 0.0;
  double hCondensateIn_kJkg = 0.0;
  SteamVector steam;

  void declare() { vx::declare(kType608); }

  void readParameters() {
    pinch_K = parameter(1);
    sourceCp_kJkgK = parameter(2);
    condensateCp_kJkgK = parameter(3);
    approach_K = parameter(4);
    configuration = truncatePlusTenth(parameter(5));
  }

  void startTime() {
    readParameters();
    if (pinch_K < 0.0) badParameter(1, kNegativePinch);
    if (sourceCp_kJkgK < 0.0) badParameter(2, condensate_heater::kNegativeSourceCp);
    if (condensateCp_kJkgK < 0.0) badParameter(3, condensate_heater::kNegativeCondensateCp);
    if (approach_K < 0.0) badParameter(4, condensate_heater::kNegativeApproach);
    if (configuration < 1) badParameter(5, kConfigurationBelow);
    if (configuration > 2) badParameter(5, kConfigurationAbove);
    startFluidAndWaterOutputs();
    setOutput(8, input(1));
    setOutput(9, 0.0);
  }

  void readInputs() {
    tSourceIn_C = input(1);
    sourceFlow_kgh = input(2);
    tCondensateIn_C = input(3);
    condensateFlow_kgh = input(4);
    pCondensate_kPa = input(5);
    hCondensateIn_kJkg = input(6);
  }

  void checkInputs() {
    if (sourceFlow_kgh < 0.0) badInput(2, condensate_heater::kNegativeSourceFlow);
    if (condensateFlow_kgh < 0.0) badInput(4, condensate_heater::kNegativeCondensateFlow);
    if (pCondensate_kPa < 0.0) badInput(5, kNegativePressure);
    if (hCondensateIn_kJkg < 0.0) badInput(6, kNegativeEnthalpy);
  }

  double sourceRate() const { return sourceCp_kJkgK * sourceFlow_kgh; }
  double condensateRate() const { return condensateCp_kJkgK * condensateFlow_kgh; }

  void compute() {
    const double pCondensate_MPa = pCondensate_kPa / 1000.0;
    if (!(condensateRate() > 0.0) || !(sourceRate() > 0.0)) return writeOff(pCondensate_MPa);
    condensate_heater::Limit limit;
    if (!condensateLimit(steam, pCondensate_MPa, approach_K, limit)) return;
    if (tCondensateIn_C >= limit.tMax_C || tCondensateIn_C >= tSourceIn_C - pinch_K) {
      return writeOff(pCondensate_MPa);
    }

    Heating x;
    x.tRequired_C = requiredSourceTemperature(limit);
    if (tSourceIn_C > x.tRequired_C) {
      heatToTheLimit(limit, x);
    } else {
      heatToThePinch(x);
    }
    x.condensateOut.p_MPa = limit.pSat_MPa;
    if (!steam.fromPressureEnthalpy(x.condensateOut.p_MPa, x.condensateOut.h_kJkg,
                                    x.condensateOut)) {
      return;
    }
    const double largerRate = std::max(sourceRate(), condensateRate());
    x.effectiveness =
        std::clamp(x.heat_kJh / largerRate / (tSourceIn_C - tCondensateIn_C), 0.0, 1.0);
    writeOutputs(x);
  }

  // The source inlet temperature at which the pinch just lets the condensate reach its limit.
  double requiredSourceTemperature(const condensate_heater::Limit& limit) const {
    const double sourceDrop_K =
        condensateFlow_kgh * (limit.hMax_kJkg - hCondensateIn_kJkg) / sourceRate();
    if (configuration == kParallelFlow) return limit.tMax_C + pinch_K + sourceDrop_K;
    if (sourceRate() >= condensateRate()) return limit.tMax_C + pinch_K;
    return tCondensateIn_C + pinch_K + sourceDrop_K;
  }

  void heatToTheLimit(const condensate_heater::Limit& limit, Heating& x) const {
    x.heat_kJh = condensateFlow_kgh * (limit.hMax_kJkg - hCondensateIn_kJkg);
    x.condensateOut.h_kJkg = limit.hMax_kJkg;
    x.tSourceOut_C = tSourceIn_C - x.heat_kJh / sourceRate();
  }

  // The pinch limits the heat: at the source inlet (counterflow, source the larger capacity
  // rate), at the source outlet (counterflow, condensate the larger), or at the common outlet end
  // (parallel flow).
  void heatToThePinch(Heating& x) const {
    const double cs = sourceRate(), cc = condensateRate();
    if (configuration == kParallelFlow) {
      const double tCondensateOut_C =
          (cs * tSourceIn_C - cs * pinch_K + cc * tCondensateIn_C) / (cs + cc);
      x.tSourceOut_C = tCondensateOut_C + pinch_K;
      x.heat_kJh = cs * (tSourceIn_C - x.tSourceOut_C);
    } else if (cs >= cc) {
      x.heat_kJh = cc * (tSourceIn_C - pinch_K - tCondensateIn_C);
      x.tSourceOut_C = tSourceIn_C - x.heat_kJh / cs;
    } else {
      x.tSourceOut_C = tCondensateIn_C + pinch_K;
      x.heat_kJh = cs * (tSourceIn_C - x.tSourceOut_C);
    }
    x.condensateOut.h_kJkg = hCondensateIn_kJkg + x.heat_kJh / condensateFlow_kgh;
  }

  // No heat passes: the source leaves as it came and the condensate at its inlet state.
  void writeOff(double pCondensate_MPa) {
    Heating off;
    off.tSourceOut_C = tSourceIn_C;
    off.tRequired_C = tSourceIn_C;
    if (!steam.fromPressureEnthalpy(pCondensate_MPa, hCondensateIn_kJkg, off.condensateOut)) {
      return;
    }
    writeOutputs(off);
  }

  void writeOutputs(const Heating& x) {
    setOutput(1, x.tSourceOut_C);
    setOutput(2, sourceFlow_kgh);
    setOutput(3, x.condensateOut.t_C);
    setOutput(4, condensateFlow_kgh);
    setOutput(5, x.condensateOut.p_MPa * 1000.0);
    setOutput(6, x.condensateOut.h_kJkg);
    setOutput(7, x.heat_kJh);
    setOutput(8, x.tRequired_C);
    setOutput(9, x.effectiveness);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(608, vx::components::Type608)
