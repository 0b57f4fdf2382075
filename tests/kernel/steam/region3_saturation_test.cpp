// Saturated states of region 3 and the meeting of regions 1, 2 and 3 on the saturation line. Above
// 623.15 K the saturated liquid and vapour are the two roots of p_3(ρ, T_s(p)) = p of the region-3
// equation. The service starts them from a table and finishes them with one step; here each answer
// of flag 25 must be such a root to the rounding of double arithmetic (one more Newton step on the
// equation moves it by no more), carrying the enthalpy and entropy of the equation at that root,
// over the whole line up to its top at 22.06398 MPa. Single-phase states take h_f and h_g for their
// quality alone from that table; their quality must be the one that flag 25's h_f and h_g give. At
// 623.15 K itself the state must not depend on whether the line is reached at the temperature
// (flag 15) or at the pressure (flag 25).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "kernel/steam/region3.h"
#include "kernel/steam/steam.h"

namespace vornax::steam {
namespace {

struct State {
  double T_C, p_MPa, h, s, x, v;
};

State at(int flag, int first, double a, int second, double b) {
  double slots[7] = {0, 0, 0, 0, 0, 0, 0};
  slots[first] = a;
  slots[second] = b;
  EXPECT_EQ(evaluate(flag, slots), Status::Ok) << "flag " << flag << " (" << a << ", " << b << ")";
  return {slots[0], slots[1], slots[2], slots[3], slots[4], slots[5]};
}
State saturated(double p_MPa, double x) {
  return at(25, 1, p_MPa, 4, x);
}

double relative(double a, double b) {
  return std::fabs(a - b) / std::fabs(b);
}

constexpr double kPsat623_MPa = 16.529164252604478;  // p_s(623.15 K), IAPWS-IF97 Eq. (30)
constexpr double kTopOfTheLine_MPa = 22.06398;
// The rounding noise of p_3 itself, a sum of 40 terms that cancel: about 1e-12 relative. A root
// cannot be closer than that; one missed step of 1e-11 in the density (the table's error) would
// leave a residual ten to a hundred times larger on the liquid side.
constexpr double kTolResidual = 2e-12;
// h and s at the root, against the equation at the returned density.
constexpr double kTolRootProperties = 5e-13;

TEST(Region3Saturation, FlagTwentyFiveGivesTheRootsOfTheEquation) {
  std::mt19937_64 random(623);
  std::uniform_real_distribution<double> pressure(std::nextafter(kPsat623_MPa, 30.0),
                                                  std::nextafter(kTopOfTheLine_MPa, 0.0));
  double largestResidual = 0.0, largestEnthalpy = 0.0, largestEntropy = 0.0;
  for (int k = 0; k < 20000; ++k) {
    const double p = pressure(random);
    for (double x : {0.0, 1.0}) {
      const State s = saturated(p, x);
      const double rho = 1.0 / s.v;
      const detail::Region3State r = detail::region3(rho, s.T_C + 273.15);
      ASSERT_GT(r.dpdrho, 0.0) << "p " << p << " x " << x << ": not on a branch";
      largestResidual = std::max(largestResidual, relative(r.p, p));
      largestEnthalpy = std::max(largestEnthalpy, relative(s.h, r.h));
      largestEntropy = std::max(largestEntropy, relative(s.s, r.s));
      // The liquid lies above the critical density, the vapour below.
      EXPECT_EQ(rho > kCriticalDensity, x == 0.0) << "p " << p << " x " << x;
    }
  }
  EXPECT_LT(largestResidual, kTolResidual);
  EXPECT_LT(largestEnthalpy, kTolRootProperties);
  EXPECT_LT(largestEntropy, kTolRootProperties);
}

// The hand-over from the table to the iteration at 22.06 MPa, and from regions 1 and 2 to region 3
// at 623.15 K: neighbouring pressures give neighbouring states.
TEST(Region3Saturation, NoStepWhereTheTableEnds) {
  for (double x : {0.0, 1.0}) {
    const State below = saturated(22.06, x);
    const State above = saturated(std::nextafter(22.06, 30.0), x);
    // Both within the noise of the roots there (see the residual above, divided by a small slope).
    EXPECT_LT(relative(above.h, below.h), 5e-11) << "x " << x;
    EXPECT_LT(relative(above.v, below.v), 1e-9) << "x " << x;
  }
}

// In region 3, below the critical pressure: liquid between 623.15 K and T_s, vapour between T_s
// and the B23 line, given by (T, p), (p, h) and (p, s).
TEST(Region3Saturation, QualityOfSingleStatesIsTheOneOfTheSaturatedEnthalpies) {
  std::mt19937_64 random(2016);
  std::uniform_real_distribution<double> fraction(0.02, 0.98);
  double largest = 0.0;
  for (int k = 0; k < 3000; ++k) {
    const double p = 16.6 + (kTopOfTheLine_MPa - 16.61) * fraction(random);
    const State liquid = saturated(p, 0.0);
    const State vapour = saturated(p, 1.0);
    const bool isLiquid = k % 2 == 0;
    const double T_C = isLiquid ? 350.0 + (liquid.T_C - 350.0) * fraction(random)
                                : vapour.T_C + 2.0 * fraction(random);
    const State byTemperature = at(12, 0, T_C, 1, p);
    const State byEnthalpy = at(23, 1, p, 2, byTemperature.h);
    const State byEntropy = at(24, 1, p, 3, byTemperature.s);
    const double expected = (byTemperature.h - liquid.h) / (vapour.h - liquid.h);
    for (const State& s : {byTemperature, byEnthalpy, byEntropy}) {
      largest = std::max(largest, std::fabs(s.x - expected));
      EXPECT_TRUE(isLiquid ? s.x < 0.0 : s.x > 1.0) << "T " << T_C << " p " << p << " x " << s.x;
    }
  }
  EXPECT_LT(largest, 1e-9);
}

// Values a hair off the saturated liquid or vapour of region 3, on either side of the band in which
// the service stops trusting its tables for the side (1e-9 relative): the side is always the one
// the saturated value of flag 25 gives, with the quality just beyond 0 or 1, or exact on the line.
TEST(Region3Saturation, AHairOffTheLineLandsOnItsSideForEnthalpyAndEntropy) {
  for (double p : {16.6, 18.0, 20.0, 21.5, 22.0, 22.05}) {
    const State liquid = saturated(p, 0.0);
    const State vapour = saturated(p, 1.0);
    for (double offset : {0.0, 1e-13, 1e-10, 1e-9, 2e-9, 1e-6}) {
      SCOPED_TRACE(::testing::Message() << "p " << p << " MPa, relative offset " << offset);
      const State belowLiquidH = at(23, 1, p, 2, liquid.h * (1.0 - offset));
      const State aboveVapourH = at(23, 1, p, 2, vapour.h * (1.0 + offset));
      const State belowLiquidS = at(24, 1, p, 3, liquid.s * (1.0 - offset));
      const State aboveVapourS = at(24, 1, p, 3, vapour.s * (1.0 + offset));
      if (offset == 0.0) {
        EXPECT_EQ(belowLiquidH.x, 0.0);
        EXPECT_EQ(aboveVapourH.x, 1.0);
        EXPECT_EQ(belowLiquidS.x, 0.0);
        EXPECT_EQ(aboveVapourS.x, 1.0);
        continue;
      }
      EXPECT_LT(belowLiquidH.x, 0.0);
      EXPECT_GT(aboveVapourH.x, 1.0);
      EXPECT_LT(belowLiquidS.x, 0.0);
      EXPECT_GT(aboveVapourS.x, 1.0);
    }
  }
}

// Just inside the line (wet steam within 1e-11 of saturation), over the whole table: wet steam,
// never taken for a single phase on the strength of a tabulated value.
TEST(Region3Saturation, JustInsideTheLineIsWetSteam) {
  for (int k = 0; k <= 400; ++k) {
    const double p = 16.55 + (22.06 - 16.55) * k / 400.0;
    const State liquid = saturated(p, 0.0);
    const State vapour = saturated(p, 1.0);
    for (double offset : {1e-13, 1e-12, 1e-11}) {
      SCOPED_TRACE(::testing::Message() << "p " << p << " MPa, relative offset " << offset);
      for (const State& s :
           {at(23, 1, p, 2, liquid.h * (1.0 + offset)), at(23, 1, p, 2, vapour.h * (1.0 - offset)),
            at(24, 1, p, 3, liquid.s * (1.0 + offset)),
            at(24, 1, p, 3, vapour.s * (1.0 - offset))}) {
        EXPECT_GE(s.x, 0.0);
        EXPECT_LE(s.x, 1.0);
      }
    }
  }
}

// 623.15 K on the line: flag 15 at 350 °C computes p_s one unit in the last place above the
// published 16.529164252604478 MPa; flag 25 at either pressure and flag 15 must give one state
// (before, the published pressure led to regions 1 and 2 and the computed one to region 3, 0.03
// kJ/kg apart). Flags 23 and 24 at the pressure of flag 15 find the line where flag 15 put it.
TEST(Region3Saturation, At623KTheLineGivesOneStateWhicheverWayItIsReached) {
  for (double x : {0.0, 1.0}) {
    SCOPED_TRACE(::testing::Message() << "x " << x);
    const State byTemperature = at(15, 0, 350.0, 4, x);
    const State atPublished = saturated(kPsat623_MPa, x);
    const State atComputed = saturated(byTemperature.p_MPa, x);
    for (const State& s : {atPublished, atComputed}) {
      EXPECT_LT(relative(s.h, byTemperature.h), 1e-13);
      EXPECT_LT(relative(s.s, byTemperature.s), 1e-13);
      EXPECT_LT(relative(s.v, byTemperature.v), 1e-13);
      EXPECT_NEAR(s.T_C, 350.0, 1e-12);
    }
    EXPECT_EQ(at(23, 1, byTemperature.p_MPa, 2, atComputed.h).x, x);
    EXPECT_EQ(at(24, 1, byTemperature.p_MPa, 3, atComputed.s).x, x);
  }
}

}  // namespace
}  // namespace vornax::steam
