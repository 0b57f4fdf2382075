// Liquid boiler with jacket losses. The plant: 5000 kg/h of water (c_p 4.19 kJ/(kg K), so
// m c_p = 20950 kJ/(h K)) at 60 °C, a jacket of UA = 200 kJ/(h K) in a 20 °C room, a burner of
// 500 000 kJ/h at efficiency 0.85. The outlet temperatures are worked by hand from the balance
// m c_p (T_out - T_in) = Q - UA ((T_in + T_out) / 2 - T_amb), that is
// T_out = (20950 T_in - 100 T_in + 4000 + Q) / 21050, and every case with flow is also checked
// for the conservation of energy: fuel = heat to the fluid + losses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::testing::expectFatalReports;
using vornax::testing::IndexedTexts;
using vornax::testing::ScriptedKernel;

constexpr double kTolTemperature_C = 1e-9;
constexpr double kTolHeat_kJh = 1e-6;
constexpr double kMaximumRate_kJh = 5.0e5;
constexpr double kSpecificHeat = 4.19;

// Inputs: T_in, m, control, T_set, UA, efficiency, T_amb.
struct Inputs {
  double tInlet = 60.0, flow = 5000.0, control = 1.0, tSet = 80.0, ua = 200.0, efficiency = 0.85,
         tAmbient = 20.0;
  std::vector<double> list() const {
    return {tInlet, flow, control, tSet, ua, efficiency, tAmbient};
  }
};

