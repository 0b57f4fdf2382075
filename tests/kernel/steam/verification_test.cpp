// The verification values printed in the IAPWS releases, reproduced to the digits published: the
// IAPWS-IF97 revised release (Tables 5, 7, 9, 15, 24, 29, 33, 35, 36, 42 and the boundary
// equations), the supplementary release on T(p,h), v(p,h), T(p,s), v(p,s) for region 3, and the
// supplementary release on v(p,T) for region 3 (all 26 subregions). These test the equations and
// their coefficient tables one by one, below the level of the property service.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/steam/backward12.h"
#include "kernel/steam/backward3.h"
#include "kernel/steam/boundaries.h"
#include "kernel/steam/region1.h"
#include "kernel/steam/region2.h"
#include "kernel/steam/region3.h"
#include "kernel/steam/region3_volume.h"
#include "kernel/steam/region4.h"
#include "kernel/steam/region5.h"
#include "kernel/steam/steam.h"

namespace vornax::steam::detail {
namespace {

// |computed − published| must stay within half a unit of the last published digit (plus the
// rounding of double arithmetic).
::testing::AssertionResult matchesDigits(double computed, double published, int digits) {
  // The unit is the place value of the last published digit. For 0.100215168e-2 with 9 digits,
  // log10 is about -2.999, floor gives -3, and -3 - 8 = -11, so the unit is 1e-11 and the half
  // unit 5e-12. A digit count larger than what was printed would tighten the check beyond what the
  // table can support.
  const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(published))) - (digits - 1));
  // At 9 or 10 digits the half unit is at least about 5e-11 of the value, so the 1e-13 term stays
  // hundreds of times smaller and cannot hide a wrong digit.
  const double tolerance = 0.5 * unit + 1e-13 * std::fabs(published);
  // A NaN result makes this comparison false and so falls through to the failure below.
  if (std::fabs(computed - published) <= tolerance) return ::testing::AssertionSuccess();
  // std::to_string gives six decimals, so a volume of 0.00100215168 shows as 0.001002; the
  // separate offset is what tells how large the miss is.
  return ::testing::AssertionFailure()
         << "computed " << std::to_string(computed) << " (" << computed - published
         << " off), published " << published << " to " << digits << " digits";
}

// Gibbs regions: v, h, u = h − p·v, s, c_p at (T, p). IAPWS-IF97 Tables 5, 15 and 42.
struct GibbsCase {
  // This label also selects the equation under test, so its spelling matters and is not just for
  // messages.
  const char* table;
  double T_K;
  double p_MPa;
  // With p in MPa, v in m³/kg and the energies in kJ/kg, u = h - 1000·p·v. The first row gives
  // 115.331273 - 1000·3·0.00100215168 = 112.324818.
  double v, h, u, s, cp;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GibbsCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const GibbsCase& c, std::ostream* out) {
  *out << c.table << ", T = " << c.T_K << " K, p = " << c.p_MPa << " MPa";
}

class GibbsVerification : public ::testing::TestWithParam<GibbsCase> {};

TEST_P(GibbsVerification, MatchesPublishedNineDigits) {
  const GibbsCase& c = GetParam();
  // Copying into a std::string makes the comparisons below compare characters; == on two const
  // char* would compare addresses.
  const std::string table = c.table;
  // Any label other than the first two falls through to region5, so a new table needs its own
  // branch here as well as its rows.
  const IsobaricState state = table == "Table 5"    ? region1(c.T_K, c.p_MPa)
                              : table == "Table 15" ? region2(c.T_K, c.p_MPa)
                                                    : region5(c.T_K, c.p_MPa);
  // EXPECT rather than ASSERT lets the remaining quantities be checked after a miss, which shows
  // whether one output or the whole equation is off.
  EXPECT_TRUE(matchesDigits(state.v, c.v, 9)) << "v";
  EXPECT_TRUE(matchesDigits(state.h, c.h, 9)) << "h";
  // The state is not asked for u; it is formed from the computed h and v, so this line also ties
  // the two together. The factor 1000 turns MPa·m³/kg into kJ/kg.
  EXPECT_TRUE(matchesDigits(state.h - 1000.0 * c.p_MPa * state.v, c.u, 9)) << "u";
  EXPECT_TRUE(matchesDigits(state.s, c.s, 9)) << "s";
  EXPECT_TRUE(matchesDigits(state.cp, c.cp, 9)) << "cp";
}

