// The closed feedwater heater at the boundaries of its branches, each tried on both sides: steam
// exactly as rich as the feedwater (idle), exactly as rich as the feedwater's target (the steam
// cannot condense to it: the maximum is drawn) and exactly as rich as its own drain (it gives
// nothing by condensing: none is drawn), and feedwater exactly at its target (idle). Steam at 100
// kPa, feedwater at 1 MPa and 300 kJ/kg, 1000 kg/h, terminal difference 5 K, at most 1000 kg/h of
// steam; the boundary enthalpies come from the kernel's own saturation and (T, p) states, so that
// the inputs sit on them to the bit.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::testing::ScriptedKernel;

constexpr double kMaximumSteam = 1000.0;
constexpr double kFeedEnthalpy = 300.0;

double property(int flag, double first, double second, int wanted) {
  double slots[7] = {};
  int a = 0, b = 0;
  vornax::steam::givenSlots(flag, a, b);
  slots[a] = first;
  slots[b] = second;
  EXPECT_EQ(vornax::steam::evaluate(flag, slots), vornax::steam::Status::Ok);
  return slots[wanted];
}

struct Outcome {
  double steamDrawn, feedOutletEnthalpy, heat, firstPinch, effectiveness;
};

Outcome heat(double steamEnthalpy, double terminal_K = 5.0, double feedEnthalpy = kFeedEnthalpy) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(621, {kMaximumSteam});
  const std::vector<double> inputs = {0.0,    1000.0, 100.0,        steamEnthalpy, 0.0,
                                      1000.0, 1000.0, feedEnthalpy, terminal_K};
  kernel.initialize(unit, inputs);
  kernel.compute(unit, inputs);
  EXPECT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  return {kernel.output(unit, 2), kernel.output(unit, 8), kernel.output(unit, 9),
          kernel.output(unit, 10), kernel.output(unit, 13)};
}

TEST(ClosedHeaterBoundaries, SteamNoRicherThanTheFeedwaterLeavesTheHeaterIdle) {
  const Outcome at = heat(kFeedEnthalpy);
  EXPECT_EQ(at.steamDrawn, 0.0);
  EXPECT_EQ(at.feedOutletEnthalpy, kFeedEnthalpy);
  EXPECT_EQ(at.heat, 0.0);
  // A little richer, it still cannot reach the target by condensing: the maximum is drawn.
  const Outcome above = heat(kFeedEnthalpy + 1.0);
  EXPECT_EQ(above.steamDrawn, kMaximumSteam);
  EXPECT_GT(above.heat, 0.0);
}

TEST(ClosedHeaterBoundaries, SteamExactlyAtTheTargetDrawsTheMaximum) {
  const double tSat = property(25, 0.1, 1.0, 0);
  const double hTarget = property(12, tSat - 5.0, 1.0, 2);
  EXPECT_EQ(heat(hTarget).steamDrawn, kMaximumSteam);
  // Richer than the target but not than its drain (saturated liquid at 100 kPa): it condenses to
  // nothing, so none is drawn, and the feedwater is reported at its target.
  const Outcome above = heat(hTarget + 1.0);
  EXPECT_EQ(above.steamDrawn, 0.0);
  EXPECT_EQ(above.feedOutletEnthalpy, hTarget);
}

TEST(ClosedHeaterBoundaries, SteamExactlyAsRichAsItsDrainDrawsNone) {
  const double tSat = property(25, 0.1, 1.0, 0);
  const double hDrain = property(15, tSat, 0.0, 2);
  const double hTarget = property(12, tSat - 5.0, 1.0, 2);
  const Outcome at = heat(hDrain);
  EXPECT_EQ(at.steamDrawn, 0.0);
  EXPECT_EQ(at.feedOutletEnthalpy, hTarget);
  // Richer than its drain it condenses: the flow the feedwater's heat needs, at most the maximum.
  const Outcome above = heat(hDrain + 100.0);
  EXPECT_NEAR(above.steamDrawn, 1000.0 * (hTarget - kFeedEnthalpy) / 100.0, 1e-6);
}

// A terminal difference that puts the target exactly at the feedwater inlet temperature leaves
// nothing to do: idle, with no pinch points; half a kelvin less and the steam heats it.
TEST(ClosedHeaterBoundaries, FeedwaterExactlyAtItsTargetLeavesTheHeaterIdle) {
  const double tSat = property(25, 0.1, 1.0, 0);
  const double tFeed = property(23, 1.0, kFeedEnthalpy, 0);
  const double hSteam = 2700.0;
  const Outcome at = heat(hSteam, tSat - tFeed);
  EXPECT_EQ(at.steamDrawn, 0.0);
  EXPECT_EQ(at.heat, 0.0);
  EXPECT_EQ(at.firstPinch, 0.0);
  const Outcome below = heat(hSteam, tSat - tFeed - 0.5);
  EXPECT_GT(below.steamDrawn, 0.0);
  EXPECT_NEAR(below.firstPinch, tSat - tFeed, 1e-9) << "saturated drain against the inlet";
}

// A negative terminal difference puts the target above the steam's saturation temperature: the
// effectiveness (T_t - T_c) / (T_sat - T_c) is capped at exactly 1, and a feedwater already at
// or above T_sat (h(1 MPa, 100.5 °C) from python3-iapws, T_sat(100 kPa) = 99.606 °C) counts as
// fully effective.
TEST(ClosedHeaterBoundaries, ANegativeTerminalDifferenceCapsTheEffectivenessAtOne) {
  for (const double hFeed : {kFeedEnthalpy, 421.881598727427}) {
    const Outcome o = heat(2700.0, -2.0, hFeed);
    EXPECT_GT(o.heat, 0.0) << "feedwater at " << hFeed;
    EXPECT_EQ(o.effectiveness, 1.0) << "feedwater at " << hFeed;
  }
}

}  // namespace
