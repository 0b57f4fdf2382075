// Steam heating load. Expected states are IAPWS-IF97 values from python3-iapws 1.5.2: the
// saturation states at 0.5 and 0.4 MPa from IAPWS97(P=, x=), h(0.4 MPa, 60 °C) from
// IAPWS97(P=0.4, T=333.15), and the outlet temperatures at 0.4 MPa from IAPWS97(P=0.4, h=) with
// h = h_g(0.5 MPa) − Q_d/m. The steam enters saturated at 500 kPa, 1000 kg/h, and leaves at 400 kPa
// with a limiting temperature of 60 °C.
#include <gtest/gtest.h>

#include "components/common/distribution_support.h"
#include "support/expect.h"

namespace {

using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;

constexpr double kTSat_500kPa = 151.83624387684512;
constexpr double kHg_500kPa = 2748.107614657969;
constexpr double kTSat_400kPa = 143.6125329983828;
constexpr double kH_400kPa_60C = 251.47356122725455;
constexpr double kT_400kPa_hgPlus100 = 193.87524032854526;

constexpr double kFlow_kgh = 1000.0;
constexpr double kLimit_C = 60.0;

// Inputs: T_in, m, p_in, h_in, Q_d, p_out, T_lim.
std::vector<double> load(double demand_kJh, double flow_kgh = kFlow_kgh,
                         double tIn_C = kTSat_500kPa) {
  return {tIn_C, flow_kgh, 500.0, kHg_500kPa, demand_kJh, 400.0, kLimit_C};
}

class Type605Test : public ::testing::Test {
 protected:
  Type605Test() {
    heater = kernel.addUnit(605);
    kernel.initialize(heater, load(1e6));
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  int heater = 0;
};

TEST_F(Type605Test, DeclaresItsInterfaceAndStartsAtTheInletWithNothingDelivered) {
  distribution::expectInterface(kernel, heater, 0,
                                {"TE1", "MF1", "PR2", "SE1", "PW1", "PR2", "TE1"},
                                {"TE1", "MF1", "PR2", "SE1", "PW1", "PW1"});
  EXPECT_EQ(kernel.outputs(heater),
            (std::vector<double>{kTSat_500kPa, 0.0, 500.0, kHg_500kPa, 0.0, 0.0}));
}

TEST_F(Type605Test, ServesTheDemandDownToTheLimitingTemperature) {
  const double limited_kJh = kFlow_kgh * (kHg_500kPa - kH_400kPa_60C);
  const struct {
    const char* name;
    double demand_kJh;
    std::vector<double> expected;
  } cases[] = {
      {"part of the steam condenses",
       1e6,
       {kTSat_400kPa, kFlow_kgh, 400.0, kHg_500kPa - 1000.0, 1e6, 0.0}},
      {"the demand would cool the water below the limit",
       2.7e6,
       {kLimit_C, kFlow_kgh, 400.0, kH_400kPa_60C, limited_kJh, 2.7e6 - limited_kJh}},
      {"a negative demand heats the steam",
       -1e5,
       {kT_400kPa_hgPlus100, kFlow_kgh, 400.0, kHg_500kPa + 100.0, -1e5, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(heater, load(c.demand_kJh));
    ASSERT_FALSE(kernel.errorFound());
    distribution::expectOutputsClose(kernel, heater, c.expected);
  }
}

// Each case runs after a served call, so a heat rate or outlet state left over would show. The
// outlet is the inlet state from (p_in, h_in), whatever the temperature input says.
TEST_F(Type605Test, UnservedLoadsPassTheInletStateAndReportTheWholeDemandUnmet) {
  const struct {
    const char* name;
    std::vector<double> inputs;
    double unmet_kJh;
  } cases[] = {
      {"no flow", load(1e6, 0.0), 1e6},
      {"no demand", load(0.0), 0.0},
      {"the steam already below the limit", load(1e6, kFlow_kgh, kLimit_C - 1e-9), 1e6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(heater, load(2e6));
    ASSERT_GT(kernel.output(heater, 5), 0.0);
    kernel.compute(heater, c.inputs);
    distribution::expectOutputsClose(
        kernel, heater, {kTSat_500kPa, c.inputs[1], 500.0, kHg_500kPa, 0.0, c.unmet_kJh});
  }
}

TEST_F(Type605Test, SteamExactlyAtTheLimitingTemperatureIsServed) {
  kernel.compute(heater, load(1e6, kFlow_kgh, kLimit_C));
  EXPECT_EQ(kernel.output(heater, 5), 1e6);
  expectClose(kernel.output(heater, 3), 400.0, "outlet pressure");
}

// A wet outlet lies at T_sat(p_out); with the limit exactly there the demand is met in full (the
// limiting state would be saturated liquid and deliver about twice the demand).
TEST_F(Type605Test, AWetOutletExactlyAtTheLimitingTemperatureMeetsTheDemand) {
  std::vector<double> inputs = load(1e6);
  inputs[6] = distribution::kernelSaturationTemperature(400.0);
  kernel.compute(heater, inputs);
  ASSERT_FALSE(kernel.errorFound());
  distribution::expectOutputsClose(kernel, heater,
                                   {kTSat_400kPa, kFlow_kgh, 400.0, kHg_500kPa - 1000.0, 1e6, 0.0});
}

TEST_F(Type605Test, InputChecksAndTheOutletPressureBoundary) {
  const auto before = kernel.outputs(heater);
  kernel.compute(heater, {0.0, -1.0, 0.0, 0.0, 1e6, 1.0, 60.0});
  distribution::expectReports(kernel, heater,
                              {{2, "The inlet steam flow rate is negative."},
                               {3, "The inlet steam pressure must be greater than 0."},
                               {4, "The inlet steam enthalpy must be greater than 0."},
                               {6,
                                "The outlet steam pressure cannot be greater than the inlet "
                                "steam pressure."}});
  EXPECT_EQ(kernel.outputs(heater), before);
  kernel.clearErrors();
  // An outlet at the inlet pressure is accepted.
  std::vector<double> equal = load(1e6);
  equal[5] = 500.0;
  kernel.compute(heater, equal);
  EXPECT_FALSE(kernel.errorFound());
  expectClose(kernel.output(heater, 3), 500.0, "outlet pressure");
}

// The component does not check the outlet pressure against 0; the property service rejects it.
TEST_F(Type605Test, ANonPositiveOutletPressureIsLeftToThePropertyService) {
  kernel.compute(heater, load(1e6));
  const auto before = kernel.outputs(heater);
  std::vector<double> inputs = load(1e6);
  inputs[5] = 0.0;
  kernel.compute(heater, inputs);
  const auto reports = kernel.reports(heater);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, vornax::Report::Kind::KernelError);
  EXPECT_EQ(kernel.outputs(heater), before);
}

TEST_F(Type605Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(heater, load(1e6));
  const auto before = kernel.outputs(heater);
  kernel.failService(Service::Steam);
  kernel.compute(heater, load(2e6));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(heater), before);
  kernel.clearErrors();
  // The limiting state fails: 2500 °C lies beyond the property range.
  std::vector<double> beyondRange = load(1e6, kFlow_kgh, 3000.0);
  beyondRange[6] = 2500.0;
  kernel.compute(heater, beyondRange);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(heater), before);
}

}  // namespace
