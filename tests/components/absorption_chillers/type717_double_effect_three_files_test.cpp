// Double-effect absorption chiller with three performance files. The files are written by the
// test from functions linear in each variable; the nominal file gives the nominal capacity and the
// energy-input fraction against (cooling-water temperature, set point), so the heat input is that
// of the design times f_in whatever the load. Steam and condensate states from python3-iapws.
#include <limits>

#include "components/absorption_chillers/double_effect_files.h"
#include "support/reports.h"

namespace {

using namespace vornax::testing::chillers;
using vornax::Service;

// Units 20, 21 and 22 reach the chiller as its parameters 3, 5 and 8, where anything below 10 is
// rejected.
constexpr int kFullLoadUnit = 20;
constexpr int kNominalUnit = 21;
constexpr int kCondensateUnit = 22;
// Passed only to the shared file helper in SetUp; parameters717 does not name it, so the machine
// is never pointed at this unit.
constexpr int kHotCondensateUnit = 23;

// Equals 1 at 29 °C cooling water and a 7 °C set point; at 31 °C and 7 °C it is 1 + 0.012 * 2 =
// 1.024. The cross term makes swapped variables show. No load fraction enters.
double energyFraction(double tc, double ts) {
  return 1.0 + 0.012 * (tc - 29.0) - 0.02 * (ts - 7.0) + 0.0005 * (tc - 29.0) * (ts - 7.0);
}

// The order is the machine's parameter order. The 3 and 2 after the nominal unit are its grid
// sizes and must match the cooling-water and set-point lists written in SetUp.
std::vector<double> parameters717(const DesignFigures& d = doubleEffect()) {
  return {d.capacity_kJh,
          d.cop,
          kFullLoadUnit,
          2,
          kNominalUnit,
          3,
          2,
          kCondensateUnit,
          2,
          d.cpChilled_kJkgK,
          d.cpCooling_kJkgK,
          d.auxiliary_kJh};
}

// Capacity is scaled by the product of two fractions, the heat input by fIn alone. The full-load
// fraction is taken at the fixed kGauge_kPa, not from the input's pressure, so this holds only for
// steam at that gauge pressure. The three fractions become outputs 13 to 15, ahead of the COP (16)
// and the quality (17).
std::vector<double> expectedRunning717(const ChillerInputs& in, double quality) {
  const DesignFigures d = doubleEffect();
  const double fFull = fullLoadFraction(kGauge_kPa);
  const double fNom = nominalFraction(in.tCoolingIn_C, in.tSetPoint_C);
  const double fIn = energyFraction(in.tCoolingIn_C, in.tSetPoint_C);
  return expectedRunning(in, d, d.capacity_kJh * fFull * fNom, d.capacity_kJh / d.cop * fIn,
                         kLiquidCondensate, {fFull, fNom, fIn}, quality);
}

class Type717Test : public ChillerTest {
 protected:
  void SetUp() override {
    ChillerTest::SetUp();
    useFullLoadAndCondensateFiles(*this, kFullLoadUnit, kCondensateUnit, kHotCondensateUnit);
    // Three cooling-water temperatures and two set points.
    useFile(kNominalUnit, {{"cooling water", {25.0, 30.0, 35.0}}, {"set point", {5.0, 9.0}}}, 2,
            [](const std::vector<double>& x) {
              // The value order matters: the capacity fraction is first, the energy fraction
              // second.
              return std::vector<double>{nominalFraction(x[0], x[1]), energyFraction(x[0], x[1])};
            });
  }

