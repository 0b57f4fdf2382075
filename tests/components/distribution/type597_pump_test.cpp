// Pump. The inlet state (h and v of water at 100 kPa and 40 °C) is from python3-iapws, forward
// IAPWS97(P=0.1, T=313.15); outlet temperatures are the python3-iapws forward equations solved
// for T at the outlet pressure and enthalpy. The power chain is checked as its identities:
// W_h = m v dp, W_e = W_h / eta_o, Q_f = W_s (1 - eta_p) with W_s = W_h eta_m / eta_o.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

constexpr double kTolTemperature_C = 1e-6;
constexpr double kTolPower_kJh = 1e-6;
constexpr double kTolEnthalpy_kJkg = 1e-9;

// python3-iapws IAPWS97(P=0.1, T=313.15).
constexpr double kH_100kPa_40C = 167.6231388238471;
constexpr double kV_100kPa_40C = 0.0010078372668659618;

constexpr double kRatedFlow_kgh = 3600.0;

// Inputs: T_in, m_in, p_in, h_in, p_out, control.
std::vector<double> pumpInputs(double received_kgh, double pOut_kPa, double control,
                               double hIn_kJkg = kH_100kPa_40C) {
  return {40.0, received_kgh, 100.0, hIn_kJkg, pOut_kPa, control};
}

class Type597Test : public ::testing::Test {
 protected:
  int addPump(std::vector<double> parameters = {0.6, 0.9, kRatedFlow_kgh}) {
    const int unit = kernel.addUnit(597, std::move(parameters));
    kernel.initialize(unit, pumpInputs(kRatedFlow_kgh, 1000.0, 1.0));
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type597Test, DeclaresFourParametersOnlyWhenFourAreSupplied) {
  const std::pair<std::vector<double>, int> cases[] = {
      {{0.6, 0.9, 3600.0}, 3}, {{0.6, 0.9, 3600.0, 1.0}, 4}, {{0.6, 0.9, 3600.0, 1.0, 7.0}, 3}};
  for (const auto& [parameters, declared] : cases) {
    const int pump = addPump(parameters);
    const auto& d = kernel.declarations(pump);
    EXPECT_EQ(d.parameters, declared) << parameters.size();
    EXPECT_EQ(d.inputs, 6);
    EXPECT_EQ(d.outputs, 8);
    EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "PR2", "CF1"}));
    EXPECT_EQ(d.outputUnits,
              (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "PW1", "PW1", "PW1", "DM1"}));
  }
}

