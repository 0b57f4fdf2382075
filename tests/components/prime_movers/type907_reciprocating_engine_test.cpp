// Reciprocating engine with heat recovery. The heat-balance maps are written by the test from
// functions linear in the part-load ratio and the intake temperature (exact under multilinear
// interpolation); the expected outputs are the engine's energy balance worked from those values
// by hand: P = y_P P_max, W_s = P / eta_e, E = W_s / eta_m, R = E - W_s, each share f_k R with the
// fractions scaled to add up to 1, and each stream heated by T_in + Q / (m c).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/prime_movers/map_files.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::ExpectedReports;
using vornax::testing::expectFatalReports;
using vornax::testing::Grid;
using vornax::testing::MapFolder;
using vornax::testing::MapFunction;
using vornax::testing::ScriptedKernel;

constexpr double kTolTemperature_C = 1e-9;
constexpr double kTolPower_kJh = 1e-6;
constexpr double kTolFraction = 1e-12;

constexpr int kMapUnit = 10;
const Grid kGrid = {{0.0, 0.5, 1.0}, {0.0, 20.0, 40.0}};  // part-load ratio, intake temperature

constexpr double kMaxPower_kJh = 3.6e6;  // 1 MW
constexpr double kJacketHeat = 4.19, kOilHeat = 2.0, kExhaustHeat = 1.1, kAftercoolerHeat = 4.19;
constexpr double kRatedExhaust_kgh = 5000.0;
const std::vector<double> kParameters = {
    kMaxPower_kJh,    kMapUnit,         3, 3, kJacketHeat, kOilHeat, kExhaustHeat,
    kAftercoolerHeat, kRatedExhaust_kgh};

// A gas engine: power fraction and efficiencies rising with load, falling with a hot intake; the
// heat fractions add up to 1 + 0.05 PLR, so that their scaling shows.
std::vector<double> engineMap(const std::vector<double>& x) {
  const double plr = x[0], dT = x[1] - 20.0;
  return {plr * (1.0 - 0.001 * dT),
          0.30 + 0.10 * plr - 0.0005 * dT,
          0.95 + 0.02 * plr,
          0.30,
          0.05,
          0.35 + 0.05 * plr,
          0.10,
          0.20,
          0.4 + 0.6 * plr};
}
// The same map with the given values at every point.
MapFunction constantMap(std::vector<double> values) {
  return [values](const std::vector<double>&) { return values; };
}

// Inputs: T_int, P_d, jacket T and m, oil cooler T and m, aftercooler T and m.
std::vector<double> engineInputs(double demand_kJh, double jacket_kgh = 20000.0,
                                 double oil_kgh = 5000.0, double aftercooler_kgh = 8000.0) {
  return {30.0, demand_kJh, 70.0, jacket_kgh, 60.0, oil_kgh, 40.0, aftercooler_kgh};
}

class Type907Test : public ::testing::Test {
 protected:
  void SetUp() override { useMap(engineMap); }
  void useMap(const MapFunction& map) { maps.write(kernel, kMapUnit, kGrid, 9, map); }

  int addEngine(std::vector<double> parameters = kParameters) {
    const int unit = kernel.addUnit(907, parameters);
    kernel.initialize(unit, engineInputs(0.0));
    return unit;
  }

