// Steam boiler with an efficiency map. The maps are written by the test from bilinear functions of
// the part-load ratio and the inlet temperature, which multilinear interpolation reproduces
// exactly, so the expected efficiencies are those functions at the point the boiler must look up.
// Enthalpies are IAPWS-IF97 values from python3-iapws; heat, fuel and losses are checked as the
// energy balance Q = m (h_out - h_in), F = Q / eta_b, L_c = F (1 - eta_c), L_o = F - L_c - Q.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "components/steam_generation/boiler_states.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::IndexedTexts;
using vornax::testing::ScriptedKernel;

constexpr double kTolTemperature_C = 1e-6;
constexpr double kTolEfficiency = 1e-12;
constexpr double kTolHeat_kJh = 1e-6;

using namespace vornax::testing::boiler_states;

constexpr int kMapUnit = 10;
constexpr double kPartLoads[] = {0.0, 0.5, 1.0};
constexpr double kTemperatures_C[] = {20.0, 60.0, 100.0, 140.0};

// A shell boiler's map: combustion efficiency falling a little with load, boiler efficiency rising
// with load and falling with the feedwater temperature (less flue-gas heat recovered).
double combustionEfficiency(double plr, double) {
  return 0.99 - 0.01 * plr;
}
double boilerEfficiency(double plr, double t_C) {
  return 0.78 + 0.08 * plr - 0.0005 * (t_C - 20.0) + 0.0002 * plr * (t_C - 20.0);
}
using Map = std::function<double(double, double)>;

// Inputs: T_in, m, p_in, h_in, control, h_set.
std::vector<double> boilerInputs(double flow_kgh, double control, double hSet_kJkg = kH_1MPa_250C,
                                 double tInlet_C = 100.0) {
  return {tInlet_C, flow_kgh, 1000.0, kH_1MPa_100C, control, hSet_kJkg};
}

