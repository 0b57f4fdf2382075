// The files and states that the tests of the chillers with a given condensate temperature share:
// S1 (capacity and energy-input fractions against cooling-water temperature and set point), S2
// (an energy-input factor of 1.2 at the test's steam, 200 kPa or 98.675 kPa gauge) and S3 (a
// full-load capacity fraction), written from functions linear in each variable; the condensate
// given at 90 °C, saturated liquid there from python3-iapws.
#pragma once

#include <algorithm>

#include "components/absorption_chillers/chiller_test_support.h"

namespace vornax::testing::chillers {

constexpr double kRatedGauge_kPa = 200.0 - kAtmosphere_kPa;

inline double s1Capacity(double tc, double ts) {
  return 1.0 - 0.03 * (tc - 29.0) + 0.035 * (ts - 7.0) + 0.001 * (tc - 29.0) * (ts - 7.0);
}
inline double s1Energy(double tc, double ts) {
  return 1.0 + 0.01 * (tc - 29.0) - 0.01 * (ts - 7.0);
}
// S2 and S3 against the steam gauge pressure, on a grid of 50 and 150 kPa (held at its edges).
inline double s2Factor(double p) {
  return 1.2 + 0.002 * (std::clamp(p, 50.0, 150.0) - kRatedGauge_kPa);
}
inline double s3FullLoad(double p) {
  return 0.9 + 0.001 * (std::clamp(p, 50.0, 150.0) - kRatedGauge_kPa);
}

// python3-iapws IAPWS97(T=363.15, x=0).
constexpr CondensateState kCondensateAt90C = {90.0, 70.18236074477127, 376.968444313451};

inline const Axis kSteamAxis = {"steam gauge pressure", {50.0, 150.0}};
inline const std::vector<Axis> kWaterAxes = {{"cooling water", {25.0, 35.0}},
                                             {"set point", {5.0, 9.0}}};

inline void useS1S2S3(ChillerTest& test, int s1Unit, int s2Unit, int s3Unit) {
  test.useFile(s1Unit, kWaterAxes, 2, [](const std::vector<double>& x) {
    return std::vector<double>{s1Capacity(x[0], x[1]), s1Energy(x[0], x[1])};
  });
  test.useFile(s2Unit, {kSteamAxis}, 1,
               [](const std::vector<double>& x) { return std::vector<double>{s2Factor(x[0])}; });
  test.useFile(s3Unit, {kSteamAxis}, 1,
               [](const std::vector<double>& x) { return std::vector<double>{s3FullLoad(x[0])}; });
}

}  // namespace vornax::testing::chillers
