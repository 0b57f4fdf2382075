// Air-to-air heat exchanger with a constant effectiveness: a hot air stream gives
//   Q = eps C_min (T_hi - T_ci),   C_min = min(m_h c_h, m_c c_c)
// to a cold air stream, where each side's specific heat is the mean over its own temperature
// change. The outlet temperatures enter those means, so they are found by successive
// substitution. Each side has its own pressure drop. A cold stream hotter than the hot one gives
// a negative Q: the same relations then move the heat the other way.
#include "components/air_treatment/air_exchange.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kInputs[] = {
    {"hot_inlet_temperature", "TE1", "Hot-side inlet air temperature"},
    {"hot_inlet_pressure", "PR2", "Hot-side inlet air pressure"},
    {"hot_flow", "MF1", "Hot-side air mass flow rate"},
    {"cold_inlet_temperature", "TE1", "Cold-side inlet air temperature"},
    {"cold_inlet_pressure", "PR2", "Cold-side inlet air pressure"},
    {"cold_flow", "MF1", "Cold-side air mass flow rate"},
    {"effectiveness", "DM1", "Effectiveness of the exchanger, above 0 and at most 1"},
    {"hot_pressure_drop", "PR2", "Hot-side pressure drop"},
    {"cold_pressure_drop", "PR2", "Cold-side pressure drop"},
};
constexpr VornaxVariable kOutputs[] = {
    {"hot_outlet_temperature", "TE1", "Hot-side outlet air temperature"},
    {"hot_outlet_pressure", "PR2", "Hot-side outlet air pressure"},
    {"hot_outlet_flow", "MF1", "Hot-side air mass flow rate"},
    {"cold_outlet_temperature", "TE1", "Cold-side outlet air temperature"},
    {"cold_outlet_pressure", "PR2", "Cold-side outlet air pressure"},
    {"cold_outlet_flow", "MF1", "Cold-side air mass flow rate"},
    {"heat_rate", "PW1", "Heat transferred from the hot to the cold side"},
};

constexpr const char* kNegativeColdPressure = "The cold-side inlet air pressure is negative.";
constexpr const char* kNegativeColdFlow = "The cold-side inlet air flow rate is negative.";
constexpr const char* kColdDropTooLarge =
    "The cold-side pressure drop must be less than the cold-side inlet air pressure.";
constexpr const char* kNegativeColdDrop = "The cold-side pressure drop is negative.";
}  // namespace

extern const VornaxDescriptor kType631 = {
    631,
    "air_treatment",
    "Air-to-air heat exchanger",
    "Constant-effectiveness exchanger between two air streams, with the specific heat of air "
    "averaged over each stream's temperature change and a pressure drop on each side.",
    none(),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type631 {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  air::ExchangeStreams streams;
  double pHotIn_kPa = 0.0;
  double pColdIn_kPa = 0.0;
  double hotDrop_kPa = 0.0;
  double coldDrop_kPa = 0.0;

  void declare() { vx::declare(kType631); }

  void startTime() {
    setOutput(1, input(1));
    setOutput(2, input(2));
    setOutput(3, 0.0);
    setOutput(4, input(4));
    setOutput(5, input(5));
    setOutput(6, 0.0);
    setOutput(7, 0.0);
  }

  void readInputs() {
    streams.tHotIn = input(1);
    pHotIn_kPa = input(2);
    streams.hotFlow = input(3);
    streams.tColdIn = input(4);
    pColdIn_kPa = input(5);
    streams.coldFlow = input(6);
    streams.effectiveness = input(7);
    hotDrop_kPa = input(8);
    coldDrop_kPa = input(9);
  }

  // The pressures first, then the flows, the effectiveness, both comparisons of the pressure
  // drops with their inlet pressures, and last the signs of the drops.
  void checkInputs() {
    if (pHotIn_kPa < 0.0) badInput(2, air::kNegativeHotPressure);
    if (pColdIn_kPa < 0.0) badInput(5, kNegativeColdPressure);
    if (streams.hotFlow < 0.0) badInput(3, air::kNegativeHotFlow);
    if (streams.coldFlow < 0.0) badInput(6, kNegativeColdFlow);
    air::checkEffectiveness(7, streams.effectiveness);
    air::checkDropBelowInletPressure(8, hotDrop_kPa, pHotIn_kPa, air::kHotDropTooLarge);
    air::checkDropBelowInletPressure(9, coldDrop_kPa, pColdIn_kPa, kColdDropTooLarge);
    air::checkDropNotNegative(8, hotDrop_kPa, air::kNegativeHotDrop);
    air::checkDropNotNegative(9, coldDrop_kPa, kNegativeColdDrop);
  }

  void compute() {
    // Written as "no flow on a side" so that a flow that is not a number exchanges.
    if (streams.hotFlow <= 0.0 || streams.coldFlow <= 0.0) return writeNoExchange();
    const air::ExchangeResult r = air::exchangeWithEffectiveness(
        streams, air::meanAirSpecificHeat, [](double hotChange, double coldChange) {
          return air::isSettled(coldChange) && air::isSettled(hotChange);
        });
    setOutput(1, r.tHotOut);
    setOutput(2, pHotIn_kPa - hotDrop_kPa);
    setOutput(3, streams.hotFlow);
    setOutput(4, r.tColdOut);
    setOutput(5, pColdIn_kPa - coldDrop_kPa);
    setOutput(6, streams.coldFlow);
    setOutput(7, r.heat);
  }

  void writeNoExchange() {
    const air::SideOutlet hot = air::sideOutlet(streams.hotFlow, pHotIn_kPa, hotDrop_kPa);
    const air::SideOutlet cold = air::sideOutlet(streams.coldFlow, pColdIn_kPa, coldDrop_kPa);
    setOutput(1, streams.tHotIn);
    setOutput(2, hot.pressure);
    setOutput(3, hot.flow);
    setOutput(4, streams.tColdIn);
    setOutput(5, cold.pressure);
    setOutput(6, cold.flow);
    setOutput(7, 0.0);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(631, vx::components::Type631)
