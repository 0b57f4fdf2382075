// Cooling and dehumidifying coil. Expected states come from coil_reference.py in
// tests/components/common: the roots of the coil's balances with moist-air states from the npm
// package psychrolib and the condensate enthalpy from python3-iapws, not the component's secant
// searches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/common/air_test_support.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectBadInputs;
using vornax::testing::expectReports;
using vornax::testing::ScriptedKernel;

// The heat balance stops within 0.1 kJ/h and the set point within 0.001 (K, or g/kg); states
// then agree with the exact roots to these.
constexpr double kTolTemperature_C = 2e-3;
constexpr double kTolHumidityRatio = 2e-6;
constexpr double kTolRelativeHumidity_percent = 1e-2;
constexpr double kTolRelativeHeat = 1e-4;

struct Inlet {
  double tFluid = 7.0, fluidFlow = 2000.0, tAir = 30.0, w = 0.0, rh = 60.0, airFlow = 5000.0,
         p = 1.0, drop = 0.002, bypass = 0.0, setPoint = 0.0;
  std::vector<double> inputs(int controlMode) const {
    std::vector<double> v{tFluid, fluidFlow, tAir, w, rh, airFlow, p, drop, bypass};
    if (controlMode > 0) v.push_back(setPoint);
    return v;
  }
};

// Inlet of the wet-coil cases and its humidity ratio and relative humidity (%) at the outlet
// pressure, by psychrolib.
const Inlet kWet{};
constexpr double kWetHumidityRatio = 0.016040902665907755;
constexpr double kWetRelativeHumidityAtOutlet = 59.880000000000024;

class Type508Test : public ::testing::Test {
 protected:
  int addCoil(int controlMode, int humidityMode, const Inlet& inlet = kWet, double cp = 4.19) {
    const int unit = kernel.addUnit(508, {double(controlMode), double(humidityMode), cp});
    kernel.initialize(unit, inlet.inputs(controlMode));
    return unit;
  }
  std::vector<double> run(int unit, int controlMode, const Inlet& inlet) {
    kernel.compute(unit, inlet.inputs(controlMode));
    EXPECT_FALSE(kernel.errorFound());
    return kernel.outputs(unit);
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type508Test, DeclaresTheSetPointOnlyInTheControlModes) {
  struct Case {
    int mode;
    std::vector<std::string> inputUnits;
  };
  const std::vector<std::string> fixed{"TE1", "MF1", "TE1", "DM1", "PC1",
                                       "MF1", "PR4", "PR4", "DM1"};
  auto with = [&](const char* code) {
    std::vector<std::string> v = fixed;
    v.push_back(code);
    return v;
  };
  const Case cases[] = {{0, fixed}, {1, with("TE1")}, {2, with("DM1")}, {3, with("TE1")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Inlet inlet = kWet;
    inlet.w = 0.01;
    inlet.setPoint = 12.0;
    const int unit = addCoil(c.mode, 2, inlet);
    const auto& d = kernel.declarations(unit);
    EXPECT_EQ(d.typeVersion, 17);
    EXPECT_EQ(d.parameters, 3);
    EXPECT_EQ(d.derivatives, 0);
    EXPECT_EQ(d.iterationMode, 1);
    EXPECT_EQ(d.staticValues, 0);
    EXPECT_EQ(d.inputUnits, c.inputUnits);
    EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"TE1", "MF1", "TE1", "DM1", "PC1", "MF1",
                                                       "PR4", "PW1", "PW1", "TE1", "MF1", "TE1",
                                                       "MF1", "TE1", "MF1", "DM1", "DM1"}));
    EXPECT_EQ(kernel.outputs(unit),
              (std::vector<double>{7.0, 0.0, 30.0, 0.01, 60.0, 0.0, 1.0, 0.0, 0.0, 30.0, 0.0, 7.0,
                                   0.0, 7.0, 0.0, 0.0, 0.0}));
  }
}

