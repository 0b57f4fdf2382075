// Pressure-reducing valve. Expected states are IAPWS-IF97 values from python3-iapws, forward
// (p, T) evaluations, so that the valve's (p, h) result can be checked against the temperature.
#include <gtest/gtest.h>

#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

constexpr double kTolTemperature_C = 1e-6;
constexpr double kTolEnthalpy_kJkg = 1e-9;

// h(0.5 MPa, 250 °C) and h(1 MPa, 250 °C), from python3-iapws IAPWS97(P=, T=).
constexpr double kH_500kPa_250C = 2961.1298434151713;
constexpr double kH_1000kPa_250C = 2943.2221652336634;
// h(0.5 MPa, 300 °C), python3-iapws IAPWS97(P=0.5, T=573.15).
constexpr double kH_500kPa_300C = 3064.5962196258733;

class Type596Test : public ::testing::Test {
 protected:
  Type596Test() : kernel(VORNAX_COMPONENT_LIBRARY) {
    valve = kernel.addUnit(596);
    kernel.initialize(valve, {250.0, 1000.0, 1000.0, kH_1000kPa_250C, 500.0});
  }
  ScriptedKernel kernel;
  int valve = 0;
};

TEST_F(Type596Test, DeclaresItsInterface) {
  vornax::testing::expectInterface(kernel, valve, 0, {"TE1", "MF1", "PR2", "SE1", "PR2"},
                                   {"TE1", "MF1", "PR2", "SE1"});
}

TEST_F(Type596Test, StartTimeCopiesTheInletWithNoFlow) {
  EXPECT_EQ(kernel.outputs(valve), (std::vector<double>{250.0, 0.0, 1000.0, kH_1000kPa_250C}));
}

TEST_F(Type596Test, ThrottlesSuperheatedSteamAtConstantEnthalpy) {
  // The inlet at 1 MPa with h(0.5 MPa, 250 °C) throttled to 0.5 MPa leaves at exactly 250 °C;
  // the same enthalpy at 1 MPa is hotter (inlet above 250 °C), so throttling cools the steam.
  kernel.compute(valve, {270.0, 3600.0, 1000.0, kH_500kPa_250C, 500.0});
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(valve);
  EXPECT_NEAR(kernel.output(valve, 1), 250.0, kTolTemperature_C);
  EXPECT_EQ(kernel.output(valve, 2), 3600.0);
  EXPECT_NEAR(kernel.output(valve, 3), 500.0, 1e-9);
  EXPECT_NEAR(kernel.output(valve, 4), kH_500kPa_250C, kTolEnthalpy_kJkg);
}

TEST_F(Type596Test, NeverRaisesThePressure) {
  for (double desired : {1000.0, 1500.0}) {
    kernel.compute(valve, {0.0, 10.0, 1000.0, kH_1000kPa_250C, desired});
    EXPECT_NEAR(kernel.output(valve, 1), 250.0, kTolTemperature_C) << desired;
    EXPECT_NEAR(kernel.output(valve, 3), 1000.0, 1e-9);
  }
}

TEST_F(Type596Test, NoFlowStillComputesTheState) {
  kernel.compute(valve, {0.0, 0.0, 1000.0, kH_500kPa_250C, 500.0});
  EXPECT_NEAR(kernel.output(valve, 1), 250.0, kTolTemperature_C);
  EXPECT_EQ(kernel.output(valve, 2), 0.0);
}

// With no flow the outlet state is still computed: every output moves away from the start state
// (250 °C, 1000 kPa), so a valve that skipped the computation would show.
TEST_F(Type596Test, NoFlowComputesAStateUnlikeTheStartState) {
  kernel.compute(valve, {0.0, 0.0, 1000.0, kH_500kPa_300C, 500.0});
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(valve);
  EXPECT_NEAR(kernel.output(valve, 1), 300.0, kTolTemperature_C);
  EXPECT_EQ(kernel.output(valve, 2), 0.0);
  EXPECT_NEAR(kernel.output(valve, 3), 500.0, 1e-9);
  EXPECT_NEAR(kernel.output(valve, 4), kH_500kPa_300C, kTolEnthalpy_kJkg);
}

// The enthalpy check fails at 0 itself ("0 or below"), on its own.
TEST_F(Type596Test, AnEnthalpyOfExactlyZeroIsReported) {
  const auto before = kernel.outputs(valve);
  kernel.compute(valve, {0.0, 10.0, 1000.0, 0.0, 500.0});
  EXPECT_EQ(kernel.outputs(valve), before);
  const auto reports = kernel.reports(valve);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].index, 4);
  EXPECT_EQ(reports[0].text, "The inlet steam enthalpy must be greater than 0.");
}

TEST_F(Type596Test, AllInputChecksReportInOneCallAndNoOutputChanges) {
  const auto before = kernel.outputs(valve);
  kernel.compute(valve, {0.0, -1.0, 0.0, -5.0, 0.0});
  EXPECT_EQ(kernel.outputs(valve), before);
  expectFatalReports(kernel, valve, Report::Kind::BadInput,
                     {{2, "The inlet flow rate of the steam is negative."},
                      {3, "The inlet pressure of the steam must be greater than 0."},
                      {4, "The inlet steam enthalpy must be greater than 0."},
                      {5, "The desired outlet pressure of the steam must be greater than 0."}});
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 0);
}

TEST_F(Type596Test, VersionSigningSetsSeventeenAndTouchesNothingElse) {
  ScriptedKernel fresh(VORNAX_COMPONENT_LIBRARY);
  const int unit = fresh.addUnit(596);
  fresh.signVersion(unit);
  EXPECT_EQ(fresh.declarations(unit).typeVersion, 17);
  EXPECT_EQ(fresh.declarations(unit).inputs, -1);
  EXPECT_EQ(fresh.declarations(unit).outputs, -1);
  EXPECT_TRUE(fresh.outputs(unit).empty());
  EXPECT_TRUE(fresh.reports(unit).empty());
}

TEST_F(Type596Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(valve, {0.0, 100.0, 1000.0, kH_500kPa_250C, 500.0});
  const auto before = kernel.outputs(valve);
  kernel.failService(Service::Steam);
  kernel.compute(valve, {0.0, 999.0, 1000.0, kH_1000kPa_250C, 800.0});
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(valve), before);
}

TEST_F(Type596Test, AnOutOfRangeStateIsReportedByTheKernel) {
  kernel.compute(valve, {0.0, 100.0, 1000.0, 90000.0, 500.0});
  EXPECT_TRUE(kernel.errorFound());
  const auto reports = kernel.reports(valve);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::KernelError);
  EXPECT_NE(reports[0].text.find("(type 596)"), std::string::npos) << reports[0].text;
  EXPECT_NE(reports[0].text.find("flag 23"), std::string::npos) << reports[0].text;
}

TEST_F(Type596Test, TwoUnitsComputeFromTheirOwnInputs) {
  const int second = kernel.addUnit(596);
  kernel.initialize(second, {250.0, 0.0, 1000.0, kH_1000kPa_250C, 1000.0});
  kernel.compute(valve, {0.0, 1.0, 1000.0, kH_500kPa_250C, 500.0});
  kernel.compute(second, {0.0, 2.0, 1000.0, kH_1000kPa_250C, 1000.0});
  EXPECT_NEAR(kernel.output(valve, 3), 500.0, 1e-9);
  EXPECT_NEAR(kernel.output(second, 3), 1000.0, 1e-9);
  EXPECT_EQ(kernel.output(valve, 2), 1.0);
  EXPECT_EQ(kernel.output(second, 2), 2.0);
}

}  // namespace
