// Two-inlet steam mixer with separator. Expected states are IAPWS-IF97 values from python3-iapws
// 1.5.2: h(1 MPa, 300 °C), h(0.8 MPa, 200 °C) and h_w = h(0.6 MPa, 20 °C) from IAPWS97(P=, T=);
// the temperatures of the mixture of the first two at 0.8 MPa and of that water at 0.5 MPa from
// IAPWS97(P=, h=); the saturation states at 0.5 and 0.8 MPa from IAPWS97(P=, x=). The wet mixture
// takes m2/m1 = (h_g − h_mix)/(h_mix − h_w) with h_mix = h_f + 0.8 (h_g − h_f) at 0.5 MPa.
#include <gtest/gtest.h>

#include <utility>

#include "components/common/distribution_support.h"
#include "support/expect.h"

namespace {

using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;

constexpr double kH_1MPa_300C = 3051.703185584021;
constexpr double kH_800kPa_200C = 2839.7703910348573;
constexpr double kT_mixture_800kPa = 223.50763055282243;  // (1000 h1 + 3000 h2) / 4000
constexpr double kH_600kPa_20C = 84.48226223927276;
constexpr double kT_500kPa_waterEnthalpy = 20.022486341649767;  // IAPWS97(P=0.5, h=h_w)
constexpr double kTSat_500kPa = 151.83624387684512;
constexpr double kHf_500kPa = 640.1853353633861;
constexpr double kHg_500kPa = 2748.107614657969;
constexpr double kWaterPerSteam = 0.18803602401089195;
constexpr double kTSat_800kPa = 170.41351081360017;
constexpr double kHf_800kPa = 721.0178484197534;
constexpr double kHg_800kPa = 2768.302464663743;

// Inputs: inlet 1 T, m, p, h; inlet 2 T, m, p, h.
std::vector<double> inlets(double m1, double p1, double h1, double m2, double p2, double h2) {
  return {0.0, m1, p1, h1, 0.0, m2, p2, h2};
}

class Type614Test : public ::testing::Test {
 protected:
  Type614Test() {
    mixer = kernel.addUnit(614);
    kernel.initialize(mixer,
                      {300.0, 1000.0, 1000.0, kH_1MPa_300C, 200.0, 3000.0, 800.0, kH_800kPa_200C});
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  int mixer = 0;
};

TEST_F(Type614Test, DeclaresItsInterfaceAndStartsWithEachOutletAtItsInlet) {
  distribution::expectInterface(kernel, mixer, 0,
                                {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1"},
                                {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1"});
  EXPECT_EQ(kernel.outputs(mixer), (std::vector<double>{300.0, 0.0, 1000.0, kH_1MPa_300C, 200.0,
                                                        0.0, 800.0, kH_800kPa_200C}));
}

// Each case follows the one before, so an outlet left from the previous call would show.
TEST_F(Type614Test, MixesAtTheLowerPressureAndSeparatesByQuality) {
  const double hMix = (1000.0 * kH_1MPa_300C + 3000.0 * kH_800kPa_200C) / 4000.0;
  const double steam = 1000.0;
  const double water = kWaterPerSteam * steam;
  const double total = steam + water;
  const struct {
    const char* name;
    std::vector<double> inputs;
    std::vector<double> expected;
  } cases[] = {
      {"two superheated streams",
       inlets(1000.0, 1000.0, kH_1MPa_300C, 3000.0, 800.0, kH_800kPa_200C),
       {kT_mixture_800kPa, 4000.0, 800.0, hMix, kTSat_800kPa, 0.0, 800.0, kHf_800kPa}},
      {"saturated steam and cold water to quality 0.8",
       inlets(steam, 500.0, kHg_500kPa, water, 600.0, kH_600kPa_20C),
       {kTSat_500kPa, 0.8 * total, 500.0, kHg_500kPa, kTSat_500kPa, 0.2 * total, 500.0,
        kHf_500kPa}},
      {"water alone, at inlet 1's pressure though only inlet 2 flows",
       inlets(0.0, 500.0, kHg_500kPa, 300.0, 600.0, kH_600kPa_20C),
       {kTSat_500kPa, 0.0, 500.0, kHg_500kPa, kT_500kPa_waterEnthalpy, 300.0, 500.0,
        kH_600kPa_20C}},
      {"no flow at all: saturation at the lower pressure",
       inlets(0.0, 1000.0, kH_1MPa_300C, 0.0, 800.0, kH_800kPa_200C),
       {kTSat_800kPa, 0.0, 800.0, kHg_800kPa, kTSat_800kPa, 0.0, 800.0, kHf_800kPa}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(mixer, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    distribution::expectOutputsClose(kernel, mixer, c.expected);
  }
}

TEST_F(Type614Test, OnlyInletTwoFlowingLeavesAtInletOnesPressureEvenWhenHigher) {
  kernel.compute(mixer, inlets(0.0, 1000.0, kH_1MPa_300C, 3000.0, 800.0, kH_800kPa_200C));
  EXPECT_DOUBLE_EQ(kernel.output(mixer, 3), 1000.0);
  EXPECT_DOUBLE_EQ(kernel.output(mixer, 4), kH_800kPa_200C);
  EXPECT_EQ(kernel.output(mixer, 2), 3000.0);
}

// The mirror case: only inlet 1 flowing, inlet 2 at a lower pressure, still leaves at inlet 1's.
TEST_F(Type614Test, OnlyInletOneFlowingLeavesAtItsOwnPressureEvenWhenHigher) {
  kernel.compute(mixer, inlets(1000.0, 1000.0, kH_1MPa_300C, 0.0, 500.0, kH_800kPa_200C));
  EXPECT_DOUBLE_EQ(kernel.output(mixer, 3), 1000.0);
  EXPECT_DOUBLE_EQ(kernel.output(mixer, 4), kH_1MPa_300C);
}

// Without flow both outlets show saturation at the lower inlet pressure, whichever inlet has it.
TEST_F(Type614Test, WithoutFlowTheOutletsShowSaturationAtTheLowerPressure) {
  for (const auto& [p1, p2] : {std::pair{500.0, 800.0}, std::pair{800.0, 500.0}}) {
    kernel.compute(mixer, inlets(0.0, p1, kH_1MPa_300C, 0.0, p2, kH_800kPa_200C));
    ASSERT_FALSE(kernel.errorFound());
    distribution::expectOutputsClose(
        kernel, mixer,
        {kTSat_500kPa, 0.0, 500.0, kHg_500kPa, kTSat_500kPa, 0.0, 500.0, kHf_500kPa});
  }
}

TEST_F(Type614Test, AMixtureOfQualityExactlyOneIsVapour) {
  // Saturated vapour alone: the whole flow leaves through the vapour outlet.
  const double hg = distribution::kernelSaturationEnthalpy(800.0, 1.0);
  kernel.compute(mixer, inlets(500.0, 800.0, hg, 0.0, 900.0, kH_800kPa_200C));
  distribution::expectOutputsClose(
      kernel, mixer,
      {kTSat_800kPa, 500.0, 800.0, kHg_800kPa, kTSat_800kPa, 0.0, 800.0, kHf_800kPa});
}

TEST_F(Type614Test, ReportsEveryFailedCheckAndChangesNothing) {
  const auto before = kernel.outputs(mixer);
  kernel.compute(mixer, {0.0, -1.0, 0.0, 0.0, 0.0, -1.0, -5.0, -5.0});
  distribution::expectReports(kernel, mixer,
                              {{2, "The steam flow rate at inlet 1 is negative."},
                               {3, "The steam pressure at inlet 1 must be greater than 0."},
                               {4, "The steam enthalpy at inlet 1 must be greater than 0."},
                               {6, "The steam flow rate at inlet 2 is negative."},
                               {7, "The steam pressure at inlet 2 must be greater than 0."},
                               {8, "The steam enthalpy at inlet 2 must be greater than 0."}});
  EXPECT_EQ(kernel.outputs(mixer), before);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0);
}

// Pressures and enthalpies of exactly 0 fail, one at a time, each with its own report.
TEST_F(Type614Test, AZeroPressureOrEnthalpyAtEitherInletIsReportedAlone) {
  const std::pair<int, const char*> checks[] = {
      {3, "The steam pressure at inlet 1 must be greater than 0."},
      {4, "The steam enthalpy at inlet 1 must be greater than 0."},
      {7, "The steam pressure at inlet 2 must be greater than 0."},
      {8, "The steam enthalpy at inlet 2 must be greater than 0."}};
  for (const auto& [input, text] : checks) {
    SCOPED_TRACE(input);
    std::vector<double> in = inlets(1000.0, 1000.0, kH_1MPa_300C, 3000.0, 800.0, kH_800kPa_200C);
    in[input - 1] = 0.0;
    vornax::testing::expectBadInputs(kernel, mixer, in, {{input, text}});
  }
}

TEST_F(Type614Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(mixer, inlets(1000.0, 1000.0, kH_1MPa_300C, 3000.0, 800.0, kH_800kPa_200C));
  const auto before = kernel.outputs(mixer);
  kernel.failService(Service::Steam);
  kernel.compute(mixer, inlets(10.0, 500.0, kHg_500kPa, 10.0, 600.0, kH_600kPa_20C));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(mixer), before);
}

}  // namespace
