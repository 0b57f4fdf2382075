// Steam pipe. Expected outlet states come from an independent walk of the same segments in
// python3-iapws 1.5.2: each segment loses (UA/N)(T_g − T_amb) and Δp/N, with T_g relaxed by 0.25
// towards the mean of its entering and leaving temperatures (IAPWS97(P=, h=).T) until within
// 0.1 K or 100 passes. The pipe: D = 0.15 m, L = 1000 m, U = 7.2 kJ/(h·m²·K) (2 W/(m²·K)), steam
// at 1 MPa and 250 °C (h from IAPWS97(P=1, T=523.15)), 10 000 kg/h, Δp = 100 kPa, 10 °C outside.
#include <gtest/gtest.h>

#include <cmath>

#include "components/common/distribution_support.h"
#include "support/expect.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;

constexpr double kH_1MPa_250C = 2943.2221652336634;
constexpr double kFlow_kgh = 10000.0;
const std::vector<double> kPipe = {0.15, 1000.0, 7.2};

// Independent walk: outlet temperature, pressure, enthalpy and total heat loss for N segments.
struct Walk {
  int segments;
  double temperature_C, pressure_kPa, enthalpy_kJkg, heatLoss_kJh;
};
constexpr Walk kWalks[] = {
    {1, 214.4980137367466, 900.0, 2867.783078929941, 754390.8630372292},
    {4, 214.56374082796356, 900.0, 2867.9334616154247, 752887.0361823936},
    {75, 214.567775430028, 900.0, 2867.9426921268832, 752794.7310678274},
};
// IAPWS97(P=0.9, h=h(1 MPa, 250 °C)): the outlet of a pipe without heat loss.
constexpr double kT_900kPa_withoutLoss = 248.3122662094289;

// Inputs: T_in, m, p_in, h_in, Δp, T_amb.
std::vector<double> steamIn(double flow_kgh = kFlow_kgh, double tIn_C = 250.0) {
  return {tIn_C, flow_kgh, 1000.0, kH_1MPa_250C, 100.0, 10.0};
}

std::vector<double> with(std::vector<double> pipe, double segments) {
  pipe.push_back(segments);
  return pipe;
}

class Type613Test : public ::testing::Test {
 protected:
  int addPipe(const std::vector<double>& parameters,
              const std::vector<double>& inputs = steamIn()) {
    const int unit = kernel.addUnit(613, parameters);
    kernel.initialize(unit, inputs);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type613Test, DeclaresItsInterfaceAndStartsAtTheInletWithNoFlowOrLoss) {
  const int pipe = addPipe(with(kPipe, 4));
  distribution::expectInterface(kernel, pipe, 4, {"TE1", "MF1", "PR2", "SE1", "PE2", "TE1"},
                                {"TE1", "MF1", "PR2", "SE1", "PW1"});
  EXPECT_EQ(kernel.outputs(pipe), (std::vector<double>{250.0, 0.0, 1000.0, kH_1MPa_250C, 0.0}));
}

TEST_F(Type613Test, WalksTheSegmentsAsAnIndependentCalculationDoes) {
  for (const Walk& w : kWalks) {
    SCOPED_TRACE(w.segments);
    const int pipe = addPipe(with(kPipe, w.segments));
    kernel.compute(pipe, steamIn());
    ASSERT_FALSE(kernel.errorFound());
    expectClose(kernel.output(pipe, 1), w.temperature_C, "outlet temperature");
    EXPECT_EQ(kernel.output(pipe, 2), kFlow_kgh);
    expectClose(kernel.output(pipe, 3), w.pressure_kPa, "outlet pressure");
    expectClose(kernel.output(pipe, 4), w.enthalpy_kJkg, "outlet enthalpy");
    expectClose(kernel.output(pipe, 5), w.heatLoss_kJh, "heat loss");
    // The heat lost is what the steam gave up.
    EXPECT_NEAR(kFlow_kgh * (kH_1MPa_250C - kernel.output(pipe, 4)), kernel.output(pipe, 5),
                1e-9 * kernel.output(pipe, 5));
  }
  // The finer division follows the cooling more closely: 1 and 75 segments differ well beyond
  // the tolerance of the comparison.
  EXPECT_GT(kWalks[2].temperature_C - kWalks[0].temperature_C, 0.05);
}

// Two pipes of one type share the component's storage: each call re-reads its own parameters.
TEST_F(Type613Test, TwoPipesEachWalkTheirOwnSegments) {
  const int coarse = addPipe(with(kPipe, kWalks[0].segments));
  const int fine = addPipe(with(kPipe, kWalks[2].segments));
  for (int round = 0; round < 2; ++round) {
    kernel.compute(coarse, steamIn());
    kernel.compute(fine, steamIn());
    expectClose(kernel.output(coarse, 1), kWalks[0].temperature_C, "coarse outlet temperature");
    expectClose(kernel.output(fine, 1), kWalks[2].temperature_C, "fine outlet temperature");
  }
}

TEST_F(Type613Test, WithoutLossTheStateIsTheInletEnthalpyAtTheLowerPressure) {
  const std::vector<double> lossless[] = {
      {0.15, 1000.0, 0.0}, {0.0, 1000.0, 7.2}, {0.15, 0.0, 7.2}};
  for (const auto& parameters : lossless) {
    const int pipe = addPipe(with(parameters, 5));
    kernel.compute(pipe, steamIn());
    expectClose(kernel.output(pipe, 1), kT_900kPa_withoutLoss, "outlet temperature");
    expectClose(kernel.output(pipe, 3), 900.0, "outlet pressure");
    EXPECT_DOUBLE_EQ(kernel.output(pipe, 4), kH_1MPa_250C);
    EXPECT_EQ(kernel.output(pipe, 5), 0.0);
  }
}

// With a few segments and with the most the tables hold.
TEST_F(Type613Test, NoFlowRepeatsTheInletWithoutLossOrPressureDrop) {
  for (const double segments : {4.0, 75.0}) {
    SCOPED_TRACE(segments);
    const int pipe = addPipe(with(kPipe, segments));
    kernel.compute(pipe, steamIn());
    ASSERT_GT(kernel.output(pipe, 5), 0.0);
    // The temperature input is repeated as given, not re-evaluated from (p, h).
    kernel.compute(pipe, steamIn(0.0, 251.5));
    EXPECT_EQ(kernel.outputs(pipe), (std::vector<double>{251.5, 0.0, 1000.0, kH_1MPa_250C, 0.0}));
  }
}

// A segment that has not settled after 100 passes is taken as it stands. Water just above the
// ambient temperature with UA/N = 14.04 m·c_p makes the substitution swing about its fixed point
// (slope 0.75 − UA/(8 N m c_p) just below −1): the segment uses all its passes.
TEST_F(Type613Test, AtMostOneHundredPassesPerSegmentAndNoMessage) {
  constexpr double kWaterFlow_kgh = 1000.0;
  constexpr double kSegmentUA_kJhK = 14.04 * kWaterFlow_kgh * 4.19;
  constexpr int kSegments = 1;
  const double lossCoefficient = kSegments * kSegmentUA_kJhK / (3.141592654 * 0.1 * 100.0);
  const std::vector<double> water = {80.0, kWaterFlow_kgh, 500.0, 335.2, 10.0, 79.0};
  const int pipe = addPipe({0.1, 100.0, lossCoefficient, kSegments}, water);
  const long before = kernel.serviceCalls(Service::Steam);
  kernel.compute(pipe, water);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam) - before, 1 + 100 * kSegments);
  EXPECT_TRUE(kernel.reports(pipe).empty());
  EXPECT_NE(kernel.output(pipe, 2), 0.0);
  EXPECT_TRUE(std::isfinite(kernel.output(pipe, 1)));
}

