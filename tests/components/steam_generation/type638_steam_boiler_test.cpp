// Steam boiler. Inlet and set-point enthalpies are IAPWS-IF97 values from python3-iapws, forward
// (p, T) evaluations, so the outlet temperature the boiler reports can be checked against the
// temperature the enthalpy was taken at. Heat, fuel and losses are checked as the energy balance
// Q = m (h_out - h_in), F = Q / eta_b, L_c = F (1 - eta_c), L_o = F - L_c - Q.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/steam_generation/boiler_states.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

// Temperature has to be recovered from an enthalpy by a property call, while the outlet enthalpy
// follows from the balance itself, so the temperature bound is the wider one. The heats run to
// millions of kJ/h, where neighbouring doubles lie under 1e-9 apart, so 1e-6 still leaves room for
// rounding.
constexpr double kTolTemperature_C = 1e-6;
constexpr double kTolEnthalpy_kJkg = 1e-9;
constexpr double kTolHeat_kJh = 1e-6;

using namespace vornax::testing::boiler_states;

// Inputs: T_in, m, p_in, h_in, control, boiler efficiency, combustion efficiency, h_set.
std::vector<double> boilerInputs(double flow_kgh, double control, double boilerEfficiency,
                                 double combustionEfficiency, double hSet_kJkg = kH_1MPa_250C) {
  // 100 °C, 1000 kPa and the inlet enthalpy describe one and the same state. A test that wants
  // another inlet must replace elements 0, 2 and 3 together.
  return {100.0,    flow_kgh, 1000.0, kH_1MPa_100C, control, boilerEfficiency, combustionEfficiency,
          hSet_kJkg};
}