// Full capacity, a dry and a wet coil, the air bypass, and each set point. Expected outputs 1, 3,
// 4, 5, 8, 9, 10, 11, 12 and 16.
TEST_F(Type508Test, MatchesTheBalancesOfTheCoilInEveryControlMode) {
  struct Case {
    const char* name;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"wet coil",
       {23.64102297149273, 15.320511485746367, 0.010895289208370894, 99.99999999999999,
        141106.76630482893, 139451.77250110908, 15.320511485746366, 25.728067287684304,
        23.64102297149273, 0.0}},
      {"dry coil",
       {21.449743200065313, 17.724871600032653, 0.006, 47.62455171298103, 62428.84801655393,
        62428.84801654733, 17.724871600032657, 0.0, 21.449743200065313, 0.0}},
      {"air bypass 0.3",
       {20.459883428690972, 18.649464622673733, 0.011682001751823476, 86.70808082056973,
        114050.53409331174, 112793.82313243035, 13.729941714345486, 21.7945045704214,
        20.459883428690972, 0.0}},
      {"mode 1",
       {20.745376097531917, 16.99999999999983, 0.012152087891733348, 99.99999999999999,
        116573.7954991571, 115186.25169731746, 16.999999999999822, 19.44407387087204,
        26.999999999999645, 0.312731195123392}},
      {"mode 2",
       {21.090151832384414, 16.805292570025472, 0.011999999999999908, 99.99999999999999,
        119500.80740292296, 118075.4723553814, 16.805292570025472, 20.204513329539235,
        26.610585140050944, 0.2815027327456986}},
      {"mode 3",
       {16.000000000000618, 19.546790232231185, 0.01430745695721925, 100.0, 76130.91236575038,
        75420.00000000517, 19.54679023223119, 8.667228543442528, 32.09358046446238,
        0.6413425332926702}},
      {"mode 1 with bypass",
       {18.22944217189613, 20.00000000000006, 0.012618219382220002, 85.97586608861873,
        95229.07750121043, 94102.72540048958, 15.67632418429255, 17.113416418438756,
        24.3526483685851, 0.35286868417009487}},
      // A set point below what the full coil reaches: the full-capacity result, no search.
      {"mode 1 beyond reach",
       {23.64102297149273, 15.320511485746367, 0.010895289208370894, 99.99999999999999,
        141106.76630482893, 139451.77250110908, 15.320511485746366, 25.728067287684304,
        23.64102297149273, 0.0}},
      {"mode 3, little fluid",
       {10.05462965106976, 16.29393731404043, 0.008086007126093045, 70.39686520138166,
        12714.21909888271, 12714.21909888271, 16.293937314040427, 0.0, 27.78548095184804,
        0.7714738706836176}},
      {"mode 1, nearly all fluid through the coil",
       {18.26718407572719, 16.048617147988708, 0.010032662079435904, 82.80595623835971,
        6157.110218700812, 6157.110218700812, 16.048617147988708, 0.0, 18.27885625383306,
        0.002616799713376361}},
  };
  struct Setup {
    int mode, humidityMode;
    Inlet inlet;
    double cp = 4.19;
  };
  Inlet dry = kWet;
  dry.tFluid = 14.0;
  dry.w = 0.006;
  dry.rh = 0.0;
  Inlet bypassed = kWet;
  bypassed.bypass = 0.3;
  // Found among random cases (inputs to all their digits).
  const Inlet littleFluid{
      4.8023936762328132, 577.73867115007261, 17.076303774079989,    0.0, 67.154068753353528,
      15916.102314977546, 1.0056023348948004, 0.0025785522006036062, 0.0, 10.054629651068327};
  const Inlet nearlyAllFluid{
      13.818378042144356, 336.14510318320606,  21.828574647022613,    0.0, 57.979339531679514,
      1039.6141492296665, 0.94337237858345036, 0.0043448542167561629, 0.0, 16.048617147988516};
  auto withSetPoint = [](Inlet inlet, double sp) {
    inlet.setPoint = sp;
    return inlet;
  };
  const Setup setups[] = {{0, 2, kWet},
                          {0, 1, dry},
                          {0, 2, bypassed},
                          {1, 2, withSetPoint(kWet, 17.0)},
                          {2, 2, withSetPoint(kWet, 0.012)},
                          {3, 2, withSetPoint(kWet, 16.0)},
                          {1, 2, withSetPoint(bypassed, 20.0)},
                          {1, 2, withSetPoint(kWet, 10.0)},
                          {3, 2, littleFluid},
                          {1, 2, nearlyAllFluid, 4.1172445931204376}};
  const int checked[] = {1, 3, 4, 5, 8, 9, 10, 11, 12, 16};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    const Setup& s = setups[k];
    SCOPED_TRACE(c.name);
    const int unit = addCoil(s.mode, s.humidityMode, s.inlet, s.cp);
    const std::vector<double> out = run(unit, s.mode, s.inlet);
    for (std::size_t i = 0; i < std::size(checked); ++i) {
      const int o = checked[i];
      const double want = c.expected[i];
      double tol = kTolTemperature_C;
      if (o == 4) tol = kTolHumidityRatio;
      if (o == 5) tol = kTolRelativeHumidity_percent;
      if (o == 8 || o == 9 || o == 11) tol = kTolRelativeHeat * std::fabs(want) + 1e-9;
      if (o == 16) tol = 1e-3;
      EXPECT_NEAR(out[o - 1], want, tol) << "output " << o;
    }
    const double coilFraction = 1.0 - out[15];
    EXPECT_EQ(out[1], s.inlet.fluidFlow);
    EXPECT_EQ(out[5], s.inlet.airFlow);
    EXPECT_DOUBLE_EQ(out[6], s.inlet.p - s.inlet.drop);
    EXPECT_DOUBLE_EQ(out[12], s.inlet.fluidFlow * coilFraction);
    EXPECT_EQ(out[13], s.inlet.tFluid);
    EXPECT_DOUBLE_EQ(out[14], s.inlet.fluidFlow * (1.0 - coilFraction));
    // The set-point search takes steps only when it controls; in mode 1 without air bypass its
    // first point, the set point itself, is the answer, and so is it in mode 3 on a dry coil,
    // whose heat is linear in the coil temperature, so that the first secant step lands on it.
    const bool firstPointIsTheAnswer =
        (s.mode == 1 && s.inlet.bypass == 0.0) || (s.mode == 3 && c.expected[7] == 0.0);
    if (c.expected[9] > 0.0 && !firstPointIsTheAnswer) {
      EXPECT_GT(out[16], 0.0);
      EXPECT_LE(out[16], 100.0);
    } else {
      EXPECT_EQ(out[16], 0.0);
    }
  }
}

