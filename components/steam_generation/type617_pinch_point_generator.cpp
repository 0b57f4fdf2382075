// Pinch-point steam generator: a water stream is raised to a set superheat above its saturation
// temperature by a source fluid of constant specific heat (a hot liquid or gas), Q = m_s (h_t -
// h_in), and the heat is then cut back wherever the temperature difference between the fluids
// would fall below the pinch-point difference. Configuration 1 is counterflow, with hot-end,
// start-of-evaporation and cold-end corrections chosen by the inlet and outlet regions;
// configuration 2 is parallel flow, where the steam outlet enthalpy is searched downwards until
// the outlets stand the pinch apart. Both flows pass through unchanged.
#include <algorithm>

#include "components/steam_generation/pinch_generator.h"
#include "components/common/start_outputs.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"pinch_point_difference", "DT1", "Smallest temperature difference between the fluids"},
    {"source_specific_heat", "DM1", "Specific heat of the source fluid, kJ/(kg K)"},
    {"superheat", "DT1", "Degrees of superheat of the steam leaving"},
    {"configuration", "DM1", "1: counterflow; 2: parallel flow"},
};
constexpr const char* kNegativePinch =
    "The pinchpoint temperature difference cannot be less than 0.";
constexpr const char* kBadSpecificHeat =
    "The specific heat of the source fluid must be greater than 0.";
constexpr const char* kNegativeSuperheat = "The degrees of superheat cannot be less than 0.";
constexpr const char* kConfigurationTooSmall =
    "The heat exchanger configuration cannot be less than 1.";
constexpr const char* kConfigurationTooLarge =
    "The heat exchanger configuration cannot be greater than 2.";
constexpr pinch::InletMessages kInletMessages = {
    "The steam inlet pressure must be greater than 0.",
    "The steam inlet enthalpy must be greater than 0."};

// The target is at least this far above saturation, so that it is always superheated vapour.
constexpr double kMinimumSuperheat_K = 0.001;
}  // namespace

extern const VornaxDescriptor kType617 = {
    617,
    "steam_generation",
    "Pinch-point steam generator",
    "Raises steam to a set superheat with the heat of a source fluid, cut back wherever the "
    "fluids would come closer than a pinch-point difference.",
    fixed(kParameters),
    pinch::firstOf(pinch::kGeneratorInputs, 6),
    fixed(pinch::kGeneratorOutputs),
    0};

namespace {

using pinch::Solution;
using pinch::State;

struct Type617 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double pinch_K = 0.0;
  double sourceCp_kJkgK = 0.0;
  double superheat_K = 0.0;
  int configuration = pinch::kCounterflow;
  pinch::StreamInputs in;
  pinch::SteamTable steam;

  void declare() { vx::declare(kType617); }

  void readParameters() {
    pinch_K = parameter(1);
    sourceCp_kJkgK = parameter(2);
    superheat_K = parameter(3);
    configuration = truncatePlusTenth(parameter(4));
  }

  void startTime() {
    readParameters();
    if (pinch_K < 0.0) badParameter(1, kNegativePinch);
    if (sourceCp_kJkgK <= 0.0) badParameter(2, kBadSpecificHeat);
    if (superheat_K < 0.0) badParameter(3, kNegativeSuperheat);
    if (configuration < 1) badParameter(4, kConfigurationTooSmall);
    if (configuration > 2) badParameter(4, kConfigurationTooLarge);
    startFluidAndWaterOutputs();
  }

  void readInputs() { in.read(); }
  void checkInputs() { pinch::checkStreamInputs(in, kInletMessages); }

  void compute() {
    if (!(in.steamFlow_kgh > 0.0) || !(in.sourceFlow_kgh > 0.0)) {
      return writeOff(in.tWaterIn_C, in.pInlet_kPa / 1000.0, in.hInlet_kJkg);
    }
    State inlet, liquid, target;
    if (!steam.fromPressureEnthalpy(in.pInlet_kPa / 1000.0, in.hInlet_kJkg, inlet)) return;
    if (!steam.saturation(inlet.p_MPa, liquid)) return;
    const double tTarget_C = liquid.t_C + std::max(kMinimumSuperheat_K, superheat_K);
    if (!steam.fromTemperaturePressure(tTarget_C, liquid.p_MPa, target)) return;
    if (inlet.h_kJkg > target.h_kJkg || !(in.tSourceIn_C - inlet.t_C > pinch_K)) {
      return writeOff(inlet.t_C, inlet.p_MPa, inlet.h_kJkg);
    }

    const pinch::Exchanger x(pinch_K, sourceCp_kJkgK, in, inlet, liquid);
    Solution s;
    s.heat_kJh = in.steamFlow_kgh * (target.h_kJkg - inlet.h_kJkg);
    s.tSourceOut_C = x.sourceOutletAfter(s.heat_kJh);
    s.outlet = {target.t_C, liquid.p_MPa, target.h_kJkg, target.quality};

    if (configuration == pinch::kCounterflow) {
      const pinch::Zones zones =
          pinch::counterflowZones(pinch::regionOf(inlet.quality), pinch::regionOf(target.quality));
      if (zones == pinch::Zones::Unhandled) {
        return writeOff(inlet.t_C, liquid.p_MPa, inlet.h_kJkg);
      }
      if (!correctCounterflow(x, zones, s)) return;
    } else if (!pinch::searchParallelFlow(x, steam, s)) {
      return;
    }
    pinch::writeOutputs(s, in.sourceFlow_kgh, in.steamFlow_kgh);
  }

  // Each correction tests its difference with the values the earlier ones left, and changes
  // nothing when the difference is at least the pinch.
  bool correctCounterflow(const pinch::Exchanger& x, pinch::Zones zones, Solution& s) {
    if (zones != pinch::Zones::Evaporating && !(pinch::hotEndDifference(x, s) >= pinch_K) &&
        !pinch::correctHotEnd(x, steam, s)) {
      return false;
    }
    if (zones == pinch::Zones::Boiling && !(pinch::evaporationStartDifference(x, s) >= pinch_K) &&
        evaporationIsPossible(x) && !pinch::correctEvaporationStart(x, steam, s)) {
      return false;
    }
    if (!(pinch::coldEndDifference(x, s) >= pinch_K) && !pinch::correctColdEnd(x, steam, s)) {
      return false;
    }
    return true;
  }

  // A source that would have to leave at or above its inlet temperature to stand the pinch above
  // saturation cannot evaporate anything: the water stays liquid, and the correction, which would
  // give a negative heat (the water cooled by a hotter source), is not made.
  static bool evaporationIsPossible(const pinch::Exchanger& x) {
    return pinch::evaporationStartSourceOutlet(x) < x.tSourceIn_C;
  }

  void writeOff(double tWaterIn_C, double p_MPa, double hInlet_kJkg) {
    pinch::writeOffState(in, tWaterIn_C, p_MPa, hInlet_kJkg);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(617, vx::components::Type617)