// Rows are filled by position in the order T, p, v, h, u, s, cp. All of these are doubles, so two
// swapped columns would still compile and show up only as failed digits.
INSTANTIATE_TEST_SUITE_P(
    IF97, GibbsVerification,
    ::testing::Values(GibbsCase{"Table 5", 300, 3, 0.100215168e-2, 0.115331273e3, 0.112324818e3,
                                0.392294792, 0.417301218e1},
                      GibbsCase{"Table 5", 300, 80, 0.971180894e-3, 0.184142828e3, 0.106448356e3,
                                0.368563852, 0.401008987e1},
                      GibbsCase{"Table 5", 500, 3, 0.120241800e-2, 0.975542239e3, 0.971934985e3,
                                0.258041912e1, 0.465580682e1},
                      GibbsCase{"Table 15", 300, 0.0035, 0.394913866e2, 0.254991145e4,
                                0.241169160e4, 0.852238967e1, 0.191300162e1},
                      GibbsCase{"Table 15", 700, 0.0035, 0.923015898e2, 0.333568375e4,
                                0.301262819e4, 0.101749996e2, 0.208141274e1},
                      GibbsCase{"Table 15", 700, 30, 0.542946619e-2, 0.263149474e4, 0.246861076e4,
                                0.517540298e1, 0.103505092e2},
                      GibbsCase{"Table 42", 1500, 0.5, 0.138455090e1, 0.521976855e4, 0.452749310e4,
                                0.965408875e1, 0.261609445e1},
                      GibbsCase{"Table 42", 1500, 30, 0.230761299e-1, 0.516723514e4, 0.447495124e4,
                                0.772970133e1, 0.272724317e1},
                      GibbsCase{"Table 42", 2000, 30, 0.311385219e-1, 0.657122604e4, 0.563707038e4,
                                0.853640523e1, 0.288569882e1}));

// Region 5 has no backward equations: the service finds T for (p, h) and (p, s) by Newton steps on
// the basic equation. From the published h and s of Table 42 it recovers the temperatures to the
// digits those values carry.
TEST(Region5Inversion, RecoversTheTemperaturesOfTable42) {
  struct Case {
    double T_K, p_MPa, h, s;
  };
  for (const Case& c :
       {Case{1500, 0.5, 0.521976855e4, 0.965408875e1}, Case{1500, 30, 0.516723514e4, 0.772970133e1},
        Case{2000, 30, 0.657122604e4, 0.853640523e1}}) {
    double fromEnthalpy[7] = {0, c.p_MPa, c.h, 0, 0, 0, 0};
    ASSERT_EQ(evaluate(23, fromEnthalpy), Status::Ok);
    EXPECT_TRUE(matchesDigits(fromEnthalpy[0] + kZeroCelsius_K, c.T_K, 9)) << c.p_MPa;
    EXPECT_TRUE(matchesDigits(fromEnthalpy[3], c.s, 8)) << c.p_MPa;
    double fromEntropy[7] = {0, c.p_MPa, 0, c.s, 0, 0, 0};
    ASSERT_EQ(evaluate(24, fromEntropy), Status::Ok);
    EXPECT_TRUE(matchesDigits(fromEntropy[0] + kZeroCelsius_K, c.T_K, 9)) << c.p_MPa;
    EXPECT_TRUE(matchesDigits(fromEntropy[2], c.h, 8)) << c.p_MPa;
  }
}