// In the controlled mode 2 the coil stays below the inlet dew point (21.35 °C at the outlet
// pressure): the condensate temperature is the coil temperature, and there is condensate.
TEST_F(Type508Test, HumidityControlKeepsTheCoilCondensing) {
  Inlet inlet = kWet;
  for (double sp : {0.012, 0.0155, 0.016}) {
    SCOPED_TRACE(sp);
    inlet.setPoint = sp;
    const int unit = addCoil(2, 2, inlet);
    const std::vector<double> out = run(unit, 2, inlet);
    EXPECT_LT(out[9], 21.35);
    EXPECT_GT(out[10], 0.0);
    EXPECT_NEAR(out[3], sp, 1e-6);
  }
}

// Set points that only a coil at or above the inlet dew point (21.3553 °C at the outlet pressure,
// by psychrolib) would meet (mode 3 at 10 °C), or whose search steps there (mode 2 just below the
// inlet humidity ratio): the point is put 0.01 K below the dew point, where the coil condenses a
// little; mode 3 warns with what it reached, mode 2 ends there within its tolerance. A point
// between that and the dew point stands, and set points that need a colder coil are met.
TEST_F(Type508Test, ControlledCoilStaysJustBelowTheDewPoint) {
  // Outputs 1, 4, 9, 10, 11, 12 and 16 at 21.345327186973037 °C, the dew point less 0.01 K.
  const std::vector<double> atLimit{12.363687036727818, 0.01603081878816413,  44947.69736777912,
                                    21.345327186973037, 0.050419388718126595, 35.690654373946074,
                                    0.8130510734673737};
  const double tAtLimit = atLimit[3];
  const double tDewPoint = tAtLimit + 0.01;
  enum Coil { kHeld, kBetween, kBelow };
  const struct {
    int mode;
    double setPoint;
    Coil coil;
    bool warns;  // mode 2 held ends 0.00008 g/kg below its set point: within what counts as met
  } cases[] = {
      {3, 10.0, kHeld, true},
      {2, kWetHumidityRatio - 1e-5, kHeld, false},
      {2, kWetHumidityRatio - 2e-6, kBetween, false},
      {3, 12.4, kBelow, false},
      {2, 0.01603, kBelow, false},
  };
  const int checked[] = {1, 4, 9, 10, 11, 12, 16};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setPoint);
    Inlet inlet = kWet;
    inlet.setPoint = c.setPoint;
    const int unit = addCoil(c.mode, 2, inlet);
    run(unit, c.mode, kWet);  // a full-capacity call first, so that stale outputs would show
    const std::vector<double> out = run(unit, c.mode, inlet);
    kernel.endOfStep(unit);
    const double reached = c.mode == 2 ? out[3] : out[0];
    if (c.coil == kHeld) {
      for (std::size_t i = 0; i < std::size(checked); ++i) {
        const int o = checked[i];
        const double want = atLimit[i];
        const double tol = o == 4 ? 1e-10 : (o == 9 || o == 11 ? 1e-8 * want : 1e-7);
        EXPECT_NEAR(out[o - 1], want, tol) << "output " << o;
      }
      // The objective no longer moves once the coil rests at its limit: the search stops there,
      // long before its pass limit.
      EXPECT_LE(out[16], 5.0);
      ASSERT_EQ(kernel.messages(unit).size(), c.warns ? 1u : 0u);
      if (c.warns) {
        EXPECT_NE(kernel.messages(unit)[0].text.find("reached 12.3637"), std::string::npos);
      }
    } else {
      EXPECT_NEAR(reached, c.setPoint, c.mode == 2 ? 1e-6 : 1e-3);
      if (c.coil == kBetween) {
        EXPECT_GT(out[9], tAtLimit);
        EXPECT_LT(out[9], tDewPoint);
      } else {
        EXPECT_LT(out[9], tAtLimit);
        EXPECT_GT(out[9], tAtLimit - 0.5);
      }
      EXPECT_TRUE(kernel.messages(unit).empty());
    }
  }
}

