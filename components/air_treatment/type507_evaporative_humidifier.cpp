// Evaporative humidifier controlled to a relative humidity: the sibling of the evaporative cooler
// that, instead of a saturation efficiency, takes a desired outlet relative humidity and moves
// the air down its wet-bulb line in steps of 0.005 K until it reaches that humidity. It runs only
// when the air, after its pressure drop, is drier than desired.
//
// Hot dry air taken to saturation would walk tens of thousands of steps, one psychrometric call
// each. The steps are bisected instead: the k-th temperature of the walk is found exactly as the
// walk's repeated subtraction leaves it (repeated_steps.h), and the relative humidity rises as the
// air moves down its wet-bulb line, so the first step that reaches the desired humidity is found
// in some 17 calls. The answer is the walk's, bit for bit (the tests keep the walk to compare).
#include <cmath>

#include "components/air_treatment/evaporative_air.h"
#include "components/air_treatment/repeated_steps.h"

namespace vx::components {

namespace {
constexpr auto kInputs = air::evaporativeInputs(
    {"desired_relative_humidity", "PC1", "Desired outlet relative humidity, %"});

constexpr const char* kNegativeDesired = "The desired outlet relative humidity is negative.";
constexpr const char* kDesiredAboveHundred =
    "The desired outlet relative humidity is greater than 100.";
constexpr double kStep_K = 0.005;
}  // namespace

extern const VornaxDescriptor kType507 = {
    507,
    "air_treatment",
    "Evaporative humidifier controlled to a relative humidity",
    "Evaporative humidifier: the air moves down its wet-bulb line in 0.005 K steps until it "
    "reaches the desired relative humidity, with a pressure drop and a parasitic power.",
    fixed(air::kEvaporativeParameters),
    air::fixedArray(kInputs),
    fixed(air::kEvaporativeOutputs),
    0};

namespace {

struct Type507 : air::EvaporativeDevice {
  void declare() { vx::declare(kType507); }

  double desiredHumidity() const { return eighth / 100.0; }

  void checkInputs() const {
    checkCommonInputs();
    if (desiredHumidity() < 0.0) badInput(8, kNegativeDesired);
    if (desiredHumidity() > 1.0) badInput(8, kDesiredAboveHundred);
  }

  void compute() {
    if (!inletState() || !unchangedOutlet()) return;
    const air::MoistAirState unchanged = psy.state();
    // A value that is not a number in any of these tests lets it run.
    const bool running =
        !(control < 0.5) && !(flow <= 0.0) && !(unchanged.relativeHumidity >= desiredHumidity());
    if (!running) return writeOutputs(unchanged, false);
    if (!humidify()) return;
    writeOutputs(psy.state(), true);
  }

  // Steps down the wet-bulb line until the relative humidity reaches the desired one. At and
  // below the wet bulb the air is saturated, so the steps end there at the latest; they are bounded
  // besides, one step past the wet bulb, for a desired humidity that is not a number. The state
  // left in `psy` is that of the step where the walk stops.
  bool humidify() {
    const long bound = static_cast<long>(std::ceil((inlet.dryBulb - inlet.wetBulb) / kStep_K)) + 2;
    const long last = firstStepBelow(inlet.wetBulb - kStep_K, bound);
    bool reached = false;
    if (!reachesAt(0, reached)) return false;
    if (reached || last == 0) return true;
    if (!reachesAt(last, reached)) return false;
    if (!reached) return true;
    // The humidity is short of the desired one at `below` and reaches it at `above`.
    long below = 0, above = last;
    while (above - below > 1) {
      const long middle = below + (above - below) / 2;
      if (!reachesAt(middle, reached)) return false;
      (reached ? above : below) = middle;
    }
    return reachesAt(above, reached);
  }

  double temperatureAt(long step) const {
    return air::afterRepeatedSteps(inlet.dryBulb, kStep_K, step);
  }

  // The air at step `step` of the walk, left in `psy`; `reached` whether it is as humid as desired.
  bool reachesAt(long step, bool& reached) {
    if (!psy.fromDryBulbAndWetBulb(call, kPlainSwitches, pOut, temperatureAt(step), inlet.wetBulb))
      return false;
    reached = psy.state().relativeHumidity >= desiredHumidity();
    return true;
  }

  // The first step whose temperature is below `limit`, or `bound` when none before it is (never
  // more than `bound`).
  long firstStepBelow(double limit, long bound) const {
    if (!(temperatureAt(bound) < limit)) return bound;
    long above = -1, below = bound;  // temperatureAt(above) >= limit > temperatureAt(below)
    while (below - above > 1) {
      const long middle = above + (below - above) / 2;
      (temperatureAt(middle) < limit ? below : above) = middle;
    }
    return below;
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(507, vx::components::Type507)