class Type639Test : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/type639_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    useMap(combustionEfficiency, boilerEfficiency);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Writes the map (part-load ratio varying fastest) and gives it the map's logical unit.
  void useMap(const Map& combustion, const Map& boiler) {
    const std::string path = folder + "/map" + std::to_string(++maps) + ".dat";
    std::ofstream out(path);
    out.precision(17);
    out << "variables 2\ndependents 2\nx1 part load ratio:";
    for (double plr : kPartLoads) out << ' ' << plr;
    out << "\nx2 inlet temperature:";
    for (double t : kTemperatures_C) out << ' ' << t;
    out << '\n';
    for (double t : kTemperatures_C) {
      for (double plr : kPartLoads) out << combustion(plr, t) << ' ' << boiler(plr, t) << '\n';
    }
    out.close();
    kernel.assignDataFile(kMapUnit, path);
  }

  int addBoiler(double capacity_kJh, std::vector<double> parameters = {}) {
    if (parameters.empty()) parameters = {capacity_kJh, kMapUnit, 4, 3};
    const int unit = kernel.addUnit(639, parameters);
    kernel.initialize(unit, boilerInputs(1000.0, 1.0));
    return unit;
  }

  // Outputs 5 to 11 of a firing boiler whose map was read at (plr, t_C).
  void expectFiredFromMap(int unit, double heat_kJh, double plr, double t_C) {
    const double etaB = boilerEfficiency(plr, t_C);
    const double etaC = combustionEfficiency(plr, t_C);
    const double fuel = heat_kJh / etaB;
    EXPECT_NEAR(kernel.output(unit, 5), heat_kJh, kTolHeat_kJh);
    EXPECT_NEAR(kernel.output(unit, 6), etaB, kTolEfficiency);
    EXPECT_NEAR(kernel.output(unit, 7), etaC, kTolEfficiency);
    EXPECT_NEAR(kernel.output(unit, 8), fuel - fuel * (1.0 - etaC) - heat_kJh, kTolHeat_kJh);
    EXPECT_NEAR(kernel.output(unit, 9), fuel * (1.0 - etaC), kTolHeat_kJh);
    EXPECT_NEAR(kernel.output(unit, 10), fuel, kTolHeat_kJh);
  }

  std::string folder;
  int maps = 0;
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type639Test, DeclaresItsInterfaceAndStartsCold) {
  const int boiler = addBoiler(5.0e6);
  vornax::testing::expectInterface(
      kernel, boiler, 4, {"TE1", "MF1", "PR2", "SE1", "CF1", "SE1"},
      {"TE1", "MF1", "PR2", "SE1", "PW1", "DM1", "DM1", "PW1", "PW1", "PW1", "DM1"});
  EXPECT_EQ(kernel.outputs(boiler), (std::vector<double>{100.0, 0.0, 1000.0, kH_1MPa_100C, 0.0, 0.0,
                                                         0.0, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_TRUE(kernel.reports(boiler).empty());
}

TEST_F(Type639Test, ReachesTheSetPointWithTheEfficienciesOfItsPartLoad) {
  const int boiler = addBoiler(5.0e6);
  // Feedwater at 60 °C (a grid line) and at 85 °C (between two), the enthalpy kept.
  for (double tInlet_C : {60.0, 85.0}) {
    kernel.compute(boiler, boilerInputs(1000.0, 1.0, kH_1MPa_250C, tInlet_C));
    ASSERT_FALSE(kernel.errorFound());
    const double heat = 1000.0 * (kH_1MPa_250C - kH_1MPa_100C);
    EXPECT_NEAR(kernel.output(boiler, 1), 250.0, kTolTemperature_C);
    EXPECT_EQ(kernel.output(boiler, 2), 1000.0);
    EXPECT_NEAR(kernel.output(boiler, 3), 1000.0, 1e-9);
    EXPECT_NEAR(kernel.output(boiler, 4), kH_1MPa_250C, 1e-9);
    expectFiredFromMap(boiler, heat, heat / 5.0e6, tInlet_C);
    EXPECT_NEAR(kernel.output(boiler, 11), heat / 5.0e6, 1e-12);
  }
}

TEST_F(Type639Test, AtItsLimitAPartLoadBeyondTheMapTakesTheKernelsEdgeValue) {
  // Control 1.5 at a capacity that just brings the stream to 200 °C: PLR 1.5, beyond the map's
  // last part load of 1, where the kernel holds the edge.
  const double heat = 1000.0 * (kH_1MPa_200C - kH_1MPa_100C);
  const int boiler = addBoiler(heat / 1.5);
  kernel.compute(boiler, boilerInputs(1000.0, 1.5));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(boiler, 1), 200.0, kTolTemperature_C);
  EXPECT_NEAR(kernel.output(boiler, 11), 1.5, 1e-12);
  expectFiredFromMap(boiler, heat, 1.0, 100.0);
}

TEST_F(Type639Test, NotFiringReportsZeroEfficienciesWithoutPropertiesOrMap) {
  struct Case {
    const char* name;
    double flow, control, hSet;
  };
  const Case cases[] = {{"no flow", 0.0, 1.0, kH_1MPa_250C},
                        {"control 0", 1000.0, 0.0, kH_1MPa_250C},
                        {"inlet at the set point", 1000.0, 1.0, kH_1MPa_100C},
                        {"inlet above the set point", 1000.0, 1.0, 300.0}};
  for (const Case& c : cases) {
    const int boiler = addBoiler(5.0e6);
    // Fire first, so that values left over from a firing call would show.
    kernel.compute(boiler, boilerInputs(1000.0, 1.0));
    ASSERT_GT(kernel.output(boiler, 6), 0.0) << c.name;
    const long steamBefore = kernel.serviceCalls(Service::Steam);
    const long mapBefore = kernel.serviceCalls(Service::Interpolation);
    std::vector<double> in = boilerInputs(c.flow, c.control, c.hSet);
    in[0] = 99.0;
    kernel.compute(boiler, in);
    EXPECT_EQ(kernel.outputs(boiler), (std::vector<double>{99.0, c.flow, 1000.0, kH_1MPa_100C, 0.0,
                                                           0.0, 0.0, 0.0, 0.0, 0.0, 0.0}))
        << c.name;
    EXPECT_EQ(kernel.serviceCalls(Service::Steam), steamBefore) << c.name;
    EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), mapBefore) << c.name;
  }
}

TEST_F(Type639Test, ZeroCapacityRunsAtPartLoadZeroAndBurnsNothing) {
  const int boiler = addBoiler(0.0);
  kernel.compute(boiler, boilerInputs(1000.0, 1.0));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(boiler, 1), 100.0, kTolTemperature_C);
  EXPECT_NEAR(kernel.output(boiler, 4), kH_1MPa_100C, 1e-9);
  EXPECT_EQ(kernel.output(boiler, 11), 0.0);
  expectFiredFromMap(boiler, 0.0, 0.0, 100.0);
  EXPECT_EQ(kernel.output(boiler, 10), 0.0);
}

