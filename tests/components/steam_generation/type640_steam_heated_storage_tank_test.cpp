// Steam-heated storage tank. The tank: 2 m3 of water at 140 kPa (mass V / v_f(140 kPa) =
// 1902.98 kg), 8 m2 of surface at 20 kJ/(h m2 K) in 15 °C surroundings, steps of 1 h. One step is
// compared with the closed-form solution of M c dT/dt = sum m (h - c T) - UA (T - T_amb) with the
// specific heat at the mean temperature, computed separately in python with IAPWS-IF97 states from
// python3-iapws: T_end = T_inf + (T_begin - T_inf) e^(b dt), T_inf = -a/b, and its mean over the
// step. A day of steps is compared with its own energy balance: the energy stored in the water,
// M times the integral of c_p(T) from the first to the last temperature, against the time integral
// of the heat the steam gave less the heat lost. The steps whose passes matter are compared with
// type640_reference.py, which follows the passes of the fixed point in 40-digit arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/failing_steam.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::testing::expectClose;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

constexpr double kTolTemperature_C = 1e-6;

// python3-iapws: IAPWS97(P=0.14, x=0): v_f gives the mass; T_sat and h_f; h_g at 150 kPa.
constexpr double kMass_kg = 1902.976907976619;
constexpr double kTsat_140kPa = 109.2921058819827;
constexpr double kHf_140kPa = 458.36661481097354;
constexpr double kHg_150kPa = 2693.1132659126492;
constexpr double kUA = 8.0 * 20.0;

// c_p(T) of the tank water and its integral from 0 °C.
double specificHeat(double t) {
  return 4.96294e-10 * std::pow(t, 4) - 2.19826e-7 * std::pow(t, 3) + 4.36677e-5 * t * t -
         0.00265473 * t + 4.21922;
}
double sensibleHeat(double t) {
  return 4.96294e-10 * std::pow(t, 5) / 5 - 2.19826e-7 * std::pow(t, 4) / 4 +
         4.36677e-5 * std::pow(t, 3) / 3 - 0.00265473 * t * t / 2 + 4.21922 * t;
}

// Inputs: steam 1 (T, m, p, h), steam 2 (T, m, p, h), T_amb. Inlet 2 at 100 kPa is closed.
std::vector<double> tankInputs(double flow1_kgh, double flow2_kgh = 30.0,
                               double pressure2_kPa = 100.0) {
  return {111.4, flow1_kgh, 150.0, kHg_150kPa, 99.6, flow2_kgh, pressure2_kPa, 2675.0, 15.0};
}