// On either side of 1073.15 K, where region 5 takes over from region 2, and across the region, a
// (p, h) or (p, s) request gives back the temperature of the (T, p) state it was formed from. (The
// two equations differ by up to a tenth of a kelvin at the boundary, so a state of
// region 5 that close to 1073.15 K comes back as the region-2 state of its h or s.)
TEST(Region5Inversion, GivesBackTheTemperatureOnBothSidesOfRegion2) {
  for (double p : {0.000611657, 0.01, 1.0, 10.0, 30.0, 50.0}) {
    for (double T_C : {799.9, 800.0, 801.0, 1200.0, 1999.999, 2000.0}) {
      double state[7] = {T_C, p, 0, 0, 0, 0, 0};
      ASSERT_EQ(evaluate(12, state), Status::Ok) << T_C << " °C, " << p << " MPa";
      double fromEnthalpy[7] = {0, p, state[2], 0, 0, 0, 0};
      double fromEntropy[7] = {0, p, 0, state[3], 0, 0, 0};
      ASSERT_EQ(evaluate(23, fromEnthalpy), Status::Ok) << T_C << " °C, " << p << " MPa";
      ASSERT_EQ(evaluate(24, fromEntropy), Status::Ok) << T_C << " °C, " << p << " MPa";
      EXPECT_NEAR(fromEnthalpy[0], T_C, 1e-9 * (T_C + kZeroCelsius_K)) << p << " MPa";
      EXPECT_NEAR(fromEntropy[0], T_C, 1e-9 * (T_C + kZeroCelsius_K)) << p << " MPa";
      EXPECT_NEAR(fromEnthalpy[3], state[3], 1e-12 * state[3]) << T_C << " °C, " << p << " MPa";
      EXPECT_NEAR(fromEntropy[2], state[2], 1e-12 * state[2]) << T_C << " °C, " << p << " MPa";
    }
  }
}

// The evaluations that form only some outputs give bit for bit the same values as the full one:
// the quality is exactly 0 or 1 only if h_f and h_g come out the same in every flag.
TEST(Region1And2, PartialEvaluationsAgreeBitForBit) {
  // At 50 MPa these temperatures are liquid states of region 1. Region 2 adds 200 K, giving 480,
  // 600 and 800 K at 0.01 MPa, well above the saturation temperature of about 319 K there.
  for (double T : {280.0, 400.0, 600.0}) {
    const IsobaricState full1 = region1(T, 50.0);
    // Exact equality is intended: a tolerance would accept a reordered sum that differs in the
    // last bit.
    EXPECT_EQ(region1<kEnthalpy>(T, 50.0).h, full1.h);
    EXPECT_EQ(region1<kProperties>(T, 50.0).s, full1.s);
    EXPECT_EQ(region1<kProperties>(T, 50.0).v, full1.v);
    // The flags combine as bits. Here cp is requested together with entropy, and for region 2
    // together with enthalpy, so cp may not depend on which other output is formed beside it.
    EXPECT_EQ(region1<kEntropy | kHeatCapacity>(T, 50.0).cp, full1.cp);
    const IsobaricState full2 = region2(T + 200.0, 0.01);
    EXPECT_EQ(region2<kEnthalpy>(T + 200.0, 0.01).h, full2.h);
    EXPECT_EQ(region2<kProperties>(T + 200.0, 0.01).s, full2.s);
    EXPECT_EQ(region2<kEnthalpy | kHeatCapacity>(T + 200.0, 0.01).cp, full2.cp);
  }
}

