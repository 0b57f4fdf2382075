// Moist-air compressor. Expected outlets and powers come from air_reference_values.py in
// tests/components/common: the dry-air outlet as the root of the isentropic relation with the
// specific heat averaged by Simpson's rule (not the substitution and antiderivative of the
// component), and the vapour's saturation pressures and enthalpies from python3-iapws.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectBadInputs;
using vornax::testing::expectFatalReports;
using vornax::testing::kTolRelativeHeat;
using vornax::testing::kTolSubstitution_C;
using vornax::testing::ScriptedKernel;

struct Inlet {
  double t_C, humidityRatio, rh_percent, flow_kgh, pIn_kPa, pOut_kPa, efficiency, control;
  std::vector<double> inputs() const {
    return {t_C, humidityRatio, rh_percent, flow_kgh, pIn_kPa, pOut_kPa, efficiency, control};
  }
};

class Type629Test : public ::testing::Test {
 protected:
  int addCompressor(double mode, const Inlet& inlet) {
    const int unit = kernel.addUnit(629, {mode});
    kernel.initialize(unit, inlet.inputs());
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

const Inlet kMode1Inlet{25.0, 0.01, 0.0, 1000.0, 101.325, 400.0, 0.8, 1.0};

TEST_F(Type629Test, DeclaresItsInterfaceAndStartsFromTheInlet) {
  const int unit = addCompressor(1, {25.0, 0.01, 40.0, 1000.0, 101.325, 400.0, 0.8, 1.0});
  vornax::testing::expectInterface(kernel, unit, 1,
                                   {"TE1", "DM1", "PC1", "MF1", "PR2", "PR2", "DM1", "CF1"},
                                   {"TE1", "DM1", "PC1", "MF1", "PR2", "PW1"});
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{25.0, 0.01, 40.0, 0.0, 101.325, 0.0}));
}

TEST_F(Type629Test, CompressesMoistAirInBothHumidityModes) {
  struct Case {
    const char* name;
    int mode;
    Inlet inlet;
    double tOut_C, humidityRatio, rhOut_percent, power_kJh;
  };
  const Case cases[] = {
      {"mode 1", 1, kMode1Inlet, 199.10100946322416, 0.01, 0.414846813215911, 181440.90605993502},
      // Saturated inlet: the humidity ratio follows from saturation, the hot outlet is far from it.
      {"mode 2 saturated",
       2,
       {30.0, 0.0, 100.0, 500.0, 101.325, 300.0, 0.75, 1.0},
       173.3969132639957,
       0.027209374603536538,
       1.4633523059604483,
       76495.90625567392},
      // Dry air and eta = 1: the isentropic outlet with the specific heat averaged up to it.
      {"dry, isentropic",
       1,
       {20.0, 0.0, 0.0, 1000.0, 100.0, 500.0, 1.0, 0.5},
       186.6238520622166,
       0.0,
       0.0,
       171014.21867309074},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addCompressor(c.mode, c.inlet);
    kernel.compute(unit, c.inlet.inputs());
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 1), c.tOut_C, kTolSubstitution_C);
    EXPECT_NEAR(kernel.output(unit, 2), c.humidityRatio, 1e-12);
    EXPECT_NEAR(kernel.output(unit, 3), c.rhOut_percent, 1e-5 * c.rhOut_percent + 1e-12);
    EXPECT_EQ(kernel.output(unit, 4), c.inlet.flow_kgh);
    EXPECT_EQ(kernel.output(unit, 5), c.inlet.pOut_kPa);
    EXPECT_NEAR(kernel.output(unit, 6), c.power_kJh, kTolRelativeHeat * c.power_kJh);
    // One saturation state at the inlet and one at the outlet.
    EXPECT_EQ(kernel.serviceCalls(Service::Steam), 2 * (&c - cases + 1));
  }
}

// Air holding more water than saturation allows (given by its humidity ratio) is compressed as it
// comes: the relative humidity computed for it is above 100 % at the inlet, and the hot outlet
// is far from saturation; all the water counts as vapour in the power.
// The substitution starts 10 K above the inlet and stops at the first pass that moves the outlet
// by less than 1 mK. The outlet of air_reference_values.py's literal substitution (stepped
// compressor from 60 °C, 101.325 to 150 kPa, efficiency 0.8, first guess 10 K up); a start 1 %
// further or nearer moves it by 1.2e-8 K, one more pass by more.
TEST_F(Type629Test, SubstitutesFromTenKelvinAboveTheInletToAMillikelvin) {
  const int unit = addCompressor(1, {60.0, 0.01, 0.0, 1000.0, 101.325, 150.0, 0.8, 1.0});
  kernel.compute(unit, {60.0, 0.01, 0.0, 1000.0, 101.325, 150.0, 0.8, 1.0});
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(unit, 1), 108.47675279673751, 2e-9);
}