TEST_F(Type613Test, ParameterChecksIncludingTheSegmentBounds) {
  const std::pair<std::vector<double>, distribution::Expected> cases[] = {
      {{-0.1, -1.0, -1.0, 0.85},
       {{1, "The pipe diameter cannot be less than 0."},
        {2, "The pipe length cannot be less than 0."},
        {3, "The pipe loss coefficient cannot be less than 0."},
        {4, "The number of pipe segments cannot be less than 1."}}},
      {with(kPipe, 0.9), {}},  // 0.9 + 0.1 truncates to 1
      {with(kPipe, 75.85), {}},
      {with(kPipe, 75.9),
       {{4, "The number of pipe segments cannot be greater than the maximum allowed."}}},
  };
  for (const auto& [parameters, expected] : cases) {
    SCOPED_TRACE(parameters[3]);
    const int pipe = addPipe(parameters);
    distribution::expectReports(kernel, pipe, expected, Report::Kind::BadParameter);
    kernel.clearErrors();
  }
}

// A count outside 1 to 75 is reported, but should the run go on the walk stays within the
// tables: 200 segments walk as 75, a negative count as 1.
TEST_F(Type613Test, AnOutOfRangeCountNeverOverrunsTheSegmentTables) {
  const std::pair<double, const Walk*> cases[] = {{200.0, &kWalks[2]}, {-3.0, &kWalks[0]}};
  for (const auto& [segments, walk] : cases) {
    SCOPED_TRACE(segments);
    const int pipe = addPipe(with(kPipe, segments));
    EXPECT_TRUE(kernel.errorFound());
    kernel.clearErrors();
    kernel.compute(pipe, steamIn());
    ASSERT_FALSE(kernel.errorFound());
    expectClose(kernel.output(pipe, 1), walk->temperature_C, "outlet temperature");
    expectClose(kernel.output(pipe, 5), walk->heatLoss_kJh, "heat loss");
  }
}

TEST_F(Type613Test, InputChecksAndThePressureDropBoundary) {
  const int pipe = addPipe(with(kPipe, 2));
  const auto before = kernel.outputs(pipe);
  kernel.compute(pipe, {0.0, -1.0, 0.0, 0.0, -1.0, 0.0});
  distribution::expectReports(kernel, pipe,
                              {{2, "The inlet steam flow rate is negative."},
                               {3, "The inlet steam pressure must be greater than 0."},
                               {4, "The inlet steam enthalpy must be greater than 0."},
                               {5, "The pressure drop is negative."}});
  kernel.clearErrors();
  kernel.compute(pipe, {250.0, 1.0, 1000.0, kH_1MPa_250C, 1000.0, 10.0});
  distribution::expectReports(kernel, pipe,
                              {{5, "The pressure drop must be less than the inlet pressure."}});
  EXPECT_EQ(kernel.outputs(pipe), before);
  kernel.clearErrors();
  // Just below the inlet pressure the drop is accepted (the outlet at 100 kPa).
  kernel.compute(pipe, {250.0, kFlow_kgh, 1000.0, kH_1MPa_250C, 900.0, 10.0});
  EXPECT_FALSE(kernel.errorFound());
  expectClose(kernel.output(pipe, 3), 100.0, "outlet pressure");
}

TEST_F(Type613Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  const int pipe = addPipe(with(kPipe, 4));
  kernel.compute(pipe, steamIn());
  const auto before = kernel.outputs(pipe);
  kernel.failService(Service::Steam);
  kernel.compute(pipe, steamIn(5000.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(pipe), before);
}

}  // namespace