// Region 3 at (ρ, T): p, h, u, s. IAPWS-IF97 Table 33.
TEST(Region3Verification, Table33) {
  struct Case {
    double rho, T_K, p, h, u, s;
  };
  for (const Case& c :
       {Case{500, 650, 0.255837018e2, 0.186343019e4, 0.181226279e4, 0.405427273e1},
        Case{200, 650, 0.222930643e2, 0.237512401e4, 0.226365868e4, 0.485438792e1},
        Case{500, 750, 0.783095639e2, 0.225868845e4, 0.210206932e4, 0.446971906e1}}) {
    const Region3State state = region3(c.rho, c.T_K);
    EXPECT_TRUE(matchesDigits(state.p, c.p, 9)) << c.rho << " " << c.T_K;
    EXPECT_TRUE(matchesDigits(state.h, c.h, 9)) << c.rho << " " << c.T_K;
    // Density is the input here, so p·v becomes p/ρ. First row: 1863.43019 - 1000·25.5837018/500 =
    // 1812.26279.
    EXPECT_TRUE(matchesDigits(state.h - 1000.0 * state.p / c.rho, c.u, 9));
    EXPECT_TRUE(matchesDigits(state.s, c.s, 9)) << c.rho << " " << c.T_K;
  }
}

// The region-3 slopes drive every Newton step there; compare them with central differences.
TEST(Region3Verification, SlopesMatchDifferences) {
  // 660 K is above the critical temperature of 647.096 K, so the small steps around this point
  // cross no phase boundary.
  const double rho = 420.0;
  const double T = 660.0;
  const Region3State r = region3(rho, T);
  // The error of a central difference falls with the square of the step while rounding grows as
  // the step shrinks. Changing either step therefore affects whether the 1e-6 relative bound below
  // can be met.
  const double dRho = 1e-4;
  const double dT = 1e-5;
  // Each pair moves one variable and holds the other, so the density slopes are at constant
  // temperature and the temperature slopes at constant density.
  const Region3State rhoUp = region3(rho + dRho, T), rhoDown = region3(rho - dRho, T);
  const Region3State tUp = region3(rho, T + dT), tDown = region3(rho, T - dT);
  EXPECT_NEAR(r.dpdrho, (rhoUp.p - rhoDown.p) / (2 * dRho), 1e-6 * std::fabs(r.dpdrho));
  EXPECT_NEAR(r.dhdrho, (rhoUp.h - rhoDown.h) / (2 * dRho), 1e-6 * std::fabs(r.dhdrho));
  // Entropy falls as density rises at constant temperature, so this slope is negative; fabs keeps
  // the tolerance positive.
  EXPECT_NEAR(r.dsdrho, (rhoUp.s - rhoDown.s) / (2 * dRho), 1e-6 * std::fabs(r.dsdrho));
  EXPECT_NEAR(r.dpdT, (tUp.p - tDown.p) / (2 * dT), 1e-6 * std::fabs(r.dpdT));
  EXPECT_NEAR(r.dhdT, (tUp.h - tDown.h) / (2 * dT), 1e-6 * std::fabs(r.dhdT));
  EXPECT_NEAR(r.dsdT, (tUp.s - tDown.s) / (2 * dT), 1e-6 * std::fabs(r.dsdT));
}

// All five fields are compared even when the flags requested only some, so both ways of evaluating
// must also leave the unrequested fields at equal values. A NaN in any of them would fail, since
// it does not equal itself.
void expectSameState(const IsobaricState& a, const IsobaricState& b) {
  EXPECT_EQ(a.h, b.h);
  EXPECT_EQ(a.s, b.s);
  EXPECT_EQ(a.v, b.v);
  EXPECT_EQ(a.cp, b.cp);
  EXPECT_EQ(a.dvdT, b.dvdT);
}

// The equations bound to one pressure (their factors of the pressure formed once) give bit for bit
// what the single evaluations give.
TEST(GibbsAtPressure, MatchesSingleEvaluationsBitForBit) {
  // Some pairs, such as region 1 at 1000 K, lie outside the range of their equation. That does not
  // matter here, because two evaluations are compared with each other and not with published
  // values.
  for (const double p : {0.0008, 0.005, 0.1, 3.0, 16.5, 60.0}) {
    // One object per pressure serves all six temperatures, so the test also shows that an earlier
    // call to at() does not change the result of a later one.
    const Region1AtPressure one(p);
    const Region2AtPressure two(p);
    for (const double T : {280.0, 400.0, 560.0, 620.0, 700.0, 1000.0}) {
      // A failure inside expectSameState is reported at the helper's own lines; the trace adds
      // which temperature and pressure led there.
      SCOPED_TRACE(std::to_string(T) + " K, " + std::to_string(p) + " MPa");
      expectSameState(one.at<kAllOutputs>(T), region1<kAllOutputs>(T, p));
      expectSameState(one.at<kEnthalpy>(T), region1<kEnthalpy>(T, p));
      expectSameState(two.at<kAllOutputs>(T), region2<kAllOutputs>(T, p));
      expectSameState(two.at<kEnthalpy>(T), region2<kEnthalpy>(T, p));
    }
  }
}