TEST_F(Type639Test, AMapWithoutAPositiveBoilerEfficiencyIsFatal) {
  // Boiler efficiency 0.8 at the edges of the map but 0 (and below) inside it at part load 0.5.
  const Map broken = [](double plr, double) { return plr == 0.5 ? -0.1 : 0.8; };
  const Map zeroAtHalf = [](double plr, double) { return plr == 0.5 ? 0.0 : 0.8; };
  for (const Map& map : {broken, zeroAtHalf}) {
    useMap(combustionEfficiency, map);
    const int boiler = addBoiler(2.0 * 1000.0 * (kH_1MPa_250C - kH_1MPa_100C));
    const auto before = kernel.outputs(boiler);
    kernel.compute(boiler, boilerInputs(1000.0, 1.0));
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(boiler), before);
    const auto messages = kernel.messages(boiler);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].severity, "FATAL");
    EXPECT_EQ(messages[0].index, -1);
    EXPECT_EQ(messages[0].text,
              "The boiler efficiency read from the external data file was zero or less at the "
              "provided inlet conditions.  Please check the external data file carefully, fix the "
              "problem, and re-run the simulation.");
    kernel.clearErrors();
  }
}

TEST_F(Type639Test, ChecksItsParametersAtStartTimeWithTheTenthRounding) {
  struct Case {
    std::vector<double> parameters;
    IndexedTexts expected;
  };
  const Case cases[] = {
      {{-1.0, 9.85, 1.85, 1.85},
       {{1, "The rated capacity cannot be negative."},
        {2, "The logical unit number for the performance data file cannot be less than 10."},
        {3,
         "The number of temperature points in the performance data file cannot be less than "
         "2."},
        {4,
         "The number of part load ratio (PLR) points in the performance data file cannot be "
         "less than 2."}}},
      // 9.95 + 0.1 and 1.95 + 0.1 truncate to 10 and 2.
      {{0.0, 9.95, 1.95, 1.95}, {}},
  };
  for (const Case& c : cases) {
    const int boiler = addBoiler(0.0, c.parameters);
    expectFatalReports(kernel.reports(boiler), Report::Kind::BadParameter, c.expected);
    // The start-time outputs are set all the same.
    EXPECT_EQ(kernel.output(boiler, 3), 1000.0);
    kernel.clearErrors();
  }
}

TEST_F(Type639Test, TheLogicalUnitAndCountsReachTheKernelInTheMapsOrder) {
  // Parameters 3 and 4 swapped: the kernel sees 3 temperatures and 4 part loads, which the map
  // does not have, and the boiler keeps its outputs.
  const int boiler = addBoiler(5.0e6, {5.0e6, kMapUnit, 3, 4});
  const auto before = kernel.outputs(boiler);
  kernel.compute(boiler, boilerInputs(1000.0, 1.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(boiler), before);
}

TEST_F(Type639Test, ReportsEveryFailedInputCheckInOrder) {
  const int boiler = addBoiler(5.0e6);
  const auto before = kernel.outputs(boiler);
  kernel.compute(boiler, {0.0, -1.0, 0.0, 0.0, -0.5, 0.0});
  EXPECT_EQ(kernel.outputs(boiler), before);
  expectFatalReports(kernel.reports(boiler), Report::Kind::BadInput,
                     {{2, "The steam inlet flow rate is negative."},
                      {3, "The inlet steam pressure must be greater than 0."},
                      {4, "The inlet steam enthalpy must be greater than 0."},
                      {5, "The input control signal is negative."},
                      {6, "The desired steam enthalpy must be greater than 0."}});
}

TEST_F(Type639Test, AFailedServiceLeavesTheOutputsAndTheMapIsReadAfterTheProperties) {
  const int boiler = addBoiler(5.0e6);
  kernel.compute(boiler, boilerInputs(1000.0, 1.0));
  const auto before = kernel.outputs(boiler);

  kernel.failService(Service::Steam);
  const long mapBefore = kernel.serviceCalls(Service::Interpolation);
  kernel.compute(boiler, boilerInputs(500.0, 1.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(boiler), before);
  EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), mapBefore);
  kernel.clearErrors();

  kernel.failService(Service::Interpolation);
  kernel.compute(boiler, boilerInputs(500.0, 1.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(boiler), before);
}

}  // namespace