// Each case follows a cooling call, so that stale outputs would show. All fluid bypasses, the
// air leaves at the lower pressure with its inlet humidity ratio and enthalpy.
TEST_F(Type508Test, InactiveCoilPassesTheAirWithItsPressureDrop) {
  struct Case {
    const char* name;
    int mode;
    int index;
    double value;
  };
  const Case cases[] = {{"fluid at the air temperature", 0, 1, 30.0},
                        {"no fluid flow", 0, 2, 0.0},
                        {"air bypass 1", 0, 9, 1.0},
                        {"mode 1, set point at the air inlet", 1, 10, 30.0},
                        {"mode 2, set point at the inlet humidity", 2, 10, kWetHumidityRatio},
                        {"mode 3, set point at the fluid inlet", 3, 10, 7.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inlet cooling = kWet;
    cooling.setPoint = c.mode == 2 ? 0.012 : (c.mode == 1 ? 17.0 : 16.0);
    const int unit = addCoil(c.mode, 2, cooling);
    run(unit, c.mode, cooling);
    std::vector<double> inputs = cooling.inputs(c.mode);
    inputs[c.index - 1] = c.value;
    kernel.compute(unit, inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double>& out = kernel.outputs(unit);
    const double tAir = inputs[2];
    const double tFluid = inputs[0];
    const double fluidFlow = inputs[1];
    EXPECT_EQ(out[0], tFluid);
    EXPECT_NEAR(out[2], tAir, 1e-9);
    EXPECT_NEAR(out[3], kWetHumidityRatio, 1e-12);
    EXPECT_NEAR(out[4], kWetRelativeHumidityAtOutlet, 1e-6);
    EXPECT_DOUBLE_EQ(out[6], 0.998);
    EXPECT_EQ(out[7], 0.0);
    EXPECT_EQ(out[8], 0.0);
    EXPECT_NEAR(out[9], tAir, 1e-9);
    EXPECT_EQ(out[10], 0.0);
    EXPECT_EQ(out[11], tFluid);
    EXPECT_EQ(out[12], 0.0);
    EXPECT_EQ(out[14], fluidFlow);
    EXPECT_EQ(out[15], 1.0);
    EXPECT_EQ(out[16], 0.0);
  }
}

// Saturated air without a pressure drop past an inactive coil (the fluid comes warmer than the
// air): the air passes as it came. The humidity ratio the psychrometric service gives back at
// these inlets (found among random cases) lies an ulp below the inlet's, so the branch for
// moisture that falls out runs; it must find no heat and no more than rounding in condensate.
TEST_F(Type508Test, SaturatedAirWithoutPressureDropPassesAnInactiveCoilUnchanged) {
  const Inlet cases[] = {
      {51.947146657433116, 15.811944121411898, 49.562568589718438, 0.0, 100.0, 530.22931915183779,
       0.82074624603556212, 0.0, 0.0},
      {91.413778631142137, 14339.79921456724, 87.408572129948297, 0.0, 100.0, 15010.697718711541,
       0.96886619461137014, 0.0, 0.4263658870791574},
  };
  for (const Inlet& inlet : cases) {
    SCOPED_TRACE(inlet.tAir);
    const int unit = addCoil(0, 2, inlet);
    const std::vector<double> out = run(unit, 0, inlet);
    EXPECT_NEAR(out[2], inlet.tAir, 1e-9);
    EXPECT_NEAR(out[4], 100.0, 1e-9);
    EXPECT_EQ(out[7], 0.0);
    EXPECT_GE(out[10], 0.0);
    EXPECT_LE(out[10], 1e-12 * inlet.airFlow);
    EXPECT_EQ(out[15], 1.0);
  }
}

// An air bypass of 1 leaves the coil without air; one just below it leaves it a sliver of air,
// which all the fluid cools.
TEST_F(Type508Test, OnlyAFullAirBypassMakesTheCoilInactive) {
  for (const double bypass : {1.0, std::nextafter(1.0, 0.0)}) {
    SCOPED_TRACE(bypass);
    Inlet inlet = kWet;
    inlet.bypass = bypass;
    const int unit = addCoil(0, 2, inlet);
    const std::vector<double> out = run(unit, 0, inlet);
    const bool inactive = bypass == 1.0;
    EXPECT_EQ(out[12], inactive ? 0.0 : inlet.fluidFlow);
    EXPECT_EQ(out[15], inactive ? 1.0 : 0.0);
    EXPECT_EQ(out[8] > 0.0, !inactive);
  }
}

// Brine far colder than the psychrometric range (from -100 °C) on very dry air: the full-capacity
// search's second trial, -105 °C, lies outside it. The call ends with the property error and
// sets no output.
TEST_F(Type508Test, ACoilTemperatureOutsideThePsychrometricRangeEndsTheCall) {
  Inlet inlet = kWet;
  inlet.w = 1e-6;
  const int unit = addCoil(0, 1, inlet);
  const std::vector<double> before = run(unit, 0, inlet);
  inlet.tFluid = -150.0;
  kernel.compute(unit, inlet.inputs(0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), before);
}

TEST_F(Type508Test, NoAirFlowLeavesTheInletAirAndTheFluidAsTheyCame) {
  Inlet inlet = kWet;
  const int unit = addCoil(0, 2, inlet);
  run(unit, 0, inlet);
  inlet.airFlow = 0.0;
  const std::vector<double> out = run(unit, 0, inlet);
  const std::vector<double> expected{
      7.0, 2000.0, 30.0, kWetHumidityRatio, 60.0, 0.0, 1.0, 0.0, 0.0, 30.0, 0.0, 7.0, 2000, 7.0,
      0.0, 0.0,    0.0};
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-9) << i + 1;
}

// Little fluid (300 kg/h for 2000 kg/h of air): at full capacity the fluid would leave above the
// air inlet temperature. A set point 0.1 K above the full coil's outlet asks for control that the
// fluid cannot give: it leaves at the air inlet temperature, the air gives up m_f c_f (T_ai -
// T_fi) and the coil air follows from that enthalpy, saturated; the fluid takes up that heat less
// the condensate's enthalpy, so a little of it bypasses.
TEST_F(Type508Test, FluidThatWouldLeaveAboveTheAirTemperatureLeavesAtIt) {
  Inlet inlet = kWet;
  inlet.fluidFlow = 300.0;
  inlet.airFlow = 2000.0;
  inlet.setPoint = 19.494777537588728;
  const int unit = addCoil(1, 2, inlet);
  const std::vector<double> out = run(unit, 1, inlet);
  EXPECT_NEAR(out[2], 19.776377338207446, 1e-6);
  EXPECT_NEAR(out[3], 0.014517722326269425, 1e-9);
  EXPECT_NEAR(out[4], 100.0, 1e-9);
  EXPECT_NEAR(out[8], 28658.200913908742, 1e-6 * 28658.2);
  EXPECT_NEAR(out[9], 19.776377338207446, 1e-6);
  EXPECT_NEAR(out[10], 3.0463606792766607, 1e-6);
  EXPECT_EQ(out[11], 30.0);
  EXPECT_NEAR(out[15], 0.00874404503791848, 1e-6);
  // The air gives up what all the fluid takes up between its inlet and the air inlet temperature.
  EXPECT_NEAR(out[7], 300.0 * 4.19 * (30.0 - 7.0), 1e-6 * out[7]);
}

// Both full-capacity trials of this dry coil give the same mixed humidity ratio, which the
// rounding of the mixing puts just below the inlet's: the set point equal to it asks for control,
// and the first step of the search has two equal objective values. The search starts from its
// warm limit instead of dividing by zero, and nothing that is not a number reaches the kernel.
TEST_F(Type508Test, EqualObjectivesAtTheStartOfTheSearchGiveNoStepThatIsNotANumber) {
  Inlet inlet;
  inlet.tFluid = 12.0;
  inlet.w = 0.007;
  inlet.rh = 0.0;
  inlet.bypass = 0.3;
  inlet.setPoint = inlet.bypass * inlet.w + (1.0 - inlet.bypass) * inlet.w;
  ASSERT_LT(inlet.setPoint, inlet.w);
  const int unit = addCoil(2, 1, inlet);
  const std::vector<double> out = run(unit, 2, inlet);
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(std::isfinite(out[i])) << i + 1;
  EXPECT_TRUE(kernel.reports(unit).empty());
  EXPECT_EQ(out[16], 0.0);
}

// Small fluid flows against much air (found among random cases): the fluid cannot take up what
// the coil would remove. Whatever the search does, the heat reported for the fluid is what its
// temperature rise carries, m_f c_f (T_fo,mixed - T_fi), and the fluid never leaves warmer than
// the air comes in. The first two once reported up to 88 % more heat than that; the third drove
// the coil-temperature search to 305 °C, out of the psychrometric range.
TEST_F(Type508Test, TheFluidBalanceClosesWhenTheFluidCannotTakeUpTheHeat) {
  struct Case {
    int mode;
    double tFluid, fluidFlow, tAir, rh, airFlow, bypass, setPoint;
  };
  const Case cases[] = {
      {3, 6.4208816373251203, 76.656205994857203, 22.147016452898288, 76.219834793891422,
       4155.4139514443905, 0.093821367552691937, 20.860728185658871},
      {1, 14.42467587225684, 279.47198129530926, 23.168426896312013, 52.237559788585315,
       9502.1209664921007, 0.34558534580653366, 21.652551499510135},
      {3, 10.915735326863313, 5.25193962163622, 31.441848191482826, 76.087655466977509,
       5453.9315164792151, 0.056182511940756352, 26.042242640079436},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fluidFlow);
    Inlet inlet;
    inlet.tFluid = c.tFluid;
    inlet.fluidFlow = c.fluidFlow;
    inlet.tAir = c.tAir;
    inlet.rh = c.rh;
    inlet.airFlow = c.airFlow;
    inlet.bypass = c.bypass;
    inlet.setPoint = c.setPoint;
    const int unit = addCoil(c.mode, 2, inlet);
    const std::vector<double> out = run(unit, c.mode, inlet);
    ASSERT_TRUE(kernel.reports(unit).empty()) << kernel.firstText(unit);
    const double carried = c.fluidFlow * 4.19 * (out[0] - c.tFluid);
    EXPECT_NEAR(out[8], carried, 1e-9 * std::fabs(carried));
    EXPECT_GT(out[8], 0.0);
    EXPECT_LE(out[0], c.tAir + 1e-9);
    EXPECT_LE(out[11], c.tAir + 1e-9);
  }
}