TEST(SaturationVerification, Tables35And36) {
  EXPECT_TRUE(matchesDigits(saturationPressure(300), 0.353658941e-2, 9));
  EXPECT_TRUE(matchesDigits(saturationPressure(500), 0.263889776e1, 9));
  EXPECT_TRUE(matchesDigits(saturationPressure(600), 0.123443146e2, 9));
  EXPECT_TRUE(matchesDigits(saturationTemperature(0.1), 0.372755919e3, 9));
  EXPECT_TRUE(matchesDigits(saturationTemperature(1), 0.453035632e3, 9));
  EXPECT_TRUE(matchesDigits(saturationTemperature(10), 0.584149488e3, 9));
}

TEST(BoundaryVerification, B23B2bcAnd3ab) {
  // This line and the next use one point in both directions, 623.15 K and 16.5291643 MPa, so the
  // two functions are checked as inverses of each other.
  EXPECT_TRUE(matchesDigits(b23Pressure(0.623150000e3), 0.165291643e2, 9));
  EXPECT_TRUE(matchesDigits(b23Temperature(0.165291643e2), 0.623150000e3, 9));
  EXPECT_TRUE(matchesDigits(b2bcEnthalpy(0.100000000e3), 0.3516004323e4, 10));
  EXPECT_TRUE(matchesDigits(b3abEnthalpy(25), 2.095936454e3, 10));
}

// Backward equations of regions 1 and 2. IAPWS-IF97 Tables 7, 9, 24 and 29.
TEST(BackwardVerification, Regions1And2) {
  struct Case {
    double (*equation)(double, double);
    // The meaning of y follows from the equation in the row: enthalpy for the FromEnthalpy
    // functions, entropy for the FromEntropy ones. Pressure comes first in both.
    double p, y, T;
  };
  const Case cases[] = {
      {region1TemperatureFromEnthalpy, 3, 500, 0.391798509e3},
      {region1TemperatureFromEnthalpy, 80, 500, 0.378108626e3},
      {region1TemperatureFromEnthalpy, 80, 1500, 0.611041229e3},
      {region1TemperatureFromEntropy, 3, 0.5, 0.307842258e3},
      {region1TemperatureFromEntropy, 80, 0.5, 0.309979785e3},
      {region1TemperatureFromEntropy, 80, 3, 0.565899909e3},
      {region2aTemperatureFromEnthalpy, 0.001, 3000, 0.534433241e3},
      {region2aTemperatureFromEnthalpy, 3, 3000, 0.575373370e3},
      {region2aTemperatureFromEnthalpy, 3, 4000, 0.101077577e4},
      {region2bTemperatureFromEnthalpy, 5, 3500, 0.801299102e3},
      {region2bTemperatureFromEnthalpy, 5, 4000, 0.101531583e4},
      {region2bTemperatureFromEnthalpy, 25, 3500, 0.875279054e3},
      {region2cTemperatureFromEnthalpy, 40, 2700, 0.743056411e3},
      {region2cTemperatureFromEnthalpy, 60, 2700, 0.791137067e3},
      {region2cTemperatureFromEnthalpy, 60, 3200, 0.882756860e3},
      {region2aTemperatureFromEntropy, 0.1, 7.5, 0.399517097e3},
      {region2aTemperatureFromEntropy, 0.1, 8, 0.514127081e3},
      {region2aTemperatureFromEntropy, 2.5, 8, 0.103984917e4},
      {region2bTemperatureFromEntropy, 8, 6, 0.600484040e3},
      {region2bTemperatureFromEntropy, 8, 7.5, 0.106495556e4},
      {region2bTemperatureFromEntropy, 90, 6, 0.103801126e4},
      {region2cTemperatureFromEntropy, 20, 5.75, 0.697992849e3},
      {region2cTemperatureFromEntropy, 80, 5.25, 0.854011484e3},
      {region2cTemperatureFromEntropy, 80, 5.75, 0.949017998e3},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(matchesDigits(c.equation(c.p, c.y), c.T, 9)) << "p " << c.p << ", " << c.y;
  }
  // The dispatchers pick the subregions of these points.
  EXPECT_TRUE(matchesDigits(region2TemperatureFromEnthalpy(0.001, 3000), 0.534433241e3, 9));
  // The expected values repeat rows of the table above, so a wrong choice of subregion shows as a
  // wrong temperature: 875.279054 K is the 2b row at 25 MPa and 3500, while the next line expects
  // the 2c row.
  EXPECT_TRUE(matchesDigits(region2TemperatureFromEnthalpy(25, 3500), 0.875279054e3, 9));
  EXPECT_TRUE(matchesDigits(region2TemperatureFromEnthalpy(60, 2700), 0.791137067e3, 9));
  EXPECT_TRUE(matchesDigits(region2TemperatureFromEntropy(2.5, 8), 0.103984917e4, 9));
  EXPECT_TRUE(matchesDigits(region2TemperatureFromEntropy(8, 7.5), 0.106495556e4, 9));
  EXPECT_TRUE(matchesDigits(region2TemperatureFromEntropy(80, 5.25), 0.854011484e3, 9));
}

