// The saturation temperature of the service against Eq. (31) of IAPWS-IF97 evaluated here in
// extended precision (64-bit mantissa) from the coefficients of Table 34: the table of
// polynomials used up to 16 MPa and the equation used above must both reproduce it to the
// rounding of double arithmetic, join without steps where the parts of the table meet, and agree
// with p_s(T), Eq. (30).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/steam/region4.h"

namespace vornax::steam::detail {
namespace {

constexpr double kTriplePressure = 0.000611657;
constexpr double kHighestPressure = 22.06398;
constexpr double kTablePressureLimit = 16.0;

// Eq. (31) in long double, with the published coefficients typed in again.
long double equation31(long double p) {
  const long double n[11] = {0.0L,
                             0.11670521452767e4L,
                             -0.72421316703206e6L,
                             -0.17073846940092e2L,
                             0.12020824702470e5L,
                             -0.32325550322333e7L,
                             0.14915108613530e2L,
                             -0.48232657361591e4L,
                             0.40511340542057e6L,
                             -0.23855557567849L,
                             0.65017534844798e3L};
  const long double beta = std::sqrt(std::sqrt(p));
  const long double E = beta * beta + n[3] * beta + n[6];
  const long double F = n[1] * beta * beta + n[4] * beta + n[7];
  const long double G = n[2] * beta * beta + n[5] * beta + n[8];
  const long double D = 2.0L * G / (-F - std::sqrt(F * F - 4.0L * E * G));
  return 0.5L * (n[10] + D - std::sqrt((n[10] + D) * (n[10] + D) - 4.0L * (n[9] + n[10] * D)));
}

double relativeDeviation(double p) {
  const long double reference = equation31(p);
  return static_cast<double>(std::fabs((saturationTemperature(p) - reference) / reference));
}

// Largest relative deviation over pressures spread evenly in ln p between two limits.
double largestDeviation(double low, double high, int count) {
  std::mt19937_64 random(1997);
  std::uniform_real_distribution<double> fraction(0.0, 1.0);
  double largest = 0.0;
  for (int k = 0; k < count; ++k) {
    const double p = low * std::pow(high / low, fraction(random));
    largest = std::fmax(largest, relativeDeviation(p));
  }
  return largest;
}

TEST(SaturationTemperature, TableReproducesEquation31ToTheLastPlace) {
  // 4.5e-16 is about two units in the last place of a temperature between 256 and 1024 K.
  EXPECT_LT(largestDeviation(kTriplePressure, kTablePressureLimit, 200000), 4.5e-16);
}

TEST(SaturationTemperature, EquationAboveTheTableHoldsNearTheCriticalPoint) {
  EXPECT_LT(largestDeviation(kTablePressureLimit, kHighestPressure, 50000), 4e-15);
  EXPECT_LT(relativeDeviation(kHighestPressure), 4e-15);
  EXPECT_LT(relativeDeviation(kTablePressureLimit), 4e-15);
}

// Where two parts of the table meet (every quarter of a power of two) and where the table hands
// over to the equation at 16 MPa, neighbouring pressures must give neighbouring temperatures.
TEST(SaturationTemperature, PartsJoinWithoutSteps) {
  for (int exponent = -11; exponent <= 4; ++exponent) {
    for (int quarter = 0; quarter < 4; ++quarter) {
      const double edge = std::ldexp(1.0 + quarter / 4.0, exponent);
      if (edge < kTriplePressure || edge > kHighestPressure) continue;
      const double below = saturationTemperature(std::nextafter(edge, 0.0));
      const double at = saturationTemperature(edge);
      EXPECT_LT(std::fabs(at - below), 1e-15 * at) << "p = " << edge << " MPa";
      EXPECT_LT(relativeDeviation(std::nextafter(edge, 0.0)), 4e-15) << edge;
    }
  }
}

TEST(SaturationTemperature, InvertsSaturationPressure) {
  for (double T = 273.16; T < 647.09; T += 0.37) {
    const double p = saturationPressure(T);
    EXPECT_NEAR(saturationTemperature(p), T, 2e-13 * T) << "T = " << T << " K";
  }
}

}  // namespace
}  // namespace vornax::steam::detail