// Mode 3 with a fluid that would leave above the air inlet temperature (found among random
// cases): it leaves at that temperature, all of it through the coil, none bypassed. No condensate
// forms, so the fluid takes up exactly what it carries, m_f c_f (T_ai - T_fi), and the air gives
// up the same. Each case follows a call that bypassed part of the fluid, so that stale outputs
// would show.
TEST_F(Type508Test, AllTheFluidPassesTheCoilWhenItLeavesAtTheAirTemperature) {
  const struct {
    double cp;
    std::vector<double> inputs;
  } cases[] = {
      {3.2712197746968212,
       {11.561958536957103, 1786.6688255551851, 37.391796041536267, 0, 52.384531115211821,
        21413.423921764108, 1.0208182046703329, 0.00037175861645881658, 0.066793310433345396,
        27.841709147341703}},
      {3.2959220102166267,
       {14.107196865543024, 7.5554434935647636, 26.190220136487532, 0, 71.354068386467972,
        19554.751238810386, 0.87985916807150555, 0.0025628956322520592, 0.32030954140911938,
        15.147043493395675}},
  };
  for (const auto& c : cases) {
    const double tFluid = c.inputs[0], fluidFlow = c.inputs[1], tAir = c.inputs[2];
    SCOPED_TRACE(fluidFlow);
    const int unit = kernel.addUnit(508, {3.0, 2.0, c.cp});
    Inlet partly = kWet;
    partly.setPoint = 16.0;
    kernel.initialize(unit, partly.inputs(3));
    ASSERT_GT(run(unit, 3, partly)[15], 0.1);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double> out = kernel.outputs(unit);
    const double carried = fluidFlow * c.cp * (tAir - tFluid);
    EXPECT_NEAR(out[0], tAir, 1e-9);
    EXPECT_NEAR(out[11], tAir, 1e-9);
    EXPECT_NEAR(out[8], carried, 1e-12 * carried);
    EXPECT_EQ(out[10], 0.0);
    EXPECT_NEAR(out[7], carried, 1e-9 * carried);
    EXPECT_EQ(out[12], fluidFlow);
    EXPECT_EQ(out[14], 0.0);
    EXPECT_EQ(out[15], 0.0);
  }
}

