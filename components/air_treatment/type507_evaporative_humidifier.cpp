// Evaporative humidifier controlled to a relative humidity: the sibling of the evaporative cooler
// that, instead of a saturation efficiency, takes a desired outlet relative humidity and moves
// the air down its wet-bulb line in steps of 0.005 K until it reaches that humidity. It runs only
// when the air, after its pressure drop, is drier than desired.
#include <cmath>

#include "components/air_treatment/evaporative_air.h"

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
  // below the wet bulb the air is saturated, so the loop ends there at the latest; it is bounded
  // besides, one step past the wet bulb, for a desired humidity that is not a number.
  bool humidify() {
    double t = inlet.dryBulb;
    double wetBulb = inlet.wetBulb;
    const int steps = static_cast<int>(std::ceil((inlet.dryBulb - inlet.wetBulb) / kStep_K)) + 2;
    for (int step = 0;; ++step) {
      if (!psy.fromDryBulbAndWetBulb(call, kPlainSwitches, pOut, t, wetBulb)) return false;
      const air::MoistAirState s = psy.state();
      wetBulb = s.wetBulb;
      const bool reached = s.relativeHumidity >= desiredHumidity();
      if (reached || step >= steps || t < inlet.wetBulb - kStep_K) return true;
      t -= kStep_K;
    }
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(507, vx::components::Type507)