class Type640Test : public ::testing::Test {
 protected:
  int addTank(double initial_C, double lossCoefficient = 20.0, double pressure_kPa = 140.0) {
    const int unit = kernel.addUnit(640, {2.0, 8.0, pressure_kPa, initial_C, lossCoefficient});
    kernel.setTimeStep(1.0);
    kernel.initialize(unit, tankInputs(0.0));
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type640Test, DeclaresTwoStoredValuesAndStartsAtTheInitialTemperature) {
  const int tank = addTank(40.0);
  const auto& d = kernel.declarations(tank);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, 5);
  EXPECT_EQ(d.inputs, 9);
  EXPECT_EQ(d.outputs, 12);
  EXPECT_EQ(d.staticValues, 2);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2",
                                                    "SE1", "TE1"}));
  EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "TE1", "MF1",
                                                     "PR2", "SE1", "TE1", "PW1", "PW1", "PW1"}));
  EXPECT_EQ(kernel.outputs(tank), (std::vector<double>{111.4, 0.0, 150.0, kHg_150kPa, 99.6, 0.0,
                                                       100.0, 2675.0, 40.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(kernel.staticValue(tank, 1), 40.0);
  EXPECT_EQ(kernel.staticValue(tank, 2), 40.0);
}

TEST_F(Type640Test, OneStepOfSteamHeatingFollowsTheClosedFormSolution) {
  const int tank = addTank(40.0);
  kernel.compute(tank, tankInputs(50.0));
  ASSERT_FALSE(kernel.errorFound());
  // 50 kg/h of steam at h_g(150 kPa): c = c_p(47.5878) = 4.170632, T_end 55.0591, mean 47.5878.
  const double tEnd = 55.05906820483483, tMean = 47.58780350721355, c = 4.170632207212036;
  EXPECT_NEAR(kernel.staticValue(tank, 2), tEnd, kTolTemperature_C);
  EXPECT_EQ(kernel.staticValue(tank, 1), 40.0);
  EXPECT_NEAR(kernel.output(tank, 9), tMean, kTolTemperature_C);
  // Outlet 1: the condensate as liquid at the tank's state, IAPWS97(P=0.14, T=tMean).
  EXPECT_NEAR(kernel.output(tank, 1), tMean, kTolTemperature_C);
  EXPECT_EQ(kernel.output(tank, 2), 50.0);
  expectClose(kernel.output(tank, 3), 140.0, "outlet pressure");
  expectClose(kernel.output(tank, 4), 199.3651775124488, "outlet enthalpy");
  // Outlet 2, closed (100 kPa below the tank's 140): its inputs, flow included, and no heat.
  EXPECT_EQ(kernel.output(tank, 5), 99.6);
  EXPECT_EQ(kernel.output(tank, 6), 30.0);
  EXPECT_EQ(kernel.output(tank, 7), 100.0);
  EXPECT_EQ(kernel.output(tank, 8), 2675.0);
  EXPECT_EQ(kernel.output(tank, 12), 0.0);
  expectClose(kernel.output(tank, 10), kUA * (tMean - 15.0), "heat loss");
  expectClose(kernel.output(tank, 11), 50.0 * (kHg_150kPa - c * tMean), "heat from inlet 1");

  // Another iteration of the same step starts again from the beginning temperature; the end of
  // the step carries the end temperature into the next.
  kernel.compute(tank, tankInputs(50.0));
  EXPECT_NEAR(kernel.staticValue(tank, 2), tEnd, kTolTemperature_C);
  kernel.endOfStep(tank);
  EXPECT_NEAR(kernel.staticValue(tank, 1), tEnd, kTolTemperature_C);
}

// One step of 2 m3 at 140 kPa (the tank of addTank) against type640_reference.py, which makes
// the passes of the fixed point in 40-digit arithmetic: the specific heat at the estimate, the
// exact solution with it, the estimate moved to the mean until a pass changes it by 0.001 K or
// less. Stopping one pass early or late moves the mean by the last change times the weight of
// the specific heat in it, about 4e-7 K for a change of 0.001 K; the short steps resolve the
// growth of the mean to rounding (1e-14 K on 1.4 °C, some 50 units in the last place).
struct PassCase {
  const char* name;
  double initial_C;
  double lossCoefficient;
  double timeStep_h;
  double flow_kgh;
  double pressure_kPa;
  double enthalpy_kJkg;
  double mean_C;
  double end_C;
  double specificHeat;
  double tolerance_K;
};

TEST_F(Type640Test, EachStepMakesThePassesOfTheFixedPointUntilOneChangesTheMeanBy0001K) {
  constexpr double kH500_150kPa = 3488.172135686735;  // python3-iapws: h(150 kPa, 500 °C)
  const PassCase cases[] = {
      // The second pass changes the mean by 0.000992 K: it is the last.
      {"last pass within 0.001 K", 40.0, 20.0, 1.0, 49.6, 150.0, kHg_150kPa, 47.525665011378131,
       54.936264604269503, 4.1706187129626372, 1e-9},
      // The second pass changes it by 0.001005 K: a third is made.
      {"a change just over 0.001 K", 40.0, 20.0, 1.0, 49.75, 150.0, kHg_150kPa, 47.548968306550186,
       54.982319650417146, 4.1706236201896214, 1e-9},
      // Steps of 0.036 h and 0.04 h without loss: b dt = -50 dt / M is -0.000946 (inside the
      // series of the mean's growth) and -0.00105 (outside it).
      {"short step, series", 1.0, 0.0, 0.036, 50.0, 150.0, kH500_150kPa, 1.3907366582448915,
       1.7813501384117697, 4.2156120743955021, 1e-14},
      {"short step, exponential", 1.0, 0.0, 0.04, 50.0, 150.0, kH500_150kPa, 1.4341479668095304,
       1.8681438659391505, 4.2155021815980788, 1e-12},
      // Feedwater at 20 MPa and 10 kJ/kg: a state only at the tank's pressure (at 20 MPa 10 kJ/kg
      // is colder than 0 °C), where it is admitted and evaluated.
      {"feedwater at 20 MPa", 40.0, 20.0, 1.0, 50.0, 20000.0, 10.0, 39.265401185971019,
       38.542085384790731, 4.1701784188742179, 1e-9},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int tank = addTank(c.initial_C, c.lossCoefficient);
    kernel.setTimeStep(c.timeStep_h);
    std::vector<double> in = tankInputs(c.flow_kgh);
    in[2] = c.pressure_kPa;
    in[3] = c.enthalpy_kJkg;
    kernel.compute(tank, in);
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(tank);
    EXPECT_NEAR(kernel.output(tank, 9), c.mean_C, c.tolerance_K);
    EXPECT_NEAR(kernel.staticValue(tank, 2), c.end_C, c.tolerance_K);
    EXPECT_EQ(kernel.output(tank, 3), 140.0);
    expectClose(kernel.output(tank, 11), c.flow_kgh * (c.enthalpy_kJkg - c.specificHeat * c.mean_C),
                "heat from inlet 1");
  }
}

TEST_F(Type640Test, WithBothInletsClosedTheTankCoolsOrStays) {
  // From 80 °C into 15 °C: T_end = 15 + 65 e^(-UA dt / (M c)) with c = c_p(79.3527), and the
  // mean over the step, not the end, as the tank temperature.
  // Inlet 1 at 120 kPa and inlet 2 at 100 kPa, both below the tank's 140: closed.
  std::vector<double> closed = tankInputs(20.0, 30.0, 100.0);
  closed[2] = 120.0;
  const int cooling = addTank(80.0);
  kernel.compute(cooling, closed);
  const double c = specificHeat(79.3526945541197);
  EXPECT_NEAR(kernel.staticValue(cooling, 2), 15.0 + 65.0 * std::exp(-kUA / (kMass_kg * c)), 1e-5);
  EXPECT_NEAR(kernel.output(cooling, 9), 79.3526945541197, kTolTemperature_C);
  EXPECT_EQ(kernel.output(cooling, 11), 0.0);

  // No loss either (U = 0): b = 0 and a = 0, nothing changes.
  const int still = addTank(80.0, 0.0);
  kernel.compute(still, closed);
  EXPECT_EQ(kernel.staticValue(still, 2), 80.0);
  EXPECT_EQ(kernel.output(still, 9), 80.0);
  for (int i = 10; i <= 12; ++i) EXPECT_EQ(kernel.output(still, i), 0.0) << i;
  EXPECT_EQ(kernel.output(still, 2), 20.0);
  EXPECT_EQ(kernel.output(still, 3), 120.0);
}

// Steam exactly at the tank pressure is admitted: it heats the tank and leaves as its liquid.
TEST_F(Type640Test, AnInletExactlyAtTheTankPressureIsAdmitted) {
  const int tank = addTank(40.0);
  kernel.compute(tank, tankInputs(0.0, 30.0, 140.0));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_GT(kernel.output(tank, 12), 0.0);
  EXPECT_GT(kernel.staticValue(tank, 2), 40.0);
  EXPECT_EQ(kernel.output(tank, 5), kernel.output(tank, 9));
  EXPECT_EQ(kernel.output(tank, 6), 30.0);
  EXPECT_LT(kernel.output(tank, 8), 2675.0 / 2.0);
}

TEST_F(Type640Test, SteamThatWouldBoilTheWaterLeavesItSaturated) {
  const int tank = addTank(100.0);
  kernel.compute(tank, tankInputs(2000.0));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(tank, 9), kTsat_140kPa, kTolTemperature_C);
  EXPECT_NEAR(kernel.output(tank, 1), kTsat_140kPa, kTolTemperature_C);
  expectClose(kernel.output(tank, 4), kHf_140kPa, "outlet enthalpy");
  EXPECT_NEAR(kernel.staticValue(tank, 2), kTsat_140kPa, kTolTemperature_C);
}

TEST_F(Type640Test, StoresOverADayTheHeatTheSteamGaveLessTheLoss) {
  const int tank = addTank(40.0);
  // Inlet 1 at 6 kg/h for the first half of the day and 3 kg/h after; inlet 2 (at 300 kPa, so
  // open) at 3 kg/h throughout. Three iterations per step, as the solver might make.
  double heat_kJ = 0.0;
  for (int hour = 1; hour <= 24; ++hour) {
    kernel.setTime(hour);
    const std::vector<double> in = tankInputs(hour <= 12 ? 6.0 : 3.0, 3.0, 300.0);
    for (int iteration = 0; iteration < 3; ++iteration) kernel.compute(tank, in);
    ASSERT_FALSE(kernel.errorFound());
    ASSERT_LT(kernel.output(tank, 9), kTsat_140kPa);
    heat_kJ += 1.0 * (kernel.output(tank, 11) + kernel.output(tank, 12) - kernel.output(tank, 10));
    kernel.endOfStep(tank);
  }
  const double tEnd = kernel.staticValue(tank, 1);
  EXPECT_GT(tEnd, 60.0);
  const double stored_kJ = kMass_kg * (sensibleHeat(tEnd) - sensibleHeat(40.0));
  EXPECT_NEAR(stored_kJ, heat_kJ, 1e-5 * stored_kJ);
}

// One bad value at a time, so that a check wired to another parameter shows; the initial
// temperature against the saturation temperature the steam service gives at 140 kPa, on both
// sides of it.
TEST_F(Type640Test, ChecksItsParametersAgainstTheSaturationTemperature) {
  double saturated[7] = {0.0, 0.14, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(25, saturated), vornax::steam::Status::Ok);
  const double tSat = saturated[0];
  EXPECT_NEAR(tSat, kTsat_140kPa, 1e-9);
  const std::vector<double> valid = {2.0, 8.0, 140.0, 40.0, 20.0};
  struct Case {
    int parameter;
    double value;
    vornax::testing::IndexedTexts expected;
  };
  const Case cases[] = {
      {4, tSat, {}},
      {4,
       std::nextafter(tSat, 1000.0),
       {{4,
         "The initial temperature of the tank cannot be greater that the saturation "
         "temperature."}}},
      {1, 0.0, {{1, "The tank volume must be greater than 0."}}},
      {2, 0.0, {{2, "The surface area of the tank must be greater than 0."}}},
      {5, -1e-9, {{5, "The thermal loss coefficient cannot be negative."}}},
      {5, 0.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "parameter " << c.parameter << " = " << c.value);
    std::vector<double> parameters = valid;
    parameters[c.parameter - 1] = c.value;
    const int tank = kernel.addUnit(640, parameters);
    kernel.initialize(tank, tankInputs(0.0));
    expectFatalReports(kernel.reports(tank), Report::Kind::BadParameter, c.expected);
    EXPECT_EQ(kernel.staticValue(tank, 1), parameters[3]);
    kernel.clearErrors();
  }
  // All four wrong at once: reported in the order of the parameters.
  const int wrong = kernel.addUnit(640, {0.0, 0.0, 140.0, kTsat_140kPa + 1e-6, -1.0});
  kernel.initialize(wrong, tankInputs(0.0));
  expectFatalReports(kernel.reports(wrong), Report::Kind::BadParameter,
                     {{1, "The tank volume must be greater than 0."},
                      {2, "The surface area of the tank must be greater than 0."},
                      {4,
                       "The initial temperature of the tank cannot be greater that the "
                       "saturation temperature."},
                      {5, "The thermal loss coefficient cannot be negative."}});
  kernel.clearErrors();
  // Without a positive tank pressure nothing else is checked, and nothing is set.
  const int tank = kernel.addUnit(640, {0.0, 0.0, 0.0, 500.0, -1.0});
  kernel.initialize(tank, tankInputs(0.0));
  expectFatalReports(kernel.reports(tank), Report::Kind::BadParameter,
                     {{3, "The tank pressure must be greater than 0."}});
  EXPECT_EQ(kernel.staticValue(tank, 1), 0.0);
  EXPECT_EQ(kernel.output(tank, 9), 0.0);
}

TEST_F(Type640Test, ReportsBadInputsAndKeepsOutputsAndStoredValues) {
  const int tank = addTank(40.0);
  kernel.compute(tank, tankInputs(50.0));
  const auto before = kernel.outputs(tank);
  const double endBefore = kernel.staticValue(tank, 2);
  kernel.compute(tank, {100.0, -1.0, 0.0, 0.0, 100.0, -2.0, -1.0, -5.0, 15.0});
  expectFatalReports(kernel.reports(tank), Report::Kind::BadInput,
                     {{2, "The steam flow rate at inlet 1 is negative."},
                      {3, "The steam pressure at inlet 1 must be greater than 0."},
                      {4, "The steam enthalpy at inlet 1 must be greater than 0."},
                      {6, "The steam flow rate at inlet 2 is negative."},
                      {7, "The steam pressure at inlet 2 must be greater than 0."},
                      {8, "The steam enthalpy at inlet 2 must be greater than 0."}});
  EXPECT_EQ(kernel.outputs(tank), before);
  EXPECT_EQ(kernel.staticValue(tank, 2), endBefore);
  kernel.clearErrors();

  // Each of the four property calls (saturation, the two inlets, the outlet state) in turn.
  for (long skip = 0; skip < 4; ++skip) {
    SCOPED_TRACE(skip);
    {
      const vornax::testing::FailingSteam failing(kernel.kernel(), skip);
      kernel.compute(tank, tankInputs(80.0));
    }
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(tank), before);
    EXPECT_EQ(kernel.staticValue(tank, 2), endBefore);
    kernel.clearErrors();
  }
}

}  // namespace