TEST_F(Type629Test, SupersaturatedInletAirIsCompressedAsGiven) {
  const Inlet inlet{20.0, 0.03, 0.0, 1000.0, 101.325, 200.0, 0.8, 1.0};
  const int unit = addCompressor(1, inlet);
  kernel.compute(unit, inlet.inputs());
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(unit, 1), 97.4732914048949, kTolSubstitution_C);
  EXPECT_NEAR(kernel.output(unit, 3), 9.936976172055791, 1e-5 * 9.94);
  EXPECT_NEAR(kernel.output(unit, 6), 82853.36956976938, kTolRelativeHeat * 82853.4);
  Inlet stopped = inlet;
  stopped.control = 0.0;
  kernel.compute(unit, stopped.inputs());
  EXPECT_NEAR(kernel.output(unit, 3), 199.30590887802825, 1e-5 * 199.3);
}

TEST_F(Type629Test, DoesNotRunWithoutFlowControlOrPressureRatio) {
  struct Case {
    const char* name;
    double flow, control, pIn, pOut;
  };
  // An inlet pressure of 0 would give an infinite pressure ratio: the stream is not compressed.
  const Case cases[] = {{"control 0.49", 1000.0, 0.49, 101.325, 400.0},
                        {"outlet at the inlet pressure", 1000.0, 1.0, 101.325, 101.325},
                        {"outlet below the inlet pressure", 1000.0, 1.0, 101.325, 50.0},
                        {"no flow", 0.0, 1.0, 101.325, 400.0},
                        {"inlet pressure 0", 1000.0, 1.0, 0.0, 400.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addCompressor(1, kMode1Inlet);
    kernel.compute(unit, kMode1Inlet.inputs());  // running first, so stale outputs would show
    Inlet inlet = kMode1Inlet;
    inlet.flow_kgh = c.flow;
    inlet.control = c.control;
    inlet.pIn_kPa = c.pIn;
    inlet.pOut_kPa = c.pOut;
    kernel.compute(unit, inlet.inputs());
    ASSERT_FALSE(kernel.errorFound());
    // Relative humidity from the humidity ratio: w P / (w + 0.622) / P_sat(25 °C), with
    // P_sat = 3.16975 kPa from python3-iapws.
    const double rh = 100.0 * 0.01 * c.pIn / (0.01 + 0.622) / 3.1697468549523626;
    const std::vector<double>& out = kernel.outputs(unit);
    EXPECT_NEAR(out[0], 25.0, 1e-12);
    EXPECT_EQ(out[1], 0.01);
    EXPECT_NEAR(out[2], rh, 1e-6);
    EXPECT_EQ(out[3], c.flow);
    EXPECT_EQ(out[4], c.pIn);
    EXPECT_EQ(out[5], 0.0);
  }
}

// In humidity mode 2, air whose vapour pressure reaches the inlet pressure (at 5 kPa and 40 °C,
// P_sat = 7.38 kPa) has no humidity ratio: a running compressor warns and sets no output.
TEST_F(Type629Test, VapourPressureNotBelowTheInletPressureWarnsAndSetsNothing) {
  const Inlet inlet{40.0, 0.0, 90.0, 1000.0, 5.0, 400.0, 0.8, 1.0};
  const int unit = addCompressor(2, {40.0, 0.0, 90.0, 1000.0, 101.325, 400.0, 0.8, 1.0});
  kernel.compute(unit, {40.0, 0.0, 90.0, 1000.0, 101.325, 400.0, 0.8, 1.0});
  const std::vector<double> before = kernel.outputs(unit);
  kernel.compute(unit, inlet.inputs());
  EXPECT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), before);
  const auto messages = kernel.messages(unit);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "Warning");
  EXPECT_EQ(messages[0].text,
            "The vapour pressure of the inlet air is not below the inlet air pressure, so its "
            "humidity ratio cannot be found. The compressor has not been calculated.");
}

// As for the dry-air compressor: a pressure ratio of 272 from 120 °C runs the substitution past
// the specific-heat correlation, which stops the unit with its own fatal message (not the
// property service's, at some 3000 °C), the outputs of the call before kept.
TEST_F(Type629Test, StopsWhereTheSpecificHeatCorrelationEnds) {
  const int unit = addCompressor(1, kMode1Inlet);
  kernel.compute(unit, kMode1Inlet.inputs());
  const std::vector<double> before = kernel.outputs(unit);
  kernel.compute(
      unit, {120.0, 0.001, 0.0, 957030.0, 3.6702220187685968, 1000.0, 0.9179434123342507, 0.5});
  ASSERT_TRUE(kernel.errorFound());
  const auto messages = kernel.messages(unit);
  ASSERT_EQ(messages.size(), 1u) << kernel.firstText(unit);
  EXPECT_EQ(messages[0].severity, "FATAL");
  EXPECT_EQ(messages[0].text,
            "The compressed air leaves the range of the specific-heat correlation of air: its mean "
            "specific heat falls to the gas constant or below. The pressure ratio is too large for "
            "the inlet temperature.");
  EXPECT_EQ(kernel.outputs(unit), before);
}