// GoogleTest builds a new fixture, and so a new kernel, for each test. Boilers added in a loop
// within one test share that kernel and its error flag.
class Type638Test : public ::testing::Test {
 protected:
  // Initialization gets a complete set of firing inputs, so a test can compute at once. Each call
  // adds another unit, and earlier boilers keep their own outputs.
  int addBoiler(double capacity_kJh) {
    const int unit = kernel.addUnit(638, {capacity_kJh});
    kernel.initialize(unit, boilerInputs(1000.0, 1.0, 0.8, 0.9));
    return unit;
  }
  // The heat is read from output 5, so this proves only that fuel and losses agree with it; the
  // caller checks the heat itself. With a heat of 800, a boiler efficiency of 0.8 and a combustion
  // efficiency of 0.9, the fuel is 1000, the combustion losses 100 and the other losses 100. The
  // boiler efficiency must not be 0 here, because it divides.
  void expectEnergyBalance(int unit, double boilerEfficiency, double combustionEfficiency) {
    const double heat = kernel.output(unit, 5);
    const double fuel = heat / boilerEfficiency;
    const double combustionLosses = fuel * (1.0 - combustionEfficiency);
    EXPECT_NEAR(kernel.output(unit, 8), fuel, kTolHeat_kJh);
    EXPECT_NEAR(kernel.output(unit, 7), combustionLosses, kTolHeat_kJh);
    EXPECT_NEAR(kernel.output(unit, 6), fuel - combustionLosses - heat, kTolHeat_kJh);
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type638Test, DeclaresItsInterfaceAndStartsCold) {
  const int boiler = addBoiler(5.0e6);
  vornax::testing::expectInterface(kernel, boiler, 1,
                                   {"TE1", "MF1", "PR2", "SE1", "CF1", "DM1", "DM1", "SE1"},
                                   {"TE1", "MF1", "PR2", "SE1", "PW1", "PW1", "PW1", "PW1", "DM1"});
  // The inlet temperature, pressure and enthalpy show at the outlet from the start, but the flow
  // is 0 although initialization was given 1000 kg/h.
  EXPECT_EQ(kernel.outputs(boiler),
            (std::vector<double>{100.0, 0.0, 1000.0, kH_1MPa_100C, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

// At 1 MPa and at 4 MPa: the outlet state is taken at the inlet's own pressure.
TEST_F(Type638Test, ReachesTheSetPointWhenTheCapacityAllows) {
  const struct {
    double pressure_kPa, tInlet_C, hInlet_kJkg, tSet_C, hSet_kJkg;
  } cases[] = {{1000.0, 100.0, kH_1MPa_100C, 250.0, kH_1MPa_250C},
               {4000.0, 105.0, kH_4MPa_105C, 400.0, kH_4MPa_400C}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressure_kPa);
    // At a control of 1 this capacity allows a rise of 5000 kJ/kg for 1000 kg/h, more than either
    // case needs, so the set point and not the limit decides.
    const int boiler = addBoiler(5.0e6);
    std::vector<double> in = boilerInputs(1000.0, 1.0, 0.8, 0.9, c.hSet_kJkg);
    in[0] = c.tInlet_C;
    in[2] = c.pressure_kPa;
    in[3] = c.hInlet_kJkg;
    kernel.compute(boiler, in);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(boiler, 1), c.tSet_C, kTolTemperature_C);
    EXPECT_EQ(kernel.output(boiler, 2), 1000.0);
    EXPECT_NEAR(kernel.output(boiler, 3), c.pressure_kPa, 1e-9);
    EXPECT_NEAR(kernel.output(boiler, 4), c.hSet_kJkg, kTolEnthalpy_kJkg);
    EXPECT_NEAR(kernel.output(boiler, 5), 1000.0 * (c.hSet_kJkg - c.hInlet_kJkg), kTolHeat_kJh);
    expectEnergyBalance(boiler, 0.8, 0.9);
    // Output 9 is the delivered heat over the rated capacity, without the control signal as a
    // factor.
    EXPECT_NEAR(kernel.output(boiler, 9), kernel.output(boiler, 5) / 5.0e6, 1e-12);
  }
}

TEST_F(Type638Test, AtItsLimitGivesCapacityTimesControlEvenAboveOne) {
  // The heat that brings 1000 kg/h from 100 °C to 200 °C at 1 MPa, fired at a control of 1.5.
  const double heat_kJh = 1000.0 * (kH_1MPa_200C - kH_1MPa_100C);
  // Capacity times control gives back exactly the heat wanted: heat / 1.5 * 1.5. The set point
  // stays at its default of 250 °C, which needs more, so the limit binds and the steam stops at
  // 200 °C.
  const int boiler = addBoiler(heat_kJh / 1.5);
  kernel.compute(boiler, boilerInputs(1000.0, 1.5, 0.85, 0.85));
  ASSERT_FALSE(kernel.errorFound());
  // At 1 MPa water boils near 180 °C, so the steam is superheated here and its temperature follows
  // the enthalpy. In the wet region it would stay at saturation and say nothing about the heat
  // added.
  EXPECT_NEAR(kernel.output(boiler, 1), 200.0, kTolTemperature_C);
  EXPECT_NEAR(kernel.output(boiler, 4), kH_1MPa_200C, 1e-9);
  EXPECT_NEAR(kernel.output(boiler, 5), heat_kJh, kTolHeat_kJh);
  // Equal efficiencies leave no other losses: all losses are combustion losses F - Q.
  expectEnergyBalance(boiler, 0.85, 0.85);
  EXPECT_NEAR(kernel.output(boiler, 6), 0.0, kTolHeat_kJh);
  EXPECT_NEAR(kernel.output(boiler, 7), heat_kJh / 0.85 - heat_kJh, kTolHeat_kJh);
  // The load ratio is not capped at 1: it follows the control signal.
  EXPECT_NEAR(kernel.output(boiler, 9), 1.5, 1e-12);
}

// On this boundary the limited and the unlimited calculation give the same state, so the results
// must join without a jump, whichever way the comparison goes.
TEST_F(Type638Test, AvailableHeatEqualToTheNeedReachesTheSetPointThroughTheLimit) {
  const double need_kJh = 1000.0 * (kH_1MPa_200C - kH_1MPa_100C);
  const int boiler = addBoiler(need_kJh);
  kernel.compute(boiler, boilerInputs(1000.0, 1.0, 0.8, 0.9, kH_1MPa_200C));
  EXPECT_NEAR(kernel.output(boiler, 5), need_kJh, kTolHeat_kJh);
  EXPECT_NEAR(kernel.output(boiler, 4), kH_1MPa_200C, 1e-9);
  EXPECT_NEAR(kernel.output(boiler, 1), 200.0, kTolTemperature_C);
}

TEST_F(Type638Test, PassesTheStreamThroughWhenItDoesNotFire) {
  struct Case {
    const char* name;
    double flow, control, hSet;
  };
  // Each case breaks just one condition for firing. The last two cover both equality with the set
  // point and an inlet above it, where heating would need negative heat.
  const Case cases[] = {{"no flow", 0.0, 1.0, kH_1MPa_250C},
                        {"control 0", 1000.0, 0.0, kH_1MPa_250C},
                        {"inlet at the set point", 1000.0, 1.0, kH_1MPa_100C},
                        {"inlet above the set point", 1000.0, 1.0, 300.0}};
  for (const Case& c : cases) {
    const int boiler = addBoiler(5.0e6);
    // Counted after initialization, so that calls made there do not matter.
    const long callsBefore = kernel.serviceCalls(Service::Steam);
    // The temperature input is passed on as it stands: no property call is made.
    std::vector<double> in = boilerInputs(c.flow, c.control, 0.8, 0.9, c.hSet);
    // 99 °C disagrees with the inlet enthalpy, which belongs to 100 °C. A temperature worked out
    // again from the enthalpy would therefore be noticed.
    in[0] = 99.0;
    kernel.compute(boiler, in);
    EXPECT_EQ(kernel.outputs(boiler),
              (std::vector<double>{99.0, c.flow, 1000.0, kH_1MPa_100C, 0.0, 0.0, 0.0, 0.0, 0.0}))
        << c.name;
    EXPECT_EQ(kernel.serviceCalls(Service::Steam), callsBefore) << c.name;
  }
}

TEST_F(Type638Test, ZeroCapacityFiresNothingAndNeedsNoFuel) {
  // An efficiency of 0 is accepted here because no heat is delivered. The fuel Q / eta_b would
  // then be 0 / 0, and so would the load ratio; the exact comparison with 0 below fails on a NaN.
  for (double boilerEfficiency : {0.8, 0.0}) {
    const int boiler = addBoiler(0.0);
    kernel.compute(boiler, boilerInputs(1000.0, 1.0, boilerEfficiency, 0.9));
    ASSERT_FALSE(kernel.errorFound()) << boilerEfficiency;
    EXPECT_NEAR(kernel.output(boiler, 1), 100.0, kTolTemperature_C);
    EXPECT_NEAR(kernel.output(boiler, 4), kH_1MPa_100C, kTolEnthalpy_kJkg);
    for (int i = 5; i <= 9; ++i) EXPECT_EQ(kernel.output(boiler, i), 0.0) << i;
  }
}

TEST_F(Type638Test, ZeroBoilerEfficiencyWhileFiringIsABadInput) {
  const int boiler = addBoiler(5.0e6);
  const auto before = kernel.outputs(boiler);
  // Zero passes the range check of the efficiency, but with heat to deliver the fuel Q / eta_b has
  // no finite value. The outputs must keep their starting values.
  kernel.compute(boiler, boilerInputs(1000.0, 1.0, 0.0, 0.9));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(boiler), before);
  const auto reports = kernel.reports(boiler);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::BadInput);
  EXPECT_EQ(reports[0].index, 6);
  EXPECT_EQ(reports[0].severity, "Fatal");
  EXPECT_EQ(reports[0].text,
            "The boiler efficiency must be greater than 0 while the boiler fires.");
}

TEST_F(Type638Test, ReportsEveryFailedInputCheckInOrder) {
  struct Case {
    std::vector<double> inputs;
    std::vector<std::pair<int, std::string>> expected;
  };
  // Reports come in input order, and for input 6 the range check precedes the comparison with
  // input 7. In the first case -0.1 is also greater than -0.2, so both appear. The inlet
  // temperature of 0 draws no report.
  const Case cases[] = {
      {{0.0, -1.0, 0.0, 0.0, -0.5, -0.1, -0.2, 0.0},
       {{2, "The steam inlet flow rate is negative."},
        {3, "The inlet steam pressure must be greater than 0."},
        {4, "The inlet steam enthalpy must be greater than 0."},
        {5, "The input control signal is negative."},
        {6, "The boiler efficiency cannot be less than 0."},
        {6, "The boiler efficiency cannot be greater than the conbustion efficiency."},
        {7, "The combustion efficiency cannot be less than 0."},
        {8, "The desired steam enthalpy must be greater than 0."}}},
      {boilerInputs(1000.0, 1.0, 1.2, 1.1),
       {{6, "The boiler efficiency cannot be greater than 1."},
        {6, "The boiler efficiency cannot be greater than the conbustion efficiency."},
        {7, "The combustion efficiency cannot be greater than 1."}}},
      {boilerInputs(1000.0, 1.0, 0.9, 0.8),
       {{6, "The boiler efficiency cannot be greater than the conbustion efficiency."}}},
  };
  for (const Case& c : cases) {
    const int boiler = addBoiler(5.0e6);
    vornax::testing::expectBadInputs(kernel, boiler, c.inputs, c.expected);
  }
}

// Both sides of the efficiency bounds: 0 is not below 0 and 1 is not above 1; one ulp above 1
// is, and a boiler efficiency equal to the combustion efficiency is not above it.
TEST_F(Type638Test, EfficienciesOfExactlyZeroAndOneAreAccepted) {
  const double aboveOne = std::nextafter(1.0, 2.0);
  // The case with zero efficiencies has no flow, since firing at a boiler efficiency of 0 is an
  // error of its own. In the last case the two efficiencies are equal, so only the upper bounds
  // are reported and not the comparison between them.
  const struct {
    double flow, boilerEfficiency, combustionEfficiency;
    std::vector<std::pair<int, std::string>> expected;
  } cases[] = {
      {1000.0, 1.0, 1.0, {}},
      {0.0, 0.0, 0.0, {}},
      {1000.0,
       aboveOne,
       aboveOne,
       {{6, "The boiler efficiency cannot be greater than 1."},
        {7, "The combustion efficiency cannot be greater than 1."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.boilerEfficiency << ", " << c.combustionEfficiency);
    const int boiler = addBoiler(5.0e6);
    kernel.compute(boiler, boilerInputs(c.flow, 1.0, c.boilerEfficiency, c.combustionEfficiency));
    expectFatalReports(kernel, boiler, Report::Kind::BadInput, c.expected);
    EXPECT_EQ(kernel.errorFound(), !c.expected.empty());
    // The error flag belongs to the kernel, not to the boiler, so it must be cleared or a failing
    // case would spoil the check of the next.
    kernel.clearErrors();
  }
}

TEST_F(Type638Test, NegativeCapacityIsABadParameterButStartTimeStillSetsOutputs) {
  const int boiler = kernel.addUnit(638, {-1.0});
  kernel.initialize(boiler, boilerInputs(1000.0, 1.0, 0.8, 0.9));
  const auto reports = kernel.reports(boiler);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::BadParameter);
  EXPECT_EQ(reports[0].index, 1);
  EXPECT_EQ(reports[0].text, "The rated capacity cannot be negative.");
  // The inlet pressure at output 3 shows that initialization went on after the report.
  EXPECT_EQ(kernel.output(boiler, 3), 1000.0);
}

TEST_F(Type638Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  const int boiler = addBoiler(5.0e6);
  kernel.compute(boiler, boilerInputs(1000.0, 1.0, 0.8, 0.9));
  const auto before = kernel.outputs(boiler);
  kernel.failService(Service::Steam);
  // The flow is halved so that outputs written before the failure would differ from the saved
  // ones. The first call has to succeed, which is why the service is made to fail only after it.
  kernel.compute(boiler, boilerInputs(500.0, 1.0, 0.8, 0.9));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(boiler), before);
}

}  // namespace