  // All 19 outputs of a running engine whose map gives `m` (raw values) for these inputs.
  void expectRunning(int unit, const std::vector<double>& m, double plr,
                     const std::vector<double>& in) {
    const double sum = m[3] + m[4] + m[5] + m[6] + m[7];
    const double power = m[0] * kMaxPower_kJh, shaft = power / m[2], fuel = shaft / m[1];
    const double rejected = fuel - shaft;
    const double qJ = m[3] / sum * rejected, qO = m[4] / sum * rejected;
    const double qX = m[5] / sum * rejected, qA = m[6] / sum * rejected;
    const double exhaust = m[8] * kRatedExhaust_kgh;
    // A loop with no share leaves as it came (it may have no flow).
    const auto heated = [](double t, double q, double flow, double c) {
      return q > 0.0 ? t + q / (flow * c) : t;
    };
    const std::vector<double> expected = {in[0] + qX / (exhaust * kExhaustHeat),
                                          exhaust,
                                          heated(in[2], qJ, in[3], kJacketHeat),
                                          in[3],
                                          heated(in[4], qO, in[5], kOilHeat),
                                          in[5],
                                          heated(in[6], qA, in[7], kAftercoolerHeat),
                                          in[7],
                                          power,
                                          shaft,
                                          fuel,
                                          m[1],
                                          m[2],
                                          plr,
                                          qX,
                                          qJ,
                                          qO,
                                          qA,
                                          m[7] / sum * rejected};
    for (int i = 1; i <= 19; ++i) {
      EXPECT_NEAR(kernel.output(unit, i), expected[i - 1], i <= 8 ? kTolTemperature_C : 1e-6)
          << "output " << i;
    }
    // The heats close the balance: fuel = shaft work + the five shares.
    double heats = 0.0;
    for (int i = 15; i <= 19; ++i) heats += kernel.output(unit, i);
    EXPECT_NEAR(kernel.output(unit, 11), kernel.output(unit, 10) + heats, kTolPower_kJh);
  }

  // The outputs of an engine that is not running, with these inputs and part-load ratio.
  void expectStopped(int unit, const std::vector<double>& in, double plr) {
    std::vector<double> expected = {in[0], 0.0, in[2], in[3], in[4], in[5], in[6], in[7]};
    expected.resize(19, 0.0);
    expected[13] = plr;
    EXPECT_EQ(kernel.outputs(unit), expected);
  }

  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  MapFolder maps;
};

TEST_F(Type907Test, DeclaresItsInterfaceAndStartsWithTheInletStates) {
  const int engine = kernel.addUnit(907, kParameters);
  kernel.initialize(engine, engineInputs(1.0e6));
  const auto& d = kernel.declarations(engine);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, 9);
  EXPECT_EQ(d.inputs, 8);
  EXPECT_EQ(d.outputs, 19);
  EXPECT_EQ(d.derivatives, 0);
  EXPECT_EQ(d.iterationMode, 1);
  EXPECT_EQ(d.staticValues, 0);
  EXPECT_EQ(d.inputUnits,
            (std::vector<std::string>{"TE1", "PW1", "TE1", "MF1", "TE1", "MF1", "TE1", "MF1"}));
  EXPECT_EQ(d.outputUnits, (std::vector<std::string>{
                               "TE1", "MF1", "TE1", "MF1", "TE1", "MF1", "TE1", "MF1", "PW1", "PW1",
                               "PW1", "DM1", "DM1", "DM1", "PW1", "PW1", "PW1", "PW1", "PW1"}));
  expectStopped(engine, {30.0, 1.0e6, 70.0, 20000.0, 60.0, 5000.0, 40.0, 8000.0}, 0.0);
  EXPECT_TRUE(kernel.reports(engine).empty());
}

TEST_F(Type907Test, FollowsTheDemandWithTheHeatBalanceOfItsMap) {
  const int engine = addEngine();
  struct Case {
    const char* name;
    double demand_kJh, intake_C, plr;
  };
  const Case cases[] = {
      {"three quarters load between grid temperatures", 0.75 * kMaxPower_kJh, 30.0, 0.75},
      {"half load at a grid point", 0.5 * kMaxPower_kJh, 20.0, 0.5},
      // A demand beyond the maximum runs the engine at full load.
      {"demand above the maximum", 1.5 * kMaxPower_kJh, 10.0, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> in = engineInputs(c.demand_kJh);
    in[0] = c.intake_C;
    kernel.compute(engine, in);
    ASSERT_FALSE(kernel.errorFound());
    expectRunning(engine, engineMap({c.plr, c.intake_C}), c.plr, in);
    // Full load is a part load of exactly 1, not one ulp beyond the map's last point.
    if (c.plr == 1.0) {
      EXPECT_EQ(kernel.output(engine, 14), 1.0);
    }
  }
}

TEST_F(Type907Test, NoDemandStopsTheEngineWithoutReadingTheMap) {
  const int engine = addEngine();
  kernel.compute(engine, engineInputs(0.75 * kMaxPower_kJh));
  ASSERT_GT(kernel.output(engine, 9), 0.0);
  const long lookups = kernel.serviceCalls(Service::Interpolation);
  std::vector<double> in = engineInputs(0.0);
  in[0] = 25.0;
  kernel.compute(engine, in);
  expectStopped(engine, in, 0.0);
  EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), lookups);
}

