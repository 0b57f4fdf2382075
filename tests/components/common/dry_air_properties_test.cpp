// Dry-air routines: AIRPROP against textbook air properties at 300 K, its branch rule, and the
// mean specific heat as the true mean of the point value (checked by numerical integration).
#include "components/common/dry_air_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx::air {
namespace {

TEST(AirProp, MatchesAirAt300Kelvin) {
  // Dry air at 300 K and 1 atm (incropera-style tables): v = 0.8614 m³/kg (ideal gas RT/p),
  // mu = 1.846e-5 Pa·s, Pr = 0.707, k = 0.0263 W/(m·K), cp = 1.007 kJ/(kg·K). The fits are meant
  // to reproduce these to within a percent or two.
  double r[5];
  AIRPROP(300.0, 101.325, r);
  EXPECT_NEAR(r[kViscosity], 1.846e-5, 0.02 * 1.846e-5);
  EXPECT_NEAR(r[kPrandtl], 0.707, 0.02);
  EXPECT_NEAR(r[kConductivity], 0.0263, 0.02 * 0.0263);
  EXPECT_NEAR(r[kSpecificHeat], 1.007, 0.005);
  EXPECT_NEAR(r[kSpecificVolume], 0.8614, 0.05 * 0.8614);
}

TEST(AirProp, SpecificHeatBranchesAt400Kelvin) {
  double at400[5], above[5];
  AIRPROP(400.0, 100.0, at400);
  AIRPROP(400.0 + 1e-9, 100.0, above);
  // 400 K itself takes the low branch: 0.81764 + 0.0017855·400 − 5.6517e-6·400² + 6.0054e-9·400³
  EXPECT_NEAR(at400[kSpecificHeat], 0.81764 + 0.7142 - 0.904272 + 0.384345600, 1e-12);
  // just above: 1.0027 − 0.068784 + 0.0936784 − 0.01766016
  EXPECT_NEAR(above[kSpecificHeat], 1.0027 - 0.068784 + 0.0936784 - 0.01766016, 1e-9);
  double nan[5];
  AIRPROP(std::numeric_limits<double>::quiet_NaN(), 100.0, nan);
  EXPECT_TRUE(std::isnan(nan[kSpecificHeat]));
}

TEST(AirSpecificHeat, PointValueOnTheScaleWith492) {
  // 0 °C is R = 492 (not 491.67): 4.1868·(0.2317 + 9.0083e-6·492 + 2.1998e-8·492²
  // − 9.0067e-12·492³)
  const double r = 492.0;
  const double expected =
      4.1868 * (0.2317 + 9.0083e-6 * r + 2.1998e-8 * r * r - 9.0067e-12 * r * r * r);
  EXPECT_DOUBLE_EQ(airSpecificHeatCelsius(0.0), expected);
  EXPECT_NEAR(airSpecificHeatKelvin(273.15), expected, 1e-12);
  EXPECT_NEAR(expected, 1.00, 0.01);  // about 1.00 kJ/(kg·K) near 0 °C
}

TEST(AirSpecificHeat, MeanIsTheAverageOfThePointValueOverTheInterval) {
  const std::pair<double, double> intervals[] = {{20.0, 150.0}, {300.0, -20.0}, {25.0, 25.5}};
  for (auto [a, b] : intervals) {
    // Simpson's rule is exact for the cubic point polynomial.
    const double ra = airScaleFromCelsius(a), rb = airScaleFromCelsius(b);
    const double simpson =
        (airSpecificHeatAtScale(ra) + 4 * airSpecificHeatAtScale(0.5 * (ra + rb)) +
         airSpecificHeatAtScale(rb)) /
        6.0;
    EXPECT_NEAR(airMeanSpecificHeatCelsius(a, b), simpson, 1e-9) << a << " " << b;
    EXPECT_NEAR(airMeanSpecificHeatKelvin(a + 273.15, b + 273.15), simpson, 1e-9);
  }
  EXPECT_EQ(airMeanSpecificHeatCelsius(40.0, 40.0), airSpecificHeatCelsius(40.0));
  EXPECT_TRUE(std::isnan(airMeanSpecificHeatCelsius(std::nan(""), 40.0)));
}

}  // namespace
}  // namespace vx::air
