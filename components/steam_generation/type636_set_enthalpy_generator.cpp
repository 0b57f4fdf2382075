// Steam generator with a set outlet enthalpy: the pinch-point steam generator (TYPE617) driven to
// a desired outlet enthalpy given as an input instead of a superheat. Counterflow is more
// thorough for subcooled water: a start-of-evaporation correction that the source cannot make
// (it would have to leave at or above its inlet temperature, or its inlet lies within the pinch
// of saturation) forces the cold-end correction, and a hot end spoiled by the cold-end
// correction is corrected once more. Afterwards every temperature difference the case used is
// tested against the pinch, with a warning when one still falls short.
#include <algorithm>
#include <array>
#include <cstddef>

#include "components/common/start_outputs.h"
#include "components/steam_generation/pinch_generator.h"

namespace vx::components {

namespace {
constexpr const char* kBadSpecificHeat = "The source fluid specific heat cannot be negative.";

// Where users report an unfeasible solution.
constexpr char kSupportContact[] = "support@vornax.example";

template <std::size_t A, std::size_t B>
constexpr std::array<char, A + B - 2> joined(const char (&a)[A], const char (&b)[B]) {
  std::array<char, A + B - 2> text{};
  for (std::size_t i = 0; i + 1 < A; ++i) text[i] = a[i];
  for (std::size_t i = 0; i + 1 < B; ++i) text[A - 1 + i] = b[i];
  return text;
}
constexpr auto kUnfeasibleText = joined(
    "Unfeasible outlet solution found.  Please contact ZALT and report the inputs that caused "
    "this problem: ",
    kSupportContact);

// A difference the case does not constrain, and the mark of an impossible start-of-evaporation
// correction (below any pinch, so that the cold-end correction follows).
constexpr double kNoConstraint_K = 9999.0;
constexpr double kImpossible_K = -99.0;
// A difference may fall this far below the pinch before the solution counts as unfeasible.
constexpr double kFeasibilityTolerance_K = 0.001;
}  // namespace

extern const VornaxDescriptor kType636 = {
    636,
    "steam_generation",
    "Steam generator with set outlet enthalpy",
    "Raises steam to a desired outlet enthalpy with the heat of a source fluid, cut back "
    "wherever the fluids would come closer than a pinch-point difference, and warns when the "
    "result still violates the pinch.",
    fixed(pinch::kModeParameters),
    fixed(pinch::kGeneratorInputs),
    fixed(pinch::kGeneratorOutputs),
    0};

namespace {

using pinch::Exchanger;
using pinch::Solution;
using pinch::State;

// The differences the feasibility test looks at; those a case does not compute keep 9999.
struct Differences {
  double d[3] = {kNoConstraint_K, kNoConstraint_K, kNoConstraint_K};

  bool violate(double pinch_K) const {
    return std::any_of(std::begin(d), std::end(d),
                       [&](double v) { return v < pinch_K - kFeasibilityTolerance_K; });
  }
};

struct Type636 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  pinch::ModeParameters parameters;
  pinch::DesiredEnthalpyInputs in;
  pinch::SteamTable steam;

  void declare() { vx::declare(kType636); }
  void readParameters() { parameters.read(); }

  void startTime() {
    readParameters();
    parameters.check(kBadSpecificHeat);
    startFluidAndWaterOutputs();
  }

  void readInputs() { in.read(); }
  void checkInputs() { in.check(); }

  void compute() {
    const double pinch_K = parameters.pinch_K;
    State inlet, liquid, desired;
    if (!steam.fromPressureEnthalpy(in.pInlet_kPa / 1000.0, in.hInlet_kJkg, inlet)) return;
    if (!(in.steamFlow_kgh > 0.0) || !(in.sourceFlow_kgh > 0.0)) return writeOff(inlet, inlet);
    if (!pinch::desiredStates(steam, inlet, in.hDesired_kJkg, liquid, desired)) return;
    if (inlet.h_kJkg > desired.h_kJkg || !(in.tSourceIn_C - inlet.t_C > pinch_K)) {
      return writeOff(inlet, inlet);
    }

    const Exchanger x(pinch_K, parameters.sourceCp_kJkgK, in, inlet, liquid);
    Solution s;
    s.heat_kJh = in.steamFlow_kgh * (desired.h_kJkg - inlet.h_kJkg);
    s.tSourceOut_C = x.sourceOutletAfter(s.heat_kJh);
    s.outlet = {desired.t_C, liquid.p_MPa, desired.h_kJkg, desired.quality};

    Differences differences;
    if (parameters.configuration == pinch::kCounterflow) {
      const pinch::Zones zones =
          pinch::counterflowZones(pinch::regionOf(inlet.quality), pinch::regionOf(desired.quality));
      if (zones == pinch::Zones::Unhandled) return writeOff(inlet, liquid);
      if (!correctCounterflow(x, zones, s, differences)) return;
    } else {
      if (!pinch::searchParallelFlow(x, steam, s)) return;
      differences.d[0] = s.tSourceOut_C - s.outlet.t_C;
    }
    if (differences.violate(pinch_K)) {
      message(call, {kUnfeasibleText.data(), kUnfeasibleText.size()}, kWarningLower);
    }
    pinch::writeOutputs(s, in.sourceFlow_kgh, in.steamFlow_kgh);
  }