TEST_F(Type907Test, AHeatShareWithoutCoolantFlowStopsTheEngineButPassesTheFlows) {
  struct Case {
    const char* name;
    double jacket, oil, aftercooler;
  };
  const Case cases[] = {{"no jacket flow", 0.0, 5000.0, 8000.0},
                        {"no oil-cooler flow", 20000.0, 0.0, 8000.0},
                        {"no aftercooler flow", 20000.0, 5000.0, 0.0}};
  const int engine = addEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run first, so that values left over from a running call would show.
    kernel.compute(engine, engineInputs(0.75 * kMaxPower_kJh));
    ASSERT_GT(kernel.output(engine, 9), 0.0);
    const std::vector<double> in =
        engineInputs(0.75 * kMaxPower_kJh, c.jacket, c.oil, c.aftercooler);
    kernel.compute(engine, in);
    ASSERT_FALSE(kernel.errorFound());
    // The part-load ratio still shows the demand; the other loops' flows pass through.
    expectStopped(engine, in, 0.75);
  }
}

TEST_F(Type907Test, ALoopWithNoShareMayHaveNoFlowAndFractionsAreScaledToOne) {
  // Fractions 2, 1, 1, 0, 0 are used as 0.5, 0.25, 0.25, 0, 0: the aftercooler gets nothing, so
  // it may stand still, and nothing goes to the environment.
  const std::vector<double> m = {0.8, 0.4, 0.96, 2.0, 1.0, 1.0, 0.0, 0.0, 0.9};
  useMap(constantMap(m));
  const int engine = addEngine();
  const std::vector<double> in = engineInputs(0.5 * kMaxPower_kJh, 20000.0, 5000.0, 0.0);
  kernel.compute(engine, in);
  ASSERT_FALSE(kernel.errorFound());
  expectRunning(engine, m, 0.5, in);
  const double rejected = 0.8 * kMaxPower_kJh / 0.96 / 0.4 - 0.8 * kMaxPower_kJh / 0.96;
  EXPECT_NEAR(kernel.output(engine, 16) / rejected, 0.5, kTolFraction);
  EXPECT_NEAR(kernel.output(engine, 17) / rejected, 0.25, kTolFraction);
  EXPECT_NEAR(kernel.output(engine, 15) / rejected, 0.25, kTolFraction);
  EXPECT_EQ(kernel.output(engine, 18), 0.0);
  EXPECT_EQ(kernel.output(engine, 19), 0.0);
  EXPECT_EQ(kernel.output(engine, 7), 40.0);
  EXPECT_EQ(kernel.output(engine, 8), 0.0);
}

TEST_F(Type907Test, ALoopWithAShareTakesItsHeatEvenWhenTheMapMakesItNegative) {
  // A map whose power fraction is negative (the file's first value is not checked) makes the
  // rejected heat negative: each loop with a share still takes its part, and leaves colder.
  const std::vector<double> m = {-0.2, 0.4, 0.96, 0.3, 0.05, 0.35, 0.1, 0.2, 0.9};
  useMap(constantMap(m));
  const int engine = addEngine();
  kernel.compute(engine, engineInputs(0.5 * kMaxPower_kJh));
  ASSERT_FALSE(kernel.errorFound());
  const double shaft = -0.2 * kMaxPower_kJh / 0.96;
  const double rejected = shaft / 0.4 - shaft;
  const double qJacket = 0.3 * rejected;
  ASSERT_LT(qJacket, 0.0);
  EXPECT_NEAR(kernel.output(engine, 16), qJacket, kTolPower_kJh);
  EXPECT_NEAR(kernel.output(engine, 3), 70.0 + qJacket / (20000.0 * kJacketHeat),
              kTolTemperature_C);
}

