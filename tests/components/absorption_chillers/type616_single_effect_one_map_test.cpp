// Single-effect absorption chiller with one performance map. The map and the condensate file are
// written by the test from functions linear in each variable (multilinear interpolation reproduces
// them exactly); the steam and condensate states are IAPWS-IF97 values from python3-iapws; the
// outputs are worked from the machine's equations: Q_load = m c (T_in - T_set), PLR = min(1,
// Q_load / Q_design), Q = min(Q_load, Q_design f_cap), Q_in = Q_design / COP_design f_in, steam
// flow Q_in / (h_steam - h_condensate), Q_rej = Q + Q_in + P_aux, COP = Q / (Q_in + P_aux).
#include <algorithm>
#include <cmath>
#include <limits>

#include "components/absorption_chillers/chiller_test_support.h"
#include "kernel/steam/steam.h"
#include "support/failing_steam.h"
#include "support/reports.h"

namespace {

using namespace vornax::testing::chillers;
using vornax::Service;
using vornax::testing::FailingSteam;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMapUnit = 10;
constexpr int kCondensateUnit = 11;

// The map: a capacity falling with the cooling water, rising with the steam pressure and the set
// point; a heat input rising with the load, with a cross term in each so that swapped variables
// would show.
double capacityFraction(double p, double tc, double ts, double) {
  return 0.8 + 0.002 * (p - 100.0) - 0.03 * (tc - 30.0) + 0.02 * (ts - 7.0) +
         0.0001 * (p - 100.0) * (tc - 30.0);
}
double energyFraction(double p, double tc, double ts, double plr) {
  return 0.1 + 0.9 * plr + 0.001 * (p - 100.0) + 0.01 * (tc - 30.0) - 0.005 * (ts - 7.0) +
         0.002 * plr * (tc - 30.0);
}
// The condensate file: 100 °C at 50 kPa gauge, 110 °C at 150 kPa gauge.
double condensateTemperature(double p) {
  return 100.0 + 0.1 * (p - 50.0);
}

// Saturated liquid at the condensate temperatures the tests reach, python3-iapws
// IAPWS97(T=T + 273.15, x=0): 104.8675 °C (gauge 98.675 kPa) and 100 °C (the file's lower edge).
constexpr CondensateState kCondensateAtRating = {104.8675, 120.34860321307247, 439.6531518921643};
constexpr CondensateState kCondensateAt100C = {100.0, 101.41797792131013, 419.09915499770307};

const DesignFigures kDesign;

std::vector<double> parameters616() {
  return {kDesign.capacity_kJh,
          kDesign.cop,
          kMapUnit,
          2,
          2,
          2,
          3,
          kCondensateUnit,
          2,
          kDesign.cpChilled_kJkgK,
          kDesign.cpCooling_kJkgK,
          kDesign.auxiliary_kJh};
}

// The 16 outputs of a running machine whose files are read at gauge pressure `gauge_kPa`.
std::vector<double> expectedRunning616(const ChillerInputs& in, double gauge_kPa,
                                       const CondensateState& condensate, double quality) {
  const double plr = kDesign.loadFraction(in);
  const double fCap = capacityFraction(gauge_kPa, in.tCoolingIn_C, in.tSetPoint_C, plr);
  const double fIn = energyFraction(gauge_kPa, in.tCoolingIn_C, in.tSetPoint_C, plr);
  return expectedRunning(in, kDesign, kDesign.capacity_kJh * fCap,
                         kDesign.capacity_kJh / kDesign.cop * fIn, condensate, {fCap, fIn},
                         quality);
}

class Type616Test : public ChillerTest {
 protected:
  void SetUp() override {
    ChillerTest::SetUp();
    useFile(kMapUnit,
            {{"steam gauge pressure", {50.0, 150.0}},
             {"cooling water", {25.0, 35.0}},
             {"set point", {5.0, 9.0}},
             {"load fraction", {0.0, 0.5, 1.0}}},
            2, [](const std::vector<double>& x) {
              return std::vector<double>{capacityFraction(x[0], x[1], x[2], x[3]),
                                         energyFraction(x[0], x[1], x[2], x[3])};
            });
    useFile(kCondensateUnit, {{"steam gauge pressure", {50.0, 150.0}}}, 1,
            [](const std::vector<double>& x) {
              return std::vector<double>{condensateTemperature(x[0])};
            });
  }