// A set point the coil cannot meet warns at the end of each such step, naming what was reached;
// a step that meets it, or an inactive coil, does not.
TEST_F(Type508Test, ASetPointThatCannotBeMetWarnsOncePerStep) {
  Inlet beyondReach = kWet;  // full capacity reaches 15.32 °C
  beyondReach.setPoint = 10.0;
  Inlet met = kWet;
  met.setPoint = 17.0;
  Inlet inactive = kWet;
  inactive.setPoint = 35.0;
  // Mode 3 held at the dew-point limit reaches 12.363687036727818 °C (see
  // ControlledCoilStaysJustBelowTheDewPoint); a dry coil in mode 2 leaves the inlet's 0.006 as it
  // is. Each is tried 0.00005 inside and outside the 0.01 (K, or g/kg) that counts as met.
  Inlet heldInside = kWet;
  heldInside.setPoint = 12.363687036727818 - 0.00995;
  Inlet heldOutside = kWet;
  heldOutside.setPoint = 12.363687036727818 - 0.01005;
  Inlet dryInside = kWet;
  dryInside.tFluid = 14.0;
  dryInside.w = 0.006;
  dryInside.setPoint = 0.006 - 0.00995e-3;
  Inlet dryOutside = dryInside;
  dryOutside.setPoint = 0.006 - 0.01005e-3;
  Inlet noAir = beyondReach;
  noAir.airFlow = 0.0;
  Inlet smallFlow;  // the fluid leaves at the air temperature, 31.44 °C, above the set point
  smallFlow.tFluid = 10.915735326863313;
  smallFlow.fluidFlow = 5.25193962163622;
  smallFlow.tAir = 31.441848191482826;
  smallFlow.airFlow = 5453.9315164792151;
  smallFlow.setPoint = 26.0;
  const struct {
    const char* name;
    int mode;
    Inlet inlet;
    const char* text;
    int humidityMode = 2;
  } cases[] = {
      {"air temperature beyond reach", 1, beyondReach,
       "The cooling coil could not meet its set point: the outlet air temperature reached 15.3205 "
       "°C against a set point of 10 °C. Check the fluid flow rate and inlet temperature, or the "
       "set point (input 10)."},
      {"fluid outlet beyond reach", 3, smallFlow,
       "The cooling coil could not meet its set point: the mixed fluid outlet temperature reached "
       "31.4418 °C against a set point of 26 °C. Check the fluid flow rate and inlet temperature, "
       "or the set point (input 10)."},
      {"held, just outside", 3, heldOutside,
       "The cooling coil could not meet its set point: the mixed fluid outlet temperature reached "
       "12.3637 °C against a set point of 12.3536 °C. Check the fluid flow rate and inlet "
       "temperature, or the set point (input 10)."},
      {"dry, just outside", 2, dryOutside,
       "The cooling coil could not meet its set point: the outlet humidity ratio reached 0.006 "
       "kg/kg against a set point of 0.00598995 kg/kg. Check the fluid flow rate and inlet "
       "temperature, or the set point (input 10).",
       1},
      {"held, just inside", 3, heldInside, nullptr},
      {"dry, just inside", 2, dryInside, nullptr, 1},
      {"met", 1, met, nullptr},
      {"inactive", 1, inactive, nullptr},
      {"no air", 1, noAir, nullptr},
      {"full capacity, no set point", 0, beyondReach, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int unit = addCoil(c.mode, c.humidityMode, c.inlet);
    for (int step = 1; step <= 2; ++step) {
      run(unit, c.mode, c.inlet);
      run(unit, c.mode, c.inlet);
      kernel.endOfStep(unit);
      const auto messages = kernel.messages(unit);
      ASSERT_EQ(messages.size(), c.text ? static_cast<std::size_t>(step) : 0u);
      for (const Report& m : messages) {
        EXPECT_EQ(m.severity, "WARNING");
        EXPECT_EQ(m.text, c.text);
      }
    }
  }
}

// Two units share the component's storage: each call computes with its own parameters (here its
// own number of inputs), so alternating calls give each unit its own result.
TEST_F(Type508Test, TwoUnitsKeepTheirOwnControlModes) {
  Inlet controlled = kWet;
  controlled.setPoint = 17.0;
  const int full = addCoil(0, 2);
  const int held = addCoil(1, 2, controlled);
  for (int round = 0; round < 2; ++round) {
    EXPECT_NEAR(run(full, 0, kWet)[2], 15.320511485746367, kTolTemperature_C);
    EXPECT_NEAR(run(held, 1, controlled)[2], 17.0, kTolTemperature_C);
  }
  EXPECT_TRUE(kernel.reports(full).empty());
  EXPECT_TRUE(kernel.reports(held).empty());
}

TEST_F(Type508Test, ReportsEveryBadParameter) {
  struct Case {
    std::vector<double> parameters;
    vornax::testing::ExpectedReports expected;
  };
  const Case cases[] = {
      {{4.0, 0.0, 0.0},
       {{1, "The control mode must be between 0 and 3."},
        {2, "The humidity mode must be 1 or 2."},
        {3, "The specific heat of the fluid must be greater than 0."}}},
      {{-1.2, 3.0, -4.19},
       {{1, "The control mode must be between 0 and 3."},
        {2, "The humidity mode must be 1 or 2."},
        {3, "The specific heat of the fluid must be greater than 0."}}},
      // Integers: value + 0.1, truncated toward zero, so 2.95 is 3, 1.85 is 1 and -0.95 is 0.
      {{2.95, 1.85, 4.19}, {}},
      {{-0.95, 1.0, 4.19}, {}},
  };
  for (const Case& c : cases) {
    const int unit = kernel.addUnit(508, c.parameters);
    kernel.initialize(unit, kWet.inputs(1));
    expectReports(kernel, unit, Report::Kind::BadParameter, c.expected);
    kernel.clearErrors();
  }
}

TEST_F(Type508Test, ReportsEveryBadInputAndSetsNoOutput) {
  const int unit = addCoil(1, 2);
  Inlet good = kWet;
  good.setPoint = 17.0;
  run(unit, 1, good);
  auto with = [&](std::vector<std::pair<int, double>> changes) {
    std::vector<double> v = good.inputs(1);
    for (auto [index, value] : changes) v[index - 1] = value;
    return v;
  };
  expectBadInputs(kernel, unit, with({{2, -1.0}, {4, -0.001}, {5, -1.0}, {6, -1.0}, {9, -0.1}}),
                  {{2, "The fluid flow rate is negative."},
                   {4, "The humidity ratio is negative."},
                   {5, "The relative humidity is negative."},
                   {6, "The air flow rate is negative."},
                   {9, "The bypass fraction is less than 0."}});
  expectBadInputs(kernel, unit, with({{5, 100.5}, {7, 0.0}, {8, -0.1}, {9, 1.5}}),
                  {{5, "The relative humidity is greater than 100."},
                   {7, "The atmospheric pressure is less than or equal to 0."},
                   {8, "The pressure drop is negative."},
                   {9, "The bypass fraction is greater than 1."}});
  expectBadInputs(kernel, unit, with({{8, 1.0}}),
                  {{8, "The pressure drop is greater than the atmospheric pressure."}});
}

// A failing property service ends the call at once: the outputs of the previous call stay. The
// steam service is first asked after several psychrometric calls, in the middle of the search.
TEST_F(Type508Test, AFailedPropertyCallSetsNoOutput) {
  for (Service service : {Service::MoistAir, Service::Steam}) {
    const int unit = addCoil(0, 2);
    const std::vector<double> before = run(unit, 0, kWet);
    kernel.failService(service, 1);
    kernel.compute(unit, kWet.inputs(0));
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(unit), before);
    kernel.clearErrors();
  }
}

}  // namespace