// Region-3 backward equations T and v from (p, h) and (p, s): the verification tables of the
// supplementary release on T(p,h), v(p,h), T(p,s), v(p,s) for region 3, ten digits.
TEST(BackwardVerification, Region3FromEnthalpyAndEntropy) {
  struct Case {
    Region3Guess (*equation)(double, double);
    double p, y, T, v;
  };
  const Case cases[] = {
      {region3aFromEnthalpy, 20, 1700, 6.293083892e2, 1.749903962e-3},
      {region3aFromEnthalpy, 50, 2000, 6.905718338e2, 1.908139035e-3},
      {region3aFromEnthalpy, 100, 2100, 7.336163014e2, 1.676229776e-3},
      {region3bFromEnthalpy, 20, 2500, 6.418418053e2, 6.670547043e-3},
      {region3bFromEnthalpy, 50, 2400, 7.351848618e2, 2.801244590e-3},
      {region3bFromEnthalpy, 100, 2700, 8.420460876e2, 2.404234998e-3},
      {region3aFromEntropy, 20, 3.8, 6.282959869e2, 1.733791463e-3},
      {region3aFromEntropy, 50, 3.6, 6.297158726e2, 1.469680170e-3},
      {region3aFromEntropy, 100, 4.0, 7.056880237e2, 1.555893131e-3},
      {region3bFromEntropy, 20, 5.0, 6.401176443e2, 6.262101987e-3},
      {region3bFromEntropy, 50, 4.5, 7.163687517e2, 2.332634294e-3},
      {region3bFromEntropy, 100, 5.0, 8.474332825e2, 2.449610757e-3},
  };
  for (const Case& c : cases) {
    // One call yields both temperature and volume, so the two are checked as a pair from the same
    // subregion.
    const Region3Guess guess = c.equation(c.p, c.y);
    EXPECT_TRUE(matchesDigits(guess.T_K, c.T, 10)) << "p " << c.p << ", " << c.y;
    EXPECT_TRUE(matchesDigits(guess.v, c.v, 10)) << "p " << c.p << ", " << c.y;
  }
  // The dispatchers split at h_3ab(p) and at the critical entropy.
  EXPECT_TRUE(matchesDigits(region3FromEnthalpy(50, 2000).T_K, 6.905718338e2, 10));
  // At 50 MPa the dividing enthalpy must lie between 2000, which gives the 3a result, and 2400,
  // which gives the 3b result.
  EXPECT_TRUE(matchesDigits(region3FromEnthalpy(50, 2400).T_K, 7.351848618e2, 10));
  EXPECT_TRUE(matchesDigits(region3FromEntropy(50, 3.6).T_K, 6.297158726e2, 10));
  // The critical entropy is about 4.412 kJ/(kg·K), so 3.6 goes to 3a and 4.5 to 3b.
  EXPECT_TRUE(matchesDigits(region3FromEntropy(50, 4.5).T_K, 7.163687517e2, 10));
}