class Type659Test : public ::testing::Test {
 protected:
  int addBoiler(double maximumRate_kJh = kMaximumRate_kJh) {
    const int unit = kernel.addUnit(659, {maximumRate_kJh, kSpecificHeat});
    kernel.initialize(unit, Inputs{}.list());
    return unit;
  }
  // Outputs of a unit with flow: the outlet temperature, the fuel, and the energy balances.
  void expectWithFlow(int unit, const Inputs& in, double tOutlet_C, double fuel_kJh) {
    const double heat = in.flow * kSpecificHeat * (tOutlet_C - in.tInlet);
    const double jacket = in.ua * (0.5 * (in.tInlet + tOutlet_C) - in.tAmbient);
    EXPECT_NEAR(kernel.output(unit, 1), tOutlet_C, kTolTemperature_C);
    EXPECT_EQ(kernel.output(unit, 2), in.flow);
    EXPECT_NEAR(kernel.output(unit, 3), fuel_kJh, kTolHeat_kJh);
    EXPECT_NEAR(kernel.output(unit, 5), heat, kTolHeat_kJh);
    EXPECT_NEAR(kernel.output(unit, 3), kernel.output(unit, 5) + kernel.output(unit, 4),
                kTolHeat_kJh);
    EXPECT_NEAR(kernel.output(unit, 4),
                jacket + (fuel_kJh > 0.0 ? (1 - in.efficiency) * fuel_kJh : 0), kTolHeat_kJh);
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type659Test, DeclaresItsInterfaceAndStartsAtTheInletTemperature) {
  const int boiler = addBoiler();
  vornax::testing::expectInterface(kernel, boiler, 2,
                                   {"TE1", "MF1", "CF1", "TE1", "HT1", "DM1", "TE1"},
                                   {"TE1", "MF1", "PW1", "PW1", "PW1"});
  EXPECT_EQ(kernel.outputs(boiler), (std::vector<double>{60.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(Type659Test, FiresTowardsTheSetPointWithinItsCapacity) {
  struct Case {
    const char* name;
    Inputs in;
    double maximumRate, tOutlet, fuel;
  };
  const Case cases[] = {
      // Q = 500 000 * 0.85 = 425 000: T = (1 255 000 + 425 000) / 21050, below the set point; the
      // fuel is the full rate.
      {"at its limit", {}, kMaximumRate_kJh, 1680000.0 / 21050.0, kMaximumRate_kJh},
      // Control 2 doubles a 100 000 kJ/h burner: T = (1 255 000 + 170 000) / 21050.
      {"control 2 at the limit", {.control = 2.0}, 1.0e5, 1425000.0 / 21050.0, 2.0e5},
      // Control 2 on the full burner would pass 80 °C: the set point caps it; the fuel is what
      // the fluid and the jacket take, over the efficiency: (20950 * 20 + 200 * 50) / 0.85.
      {"control 2 capped by the set point",
       {.control = 2.0},
       kMaximumRate_kJh,
       80.0,
       (20950.0 * 20.0 + 200.0 * 50.0) / 0.85},
      // No jacket, a 300 000 kJ/h burner: T = T_in + Q / (m c_p) = 60 + 255 000 / 20950; all
      // losses are unconverted fuel.
      {"UA 0", {.ua = 0.0}, 3.0e5, 60.0 + 255000.0 / 20950.0, 3.0e5},
      {"efficiency 1", {.efficiency = 1.0}, kMaximumRate_kJh, 80.0, 20950.0 * 20.0 + 200.0 * 50.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int boiler = addBoiler(c.maximumRate);
    kernel.compute(boiler, c.in.list());
    ASSERT_FALSE(kernel.errorFound());
    expectWithFlow(boiler, c.in, c.tOutlet, c.fuel);
  }
}

TEST_F(Type659Test, WithFlowButNoFiringTheFluidOnlyLosesHeatThroughTheJacket) {
  struct Case {
    const char* name;
    Inputs in;
    double tOutlet;
  };
  const Case cases[] = {
      {"control 0", {.control = 0.0}, 1255000.0 / 21050.0},
      {"negative control", {.control = -1.0}, 1255000.0 / 21050.0},
      // 90 °C in, above the 80 °C set point: T(0) = (1 885 500 - 9000 + 4000) / 21050, below T_in.
      {"inlet above the set point", {.tInlet = 90.0}, 1880500.0 / 21050.0},
      // A zero efficiency turns no fuel into heat: the boiler does not fire, and nothing is NaN.
      {"efficiency 0", {.efficiency = 0.0}, 1255000.0 / 21050.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int boiler = addBoiler();
    kernel.compute(boiler, Inputs{}.list());  // fire first: stale fuel or heat would show
    kernel.compute(boiler, c.in.list());
    ASSERT_FALSE(kernel.errorFound());
    expectWithFlow(boiler, c.in, c.tOutlet, 0.0);
    EXPECT_LT(kernel.output(boiler, 1), c.in.tInlet);
    EXPECT_EQ(kernel.output(boiler, 3), 0.0);
  }
}

// A set point exactly at the unfired outlet T(0), as the boiler reports it with the control at
// 0, needs no firing: no fuel, and the outlet is T(0). One ulp higher it fires to the set point.
TEST_F(Type659Test, ASetPointExactlyAtTheUnfiredOutletNeedsNoFuel) {
  const int boiler = addBoiler();
  kernel.compute(boiler, Inputs{.control = 0.0}.list());
  const double tUnfired = kernel.output(boiler, 1);
  ASSERT_NEAR(tUnfired, 1255000.0 / 21050.0, kTolTemperature_C);
  for (const double tSet : {tUnfired, std::nextafter(tUnfired, 100.0)}) {
    SCOPED_TRACE(tSet - tUnfired);
    kernel.compute(boiler, Inputs{}.list());  // fire first: stale fuel would show
    kernel.compute(boiler, Inputs{.tSet = tSet}.list());
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.output(boiler, 1), tSet);
    if (tSet == tUnfired) {
      EXPECT_EQ(kernel.output(boiler, 3), 0.0);
      expectWithFlow(boiler, Inputs{.tSet = tSet}, tUnfired, 0.0);
    }
  }
}

TEST_F(Type659Test, WithoutFlowTheOutletShowsTheInletOrTheSetPointAndNoEnergy) {
  struct Case {
    const char* name;
    double flow, control, tOutlet;
  };
  const Case cases[] = {{"off", 0.0, 0.0, 60.0},
                        {"off, negative flow", -10.0, 0.0, 60.0},
                        {"commanded on", 0.0, 1.0, 80.0},
                        {"commanded on, negative flow", -10.0, 0.5, 80.0}};
  for (const Case& c : cases) {
    const int boiler = addBoiler();
    kernel.compute(boiler, Inputs{}.list());
    Inputs in;
    in.flow = c.flow;
    in.control = c.control;
    kernel.compute(boiler, in.list());
    EXPECT_EQ(kernel.outputs(boiler), (std::vector<double>{c.tOutlet, 0.0, 0.0, 0.0, 0.0}))
        << c.name;
  }
}

TEST_F(Type659Test, ReportsBadInputsAndKeepsItsOutputs) {
  struct Case {
    const char* name;
    Inputs in;
    IndexedTexts expected;
  };
  const Case cases[] = {
      {"UA and efficiency below 0",
       {.ua = -1.0, .efficiency = -0.01},
       {{5, "The overall loss coefficient is negative."},
        {6, "The boiler efficiency is less than 0."}}},
      {"efficiency one ulp above 1",
       {.efficiency = std::nextafter(1.0, 2.0)},
       {{6, "The boiler efficiency is greater than 1."}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int boiler = addBoiler();
    kernel.compute(boiler, Inputs{}.list());
    const auto before = kernel.outputs(boiler);
    kernel.compute(boiler, c.in.list());
    EXPECT_EQ(kernel.outputs(boiler), before);
    expectFatalReports(kernel.reports(boiler), Report::Kind::BadInput, c.expected);
    kernel.clearErrors();
  }
}

TEST_F(Type659Test, ReportsBadParametersAtStartTime) {
  const int boiler = kernel.addUnit(659, {0.0, 0.0});
  kernel.initialize(boiler, Inputs{}.list());
  expectFatalReports(kernel.reports(boiler), Report::Kind::BadParameter,
                     {{1, "The maximum heating rate must be greater than 0."},
                      {2, "The specific heat of the fluid must be greater than 0."}});
  EXPECT_EQ(kernel.output(boiler, 1), 60.0);
}

}  // namespace