TEST_F(Type597Test, StartTimeCopiesTheInletWithNoFlowAndNoPower) {
  const int pump = addPump();
  EXPECT_EQ(kernel.outputs(pump),
            (std::vector<double>{40.0, 0.0, 100.0, kH_100kPa_40C, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(Type597Test, PumpLossesHeatTheWaterButMotorLossesDoNot) {
  const int pump = addPump();
  kernel.compute(pump, pumpInputs(1800.0, 1000.0, 0.5));
  ASSERT_FALSE(kernel.errorFound());
  const double flow_kgh = kRatedFlow_kgh * 0.5;
  const double hydraulic = flow_kgh * kV_100kPa_40C * (1000.0 - 100.0);
  const double pumpEfficiency = 0.6 / 0.9;
  const double shaft = hydraulic / pumpEfficiency;
  const double fluidHeat = shaft * (1.0 - pumpEfficiency);
  EXPECT_EQ(kernel.output(pump, 2), flow_kgh);
  EXPECT_NEAR(kernel.output(pump, 3), 1000.0, 1e-9);
  EXPECT_NEAR(kernel.output(pump, 6), hydraulic, kTolPower_kJh);
  EXPECT_NEAR(kernel.output(pump, 5), hydraulic / 0.6, kTolPower_kJh);
  EXPECT_NEAR(kernel.output(pump, 7), hydraulic / 0.6 - fluidHeat, kTolPower_kJh);
  EXPECT_NEAR(kernel.output(pump, 4), kH_100kPa_40C + fluidHeat / flow_kgh, kTolEnthalpy_kJkg);
  // python3-iapws: T at 1 MPa and h = 168.0766655939368 kJ/kg.
  EXPECT_NEAR(kernel.output(pump, 1), 39.91763417395518, kTolTemperature_C);
  EXPECT_EQ(kernel.output(pump, 8), 0.0);
}

TEST_F(Type597Test, ModeOneTakesTheInletFromTemperatureAndPressure) {
  // Equal efficiencies: pump efficiency 1, no heat to the water, so the outlet has the inlet
  // enthalpy at the higher pressure. The enthalpy input is ignored.
  const int pump = addPump({0.8, 0.8, kRatedFlow_kgh, 1.0});
  kernel.compute(pump, pumpInputs(3600.0, 2000.0, 1.0, 5.0));
  ASSERT_FALSE(kernel.errorFound());
  const double hydraulic = kRatedFlow_kgh * kV_100kPa_40C * (2000.0 - 100.0);
  EXPECT_NEAR(kernel.output(pump, 4), kH_100kPa_40C, kTolEnthalpy_kJkg);
  // python3-iapws: T at 2 MPa and h(100 kPa, 40 °C).
  EXPECT_NEAR(kernel.output(pump, 1), 39.59673626987659, kTolTemperature_C);
  EXPECT_NEAR(kernel.output(pump, 6), hydraulic, kTolPower_kJh);
  EXPECT_NEAR(kernel.output(pump, 5), hydraulic / 0.8, kTolPower_kJh);
  EXPECT_NEAR(kernel.output(pump, 7), hydraulic / 0.8, kTolPower_kJh);
}

// The mode is the truncation of parameter 4 + 0.5: from 0.5 on (0.7 included) the inlet comes from
// (T, p), below it from (p, h). With the enthalpy input at 5 kJ/kg, far from h(40 °C), the outlet
// enthalpy tells which.
TEST_F(Type597Test, ModeRoundsHalfAndAboveToTemperatureAndPressure) {
  const std::pair<double, bool> cases[] = {{0.49, false}, {0.5, true}, {0.7, true}, {0.99, true}};
  for (const auto& [mode, fromTemperature] : cases) {
    SCOPED_TRACE(::testing::Message() << "parameter 4 = " << mode);
    const int pump = addPump({0.8, 0.8, kRatedFlow_kgh, mode});
    kernel.compute(pump, pumpInputs(3600.0, 2000.0, 1.0, 5.0));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(pump);
    EXPECT_NEAR(kernel.output(pump, 4), fromTemperature ? kH_100kPa_40C : 5.0,
                fromTemperature ? kTolEnthalpy_kJkg : 1e-6);
  }
}

TEST_F(Type597Test, StandsWithoutControlOrPressureRise) {
  const std::pair<const char*, std::vector<double>> cases[] = {
      {"control 0", pumpInputs(3600.0, 1000.0, 0.0)},
      {"outlet at the inlet pressure", pumpInputs(3600.0, 100.0, 1.0)},
      {"outlet below the inlet pressure", pumpInputs(3600.0, 50.0, 1.0)}};
  for (const auto& [name, inputs] : cases) {
    const int pump = addPump();
    kernel.compute(pump, inputs);
    ASSERT_FALSE(kernel.errorFound()) << name;
    EXPECT_NEAR(kernel.output(pump, 1), 40.0, kTolTemperature_C) << name;
    EXPECT_EQ(kernel.output(pump, 2), 0.0) << name;
    EXPECT_NEAR(kernel.output(pump, 3), 100.0, 1e-9) << name;
    EXPECT_NEAR(kernel.output(pump, 4), kH_100kPa_40C, kTolEnthalpy_kJkg) << name;
    for (int i = 5; i <= 7; ++i) EXPECT_EQ(kernel.output(pump, i), 0.0) << name << " " << i;
  }
}

// The watch compares the delivered flow (rated flow times control) with the received flow at the
// end of every step, against the tolerance read in that call, relative whatever its sign.
TEST_F(Type597Test, FlowBalanceWatchCountsStepsAndReportsOnce) {
  struct Case {
    const char* name;
    double tolerance, received;
    double count;
  };
  const Case cases[] = {
      {"balanced", 0.01, 3600.0, 0},
      {"half the flow received", 0.01, 1800.0, 3},
      {"imbalance exactly at the tolerance", 0.5, 2400.0, 0},
      {"negative tolerance counts a balanced step", -0.01, 3600.0, 3},
  };
  for (const Case& c : cases) {
    const int pump = addPump();
    kernel.setTolerance(c.tolerance);
    for (int step = 0; step < 3; ++step) {
      kernel.compute(pump, pumpInputs(c.received, 1000.0, 1.0));
      kernel.endOfStep(pump);
    }
    EXPECT_EQ(kernel.output(pump, 8), c.count) << c.name;
    kernel.compute(pump, pumpInputs(c.received, 1000.0, 1.0));
    EXPECT_EQ(kernel.output(pump, 8), c.count) << c.name << ": a computing call keeps the count";
    kernel.lastCall(pump);
    const auto messages = kernel.messages(pump);
    if (c.count == 0) {
      EXPECT_TRUE(messages.empty()) << c.name;
    } else {
      ASSERT_EQ(messages.size(), 1u) << c.name;
      EXPECT_EQ(messages[0].severity, "WARNING");
      EXPECT_EQ(messages[0].text,
                "Pump mass balance failed during 3 timesteps. Please check the connections.");
    }
    kernel.clearErrors();
  }
}

TEST_F(Type597Test, ReportsBadParameters) {
  const std::pair<std::vector<double>, std::vector<std::pair<int, std::string>>> cases[] = {
      {{0.0, 0.9, 3600.0}, {{1, "The overall efficiency must be between 0 and 1."}}},
      {{1.1, 1.2, 0.0},
       {{1, "The overall efficiency must be between 0 and 1."},
        {2, "The motor efficiency must be between 0 and 1."},
        {3, "The rated flow rate must be greater than 0."}}},
      {{0.8, 0.7, 3600.0},
       {{2, "The motor efficiency cannot be less than the overall efficiency."}}},
      {{0.5, 0.0, 3600.0},
       {{2, "The motor efficiency must be between 0 and 1."},
        {2, "The motor efficiency cannot be less than the overall efficiency."}}},
  };
  for (const auto& [parameters, expected] : cases) {
    const int pump = addPump(parameters);
    expectFatalReports(kernel, pump, Report::Kind::BadParameter, expected);
    kernel.clearErrors();
  }
}

TEST_F(Type597Test, ReportsEveryFailedInputCheckAndKeepsItsOutputs) {
  const std::pair<std::vector<double>, std::vector<std::pair<int, std::string>>> cases[] = {
      {{40.0, -1.0, 0.0, -1.0, -1.0, -0.1},
       {{2, "The inlet flow rate is negative."},
        {3, "The inlet pressure must be greater than 0."},
        {4, "The inlet enthalpy is negative."},
        {5, "The outlet pressure is negative."},
        {6, "The pump control signal is less than 0."}}},
      {pumpInputs(3600.0, 1000.0, 1.5), {{6, "The pump control signal is greater than 1."}}},
  };
  for (const auto& [inputs, expected] : cases) {
    const int pump = addPump();
    vornax::testing::expectBadInputs(kernel, pump, inputs, expected);
  }
}

TEST_F(Type597Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  const int pump = addPump();
  kernel.compute(pump, pumpInputs(3600.0, 1000.0, 1.0));
  const auto before = kernel.outputs(pump);
  kernel.failService(Service::Steam);
  kernel.compute(pump, pumpInputs(3600.0, 2000.0, 0.5));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(pump), before);
}

}  // namespace