  // The corrections of each case, with its differences recomputed after every one.
  bool correctCounterflow(const Exchanger& x, pinch::Zones zones, Solution& s, Differences& d) {
    switch (zones) {
      case pinch::Zones::Sensible:
        return correctSensible(x, s, d);
      case pinch::Zones::Evaporating:
        return correctEvaporating(x, s, d);
      case pinch::Zones::Boiling:
        return correctBoiling(x, s, d);
      case pinch::Zones::Unhandled:
        break;
    }
    return true;
  }

  // d1 hot end, d2 cold end.
  bool correctSensible(const Exchanger& x, Solution& s, Differences& d) {
    auto update = [&] {
      d.d[0] = pinch::hotEndDifference(x, s);
      d.d[1] = pinch::coldEndDifference(x, s);
    };
    update();
    if (d.d[0] < x.pinch_K) {
      if (!pinch::correctHotEnd(x, steam, s)) return false;
      update();
    }
    if (d.d[1] < x.pinch_K) {
      if (!pinch::correctColdEnd(x, steam, s)) return false;
      update();
    }
    return true;
  }

  // d1 cold end only.
  bool correctEvaporating(const Exchanger& x, Solution& s, Differences& d) {
    d.d[0] = pinch::coldEndDifference(x, s);
    if (d.d[0] < x.pinch_K) {
      if (!pinch::correctColdEnd(x, steam, s)) return false;
      d.d[0] = pinch::coldEndDifference(x, s);
    }
    return true;
  }

  // d1 hot end, d2 start of evaporation, d3 cold end. After an impossible start of evaporation
  // the cold-end correction is forced, and its heat is held at the desired duty: a strong source
  // would otherwise drive the water far beyond the desired state, out of the property range.
  bool correctBoiling(const Exchanger& x, Solution& s, Differences& d) {
    const Solution desired = s;
    bool forced = false;
    auto update = [&] {
      d.d[0] = pinch::hotEndDifference(x, s);
      d.d[1] = pinch::evaporationStartDifference(x, s);
      d.d[2] = pinch::coldEndDifference(x, s);
    };
    update();
    if (d.d[0] < x.pinch_K) {
      if (!pinch::correctHotEnd(x, steam, s)) return false;
      update();
    }
    if (d.d[1] < x.pinch_K) {
      if (evaporationIsImpossible(x)) {
        d.d[0] = d.d[1] = d.d[2] = kImpossible_K;
        forced = true;
      } else {
        if (!pinch::correctEvaporationStart(x, steam, s)) return false;
        update();
      }
    }
    if (d.d[2] < x.pinch_K) {
      if (forced && pinch::coldEndHeat(x) > desired.heat_kJh) {
        s = desired;
      } else if (!pinch::correctColdEnd(x, steam, s)) {
        return false;
      }
      update();
      if (d.d[0] < x.pinch_K) {
        if (!pinch::correctHotEnd(x, steam, s)) return false;
        d.d[0] = pinch::hotEndDifference(x, s);
        d.d[1] = kNoConstraint_K;
        d.d[2] = pinch::coldEndDifference(x, s);
      }
    }
    return true;
  }

  static bool evaporationIsImpossible(const Exchanger& x) {
    return pinch::evaporationStartSourceOutlet(x) >= x.tSourceIn_C ||
           x.tSourceIn_C < x.tSat_C + x.pinch_K;
  }

  // Off with the water at its inlet state and the pressure of `pressure` (the inlet pressure, or
  // the saturation pressure once it is known).
  void writeOff(const State& inlet, const State& pressure) {
    pinch::writeOffState(in, inlet.t_C, pressure.p_MPa, inlet.h_kJkg);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(636, vx::components::Type636)
