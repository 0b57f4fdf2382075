// The steam property service as the components see it: round trips between the flags, the side
// of the saturation line a state a millikelvin off it lands on, the quality convention, the
// saturation searches, and the errors for every request outside the range or not a number.
// Values are checked against each other (round trips) or against python3-iapws and hand
// calculation; the large comparison with python3-iapws is reference_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "given_slots.h"
#include "kernel/steam/steam.h"

namespace vornax::steam {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using vornax::steam::testing::givenSlots;

struct Result {
  Status status;
  double T_C, p_MPa, h, s, x, v;
};

// Calls the service with the two given values and NaN in every other slot (which it must not
// read), and checks what holds for every call: the given slots come back bit for bit, and on
// success every slot is a number and slot 7 is 0.
Result call(int flag, double first, double second) {
  const auto [a, b] = givenSlots(flag);
  double slots[7] = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  slots[a] = first;
  slots[b] = second;
  const Status status = evaluate(flag, slots);
  EXPECT_EQ(std::memcmp(&slots[a], &first, sizeof first), 0) << "flag " << flag << " slot " << a;
  EXPECT_EQ(std::memcmp(&slots[b], &second, sizeof second), 0) << "flag " << flag << " slot " << b;
  if (status == Status::Ok) {
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(std::isfinite(slots[k])) << "flag " << flag << " " << k;
    EXPECT_EQ(slots[6], 0.0);
  }
  return {status, slots[0], slots[1], slots[2], slots[3], slots[4], slots[5]};
}

Result ok(int flag, double first, double second) {
  const Result r = call(flag, first, second);
  EXPECT_EQ(r.status, Status::Ok) << "flag " << flag << " (" << first << ", " << second << ")";
  return r;
}

::testing::AssertionResult near(double actual, double expected, double relative) {
  if (std::fabs(actual - expected) <= relative * std::max(1.0, std::fabs(expected))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << actual << " vs " << expected << " (" << actual - expected << ")";
}

// Forward and backward agree to about 1e-9 after the Newton refinement.
constexpr double kConsistency = 1e-9;

// States over every region: compressed liquid, steam from condenser to supercritical pressure,
// region 3 liquid, vapour and supercritical, region 5.
const std::vector<std::pair<double, double>> kStates = {
    {0.5, 0.01},    {25.0, 0.1},   {150.0, 5.0},  {300.0, 15.0},  {349.0, 100.0},
    {45.0, 0.005},  {120.0, 0.1},  {250.0, 3.0},  {540.0, 16.0},  {565.0, 25.0},
    {800.0, 100.0}, {355.0, 20.0}, {370.0, 21.0}, {380.0, 25.0},  {450.0, 60.0},
    {373.5, 22.0},  {368.0, 19.0}, {1200.0, 0.5}, {2000.0, 50.0}, {0.0, 100.0},
    {100.0, 20.0},  {600.0, 20.0}, {420.0, 23.0}, {373.9, 22.07}, {589.0, 100.0},
    // At the upper limit of region 2, where a rounding must not send the state to region 5.
    {800.0, 0.1},   {800.0, 50.0}, {800.0, 70.0}};

TEST(SteamRoundTrip, TemperaturePressureThroughEnthalpyAndEntropy) {
  for (const auto& [T_C, p] : kStates) {
    SCOPED_TRACE("T " + std::to_string(T_C) + " °C, p " + std::to_string(p) + " MPa");
    const Result forward = ok(12, T_C, p);
    const Result fromH = ok(23, p, forward.h);
    EXPECT_TRUE(near(fromH.T_C + 273.15, T_C + 273.15, kConsistency));
    EXPECT_TRUE(near(fromH.s, forward.s, kConsistency));
    EXPECT_TRUE(near(fromH.v, forward.v, kConsistency));
    EXPECT_TRUE(near(fromH.x, forward.x, kConsistency));
    const Result fromS = ok(24, p, forward.s);
    EXPECT_TRUE(near(fromS.T_C + 273.15, T_C + 273.15, kConsistency));
    EXPECT_TRUE(near(fromS.h, forward.h, kConsistency));
    EXPECT_TRUE(near(fromS.v, forward.v, kConsistency));
    // And back to flag 12 at the temperature found.
    const Result again = ok(12, fromH.T_C, p);
    EXPECT_TRUE(near(again.h, forward.h, kConsistency));
  }
}

TEST(SteamRoundTrip, WetSteamThroughEnthalpyAndEntropy) {
  // Turbine exhausts at 5 to 10 kPa and wet states up to region 3.
  for (double p : {0.000611657, 0.005, 0.0075, 0.01, 0.5, 12.0, 16.6, 20.0, 22.0, 22.0639}) {
    for (double x : {0.0, 0.05, 0.88, 1.0}) {
      SCOPED_TRACE("p " + std::to_string(p) + " MPa, x " + std::to_string(x));
      const Result sat = ok(25, p, x);
      const Result fromH = ok(23, p, sat.h);
      EXPECT_EQ(fromH.T_C, sat.T_C);
      EXPECT_TRUE(near(fromH.x, x, 1e-12));
      EXPECT_TRUE(near(fromH.s, sat.s, 1e-12));
      const Result fromS = ok(24, p, sat.s);
      EXPECT_TRUE(near(fromS.h, sat.h, 1e-12));
      EXPECT_TRUE(near(fromS.x, x, 1e-12));
    }
  }
}

// Quality is exactly 0 and 1 on the saturation lines, and flag 12 exactly at T_s(p) as flag 25
// reports it is saturated liquid.
TEST(SteamSaturationLine, ExactQualitiesAtTheLines) {
  for (double p : {0.000611657, 0.001, 0.1, 1.0, 10.0, 16.529, 16.53, 18.0, 21.0, 22.06}) {
    SCOPED_TRACE("p " + std::to_string(p) + " MPa");
    const Result liquid = ok(25, p, 0.0);
    const Result vapour = ok(25, p, 1.0);
    EXPECT_EQ(liquid.p_MPa, p);
    EXPECT_EQ(ok(23, p, liquid.h).x, 0.0);
    EXPECT_EQ(ok(23, p, vapour.h).x, 1.0);
    EXPECT_EQ(ok(24, p, liquid.s).x, 0.0);
    EXPECT_EQ(ok(24, p, vapour.s).x, 1.0);
    const Result atSaturation = ok(12, liquid.T_C, p);
    EXPECT_EQ(atSaturation.x, 0.0);
    EXPECT_EQ(atSaturation.h, liquid.h);
    EXPECT_EQ(atSaturation.v, liquid.v);
  }
}

// A millikelvin (and a tenth of one) below T_s(p) is compressed liquid, strictly below 0; above
// it is superheated, strictly above 1. Up to the top of the saturation line in region 3.
TEST(SteamSaturationLine, AMillikelvinOffLandsOnTheRightSide) {
  for (double p :
       {0.0007, 0.005, 0.101325, 2.0, 8.0, 16.0, 16.5291, 16.6, 19.0, 21.0, 21.9, 22.05, 22.0639}) {
    const double Ts_C = ok(25, p, 0.0).T_C;
    for (double offset : {1e-3, 1e-4}) {
      SCOPED_TRACE("p " + std::to_string(p) + " MPa, offset " + std::to_string(offset));
      EXPECT_LT(ok(12, Ts_C - offset, p).x, 0.0);
      EXPECT_GT(ok(12, Ts_C + offset, p).x, 1.0);
    }
  }
}

// Extended quality far from saturation: (h − h_f)/(h_g − h_f) reaches beyond ±2. References
// from python3-iapws: h(100 °C, 20 MPa) = 434.0996053, h_f = 1827.1006, h_g = 2411.3872 →
// x = −2.3841058; h(600 °C, 20 MPa) = 3539.2259409 → x = 2.9302835.
TEST(SteamQuality, ExtendedQualityBeyondTwo) {
  EXPECT_NEAR(ok(12, 100.0, 20.0).x, -2.3841057617, 1e-8);
  EXPECT_NEAR(ok(12, 600.0, 20.0).x, 2.9302834504, 1e-8);
}

// At and above the saturation limit there is no saturation line: −1 below the critical
// temperature, 2 at or above it, whatever the flag.
TEST(SteamQuality, SupercriticalConvention) {
  const double Tc_C = kCriticalTemperature_K - 273.15;
  for (double p : {22.064, 22.1, 30.0, 100.0}) {
    SCOPED_TRACE("p " + std::to_string(p));
    EXPECT_EQ(ok(12, 300.0, p).x, -1.0);
    EXPECT_EQ(ok(12, Tc_C - 0.01, p).x, -1.0);
    EXPECT_EQ(ok(12, Tc_C, p).x, 2.0);
    EXPECT_EQ(ok(12, 500.0, p).x, 2.0);
    EXPECT_EQ(ok(23, p, ok(12, 300.0, p).h).x, -1.0);
    EXPECT_EQ(ok(24, p, ok(12, 500.0, p).s).x, 2.0);
  }
}

// Flag 15 is extended below 0 °C (supercooled water). Vapour pressures of the region-4 equation
// by hand: −10 °C 0.28644 kPa, −20 °C 0.12546 kPa, −40 °C 0.018957 kPa.
TEST(SteamSaturationTemperature, SupercooledWaterDownToMinus40) {
  EXPECT_NEAR(ok(15, -10.0, 1.0).p_MPa * 1000.0, 0.28644, 1e-5);
  EXPECT_NEAR(ok(15, -20.0, 1.0).p_MPa * 1000.0, 0.12546, 1e-5);
  EXPECT_NEAR(ok(15, -40.0, 0.0).p_MPa * 1000.0, 0.018957, 1e-6);
  // Enthalpies keep their order: supercooled liquid below 0, vapour near 2430 kJ/kg.
  const Result liquid = ok(15, -40.0, 0.0);
  const Result vapour = ok(15, -40.0, 1.0);
  EXPECT_LT(liquid.h, -150.0);
  EXPECT_NEAR(vapour.h, 2427.1, 0.1);
}

TEST(SteamSaturationTemperature, MatchesSaturationPressureFlag) {
  for (double T_C : {0.01, 45.8, 100.0, 250.0, 350.0, 360.0, 373.9}) {
    SCOPED_TRACE("T " + std::to_string(T_C));
    for (double x : {0.0, 0.3, 1.0}) {
      const Result byT = ok(15, T_C, x);
      const Result byP = ok(25, byT.p_MPa, x);
      EXPECT_TRUE(near(byP.T_C + 273.15, T_C + 273.15, 1e-12));
      EXPECT_TRUE(near(byP.h, byT.h, 1e-9));
      EXPECT_TRUE(near(byP.s, byT.s, 1e-9));
      EXPECT_TRUE(near(byP.v, byT.v, 1e-8));
    }
  }
}

// Flag 35 finds the saturation pressure of a mixture of given enthalpy; its answer taken back
// through flag 25 gives the same enthalpy. (Within 1 MPa of the critical point c_p is so large that
// the rounding of T_s(p) alone moves the saturated enthalpies by parts in 1e10.)
TEST(SteamEnthalpyQuality, SaturationPressureOfAMixture) {
  const struct {
    double h, x;
  } cases[] = {{0.01, 0.0},   {419.1, 0.0},  {1000.0, 0.0}, {1600.0, 0.0},
               {2000.0, 0.0}, {2080.0, 0.0}, {1500.0, 0.3}, {2600.0, 0.9},
               {2700.0, 1.0}, {2500.0, 1.0}, {2803.2, 1.0}, {2100.0, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("h " + std::to_string(c.h) + ", x " + std::to_string(c.x));
    const Result found = ok(35, c.h, c.x);
    const Result back = ok(25, found.p_MPa, c.x);
    EXPECT_TRUE(near(back.h, c.h, kConsistency));
    EXPECT_EQ(back.T_C, found.T_C);
  }
  // Saturated liquid at 1 atm: h_f = 418.9907178 kJ/kg (python3-iapws at 0.101325 MPa).
  EXPECT_NEAR(ok(35, 418.9907178, 0.0).p_MPa, 0.101325, 1e-8);
  // Where h_g passes its maximum (2803.29 kJ/kg near 235 °C) two pressures fit; the lower one
  // is taken.
  const Result lower = ok(35, 2800.0, 1.0);
  EXPECT_LT(lower.p_MPa, 3.0);
  EXPECT_GT(ok(25, 5.0, 1.0).h, 2790.0);  // the other root lies near 5 MPa
}

TEST(SteamPhase, NamesAndClassification) {
  EXPECT_STREQ(phaseName(phaseOf(20.0, 0.1, -0.3)), "compressed liquid");
  EXPECT_STREQ(phaseName(phaseOf(45.8, 0.01, 0.9)), "wet steam");
  EXPECT_STREQ(phaseName(phaseOf(45.8, 0.01, 0.0)), "wet steam");
  EXPECT_STREQ(phaseName(phaseOf(300.0, 0.1, 1.2)), "superheated");
  EXPECT_STREQ(phaseName(phaseOf(500.0, 25.0, 2.0)), "supercritical");
  EXPECT_STREQ(phaseName(phaseOf(300.0, 25.0, -1.0)), "compressed liquid");
}

TEST(SteamRange, DescriptionsNameTheLimits) {
  EXPECT_NE(describeRange(12).find("100 MPa"), std::string::npos);
  EXPECT_NE(describeRange(15).find("-40"), std::string::npos);
  EXPECT_NE(describeRange(23).find("enthalpy"), std::string::npos);
  EXPECT_NE(describeRange(24).find("entropy"), std::string::npos);
  EXPECT_NE(describeRange(25).find("22.06398"), std::string::npos);
  EXPECT_NE(describeRange(35).find("2086"), std::string::npos);
  EXPECT_NE(describeRange(99).find("35"), std::string::npos);
}

// Every request outside the range, or with a given value that is not a number, is an error.
struct BadRequest {
  const char* name;
  int flag;
  double first;
  double second;
  Status status;
};

void PrintTo(const BadRequest& r, std::ostream* out) {
  *out << r.name;
}

class SteamErrors : public ::testing::TestWithParam<BadRequest> {};

TEST_P(SteamErrors, GivesAnErrorNeverAValue) {
  const BadRequest& bad = GetParam();
  EXPECT_EQ(call(bad.flag, bad.first, bad.second).status, bad.status);
}

INSTANTIATE_TEST_SUITE_P(
    Steam, SteamErrors,
    ::testing::Values(BadRequest{"TPressureBelowTriplePoint", 12, 20.0, 1e-8, Status::OutOfRange},
                      BadRequest{"TPressureAbove100", 12, 20.0, 100.001, Status::OutOfRange},
                      BadRequest{"TBelowZero", 12, -0.001, 1.0, Status::OutOfRange},
                      BadRequest{"TAbove800Above50MPa", 12, 800.5, 60.0, Status::OutOfRange},
                      BadRequest{"TAbove2000", 12, 2000.5, 1.0, Status::OutOfRange},
                      BadRequest{"TNaN", 12, kNaN, 1.0, Status::NotANumber},
                      BadRequest{"TPressureInf", 12, 20.0, kInf, Status::NotANumber},
                      BadRequest{"TxBelowMinus40", 15, -40.001, 0.0, Status::OutOfRange},
                      BadRequest{"TxAtCriticalTemperature", 15, 373.946, 0.0, Status::OutOfRange},
                      BadRequest{"TxNearCriticalTemperature", 15, 373.94599, 1.0,
                                 Status::OutOfRange},
                      BadRequest{"TxQualityBelow0", 15, 50.0, -0.001, Status::OutOfRange},
                      BadRequest{"TxQualityAbove1", 15, 50.0, 1.001, Status::OutOfRange},
                      BadRequest{"TxNaN", 15, 50.0, kNaN, Status::NotANumber},
                      BadRequest{"PhBelowTriplePoint", 23, 1e-8, 2500.0, Status::OutOfRange},
                      BadRequest{"PhAbove100", 23, 101.0, 2500.0, Status::OutOfRange},
                      BadRequest{"PhBelowLiquidAtZero", 23, 1.0, 0.97, Status::OutOfRange},
                      BadRequest{"PhNegative", 23, 0.01, -1.0, Status::OutOfRange},
                      BadRequest{"PhAboveRegion5", 23, 1.0, 7500.0, Status::OutOfRange},
                      BadRequest{"PhAbove800At60MPa", 23, 60.0, 4000.0, Status::OutOfRange},
                      BadRequest{"PhNaN", 23, 1.0, kNaN, Status::NotANumber},
                      BadRequest{"PhPressureInf", 23, -kInf, 100.0, Status::NotANumber},
                      BadRequest{"PsBelowLiquidAtZero", 24, 50.0, -0.002, Status::OutOfRange},
                      BadRequest{"PsAboveRegion5", 24, 1.0, 13.0, Status::OutOfRange},
                      BadRequest{"PsAbove800At80MPa", 24, 80.0, 7.0, Status::OutOfRange},
                      BadRequest{"PsBelowTriplePoint", 24, 0.0006, 9.0, Status::OutOfRange},
                      BadRequest{"PsNaN", 24, kNaN, 1.0, Status::NotANumber},
                      BadRequest{"PxAtCriticalPressure", 25, 22.064, 0.0, Status::OutOfRange},
                      BadRequest{"PxNearCriticalPressure", 25, 22.06399, 1.0, Status::OutOfRange},
                      BadRequest{"PxBelowTriplePoint", 25, 0.0006, 0.0, Status::OutOfRange},
                      BadRequest{"PxQualityAbove1", 25, 1.0, 1.5, Status::OutOfRange},
                      BadRequest{"PxQualityNegative", 25, 1.0, -0.5, Status::OutOfRange},
                      BadRequest{"PxNaN", 25, 1.0, kNaN, Status::NotANumber},
                      BadRequest{"HxAboveCriticalEnthalpy", 35, 2087.0, 0.0, Status::OutOfRange},
                      BadRequest{"HxBelowTriplePointLiquid", 35, 0.0, 0.0, Status::OutOfRange},
                      BadRequest{"HxAboveVapourMaximum", 35, 2803.4, 1.0, Status::OutOfRange},
                      BadRequest{"HxBelowVapourMinimum", 35, 2000.0, 1.0, Status::OutOfRange},
                      BadRequest{"HxQualityAbove1", 35, 1000.0, 1.01, Status::OutOfRange},
                      BadRequest{"HxNaN", 35, kNaN, 0.0, Status::NotANumber},
                      BadRequest{"UnknownFlag13", 13, 20.0, 1.0, Status::UnknownFlag},
                      BadRequest{"UnknownFlag0", 0, 20.0, 1.0, Status::UnknownFlag}),
    [](const ::testing::TestParamInfo<BadRequest>& info) { return info.param.name; });

// Slots the flag does not give are not read: NaN there changes nothing.
TEST(SteamErrors, UngivenSlotsAreIgnored) {
  double slots[7] = {kNaN, 1.0, 2500.0, kInf, kNaN, -kInf, kNaN};
  EXPECT_EQ(evaluate(23, slots), Status::Ok);
}

}  // namespace
}  // namespace vornax::steam
