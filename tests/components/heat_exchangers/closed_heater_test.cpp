// Both closed feedwater heaters (621, and 622 with its drain cooler) on feedwater at and above the
// critical pressure, where the feedwater has no boiling point and its target is T_sat - dT alone,
// and just below it, where the feedwater's own saturation still caps the target. Expected values
// from python3-iapws 1.5.2: regions 1 and 2 by IAPWS97(P=, T=) and (P=, x=); the region-3 states
// near the critical point by Newton iteration of iapws97._Region3(rho, T) on the pressure, started
// from _Backward3_v_PT; T_sat(21 MPa) from _TSat_P.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/unit_results.h"

namespace {

using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;

// Inputs of either heater: the stream inputs, the terminal difference and, for 622, the drain
// cooler difference.
std::vector<double> heaterInputs(int type, double pSteam, double hSteam, double feedFlow,
                                 double pFeed, double hFeed, double terminal, double drainCooler) {
  std::vector<double> inputs = {0.0, 1000.0, pSteam, hSteam, 0.0, feedFlow, pFeed, hFeed, terminal};
  if (type == 622) inputs.push_back(drainCooler);
  return inputs;
}

class ClosedHeaterSupercritical : public ::testing::TestWithParam<int> {
 protected:
  ClosedHeaterSupercritical() : kernel(VORNAX_COMPONENT_LIBRARY) {
    heater = kernel.addUnit(GetParam(), {1e7});
    kernel.initialize(heater,
                      heaterInputs(GetParam(), 6000.0, 3000.0, 0.0, 25000.0, 860.0, 2.0, 10.0));
  }
  ScriptedKernel kernel;
  int heater = 0;
};

// python3-iapws: h(6 MPa, 350 °C), h(25 MPa, 200 °C), T_sat(6 MPa), h(25 MPa, T_sat - 2).
constexpr double kHSteam_6MPa_350C = 3043.85837984715;
constexpr double kHFeed_25MPa_200C = 862.7339597283293;
constexpr double kTSat_6MPa = 275.5864107560508;
constexpr double kHTarget_25MPa = 1198.9705872169766;
constexpr double kHeat_25MPa = 100000.0 * (kHTarget_25MPa - kHFeed_25MPa_200C);

TEST_P(ClosedHeaterSupercritical, HeatsFeedwaterAt25MPaToTheSteamSaturationLessTheDifference) {
  const int type = GetParam();
  kernel.compute(heater, heaterInputs(type, 6000.0, kHSteam_6MPa_350C, 100000.0, 25000.0,
                                      kHFeed_25MPa_200C, 2.0, 10.0));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
  // Drain: saturated liquid at 6 MPa (621), or 10 K above the feedwater inlet (622).
  const double tDrain = type == 621 ? kTSat_6MPa : 210.0;
  const double hDrain = type == 621 ? 1213.7310823707328 : 899.1604708496752;
  const double steamDrawn = type == 621 ? 18372.30819693732 : 15677.575199661518;
  const double secondPinch = type == 621 ? 11.940277241380954 : 10.470112479403497;
  const std::vector<double> expected = {tDrain,
                                        steamDrawn,
                                        6000.0,
                                        hDrain,
                                        kTSat_6MPa - 2,
                                        100000.0,
                                        25000.0,
                                        kHTarget_25MPa,
                                        kHeat_25MPa,
                                        tDrain - 200.0,
                                        secondPinch,
                                        350.0 - (kTSat_6MPa - 2),
                                        0.9735402173486601};
  vornax::testing::expectOutputsClose(kernel, heater, expected);
  expectClose(kernel.output(heater, 9), steamDrawn * (kHSteam_6MPa_350C - hDrain), "heat given");
}

// Steam at 21 MPa with h = 2800 kJ/kg and no terminal difference, feedwater at 300 °C: just below
// the critical pressure the feedwater's boiling point, T_sat(21 MPa), caps its target 0.001 K
// below; at the critical pressure and above there is no cap and it reaches T_sat(21 MPa) itself.
struct BoundaryCase {
  const char* name;
  double pFeed_kPa;
  double hFeed;    // h(p, 300 °C)
  double tTarget;  // expected feedwater outlet temperature
  double hTarget;  // h(p, tTarget)
};

constexpr double kTSat_21MPa = 369.8273430240623;
const BoundaryCase kBoundaryCases[] = {
    {"JustBelowTheCriticalPressure", 21000.0, 1333.463005998746, kTSat_21MPa - 0.001,
     1889.3512811905578},
    {"AtTheCriticalPressure", 22064.0, 1332.7783458717706, kTSat_21MPa, 1837.6779290523054},
};

TEST_P(ClosedHeaterSupercritical, TheFeedwaterBoilingCapHoldsOnlyBelowTheCriticalPressure) {
  const int type = GetParam();
  for (const BoundaryCase& c : kBoundaryCases) {
    SCOPED_TRACE(c.name);
    kernel.clearErrors();
    kernel.compute(heater,
                   heaterInputs(type, 21000.0, 2800.0, 1000.0, c.pFeed_kPa, c.hFeed, 0.0, 10.0));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(heater);
    expectClose(kernel.output(heater, 5), c.tTarget, "feedwater outlet temperature");
    expectClose(kernel.output(heater, 7), c.pFeed_kPa, "feedwater outlet pressure");
    expectClose(kernel.output(heater, 8), c.hTarget, "feedwater outlet enthalpy");
    expectClose(kernel.output(heater, 9), 1000.0 * (c.hTarget - c.hFeed), "heat");
  }
}

TEST_P(ClosedHeaterSupercritical, SteamAtASupercriticalPressureStillFailsWithTheKernelsError) {
  const int type = GetParam();
  kernel.compute(heater, heaterInputs(type, 6000.0, kHSteam_6MPa_350C, 100000.0, 25000.0,
                                      kHFeed_25MPa_200C, 2.0, 10.0));
  const auto before = kernel.outputs(heater);
  // Steam at 25 MPa has no saturation temperature: the saturation flag is a kernel error.
  kernel.compute(
      heater, heaterInputs(type, 25000.0, 3500.0, 100000.0, 30000.0, kHFeed_25MPa_200C, 2.0, 10.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(heater), before);
}

INSTANTIATE_TEST_SUITE_P(Heaters, ClosedHeaterSupercritical, ::testing::Values(621, 622),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

}  // namespace
