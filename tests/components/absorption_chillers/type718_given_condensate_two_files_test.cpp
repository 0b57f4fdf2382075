// Absorption chiller with two performance files and a given condensate temperature. S1 and S2 are
// written by the test from functions linear in each variable; steam and condensate states are
// python3-iapws values; Q_available = Q_design f_cap, Q_in = Q_design / COP_design f_in g.
#include "components/absorption_chillers/given_condensate_files.h"
#include "kernel/steam/steam.h"
#include "support/reports.h"

namespace {

using namespace vornax::testing::chillers;
using vornax::Service;

constexpr int kS1Unit = 30;
constexpr int kS2Unit = 31;
constexpr int kS3Unit = 32;  // written but not used by this machine

const DesignFigures kDesign;

std::vector<double> parameters718() {
  return {kDesign.capacity_kJh,
          kDesign.cop,
          kS1Unit,
          2,
          2,
          kS2Unit,
          2,
          kDesign.cpChilled_kJkgK,
          kDesign.cpCooling_kJkgK,
          kDesign.auxiliary_kJh};
}

std::vector<double> expectedRunning718(const ChillerInputs& in, double quality) {
  const double fCap = s1Capacity(in.tCoolingIn_C, in.tSetPoint_C);
  const double fIn = s1Energy(in.tCoolingIn_C, in.tSetPoint_C);
  const double g = s2Factor(in.pSteam_kPa - in.pAtmosphere_kPa);
  return expectedRunning(in, kDesign, kDesign.capacity_kJh * fCap,
                         kDesign.capacity_kJh / kDesign.cop * fIn * g, kCondensateAt90C,
                         {fCap, fIn}, quality);
}

class Type718Test : public ChillerTest {
 protected:
  void SetUp() override {
    ChillerTest::SetUp();
    useS1S2S3(*this, kS1Unit, kS2Unit, kS3Unit);
  }