  int addChiller(std::vector<double> parameters = parameters616()) {
    const int unit = kernel.addUnit(616, parameters);
    kernel.initialize(unit, ChillerInputs{}.values());
    return unit;
  }

  // Expected outputs of a running machine at the default steam (200 kPa, gauge 98.675 kPa).
  void expectRunningAtRating(int unit, const ChillerInputs& in, double quality) {
    EXPECT_NEAR(condensateTemperature(98.675), kCondensateAtRating.t_C, 1e-12);
    expectOutputs(unit, expectedRunning616(in, 98.675, kCondensateAtRating, quality), 1e-6);
    EXPECT_NEAR(kernel.output(unit, 5), kCondensateAtRating.t_C, kTolTemperature_C);
    EXPECT_NEAR(kernel.output(unit, 7), kCondensateAtRating.p_kPa, kTolSaturationPressure_kPa);
    EXPECT_NEAR(kernel.output(unit, 8), kCondensateAtRating.h_kJkg, kTolEnthalpy_kJkg);
  }
};

TEST_F(Type616Test, DeclaresItsInterfaceAndStartsWithTheSteamState) {
  const int chiller = addChiller();
  expectDeclarations(chiller, 12, 11, 16);
  EXPECT_EQ(kernel.outputs(chiller),
            (std::vector<double>{12.0, 0.0, 29.0, 0.0, 150.0, 0.0, 200.0, kH_200kPa_150C, 0.0, 0.0,
                                 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
  EXPECT_TRUE(kernel.reports(chiller).empty());
}

TEST_F(Type616Test, RunsFromItsMapsAtPartLoadAndAtALoadAboveItsCapacity) {
  struct Case {
    const char* name;
    double chilledFlow_kgh;
    double control;
    bool reachesSetPoint;
  };
  // 754 200 kJ/h is a load fraction of 0.2095, well inside the capacity; ten times the flow is
  // a load of twice the design capacity, so the map is read at a load fraction of 1. A control
  // signal of exactly 0.5 runs.
  const Case cases[] = {{"part load", 36000.0, 1.0, true},
                        {"overload", 360000.0, 1.0, false},
                        {"control 0.5", 36000.0, 0.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int chiller = addChiller();
    ChillerInputs in;
    in.chilledFlow_kgh = c.chilledFlow_kgh;
    in.control = c.control;
    kernel.compute(chiller, in.values());
    ASSERT_FALSE(kernel.errorFound());
    expectRunningAtRating(chiller, in, kQuality_200kPa_150C);
    if (c.reachesSetPoint) {
      EXPECT_NEAR(kernel.output(chiller, 1), 7.0, kTolTemperature_C);
    } else {
      EXPECT_GT(kernel.output(chiller, 1), 7.5);
      EXPECT_NEAR(kernel.output(chiller, 9), kDesign.capacity_kJh * kernel.output(chiller, 13),
                  kTolRate_kJh);
      EXPECT_NEAR(kernel.output(chiller, 14), energyFraction(98.675, 29.0, 7.0, 1.0), kTolFraction);
    }
    // The balance of the machine's boundary closes.
    EXPECT_NEAR(kernel.output(chiller, 9) + kernel.output(chiller, 11) + kernel.output(chiller, 12),
                kernel.output(chiller, 10), kTolRate_kJh);
  }
}

TEST_F(Type616Test, SteamBelowAtmosphericPressureReadsBothFilesAtTheirLowerEdge) {
  // 90 kPa is a gauge pressure of -11.325 kPa, below both files' first point of 50 kPa, where the
  // kernel holds the edge: the condensate leaves at 100 °C. python3-iapws at 90 kPa:
  // h_f = 405.12775294675794, h_g = 2670.313752101469.
  const int chiller = addChiller();
  ChillerInputs in;
  in.pSteam_kPa = 90.0;
  kernel.compute(chiller, in.values());
  ASSERT_FALSE(kernel.errorFound());
  const double quality =
      (kH_200kPa_150C - 405.12775294675794) / (2670.313752101469 - 405.12775294675794);
  expectOutputs(chiller, expectedRunning616(in, 50.0, kCondensateAt100C, quality), 1e-6);
}

TEST_F(Type616Test, OffAfterRunningRepeatsTheSteamStateAndZeroesEveryRate) {
  struct Case {
    const char* name;
    double ChillerInputs::*input;
    double value;
  };
  const Case cases[] = {{"control 0.49", &ChillerInputs::control, 0.49},
                        {"control not a number", &ChillerInputs::control, kNaN},
                        {"inlet at the set point", &ChillerInputs::tChilledIn_C, 7.0},
                        {"inlet below the set point", &ChillerInputs::tChilledIn_C, 6.0},
                        {"inlet not a number", &ChillerInputs::tChilledIn_C, kNaN},
                        {"set point not a number", &ChillerInputs::tSetPoint_C, kNaN},
                        {"no chilled water", &ChillerInputs::chilledFlow_kgh, 0.0},
                        {"no cooling water", &ChillerInputs::coolingFlow_kgh, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int chiller = addChiller();
    // Run first on wet steam, so that stale rates or a stale quality would show.
    ChillerInputs wet;
    wet.hSteam_kJkg = kH_200kPa_x095;
    kernel.compute(chiller, wet.values());
    ASSERT_GT(kernel.output(chiller, 9), 0.0);
    ASSERT_LT(kernel.output(chiller, 16), 1.0);

    ChillerInputs in;
    in.tSteam_C = 140.0;
    in.*c.input = c.value;
    const long steamBefore = kernel.serviceCalls(Service::Steam);
    const long mapsBefore = kernel.serviceCalls(Service::Interpolation);
    kernel.compute(chiller, in.values());
    expectOutputs(chiller, expectedOff(in, 140.0, 16, 1.0), 0.0);
    EXPECT_EQ(kernel.serviceCalls(Service::Steam), steamBefore);
    EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), mapsBefore);
    // Off, the machine draws no wet steam and gives no warning at the end of the step.
    kernel.endOfStep(chiller);
    EXPECT_TRUE(kernel.messages(chiller).empty());
  }
}

TEST_F(Type616Test, WetInletSteamWarnsAtTheEndOfEveryStepItLasts) {
  const int chiller = addChiller();
  ChillerInputs wet;
  wet.hSteam_kJkg = kH_200kPa_x095;
  const std::string text =
      "The single-effect steam-fired absorption chiller model has reported that the inlet steam "
      "flow to the device is below the dry saturated condition required by the device to operate "
      "properly.";
  for (int step = 1; step <= 2; ++step) {
    kernel.compute(chiller, wet.values());
    kernel.compute(chiller, wet.values());
    ASSERT_FALSE(kernel.errorFound());
    expectRunningAtRating(chiller, wet, 0.95);
    EXPECT_NEAR(kernel.output(chiller, 16), 0.95, 1e-9);
    kernel.endOfStep(chiller);
    const auto messages = kernel.messages(chiller);
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(step));
    EXPECT_EQ(messages.back().text, text);
    EXPECT_EQ(messages.back().severity, "WARNING");
    EXPECT_EQ(messages.back().index, -1);
    EXPECT_EQ(messages.back().type, 616);
  }
  // Dry steam the next step: no further warning.
  kernel.compute(chiller, ChillerInputs{}.values());
  kernel.endOfStep(chiller);
  EXPECT_EQ(kernel.messages(chiller).size(), 2u);
}

TEST_F(Type616Test, AnOffUnitDoesNotReportTheWetSteamOfAnotherUnit) {
  const int wetUnit = addChiller();
  const int offUnit = addChiller();
  ChillerInputs wet;
  wet.hSteam_kJkg = kH_200kPa_x095;
  ChillerInputs off;
  off.control = 0.0;
  kernel.compute(wetUnit, wet.values());
  kernel.compute(offUnit, off.values());
  kernel.endOfStep(wetUnit);
  kernel.endOfStep(offUnit);
  EXPECT_NEAR(kernel.output(wetUnit, 16), 0.95, 1e-9);
  EXPECT_EQ(kernel.output(offUnit, 16), 1.0);
  EXPECT_EQ(kernel.messages(wetUnit).size(), 1u);
  EXPECT_TRUE(kernel.messages(offUnit).empty());
}

// A steam service that returns a chosen quality for the steam inlet state (flag 23).
double gForcedQuality = 0.0;
vornax::steam::Status withForcedQuality(int flag, double slots[7]) noexcept {
  const vornax::steam::Status status = vornax::steam::evaluate(flag, slots);
  if (flag == 23) slots[4] = gForcedQuality;
  return status;
}

TEST_F(Type616Test, TheQualityOutputIsLimitedToMinusTwoAndTwo) {
  const int chiller = addChiller();
  struct Case {
    double returned, reported;
  };
  for (const Case c :
       {Case{2.5, 2.0}, Case{2.0, 2.0}, Case{1.7, 1.7}, Case{-1.5, -1.5}, Case{-3.0, -2.0}}) {
    gForcedQuality = c.returned;
    kernel.kernel().steamEvaluator = &withForcedQuality;
    kernel.compute(chiller, ChillerInputs{}.values());
    kernel.kernel().steamEvaluator = &vornax::steam::evaluate;
    EXPECT_EQ(kernel.output(chiller, 16), c.reported) << c.returned;
  }
}

TEST_F(Type616Test, SteamNoWarmerThanItsCondensateNeedsNoFlowAndNoDriveGivesCopZero) {
  // Water at 200 kPa and 300 kJ/kg (about 72 °C) against a condensate of 439.65 kJ/kg: the heat
  // input is reported, the steam flow is 0 instead of negative.
  const int chiller = addChiller();
  ChillerInputs cold;
  cold.hSteam_kJkg = 300.0;
  kernel.compute(chiller, cold.values());
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(chiller, 6), 0.0);
  EXPECT_GT(kernel.output(chiller, 11), 0.0);

  // A map that asks no heat input, and no auxiliary power: COP 0 instead of 0 / 0.
  useFile(12, {{"p", {50.0, 150.0}}, {"tc", {25.0, 35.0}}, {"ts", {5.0, 9.0}}, {"plr", {0.0, 1.0}}},
          2, [](const std::vector<double>&) {
            return std::vector<double>{0.8, 0.0};
          });
  std::vector<double> p = parameters616();
  p[2] = 12;
  p[6] = 2;
  p[11] = 0.0;
  const int undriven = addChiller(p);
  kernel.compute(undriven, ChillerInputs{}.values());
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_GT(kernel.output(undriven, 9), 0.0);
  EXPECT_EQ(kernel.output(undriven, 11), 0.0);
  EXPECT_EQ(kernel.output(undriven, 6), 0.0);
  EXPECT_EQ(kernel.output(undriven, 15), 0.0);
}

TEST_F(Type616Test, ChecksItsParametersAtStartTimeWithTheTenthRounding) {
  expectParameterChecks(
      616, ChillerInputs{}.values(),
      {
          {{0.0, 0.0, 9.85, 1.85, 1.85, 1.85, 1.85, 9.85, 1.85, 0.0, 0.0, -1.0},
           {{1, "The design size of the chiller must be greater than 0."},
            {2, "The design COP of the chiller must be greater than 0."},
            {3,
             "The logical unit number of the file through which the performance data will be read "
             "cannot be less than 10."},
            {4,
             "The number of steam inlet conditions that are provided in the data file cannot be "
             "less "
             "than 2."},
            {5,
             "The number of inlet cooling water temperature conditions that are provided in the "
             "data "
             "file cannot be less than 2."},
            {6,
             "The number of chilled water setpoints provided in the data file cannot be less than "
             "2."},
            {7,
             "The number of load fraction conditions provided in the data file cannot be less than "
             "2."},
            {8,
             "The logical unit number of the file through which the condensate outlet conditions "
             "will "
             "be read as a function of the inlet generator pressure cannot be less than 10."},
            {9, "The number of steam pressures provided in the data file cannot be less than 2."},
            {10, "The specific heat of the chilled water stream must be greater than 0."},
            {11, "The specific heat of the cooling water stream must be greater than 0."},
            {12, "The auxiliary rated power draw cannot be less than 0."}}},
          // 9.95 + 0.1 and 1.95 + 0.1 truncate to 10 and 2; no auxiliary power is allowed; values
          // that are not numbers pass the real-valued checks.
          {{kNaN, 1e-9, 9.95, 1.95, 1.95, 1.95, 1.95, 9.95, 1.95, 1e-9, kNaN, 0.0}, {}},
      });
}

TEST_F(Type616Test, TheSteamInletFlowIsCheckedButNotUsed) {
  // A steam flow that is not a number, or far from the need, changes nothing.
  for (double flow : {kNaN, 1.0e6}) {
    const int chiller = addChiller();
    ChillerInputs in;
    in.steamFlow_kgh = flow;
    kernel.compute(chiller, in.values());
    ASSERT_FALSE(kernel.errorFound());
    expectRunningAtRating(chiller, in, kQuality_200kPa_150C);
  }
}

TEST_F(Type616Test, AFailedServiceLeavesEveryOutputAsItWas) {
  struct Case {
    const char* name;
    std::function<void(Type616Test&)> arrange;
    long steamCalls, mapCalls;  // calls made, the failed one included
  };
  const Case cases[] = {
      {"steam inlet state", [](Type616Test& t) { t.kernel.failService(Service::Steam); }, 1, 0},
      {"performance map", [](Type616Test& t) { t.kernel.failService(Service::Interpolation); }, 1,
       1},
      {"condensate file missing",
       [](Type616Test& t) { t.kernel.assignDataFile(kCondensateUnit, t.folder + "/missing.dat"); },
       1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int chiller = addChiller();
    kernel.compute(chiller, ChillerInputs{}.values());
    const auto before = kernel.outputs(chiller);
    c.arrange(*this);
    const long steamBefore = kernel.serviceCalls(Service::Steam);
    const long mapsBefore = kernel.serviceCalls(Service::Interpolation);
    ChillerInputs other;
    other.tChilledIn_C = 13.0;
    kernel.compute(chiller, other.values());
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(chiller), before);
    EXPECT_EQ(kernel.serviceCalls(Service::Steam) - steamBefore, c.steamCalls);
    EXPECT_EQ(kernel.serviceCalls(Service::Interpolation) - mapsBefore, c.mapCalls);
    kernel.clearErrors();
    kernel.assignDataFile(kCondensateUnit, folder + "/file2.dat");
  }
  // The condensate state is the second property call.
  const int chiller = addChiller();
  kernel.compute(chiller, ChillerInputs{}.values());
  const auto before = kernel.outputs(chiller);
  {
    FailingSteam failing(kernel.kernel(), 1);
    ChillerInputs other;
    other.tChilledIn_C = 13.0;
    kernel.compute(chiller, other.values());
  }
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(chiller), before);
}

}  // namespace