// v(p, T) for region 3: the selection of the subregion and its equation, two points per
// subregion, ten digits (verification table of the supplementary release on v(p,T), 2016
// revision).
struct VolumeCase {
  char subregion;
  // Pressure precedes temperature here, the reverse of GibbsCase, matching the argument order of
  // the region-3 volume functions.
  double p_MPa;
  double T_K;
  double v;
};

void PrintTo(const VolumeCase& c, std::ostream* out) {
  *out << "subregion 3" << c.subregion << ", p = " << c.p_MPa << " MPa, T = " << c.T_K << " K";
}

class Region3VolumeVerification : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(Region3VolumeVerification, SelectsTheSubregionAndMatchesTenDigits) {
  const VolumeCase& c = GetParam();
  // Every row passes the liquid side, including vapour-like points such as 3t and 3z. The test
  // thus requires that the side does not override pressure and temperature away from the
  // saturation line.
  EXPECT_EQ(region3Subregion(c.p_MPa, c.T_K, SaturationSide::Liquid), c.subregion);
  EXPECT_TRUE(
      matchesDigits(region3BackwardVolume(c.p_MPa, c.T_K, SaturationSide::Liquid), c.v, 10));
}

// Keep exactly two neighbouring rows per letter: the test names below are built from the position
// in this list.
INSTANTIATE_TEST_SUITE_P(
    IF97, Region3VolumeVerification,
    ::testing::Values(
        VolumeCase{'a', 50, 630, 1.470853100e-3}, VolumeCase{'a', 80, 670, 1.503831359e-3},
        VolumeCase{'b', 50, 710, 2.204728587e-3}, VolumeCase{'b', 80, 750, 1.973692940e-3},
        VolumeCase{'c', 20, 630, 1.761696406e-3}, VolumeCase{'c', 30, 650, 1.819560617e-3},
        VolumeCase{'d', 26, 656, 2.245587720e-3}, VolumeCase{'d', 30, 670, 2.506897702e-3},
        VolumeCase{'e', 26, 661, 2.970225962e-3}, VolumeCase{'e', 30, 675, 3.004627086e-3},
        VolumeCase{'f', 26, 671, 5.019029401e-3}, VolumeCase{'f', 30, 690, 4.656470142e-3},
        VolumeCase{'g', 23.6, 649, 2.163198378e-3}, VolumeCase{'g', 24, 650, 2.166044161e-3},
        VolumeCase{'h', 23.6, 652, 2.651081407e-3}, VolumeCase{'h', 24, 654, 2.967802335e-3},
        VolumeCase{'i', 23.6, 653, 3.273916816e-3}, VolumeCase{'i', 24, 655, 3.550329864e-3},
        VolumeCase{'j', 23.5, 655, 4.545001142e-3}, VolumeCase{'j', 24, 660, 5.100267704e-3},
        VolumeCase{'k', 23, 660, 6.109525997e-3}, VolumeCase{'k', 24, 670, 6.427325645e-3},
        VolumeCase{'l', 22.6, 646, 2.117860851e-3}, VolumeCase{'l', 23, 646, 2.062374674e-3},
        VolumeCase{'m', 22.6, 648.6, 2.533063780e-3}, VolumeCase{'m', 22.8, 649.3, 2.572971781e-3},
        VolumeCase{'n', 22.6, 649.0, 2.923432711e-3}, VolumeCase{'n', 22.8, 649.7, 2.913311494e-3},
        VolumeCase{'o', 22.6, 649.1, 3.131208996e-3}, VolumeCase{'o', 22.8, 649.9, 3.221160278e-3},
        VolumeCase{'p', 22.6, 649.4, 3.715596186e-3}, VolumeCase{'p', 22.8, 650.2, 3.664754790e-3},
        VolumeCase{'q', 21.1, 640, 1.970999272e-3}, VolumeCase{'q', 21.8, 643, 2.043919161e-3},
        VolumeCase{'r', 21.1, 644, 5.251009921e-3}, VolumeCase{'r', 21.8, 648, 5.256844741e-3},
        VolumeCase{'s', 19.1, 635, 1.932829079e-3}, VolumeCase{'s', 20, 638, 1.985387227e-3},
        VolumeCase{'t', 17, 626, 8.483262001e-3}, VolumeCase{'t', 20, 640, 6.227528101e-3},
        VolumeCase{'u', 21.5, 644.6, 2.268366647e-3}, VolumeCase{'u', 22, 646.1, 2.296350553e-3},
        VolumeCase{'v', 22.5, 648.6, 2.832373260e-3}, VolumeCase{'v', 22.3, 647.9, 2.811424405e-3},
        VolumeCase{'w', 22.15, 647.5, 3.694032281e-3}, VolumeCase{'w', 22.3, 648.1, 3.622226305e-3},
        VolumeCase{'x', 22.11, 648.0, 4.528072649e-3}, VolumeCase{'x', 22.3, 649.0, 4.556905799e-3},
        VolumeCase{'y', 22.0, 646.84, 2.698354719e-3},
        VolumeCase{'y', 22.064, 647.05, 2.717655648e-3},
        VolumeCase{'z', 22.0, 646.89, 3.798732962e-3},
        VolumeCase{'z', 22.064, 647.15, 3.701940009e-3}),
    [](const ::testing::TestParamInfo<VolumeCase>& info) {
      // The parity of the index tells the two rows of a letter apart: indices 0 and 1 become
      // Subregion3a0 and Subregion3a1, 50 and 51 become Subregion3z0 and Subregion3z1. A third row
      // for a letter would repeat a name, which GoogleTest rejects.
      return std::string("Subregion3") + info.param.subregion + std::to_string(info.index % 2);
    });