  int addChiller(std::vector<double> parameters = parameters718()) {
    const int unit = kernel.addUnit(718, parameters);
    kernel.initialize(unit, ChillerInputs{}.values(true));
    return unit;
  }
};

TEST_F(Type718Test, DeclaresItsInterfaceAndStartsWithTheWaterInputs) {
  const int chiller = addChiller();
  expectDeclarations(chiller, 10, 12, 16);
  EXPECT_EQ(kernel.outputs(chiller),
            (std::vector<double>{12.0, 36000.0, 29.0, 90000.0, 90.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                 0.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(Type718Test, TheSteamPressureFactorRaisesTheHeatInputAndLeavesTheCapacity) {
  // At 200 kPa the S2 factor is 1.2: 20 % more heat and steam than S1 alone gives. At 900 kPa
  // (beyond S2's grid, held at 150 kPa gauge) the condensate is still saturated at 90 °C.
  struct Case {
    double pSteam_kPa, hSteam_kJkg, quality;
  };
  const double qualityAt900 = (kH_900kPa_200C - 742.7246151273523) /
                              (2773.03762307076 - 742.7246151273523);  // python3-iapws h_f, h_g
  for (const Case c : {Case{200.0, kH_200kPa_150C, kQuality_200kPa_150C},
                       Case{900.0, kH_900kPa_200C, qualityAt900}}) {
    SCOPED_TRACE(c.pSteam_kPa);
    const int chiller = addChiller();
    ChillerInputs in;
    in.pSteam_kPa = c.pSteam_kPa;
    in.hSteam_kJkg = c.hSteam_kJkg;
    in.tCoolingIn_C = 31.0;
    kernel.compute(chiller, in.values(true));
    ASSERT_FALSE(kernel.errorFound());
    expectOutputs(chiller, expectedRunning718(in, c.quality), 1e-6);
    EXPECT_NEAR(kernel.output(chiller, 7), kCondensateAt90C.p_kPa, kTolSaturationPressure_kPa);
    EXPECT_NEAR(kernel.output(chiller, 8), kCondensateAt90C.h_kJkg, kTolEnthalpy_kJkg);
  }
  EXPECT_NEAR(s2Factor(kRatedGauge_kPa), 1.2, 1e-15);
}

TEST_F(Type718Test, OffItKeepsItsOwnLastQualityAndGivesNoWarning) {
  const int wet = addChiller();
  const int dry = addChiller();
  ChillerInputs off;
  off.control = 0.0;
  off.tCondensate_C = 85.0;
  // Before it ever ran, the quality output is the start value 0.
  kernel.compute(dry, off.values(true));
  expectOutputs(dry, expectedOff(off, 85.0, 16, 0.0), 0.0);

  ChillerInputs wetSteam;
  wetSteam.hSteam_kJkg = kH_200kPa_x095;
  kernel.compute(wet, wetSteam.values(true));
  kernel.compute(dry, ChillerInputs{}.values(true));
  ASSERT_NEAR(kernel.output(wet, 16), 0.95, 1e-9);
  // Off after running: each unit repeats its own quality, not the other unit's.
  kernel.compute(wet, off.values(true));
  kernel.compute(dry, off.values(true));
  expectOutputs(wet, expectedOff(off, 85.0, 16, kernel.output(wet, 16)), 0.0);
  EXPECT_NEAR(kernel.output(wet, 16), 0.95, 1e-9);
  EXPECT_NEAR(kernel.output(dry, 16), kQuality_200kPa_150C, 1e-9);
  // Wet steam brings no warning from this machine.
  kernel.endOfStep(wet);
  kernel.compute(wet, wetSteam.values(true));
  kernel.endOfStep(wet);
  EXPECT_TRUE(kernel.messages(wet).empty());
}

// Steam exactly as warm as its condensate (the enthalpy of saturated water at 90 °C, from the
// steam property service) carries no heat: no steam flow, not a division by zero.
TEST_F(Type718Test, SteamNoWarmerThanItsCondensateDrawsNoFlow) {
  double state[7] = {90.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(15, state), vornax::steam::Status::Ok);
  const int chiller = addChiller();
  ChillerInputs in;
  in.hSteam_kJkg = state[2];
  kernel.compute(chiller, in.values(true));
  ASSERT_FALSE(kernel.errorFound());
  ASSERT_EQ(kernel.output(chiller, 8), state[2]);
  EXPECT_GT(kernel.output(chiller, 11), 0.0);
  EXPECT_EQ(kernel.output(chiller, 6), 0.0);
}

TEST_F(Type718Test, TakesTheSteamStateBeforeItsFiles) {
  const int chiller = addChiller();
  kernel.compute(chiller, ChillerInputs{}.values(true));
  ChillerInputs other;
  other.tChilledIn_C = 14.0;
  expectFailedCall(chiller, other.values(true), Service::Steam, 1, 0);
  expectFailedCall(chiller, other.values(true), Service::Interpolation, 1, 1);
}

TEST_F(Type718Test, ChecksItsParametersAtStartTime) {
  expectParameterChecks(
      718, ChillerInputs{}.values(true),
      {
          {{0.0, 0.0, 9.85, 1.85, 1.85, 9.85, 1.85, 0.0, 0.0, -1.0},
           {{1, "The design size of the chiller must be greater than 0."},
            {2, "The design COP of the chiller must be greater than 0."},
            {3, "The logical unit of the S1 data file cannot be less than 10."},
            {4,
             "The number of inlet cooling water temperatures in the S1 data file cannot be less "
             "than "
             "2."},
            {5,
             "The number of chilled water set point temperatures in the S1 data file cannot be "
             "less "
             "than 2."},
            {6, "The logical unit number of the S2 data file cannot be less than 10."},
            {7, "The number of full load fractions in the S2 data file cannot be less than 2."},
            {8, "The specific heat of the chilled water stream must be greater than 0."},
            {9, "The specific heat of the cooling water stream must be greater than 0."},
            {10, "The rated power draw of the auxiliary equipment is negative."}}},
          {{1.0, 1.0, 9.95, 1.95, 1.95, 9.95, 1.95, 1e-9, 1e-9, 0.0}, {}},
      });
}

}  // namespace
