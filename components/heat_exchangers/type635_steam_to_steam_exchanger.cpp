// Steam-to-steam heat exchanger: a hot water or steam stream gives heat to a cold one, each at its
// own pressure and in any phase. The heat follows from an effectiveness defined on the cold stream
// alone, Q = eps m_c (h_lim - h_ci), where h_lim is the cold stream heated to the hot inlet
// temperature (saturated vapour when that temperature is the cold side's saturation temperature),
// optionally limited by a lowest hot outlet and a highest cold outlet enthalpy. The effectiveness
// is then cut back until every temperature difference that matters is at least a pinch-point
// difference: in parallel flow the outlet end; in counterflow, as the phase regions of both streams
// at both ends require, the two ends and the points inside where a stream reaches saturated liquid
// or saturated vapour. The search takes the requested effectiveness when it satisfies the pinch,
// and otherwise the largest value on a grid refined from 0.1 to 0.01 to 0.001 below the last
// rejected one; when even 0.001 fails no heat passes. Both flows and pressures pass unchanged.
#include <algorithm>
#include <array>

#include "components/heat_exchangers/steam_state.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"pinch_difference", "DT1", "Pinch-point temperature difference between the two streams"},
    {"configuration", "DM1", "Flow arrangement: 1 counterflow, 2 parallel flow"},
};
constexpr VornaxVariable kInputs[] = {
    {"hot_inlet_temperature", "TE1", "Hot-side inlet temperature (used only without flow)"},
    {"hot_flow", "MF1", "Hot-side mass flow rate"},
    {"hot_inlet_pressure", "PR2", "Hot-side inlet pressure"},
    {"hot_inlet_enthalpy", "SE1", "Hot-side inlet specific enthalpy"},
    {"cold_inlet_temperature", "TE1", "Cold-side inlet temperature (used only without flow)"},
    {"cold_flow", "MF1", "Cold-side mass flow rate"},
    {"cold_inlet_pressure", "PR2", "Cold-side inlet pressure"},
    {"cold_inlet_enthalpy", "SE1", "Cold-side inlet specific enthalpy"},
    {"hot_minimum_outlet_enthalpy", "SE1",
     "Lowest allowed hot-side outlet enthalpy; 0 or below sets no limit"},
    {"cold_maximum_outlet_enthalpy", "SE1",
     "Highest allowed cold-side outlet enthalpy; 0 or below sets no limit"},
    {"requested_effectiveness", "DM1", "Requested effectiveness, on the cold stream"},
};
constexpr VornaxVariable kOutputs[] = {
    {"hot_outlet_temperature", "TE1", "Hot-side outlet temperature"},
    {"hot_flow", "MF1", "Hot-side mass flow rate"},
    {"hot_outlet_pressure", "PR2", "Hot-side outlet pressure"},
    {"hot_outlet_enthalpy", "SE1", "Hot-side outlet specific enthalpy"},
    {"cold_outlet_temperature", "TE1", "Cold-side outlet temperature"},
    {"cold_flow", "MF1", "Cold-side mass flow rate"},
    {"cold_outlet_pressure", "PR2", "Cold-side outlet pressure"},
    {"cold_outlet_enthalpy", "SE1", "Cold-side outlet specific enthalpy"},
    {"heat_transfer_rate", "PW1", "Heat transferred from the hot to the cold stream"},
    {"effectiveness", "DM1", "Effectiveness of the reported solution, Q over Q_ref"},
};

constexpr const char* kNegativePinch = "The pinchpoint cannot be negative.";
constexpr const char* kConfigurationBelow =
    "The heat exchanger configuration mode cannot be less than 1.";
constexpr const char* kConfigurationAbove =
    "The heat exchanger configuration mode cannot be greater than 2.";
constexpr const char* kNegativeHotFlow = "The hot-side inlet steam flow rate is negative.";
constexpr const char* kBadHotPressure = "The hot-side inlet steam pressure is negative.";
constexpr const char* kBadHotEnthalpy = "The hot-side inlet steam enthalpy is negative.";
constexpr const char* kNegativeColdFlow = "The cold-side inlet steam flow rate is negative.";
constexpr const char* kBadColdPressure = "The cold-side inlet steam pressure is negative.";
constexpr const char* kBadColdEnthalpy = "The cold-side inlet steam enthalpy is negative.";
constexpr const char* kEffectivenessBelow =
    "The heat exchanger effectiveness cannot be less than 0.";