  int addChiller(std::vector<double> parameters = parameters717()) {
    const int unit = kernel.addUnit(717, parameters);
    kernel.initialize(unit, steamAt900kPa().values());
    return unit;
  }
};

TEST_F(Type717Test, DeclaresItsInterfaceAndStartsWithTheSteamState) {
  const int chiller = addChiller();
  expectDeclarations(chiller, 12, 11, 17);
  // Before the first compute, temperatures, steam pressure and enthalpy repeat the inputs, while
  // flows, rates, fractions and even the quality are 0.
  EXPECT_EQ(kernel.outputs(chiller),
            (std::vector<double>{12.0, 0.0, 29.0, 0.0, 200.0, 0.0, 900.0, kH_900kPa_200C, 0.0, 0.0,
                                 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(Type717Test, HalfTheLoadTakesTheSameHeatInputSoTheCopFalls) {
  // Loads of 0.5 and 0.25 of the design capacity, both covered; cooling water at 31 °C.
  std::vector<double> cops;
  // Flow is load / (c * dT) with dT = 12 - 7 = 5 K: 1.8e6 / 20.95 gives about 85 919 kg/h, and
  // half the load gives half of that.
  for (double chilledFlow_kgh : {3.6e6 * 0.5 / (4.19 * 5.0), 3.6e6 * 0.25 / (4.19 * 5.0)}) {
    const int chiller = addChiller();
    ChillerInputs in = steamAt900kPa();
    in.chilledFlow_kgh = chilledFlow_kgh;
    in.tCoolingIn_C = 31.0;
    kernel.compute(chiller, in.values());
    ASSERT_FALSE(kernel.errorFound());
    expectOutputs(chiller, expectedRunning717(in, kQuality_900kPa_200C), 1e-6);
    EXPECT_NEAR(kernel.output(chiller, 1), 7.0, kTolTemperature_C);
    // 3.6e6 / 1.2 * 1.024 = 3.072e6 kJ/h for both loads.
    EXPECT_NEAR(kernel.output(chiller, 11), 3.6e6 / 1.2 * energyFraction(31.0, 7.0), kTolRate_kJh);
    cops.push_back(kernel.output(chiller, 16));
  }
  // The divisor, heat input plus auxiliary power, is the same in both runs, so the COP follows the
  // load exactly.
  EXPECT_NEAR(cops[1], cops[0] * 0.5, 1e-12);
}

TEST_F(Type717Test, OffAfterWetSteamShowsACondensateAt100CAndNoWarning) {
  const int chiller = addChiller();
  ChillerInputs wet = steamAt900kPa();
  wet.hSteam_kJkg = kH_900kPa_x095;
  kernel.compute(chiller, wet.values());
  ASSERT_FALSE(kernel.errorFound());
  expectOutputs(chiller, expectedRunning717(wet, 0.95), 1e-6);
  kernel.endOfStep(chiller);
  ASSERT_EQ(kernel.messages(chiller).size(), 1u);
  EXPECT_EQ(kernel.messages(chiller)[0].text,
            "The double-effect steam-fired absorption chiller model has reported that the inlet "
            "steam flow to the device is below the dry saturated condition required by the device "
            "to operate properly.");

  ChillerInputs off = steamAt900kPa();
  // Zero chilled-water flow is what switches the machine off here.
  off.chilledFlow_kgh = 0.0;
  kernel.compute(chiller, off.values());
  // Off, the condensate temperature is a fixed 100 °C although the steam is at 200 °C, and the
  // quality returns to 1 instead of keeping the 0.95 of the wet run. The zero tolerance demands
  // exact values.
  expectOutputs(chiller, expectedOff(off, 100.0, 17, 1.0), 0.0);
  kernel.endOfStep(chiller);
  // Still the one warning from the wet step.
  EXPECT_EQ(kernel.messages(chiller).size(), 1u);
}

TEST_F(Type717Test, ReadsItsThreeFilesBeforeTheSteamState) {
  const int chiller = addChiller();
  kernel.compute(chiller, steamAt900kPa().values());
  ChillerInputs other = steamAt900kPa();
  // A changed inlet makes any output written before the failure differ from the earlier run.
  other.tChilledIn_C = 14.0;
  // The failing first steam call comes after three interpolation calls, one for each file.
  expectFailedCall(chiller, other.values(), Service::Steam, 1, 3);
}

TEST_F(Type717Test, ChecksItsParametersAtStartTime) {
  // The first set trips all twelve checks, the second none. Integers are truncated after adding
  // 0.1: 9.85 becomes 9 and fails, 9.95 becomes 10 and passes. Specific heats of exactly 0 are
  // accepted by this machine.
  expectParameterChecks(
      717, steamAt900kPa().values(),
      {
          {{-1.0, 0.0, 9.85, 1.85, 9.85, 1.85, 1.85, 9.85, 1.85, -0.1, -0.1, -1.0},
           {{1, "The design size of the chiller must be greater than 0."},
            {2, "The design COP of the chiller must be greater than 0."},
            {3,
             "The logical unit through which the fraction of full-load capacity will be read "
             "cannot "
             "be less than 10."},
            {4,
             "The number of steam inlet conditions provided in the data file cannot be less than "
             "2."},
            {5,
             "The logical unit through which the fraction of nominal capacity will be read cannot "
             "be "
             "less than 10."},
            {6,
             "The inlet cooling water temperatures provided in the data file cannot be less than "
             "2."},
            {7,
             "The inlet chilled water setpoints provided in the data file cannot be less than 2."},
            {8,
             "The logical unit through which the condensate outlet conditions will be read cannot "
             "be "
             "less than 10."},
            {9, "The number of steam pressures provided in the data file cannot be less than 2."},
            {10, "The specific heat of the chilled water stream is negative."},
            {11, "The specific heat of the cooling water stream is negative."},
            {12, "The rated power draw of the auxiliary equipment is negative."}}},
          {{1.0, 1.0, 9.95, 1.95, 9.95, 1.95, 1.95, 9.95, 1.95, 0.0, 0.0, 0.0}, {}},
      });
}

}  // namespace