// On the saturation line the liquid and vapour subregions are chosen by pressure alone.
TEST(Region3VolumeVerification, SaturatedBranchesUseTheBorderingSubregions) {
  // These pressures lie between about 16.53 MPa, where the saturation line enters region 3 at
  // 623.15 K, and the critical pressure of 22.064 MPa, above which there is no saturation
  // temperature.
  for (double p : {17.0, 19.5, 20.8, 21.5, 21.95}) {
    // Both functions receive this same double, so the point sits on the line as the code computes
    // it and only the side argument separates liquid from vapour.
    const double Ts = saturationTemperature(p);
    // EXPECT_DOUBLE_EQ allows a difference of up to 4 units in the last place, unlike the exact
    // comparisons of the Gibbs regions above.
    EXPECT_DOUBLE_EQ(region3SaturatedVolume(p, Ts, SaturationSide::Liquid),
                     region3BackwardVolume(p, Ts, SaturationSide::Liquid))
        << p;
    EXPECT_DOUBLE_EQ(region3SaturatedVolume(p, Ts, SaturationSide::Vapour),
                     region3BackwardVolume(p, Ts, SaturationSide::Vapour))
        << p;
    // The equalities above would still hold if both functions swapped the sides in the same way;
    // requiring the liquid volume to be the smaller one rules that out.
    EXPECT_LT(region3SaturatedVolume(p, Ts, SaturationSide::Liquid),
              region3SaturatedVolume(p, Ts, SaturationSide::Vapour));
  }
}

}  // namespace
}  // namespace vornax::steam::detail