TEST_F(Type907Test, HeatToAnExhaustWithoutFlowLeavesTheExhaustAtTheIntakeTemperature) {
  const std::vector<double> m = {0.8, 0.4, 0.96, 0.3, 0.05, 0.35, 0.1, 0.2, 0.0};
  useMap(constantMap(m));
  const int engine = addEngine();
  kernel.compute(engine, engineInputs(0.5 * kMaxPower_kJh));
  ASSERT_FALSE(kernel.errorFound());
  const double rejected = 0.8 * kMaxPower_kJh / 0.96 / 0.4 - 0.8 * kMaxPower_kJh / 0.96;
  EXPECT_EQ(kernel.output(engine, 1), 30.0);
  EXPECT_EQ(kernel.output(engine, 2), 0.0);
  EXPECT_NEAR(kernel.output(engine, 15), 0.35 * rejected, kTolPower_kJh);
}

TEST_F(Type907Test, OnlyTheFirstFaultyMapValueIsReportedAsFatal) {
  const std::string tail =
      "  Please check the external data file carefully, fix the problem, and re-run the "
      "simulation.";
  const std::string range =
      " read from the external data file was less than zero or greater than one at the provided "
      "inlet conditions." +
      tail;
  const std::string below =
      ", read from the external data file, was below zero at the provided "
      "inlet conditions." +
      tail;
  struct Case {
    const char* name;
    std::vector<double> map;
    std::string text;  // "" when the map is sound
  };
  const Case cases[] = {
      // A mechanical efficiency of 1.2 and a negative jacket fraction: only the first is told.
      {"mechanical efficiency above 1 before a negative fraction",
       {0.8, 1.2, 0.96, -0.3, 0.05, 0.35, 0.1, 0.2, 0.9},
       "The mechanical efficiency" + range},
      {"mechanical efficiency 0",
       {0.8, 0.0, 0.96, 0.3, 0.05, 0.35, 0.1, 0.2, 0.9},
       "The mechanical efficiency" + range},
      {"efficiencies of exactly 1 are sound", {0.8, 1.0, 1.0, 0.3, 0.05, 0.35, 0.1, 0.2, 0.9}, ""},
      {"mechanical efficiency one ulp above 1",
       {0.8, std::nextafter(1.0, 2.0), 1.0, 0.3, 0.05, 0.35, 0.1, 0.2, 0.9},
       "The mechanical efficiency" + range},
      {"electrical efficiency one ulp above 1",
       {0.8, 1.0, std::nextafter(1.0, 2.0), 0.3, 0.05, 0.35, 0.1, 0.2, 0.9},
       "The electrical efficiency" + range},
      {"electrical efficiency above 1",
       {0.8, 0.4, 1.01, 0.3, 0.05, 0.35, 0.1, 0.2, 0.9},
       "The electrical efficiency" + range},
      {"electrical efficiency below 0",
       {0.8, 0.4, -0.5, -0.3, 0.05, 0.35, 0.1, 0.2, 0.9},
       "The electrical efficiency" + range},
      {"fractions adding up to 0",
       {0.8, 0.4, 0.96, 0.5, -0.5, 0.0, 0.0, 0.0, 0.9},
       "The sum of the outlet heat loss fractions read from the external data file was zero." +
           tail},
      {"negative jacket fraction",
       {0.8, 0.4, 0.96, -0.1, 0.05, 0.35, 0.1, 0.2, -0.9},
       "The fraction of heat transfer to the jacket water" + below},
      {"negative oil-cooler fraction",
       {0.8, 0.4, 0.96, 0.3, -0.05, 0.35, 0.1, 0.2, 0.9},
       "The fraction of heat transfer to the oil cooler" + below},
      {"negative exhaust fraction",
       {0.8, 0.4, 0.96, 0.3, 0.05, -0.35, 0.1, 0.2, 0.9},
       "The fraction of heat transfer to the exhaust" + below},
      {"negative aftercooler fraction",
       {0.8, 0.4, 0.96, 0.3, 0.05, 0.35, -0.1, 0.2, 0.9},
       "The fraction of heat transfer to the after cooler" + below},
      {"negative environment fraction",
       {0.8, 0.4, 0.96, 0.3, 0.05, 0.35, 0.1, -0.2, 0.9},
       "The fraction of heat transfer to the environment" + below},
      {"negative exhaust flow",
       {0.8, 0.4, 0.96, 0.3, 0.05, 0.35, 0.1, 0.2, -0.1},
       "The fraction of rated exhaust air flow rate" + below},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useMap(constantMap(c.map));
    const int engine = addEngine();
    const auto before = kernel.outputs(engine);
    kernel.compute(engine, engineInputs(0.6 * kMaxPower_kJh));
    const auto messages = kernel.messages(engine);
    if (c.text.empty()) {
      EXPECT_FALSE(kernel.errorFound());
      EXPECT_TRUE(messages.empty());
      EXPECT_NEAR(kernel.output(engine, 11), 0.8 * kMaxPower_kJh, kTolPower_kJh);
    } else {
      EXPECT_TRUE(kernel.errorFound());
      EXPECT_EQ(kernel.outputs(engine), before);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].severity, "FATAL");
      EXPECT_EQ(messages[0].index, -1);
      EXPECT_EQ(messages[0].text, c.text);
    }
    kernel.clearErrors();
  }
}