// An inlet pressure of 0 (or a compressor switched off) gives the not-running state in either
// humidity mode, before any humidity ratio is needed: the stream passes on with the humidity as
// given, and no warning. Each case follows a running call, so stale outputs would show.
TEST_F(Type629Test, AStreamThatIsNotCompressedPassesInEveryHumidityMode) {
  const struct {
    const char* name;
    Inlet inlet;
  } cases[] = {{"inlet pressure 0", {40.0, 0.0, 90.0, 1000.0, 0.0, 400.0, 0.8, 1.0}},
               {"switched off, boiling", {40.0, 0.0, 90.0, 1000.0, 5.0, 400.0, 0.8, 0.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addCompressor(2, {40.0, 0.0, 90.0, 1000.0, 101.325, 400.0, 0.8, 1.0});
    kernel.compute(unit, {40.0, 0.0, 90.0, 1000.0, 101.325, 400.0, 0.8, 1.0});
    ASSERT_GT(kernel.output(unit, 6), 0.0);
    kernel.compute(unit, c.inlet.inputs());
    EXPECT_FALSE(kernel.errorFound());
    EXPECT_TRUE(kernel.messages(unit).empty());
    EXPECT_EQ(kernel.outputs(unit),
              (std::vector<double>{40.0, 0.0, 90.0, 1000.0, c.inlet.pIn_kPa, 0.0}));
  }
}

// Saturated air at an inlet pressure that is its saturation pressure to the last bit (40 °C, from
// the steam property service): a vapour pressure that reaches the inlet pressure. Running, the
// compressor warns and sets nothing; switched off, the stream passes as given, without a word.
TEST_F(Type629Test, AVapourPressureExactlyTheInletPressure) {
  double state[7] = {40.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(15, state), vornax::steam::Status::Ok);
  const double pSat_kPa = state[1] * 1000.0;
  const Inlet running{40.0, 0.0, 100.0, 1000.0, 101.325, 400.0, 0.8, 1.0};
  for (const double control : {1.0, 0.0}) {
    SCOPED_TRACE(control);
    const int unit = addCompressor(2, running);
    kernel.compute(unit, running.inputs());
    const std::vector<double> before = kernel.outputs(unit);
    Inlet saturated = running;
    saturated.pIn_kPa = pSat_kPa;
    saturated.control = control;
    kernel.compute(unit, saturated.inputs());
    EXPECT_FALSE(kernel.errorFound());
    if (control == 1.0) {
      EXPECT_EQ(kernel.outputs(unit), before);
      EXPECT_EQ(kernel.messages(unit).size(), 1u);
    } else {
      EXPECT_EQ(kernel.outputs(unit),
                (std::vector<double>{40.0, 0.0, 100.0, 1000.0, pSat_kPa, 0.0}));
      EXPECT_TRUE(kernel.messages(unit).empty());
    }
  }
}

// A flow that is not a number passes the checks but does not run the compressor: it shows no
// flow ("the larger of 0 and m"), as the dry-air machines do.
// An outlet at the inlet pressure is no compression: the outputs are those of a compressor
// switched off, to the last bit, in either humidity mode.
TEST_F(Type629Test, AnOutletAtTheInletPressureShowsWhatAnIdleCompressorShows) {
  const struct {
    int mode;
    Inlet inlet;
  } cases[] = {{1, {25.0, 0.01, 0.0, 1000.0, 101.325, 101.325, 0.8, 1.0}},
               {1, {33.3, 0.0123, 0.0, 1000.0, 97.1, 97.1, 0.8, 1.0}},
               {2, {40.0, 0.0, 90.0, 1000.0, 101.325, 101.325, 0.8, 1.0}},
               {2, {17.7, 0.0, 37.3, 1000.0, 95.3, 95.3, 0.8, 1.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inlet.t_C);
    Inlet off = c.inlet;
    off.control = 0.0;
    const int idle = addCompressor(c.mode, off);
    kernel.compute(idle, off.inputs());
    const int level = addCompressor(c.mode, c.inlet);
    kernel.compute(level, c.inlet.inputs());
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(level), kernel.outputs(idle));
  }
}

TEST_F(Type629Test, AFlowThatIsNotANumberShowsNoFlow) {
  const int unit = addCompressor(1, kMode1Inlet);
  kernel.compute(unit, kMode1Inlet.inputs());
  Inlet inlet = kMode1Inlet;
  inlet.flow_kgh = std::nan("");
  kernel.compute(unit, inlet.inputs());
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(unit, 4), 0.0);
  EXPECT_EQ(kernel.output(unit, 6), 0.0);
}

TEST_F(Type629Test, ReportsEveryFailedInputCheckInOrder) {
  const int unit = addCompressor(1, kMode1Inlet);
  expectBadInputs(kernel, unit, {25.0, -0.1, -1.0, -1.0, -1.0, -1.0, 0.0, 1.0},
                  {{2, "The inlet air humidity ratio is negative."},
                   {3, "The inlet air relative humidity is less than 0."},
                   {4, "The inlet air flow rate is negative."},
                   {5, "The inlet air pressure is negative."},
                   {6, "The outlet air pressure is negative."},
                   {7, "The efficiency must be greater than 0."}});
  expectBadInputs(kernel, unit, {25.0, 0.0, 100.01, 0.0, 0.0, 0.0, 1.01, 1.0},
                  {{3, "The inlet air relative humidity is greater than 100."},
                   {7, "The efficiency cannot be greater than 1."}});
  // Both boundaries themselves pass: 100 % and an efficiency of 1.
  kernel.compute(unit, {25.0, 0.0, 100.0, 0.0, 0.0, 0.0, 1.0, 1.0});
  EXPECT_FALSE(kernel.errorFound());
  // A value that is not a number fails no check.
  kernel.compute(unit, {25.0, NAN, NAN, NAN, NAN, NAN, NAN, NAN});
  EXPECT_FALSE(kernel.errorFound());
}

TEST_F(Type629Test, HumidityModeIsTruncatedAfterAddingATenthAndChecked) {
  struct Case {
    double value;
    std::vector<std::pair<int, std::string>> expected;
  };
  const Case cases[] = {{0.85, {{1, "The humidity mode cannot be less than 1."}}},
                        {0.9, {}},
                        {2.89, {}},
                        {2.9, {{1, "The humidity mode cannot be greater than 2."}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const int unit = addCompressor(c.value, kMode1Inlet);
    expectFatalReports(kernel, unit, Report::Kind::BadParameter, c.expected);
    // Start time still sets the initial outputs.
    EXPECT_EQ(kernel.output(unit, 5), 101.325);
    kernel.clearErrors();
  }
}

// Mode 2.89 reads as mode 2: the relative humidity input decides, the humidity ratio input is
// ignored.
TEST_F(Type629Test, ModeTwoTakesTheRelativeHumidity) {
  const Inlet inlet{30.0, 0.5, 100.0, 500.0, 101.325, 300.0, 0.75, 1.0};
  const int unit = addCompressor(2.89, inlet);
  kernel.compute(unit, inlet.inputs());
  EXPECT_NEAR(kernel.output(unit, 2), 0.027209374603536538, 1e-12);
}

// Two units of different humidity modes, called in turn: each computes with its own mode, read
// again whenever the other unit has been called in between.
TEST_F(Type629Test, TwoUnitsKeepTheirOwnHumidityModes) {
  const Inlet inlet{30.0, 0.01, 100.0, 500.0, 101.325, 300.0, 0.75, 1.0};
  const int byRatio = addCompressor(1, inlet);
  const int byHumidity = addCompressor(2, inlet);
  for (int round = 0; round < 2; ++round) {
    kernel.compute(byRatio, inlet.inputs());
    kernel.compute(byHumidity, inlet.inputs());
    EXPECT_EQ(kernel.output(byRatio, 2), 0.01);
    EXPECT_NEAR(kernel.output(byHumidity, 2), 0.027209374603536538, 1e-12);
  }
}

// A failed inlet saturation state, or an outlet hotter than the saturation line reaches (the
// critical temperature), makes the call return without outputs.
TEST_F(Type629Test, AFailedSaturationStateLeavesTheOutputsAsTheyWere) {
  for (const bool outletTooHot : {false, true}) {
    SCOPED_TRACE(outletTooHot);
    const int unit = addCompressor(1, kMode1Inlet);
    kernel.compute(unit, kMode1Inlet.inputs());
    const std::vector<double> before = kernel.outputs(unit);
    Inlet inlet = kMode1Inlet;
    if (outletTooHot) {
      inlet.pOut_kPa = 5000.0;  // about 615 °C at the outlet
    } else {
      kernel.failService(Service::Steam);
    }
    kernel.compute(unit, inlet.inputs());
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(unit), before);
    kernel.clearErrors();
  }
}

}  // namespace
