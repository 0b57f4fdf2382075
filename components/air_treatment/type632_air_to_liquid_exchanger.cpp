// Air-to-liquid heat exchanger with a constant effectiveness: a hot air stream (exhaust air, flue
// gas, compressed air) gives
//   Q = eps C_min (T_hi - T_ci),   C_min = min(m_h c_h, m_c c_l)
// to a liquid of constant specific heat c_l (a parameter). The air's specific heat is the mean over
// its own temperature change, so the outlets are found by successive substitution; only the
// liquid outlet is tested for convergence, the air outlet follows from the same Q. Only the air
// side has a pressure drop.
#include "components/air_treatment/air_exchange.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"liquid_specific_heat", "DM1", "Specific heat of the cold-side liquid, kJ/(kg K)"},
};
constexpr VornaxVariable kInputs[] = {
    {"hot_inlet_temperature", "TE1", "Hot-side inlet air temperature"},
    {"hot_inlet_pressure", "PR2", "Hot-side inlet air pressure"},
    {"hot_flow", "MF1", "Hot-side air mass flow rate"},
    {"cold_inlet_temperature", "TE1", "Cold-side inlet liquid temperature"},
    {"cold_flow", "MF1", "Cold-side liquid mass flow rate"},
    {"effectiveness", "DM1", "Effectiveness of the exchanger, above 0 and at most 1"},
    {"hot_pressure_drop", "PR2", "Hot-side (air) pressure drop"},
};
constexpr VornaxVariable kOutputs[] = {
    {"hot_outlet_temperature", "TE1", "Hot-side outlet air temperature"},
    {"hot_outlet_pressure", "PR2", "Hot-side outlet air pressure"},
    {"hot_outlet_flow", "MF1", "Hot-side air mass flow rate"},
    {"cold_outlet_temperature", "TE1", "Cold-side outlet liquid temperature"},
    {"cold_outlet_flow", "MF1", "Cold-side liquid mass flow rate"},
    {"heat_rate", "PW1", "Heat transferred from the air to the liquid"},
};

constexpr const char* kBadLiquidSpecificHeat =
    "The specific heat of the cold-side fluid must be greater than 0.";
constexpr const char* kNegativeColdFlow = "The cold-side inlet fluid flow rate is negative.";
}  // namespace

extern const VornaxDescriptor kType632 = {
    632,
    "air_treatment",
    "Air-to-liquid heat exchanger",
    "Constant-effectiveness exchanger from an air stream to a liquid of constant specific heat, "
    "with the specific heat of air averaged over its temperature change and an air-side pressure "
    "drop.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type632 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double liquidCp = 0.0;
  air::ExchangeStreams streams;
  double pHotIn_kPa = 0.0;
  double hotDrop_kPa = 0.0;

  void declare() { vx::declare(kType632); }

  void readParameters() { liquidCp = parameter(1); }

  void startTime() {
    readParameters();
    if (liquidCp <= 0.0) badParameter(1, kBadLiquidSpecificHeat);
    setOutput(1, input(1));
    setOutput(2, input(2));
    setOutput(3, 0.0);
    setOutput(4, input(4));
    setOutput(5, 0.0);
    setOutput(6, 0.0);
  }

  void readInputs() {
    streams.tHotIn = input(1);
    pHotIn_kPa = input(2);
    streams.hotFlow = input(3);
    streams.tColdIn = input(4);
    streams.coldFlow = input(5);
    streams.effectiveness = input(6);
    hotDrop_kPa = input(7);
  }

  void checkInputs() {
    if (pHotIn_kPa < 0.0) badInput(2, air::kNegativeHotPressure);
    if (streams.hotFlow < 0.0) badInput(3, air::kNegativeHotFlow);
    if (streams.coldFlow < 0.0) badInput(5, kNegativeColdFlow);
    air::checkEffectiveness(6, streams.effectiveness);
    air::checkDropBelowInletPressure(7, hotDrop_kPa, pHotIn_kPa, air::kHotDropTooLarge);
    air::checkDropNotNegative(7, hotDrop_kPa, air::kNegativeHotDrop);
  }

  void compute() {
    // Written as "no flow on a side" so that a flow that is not a number exchanges.
    if (streams.hotFlow <= 0.0 || streams.coldFlow <= 0.0) return writeNoExchange();
    const double cp = liquidCp;
    const air::ExchangeResult r = air::exchangeWithEffectiveness(
        streams, [cp](double, double) { return cp; },
        [](double, double coldChange) { return air::isSettled(coldChange); });
    setOutput(1, r.tHotOut);
    setOutput(2, pHotIn_kPa - hotDrop_kPa);
    setOutput(3, streams.hotFlow);
    setOutput(4, r.tColdOut);
    setOutput(5, streams.coldFlow);
    setOutput(6, r.heat);
  }

  void writeNoExchange() {
    const air::SideOutlet hot = air::sideOutlet(streams.hotFlow, pHotIn_kPa, hotDrop_kPa);
    setOutput(1, streams.tHotIn);
    setOutput(2, hot.pressure);
    setOutput(3, hot.flow);
    setOutput(4, streams.tColdIn);
    setOutput(5, streams.coldFlow > 0.0 ? streams.coldFlow : 0.0);
    setOutput(6, 0.0);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(632, vx::components::Type632)
