// The files and states that the double-effect machine tests share: steam at 900 kPa (a gauge
// pressure of 798.675 kPa), a full-load capacity file, a nominal capacity fraction, a condensate
// file that gives a liquid condensate and one that gives a state above the liquid line, with the
// condensate states from python3-iapws.
#pragma once

#include "components/absorption_chillers/chiller_test_support.h"

namespace vornax::testing::chillers {

// Steam at 900 kPa: gauge 798.675 kPa. python3-iapws IAPWS97(P=0.9, x=0) and (x=1).
constexpr double kHf_900kPa = 742.7246151273523;
constexpr double kHg_900kPa = 2773.03762307076;
constexpr double kH_900kPa_x095 = 2671.5219726735895;
constexpr double kGauge_kPa = 900.0 - kAtmosphere_kPa;

inline double fullLoadFraction(double p) {
  return 0.7 + 0.0005 * (p - 400.0);
}
inline double nominalFraction(double tc, double ts) {
  return 1.0 - 0.025 * (tc - 29.0) + 0.03 * (ts - 7.0) + 0.001 * (tc - 29.0) * (ts - 7.0);
}
// The condensate file gives 95 °C and 598.675 kPa gauge (700 kPa) at the machine's steam; the hot
// one 180 °C at the same pressure, above its saturation temperature.
inline std::vector<double> condensate(double p) {
  return {95.0 + 0.02 * (p - kGauge_kPa), p - 200.0};
}
inline std::vector<double> hotCondensate(double p) {
  return {180.0 + 0.02 * (p - kGauge_kPa), p - 200.0};
}
// python3-iapws: IAPWS97(P=0.7, T=368.15) liquid, and IAPWS97(P=0.7, x=0).
constexpr CondensateState kLiquidCondensate = {95.0, 700.0, 398.4878010812705};
constexpr CondensateState kSaturatedCondensate = {164.95275255074188, 700.0, 697.1433607352077};

inline DesignFigures doubleEffect() {
  DesignFigures d;
  d.cop = 1.2;
  return d;
}

// The default inputs with steam at 900 kPa and 200 °C.
inline ChillerInputs steamAt900kPa() {
  ChillerInputs in;
  in.tSteam_C = 200.0;
  in.pSteam_kPa = 900.0;
  in.hSteam_kJkg = kH_900kPa_200C;
  return in;
}

// Quality of the steam at 900 kPa and 200 °C, as the steam service gives a superheated state.
constexpr double kQuality_900kPa_200C = (kH_900kPa_200C - kHf_900kPa) / (kHg_900kPa - kHf_900kPa);

// The full-load capacity file and the two condensate files, on the given logical units.
inline void useFullLoadAndCondensateFiles(ChillerTest& test, int fullLoadUnit, int condensateUnit,
                                          int hotCondensateUnit) {
  const Axis steam = {"steam gauge pressure", {400.0, 1000.0}};
  test.useFile(fullLoadUnit, {steam}, 1, [](const std::vector<double>& x) {
    return std::vector<double>{fullLoadFraction(x[0])};
  });
  test.useFile(condensateUnit, {steam}, 2,
               [](const std::vector<double>& x) { return condensate(x[0]); });
  test.useFile(hotCondensateUnit, {steam}, 2,
               [](const std::vector<double>& x) { return hotCondensate(x[0]); });
}

}  // namespace vornax::testing::chillers