constexpr const char* kEffectivenessAbove =
    "The heat exchanger effectiveness cannot be greater than 1.";

// The effectiveness search: first step, the floor, and the step at which a pass is final.
constexpr double kFirstStep = 0.1;
constexpr double kFloor = 0.001;
constexpr double kFinalStep = 0.002;
// A difference this far below the pinch still stands it: with effectiveness 1 and a pinch of 0
// the cold outlet lies at the hot inlet temperature, up to the round trip of the properties.
constexpr double kRoundTrip_K = 1e-9;
// Water at 0 °C holds less than this at every pressure of the properties (95.4 kJ/kg at 100 MPa):
// only a hot outlet below it may lie below freezing.
constexpr double kAboveFreezingAtAnyPressure_kJkg = 100.0;
}  // namespace

extern const VornaxDescriptor kType635 = {
    635,
    "heat_exchangers",
    "Steam-to-steam heat exchanger",
    "Exchanges heat between two water or steam streams in any phase at a requested "
    "effectiveness, cut back until every temperature difference that matters meets the pinch.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

enum class Region { Subcooled, TwoPhase, Superheated };

// The temperature differences a pass may check, in the order they run.
enum Check : unsigned {
  kHotEnd = 1u << 0,              // hot inlet, cold outlet
  kColdEnd = 1u << 1,             // hot outlet, cold inlet
  kHotSaturatedLiquid = 1u << 2,  // where the hot stream reaches saturated liquid
  kColdSaturatedLiquid = 1u << 3,
  kHotSaturatedVapour = 1u << 4,
  kColdSaturatedVapour = 1u << 5,
  kOutletEnd = 1u << 6,  // both outlets, parallel flow
};

// The counterflow table: checks by the cold stream's regions (rows) and the hot stream's regions
// (columns), each inlet -> outlet. A stream that would gain (hot) or lose (cold) a region selects
// none. The hot stream two-phase at both ends with a cold stream from subcooled to superheated
// takes the hot end, like the rest of its column: the hot stream is isothermal there, so the cold
// outlet is the binding point.
constexpr unsigned HE = kHotEnd, CE = kColdEnd, HL = kHotSaturatedLiquid, CL = kColdSaturatedLiquid,
                   HV = kHotSaturatedVapour, CV = kColdSaturatedVapour;
struct Pairing {
  Region in, out;
};
constexpr Pairing kColdRows[] = {
    {Region::Subcooled, Region::Superheated}, {Region::Subcooled, Region::TwoPhase},
    {Region::Subcooled, Region::Subcooled},   {Region::TwoPhase, Region::Superheated},
    {Region::TwoPhase, Region::TwoPhase},     {Region::Superheated, Region::Superheated},
};
constexpr Pairing kHotColumns[] = {
    {Region::Superheated, Region::Subcooled},   {Region::Superheated, Region::TwoPhase},
    {Region::Superheated, Region::Superheated}, {Region::TwoPhase, Region::Subcooled},
    {Region::TwoPhase, Region::TwoPhase},       {Region::Subcooled, Region::Subcooled},
};
constexpr unsigned kCounterflowChecks[6][6] = {
    {HE | CE | HL | CL | HV | CV, HE | CE | CL | HV | CV, HE | CE | CL, HE | CE | HL | CL | CV, HE,
     HE | CE | CL},
    {HE | CE | HL | CL, HE | HV, CE | CL, HE | CE | CL, HE, CE | CL},
    {HE | CE | HV, HE | HV, HE | CE, HE | CE, HE, HE | CE},
    {HE | CE | HL | HV | CV, HE | HV | CV, HE | CE, HE | CE | HL | CV, HE, HE | CE},
    {CE, CE, CE, CE, CE, CE},
    {HE | CE | HV, HE | HV, HE | CE, HE | CE, HE, HE | CE},
};

constexpr int indexOf(const Pairing (&pairings)[6], Region in, Region out) {
  for (int i = 0; i < 6; ++i) {
    if (pairings[i].in == in && pairings[i].out == out) return i;
  }
  return -1;
}

unsigned counterflowChecks(Region coldIn, Region coldOut, Region hotIn, Region hotOut) {
  const int row = indexOf(kColdRows, coldIn, coldOut);
  const int column = indexOf(kHotColumns, hotIn, hotOut);
  if (row < 0 || column < 0) return 0;
  return kCounterflowChecks[row][column];
}

// Saturated liquid and vapour at one stream's pressure.
struct Saturation {
  double tLiquid_C = 0.0, hLiquid_kJkg = 0.0;
  double tVapour_C = 0.0, hVapour_kJkg = 0.0;
};

Region regionOf(double h_kJkg, const Saturation& s) {
  if (h_kJkg > s.hVapour_kJkg) return Region::Superheated;
  if (h_kJkg < s.hLiquid_kJkg) return Region::Subcooled;
  return Region::TwoPhase;
}

// One stream: its flow, inlet and outlet states and saturation.
struct Stream {
  double flow_kgh = 0.0;
  SteamState in, out;
  Saturation saturation;
  // Water at 0 °C at the stream's pressure, once a pass has asked for it in this call.
  bool freezingKnown = false;
  double hFreezing_kJkg = 0.0;
};

struct Type635 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double pinch_K = 0.0;
  int configuration = 1;
  double inputs[11] = {};
  Stream hot, cold;
  double hLimit_kJkg = 0.0;
  SteamVector steam;

  void declare() { vx::declare(kType635); }

  void readParameters() {
    pinch_K = parameter(1);
    configuration = truncatePlusTenth(parameter(2));
  }

  void startTime() {
    readParameters();
    if (pinch_K < 0.0) badParameter(1, kNegativePinch);
    if (configuration < 1) badParameter(2, kConfigurationBelow);
    if (configuration > 2) badParameter(2, kConfigurationAbove);
    for (int i : {1, 3, 4, 5, 7, 8}) setOutput(i, input(i));
    for (int i : {2, 6, 9, 10}) setOutput(i, 0.0);
  }

  void readInputs() {
    for (int i = 1; i <= 11; ++i) inputs[i - 1] = input(i);
  }
  double in(int i) const { return inputs[i - 1]; }

  void checkInputs() {
    if (in(2) < 0.0) badInput(2, kNegativeHotFlow);
    if (in(3) <= 0.0) badInput(3, kBadHotPressure);
    if (in(4) <= 0.0) badInput(4, kBadHotEnthalpy);
    if (in(6) < 0.0) badInput(6, kNegativeColdFlow);
    if (in(7) <= 0.0) badInput(7, kBadColdPressure);
    if (in(8) <= 0.0) badInput(8, kBadColdEnthalpy);
    if (in(11) < 0.0) badInput(11, kEffectivenessBelow);
    if (in(11) > 1.0) badInput(11, kEffectivenessAbove);
  }

  void compute() {
    hot.flow_kgh = in(2);
    cold.flow_kgh = in(6);
    const double requested = in(11);
    hot.freezingKnown = false;
    if (!(hot.flow_kgh > 0.0) || !(cold.flow_kgh > 0.0)) {
      hot.in = {in(1), in(3) / 1000.0, in(4), 0.0};
      cold.in = {in(5), in(7) / 1000.0, in(8), 0.0};
      return writeOff(requested);
    }
    if (!steam.fromPressureEnthalpy(in(3) / 1000.0, in(4), hot.in)) return;
    if (!steam.fromPressureEnthalpy(in(7) / 1000.0, in(8), cold.in)) return;
    if (!coldLimit()) return;
    if (!saturation(hot) || !saturation(cold)) return;
    search(requested);
  }

  // The cold stream heated to the hot inlet temperature; exactly at the cold side's saturation
  // temperature that is saturated vapour.
  bool coldLimit() {
    SteamState limit;
    if (!steam.fromTemperaturePressure(hot.in.t_C, cold.in.p_MPa, limit)) return false;
    hLimit_kJkg = limit.h_kJkg;
    if (limit.quality >= 0.0 && limit.quality <= 1.0) {
      if (!steam.saturatedAtPressure(cold.in.p_MPa, 1.0, limit)) return false;
      hLimit_kJkg = limit.h_kJkg;
    }
    return true;
  }

  bool saturation(Stream& s) {
    SteamState liquid, vapour;
    if (!steam.saturatedAtPressure(s.in.p_MPa, 0.0, liquid)) return false;
    if (!steam.saturatedAtPressure(s.in.p_MPa, 1.0, vapour)) return false;
    s.saturation = {liquid.t_C, liquid.h_kJkg, vapour.t_C, vapour.h_kJkg};
    return true;
  }

  // What one pass of the search found.
  enum class Pass { Off, Fails, Passes, PropertyFailure };

  // The effectiveness search. Between refinements the effectiveness only falls, never below the
  // floor, and the step is refined at most twice (0.1, 0.01, 0.001), so the search ends.
  void search(double effectiveness) {
    double step = kFirstStep;
    bool backing = false;
    bool atFloorBySearch = false;
    double lastRejected = effectiveness;
    auto lower = [&] {
      const double next = effectiveness - step;
      atFloorBySearch = !(next > kFloor);
      effectiveness = std::max(kFloor, next);
    };
    for (;;) {
      double heat_kJh = 0.0;
      const Pass pass = tryEffectiveness(effectiveness, heat_kJh);
      if (pass == Pass::PropertyFailure) return;
      if (pass == Pass::Off) return writeOff(effectiveness);
      if (pass == Pass::Fails) {
        if (backing && (atFloorBySearch || effectiveness <= kFloor)) {
          return writeOff(effectiveness);
        }
        lastRejected = effectiveness;
        lower();
        backing = true;
        continue;
      }
      if (backing && step > kFinalStep) {
        // Back to the last rejected value and one finer step below it. From the floor, one step
        // up would overshoot the rejected value (and could pass the requested one): go back to
        // the rejected value itself.
        const double back = atFloorBySearch ? lastRejected : effectiveness + step;
        const double next = back - step / 10.0;
        atFloorBySearch = !(next > kFloor);
        effectiveness = std::max(kFloor, next);
        step /= 10.0;
        backing = false;
        continue;
      }
      return writeOutputs(heat_kJh, effectiveness);
    }
  }

  // One pass at `effectiveness`: the heat (limited by inputs 9 and 10, which lower the
  // effectiveness to Q / Q_ref), the outlets and the checks their regions call for.
  Pass tryEffectiveness(double& effectiveness, double& heat_kJh) {
    const double reference_kJh = cold.flow_kgh * (hLimit_kJkg - cold.in.h_kJkg);
    heat_kJh = effectiveness * reference_kJh;
    if (in(9) > 0.0) heat_kJh = std::min(heat_kJh, hot.flow_kgh * (hot.in.h_kJkg - in(9)));
    if (in(10) > 0.0) heat_kJh = std::min(heat_kJh, cold.flow_kgh * (in(10) - cold.in.h_kJkg));
    // A cold inlet already at the limit gives no reference heat: off, with effectiveness 0.
    effectiveness = reference_kJh != 0.0 ? heat_kJh / reference_kJh : 0.0;
    if (!(heat_kJh > 0.0) || !(hot.in.t_C - cold.in.t_C > pinch_K)) return Pass::Off;

    const double hotOutlet_kJkg = hot.in.h_kJkg - heat_kJh / hot.flow_kgh;
    bool belowFreezing = false;
    if (!hotOutletBelowFreezing(hotOutlet_kJkg, belowFreezing)) return Pass::PropertyFailure;
    if (belowFreezing) return Pass::Fails;
    if (!steam.fromPressureEnthalpy(hot.in.p_MPa, hotOutlet_kJkg, hot.out) ||
        !steam.fromPressureEnthalpy(cold.in.p_MPa, cold.in.h_kJkg + heat_kJh / cold.flow_kgh,
                                    cold.out)) {
      return Pass::PropertyFailure;
    }
    unsigned checks = kOutletEnd;
    if (configuration <= 1) {
      checks = counterflowChecks(
          regionOf(cold.in.h_kJkg, cold.saturation), regionOf(cold.out.h_kJkg, cold.saturation),
          regionOf(hot.in.h_kJkg, hot.saturation), regionOf(hot.out.h_kJkg, hot.saturation));
    }
    bool fails = false;
    for (unsigned check = kHotEnd; check <= kOutletEnd; check <<= 1) {
      if (!(checks & check)) continue;
      double difference_K = 0.0;
      if (!temperatureDifference(static_cast<Check>(check), difference_K)) {
        return Pass::PropertyFailure;
      }
      if (difference_K < pinch_K - kRoundTrip_K) fails = true;
    }
    return fails ? Pass::Fails : Pass::Passes;
  }

  // The heat follows from the cold stream alone, so a small hot stream can be asked for more than
  // it holds: its outlet would lie below 0 °C, where the properties end. Such an outlet is colder
  // than any cold inlet, so the pass fails by its pinch and the search cuts back, as it would if
  // the properties reached there.
  bool hotOutletBelowFreezing(double h_kJkg, bool& below) {
    below = false;
    if (!(h_kJkg < kAboveFreezingAtAnyPressure_kJkg)) return true;
    if (!hot.freezingKnown) {
      SteamState freezing;
      if (!steam.fromTemperaturePressure(0.0, hot.in.p_MPa, freezing)) return false;
      hot.hFreezing_kJkg = freezing.h_kJkg;
      hot.freezingKnown = true;
    }
    below = h_kJkg < hot.hFreezing_kJkg;
    return true;
  }

  // The difference that must be at least the pinch. At an inner point one stream is saturated;
  // the other's enthalpy there follows from the balance over the part between that point and one
  // end, its temperature from the properties at its own pressure.
  bool temperatureDifference(Check check, double& difference_K) {
    const double mh = hot.flow_kgh, mc = cold.flow_kgh;
    const Saturation& h = hot.saturation;
    const Saturation& c = cold.saturation;
    switch (check) {
      case kHotEnd:
        difference_K = hot.in.t_C - cold.out.t_C;
        return true;
      case kColdEnd:
        difference_K = hot.out.t_C - cold.in.t_C;
        return true;
      case kOutletEnd:
        difference_K = hot.out.t_C - cold.out.t_C;
        return true;
      case kHotSaturatedLiquid:
        return otherStream(cold, cold.in.h_kJkg + mh * (h.hLiquid_kJkg - hot.out.h_kJkg) / mc,
                           h.tLiquid_C, -1.0, difference_K);
      case kColdSaturatedLiquid:
        return otherStream(hot, hot.out.h_kJkg + mc * (c.hLiquid_kJkg - cold.in.h_kJkg) / mh,
                           c.tLiquid_C, 1.0, difference_K);
      case kHotSaturatedVapour:
        return otherStream(cold, cold.out.h_kJkg - mh * (hot.in.h_kJkg - h.hVapour_kJkg) / mc,
                           h.tVapour_C, -1.0, difference_K);
      case kColdSaturatedVapour:
        return otherStream(hot, hot.in.h_kJkg - mc * (cold.out.h_kJkg - c.hVapour_kJkg) / mh,
                           c.tVapour_C, 1.0, difference_K);
    }
    return true;
  }

  // T* of `other` at enthalpy h*; the difference is sign (T* - T_saturated), so that the hot
  // side's temperature comes first.
  bool otherStream(const Stream& other, double h_kJkg, double tSaturated_C, double sign,
                   double& difference_K) {
    SteamState point;
    if (!steam.fromPressureEnthalpy(other.in.p_MPa, h_kJkg, point)) return false;
    difference_K = sign * (point.t_C - tSaturated_C);
    return true;
  }

  void writeOff(double effectiveness) {
    hot.out = hot.in;
    cold.out = cold.in;
    writeOutputs(0.0, effectiveness);
  }

  void writeOutputs(double heat_kJh, double effectiveness) {
    setOutput(1, hot.out.t_C);
    setOutput(2, std::max(0.0, hot.flow_kgh));
    setOutput(3, hot.in.p_MPa * 1000.0);
    setOutput(4, hot.out.h_kJkg);
    setOutput(5, cold.out.t_C);
    setOutput(6, std::max(0.0, cold.flow_kgh));
    setOutput(7, cold.in.p_MPa * 1000.0);
    setOutput(8, cold.out.h_kJkg);
    setOutput(9, heat_kJh);
    setOutput(10, effectiveness);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(635, vx::components::Type635)