TEST_F(Type907Test, ChecksItsParametersAtStartTimeWithTheTenthRounding) {
  const ExpectedReports all = {
      {1, "The maximum power output must be greater than 0."},
      {2, "The logical unit number for the data file cannot be less than 10."},
      {3, "The number of intake temperstures in the data file cannot be less than 2."},
      {4, "The number of part load ratio points in the data file cannot be less than 2."},
      {5, "The specific heat of the jacket fluid must be greater than 0."},
      {6, "The specific heat of the oil cooler fluid must be greater than 0."},
      {7, "The specific heat of the exhaust air must be greater than 0."},
      {8, "The specific heat of the aftercooler fluid must be greater than 0."},
      {9, "The rated air exhaust flow rate must be greater than 0."}};
  struct Case {
    std::vector<double> parameters;
    ExpectedReports expected;
  };
  const Case cases[] = {{{0.0, 9.85, 1.85, 1.85, 0.0, 0.0, 0.0, 0.0, 0.0}, all},
                        {{-1.0, 9.0, 1.0, 1.0, -4.0, -2.0, -1.0, -4.0, -5.0}, all},
                        // 9.95 + 0.1 and 1.95 + 0.1 truncate to 10 and 2.
                        {{1.0, 9.95, 1.95, 1.95, 0.1, 0.1, 0.1, 0.1, 0.1}, {}}};
  for (const Case& c : cases) {
    const int engine = addEngine(c.parameters);
    expectFatalReports(kernel.reports(engine), Report::Kind::BadParameter, c.expected);
    EXPECT_EQ(kernel.output(engine, 3), 70.0) << "start outputs are set all the same";
    kernel.clearErrors();
  }
}

TEST_F(Type907Test, ReportsEveryNegativeInputAndKeepsItsOutputs) {
  const int engine = addEngine();
  kernel.compute(engine, engineInputs(0.75 * kMaxPower_kJh));
  const auto before = kernel.outputs(engine);
  kernel.compute(engine, {-40.0, -1.0, -5.0, -1.0, -5.0, -1.0, -5.0, -1.0});
  EXPECT_EQ(kernel.outputs(engine), before);
  expectFatalReports(kernel.reports(engine), Report::Kind::BadInput,
                     {{2, "The desired output power is negative."},
                      {4, "The jacket fluid flow rate is negative."},
                      {6, "The oil cooler fluid flow rate is negative."},
                      {8, "The aftercooler fluid flow rate is negative."}});
}

TEST_F(Type907Test, AFailedLookupLeavesTheOutputsAndTheCountsReachTheKernelInTheMapsOrder) {
  const int engine = addEngine();
  kernel.compute(engine, engineInputs(0.75 * kMaxPower_kJh));
  const auto before = kernel.outputs(engine);
  kernel.failService(Service::Interpolation);
  kernel.compute(engine, engineInputs(0.5 * kMaxPower_kJh));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(engine), before);
  kernel.clearErrors();

  // Three temperatures and two part loads: the map has three of each, and the kernel refuses.
  const int wrong = addEngine({kMaxPower_kJh, kMapUnit, 3, 2, kJacketHeat, kOilHeat, kExhaustHeat,
                               kAftercoolerHeat, kRatedExhaust_kgh});
  kernel.compute(wrong, engineInputs(0.5 * kMaxPower_kJh));
  EXPECT_TRUE(kernel.errorFound());
}

}  // namespace
