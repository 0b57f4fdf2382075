// Steam pressure-drop element. Expected states are IAPWS-IF97 values from python3-iapws 1.5.2:
// h(1 MPa, 250 °C) from IAPWS97(P=1, T=523.15), and the temperature at 0.7 MPa with that enthalpy
// from IAPWS97(P=0.7, h=).
#include <gtest/gtest.h>

#include "components/common/distribution_support.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::ScriptedKernel;

constexpr double kTolTemperature_C = 1e-6;
constexpr double kTolPressure_kPa = 1e-9;

constexpr double kH_1MPa_250C = 2943.2221652336634;
constexpr double kT_700kPa_atThatEnthalpy = 244.8866708538992;

class Type620Test : public ::testing::Test {
 protected:
  Type620Test() {
    element = kernel.addUnit(620);
    kernel.initialize(element, {250.0, 1000.0, 1000.0, kH_1MPa_250C, 300.0});
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  int element = 0;
};

TEST_F(Type620Test, DeclaresItsInterfaceAndStartsAtTheInletWithNoFlow) {
  distribution::expectInterface(kernel, element, 0, {"TE1", "MF1", "PR2", "SE1", "PR2"},
                                {"TE1", "MF1", "PR2", "SE1"});
  EXPECT_EQ(kernel.outputs(element), (std::vector<double>{250.0, 0.0, 1000.0, kH_1MPa_250C}));
}

TEST_F(Type620Test, DropsThePressureAtConstantEnthalpy) {
  kernel.compute(element, {250.0, 3600.0, 1000.0, kH_1MPa_250C, 300.0});
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(element, 1), kT_700kPa_atThatEnthalpy, kTolTemperature_C);
  EXPECT_EQ(kernel.output(element, 2), 3600.0);
  EXPECT_NEAR(kernel.output(element, 3), 700.0, kTolPressure_kPa);
  EXPECT_DOUBLE_EQ(kernel.output(element, 4), kH_1MPa_250C);
}

TEST_F(Type620Test, NoPressureDropLeavesTheEnteringState) {
  kernel.compute(element, {0.0, 10.0, 1000.0, kH_1MPa_250C, 0.0});
  EXPECT_NEAR(kernel.output(element, 1), 250.0, kTolTemperature_C);
  EXPECT_NEAR(kernel.output(element, 3), 1000.0, kTolPressure_kPa);
}

TEST_F(Type620Test, EveryFailedCheckIsReportedAndNoOutputChanges) {
  const std::pair<std::vector<double>, distribution::Expected> cases[] = {
      {{0.0, -1.0, -1.0, -1.0, -2.0},
       {{2, "The inlet steam flow rate is negative."},
        {3, "The inlet steam pressure is negative."},
        {4, "The inlet steam enthalpy is negative."},
        {5, "The pressure drop is negative."}}},
      // A drop equal to the inlet pressure fails two checks on input 5.
      {{0.0, 1.0, 1000.0, kH_1MPa_250C, 1000.0},
       {{5, "The pressure drop must be less than the inlet pressure."},
        {5, "The pressure drop and the inlet pressure are essentially equal."}}},
      // Outlet pressures of 0.000005 and exactly 0.00001 kPa are essentially none.
      {{0.0, 1.0, 1000.0, kH_1MPa_250C, 1000.0 - 0.000005},
       {{5, "The pressure drop and the inlet pressure are essentially equal."}}},
      {{0.0, 1.0, 0.00001, kH_1MPa_250C, 0.0},
       {{5, "The pressure drop and the inlet pressure are essentially equal."}}},
  };
  for (const auto& [inputs, expected] : cases) {
    SCOPED_TRACE(inputs[4]);
    vornax::testing::expectBadInputs(kernel, element, inputs, expected);
  }
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0);
}

TEST_F(Type620Test, JustAboveTheSmallestOutletPressureTheCheckPassesAndTheKernelJudges) {
  // 0.0000100001 kPa, 1e-5 of itself above the bound, passes the component's check; the
  // state lies below the triple point, so the property service reports it.
  kernel.compute(element, {0.0, 1.0, 0.0000100001, kH_1MPa_250C, 0.0});
  const auto reports = kernel.reports(element);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::KernelError);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 1);
}

TEST_F(Type620Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(element, {0.0, 100.0, 1000.0, kH_1MPa_250C, 300.0});
  const auto before = kernel.outputs(element);
  kernel.failService(Service::Steam);
  kernel.compute(element, {0.0, 999.0, 1000.0, kH_1MPa_250C, 100.0});
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(element), before);
}

// Zero flow, enthalpy and drop all pass the checks ("negative" means below 0); an enthalpy of 0
// at 1 MPa lies below the triple point, so only the property service reports it.
TEST_F(Type620Test, ZeroIsNotNegative) {
  kernel.compute(element, {0.0, 0.0, 1000.0, 0.0, 0.0});
  const auto reports = kernel.reports(element);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, vornax::Report::Kind::KernelError);
}

}  // namespace
