// Double-effect absorption chiller with four performance files. The files are written by the test
// from functions linear in each variable, the steam and condensate states are IAPWS-IF97 values
// from python3-iapws, and the outputs are worked from the machine's equations (expectedRunning):
// Q_available = Q_design f_full f_nom, Q_in = Q_design / COP_design f_in with f_in read at
// (load fraction, cooling-water temperature).
#include <limits>

#include "components/absorption_chillers/double_effect_files.h"
#include "support/reports.h"

namespace {

using namespace vornax::testing::chillers;
using vornax::Service;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The machine rejects logical units below 10, so the numbering starts there. Each unit is
// distinct, because a shared one would make two reads land in the same file.
constexpr int kFullLoadUnit = 10;
constexpr int kNominalUnit = 11;
constexpr int kEnergyUnit = 12;
constexpr int kCondensateUnit = 13;
// Holds the second condensate file, which a machine reads only when this unit is passed to
// parameters615 in place of kCondensateUnit.
constexpr int kHotCondensateUnit = 14;

// The energy-input fraction that the test both writes to the file and expects back. It is linear
// in each variable with a product term, so linear interpolation between grid points reproduces it
// to rounding. At a load fraction of 1 and 31 °C it is 0.15 + 0.85 + 0.02 + 0.006 = 1.026; at no
// load and 29 °C it is 0.15.
double energyFraction(double plr, double tc) {
  return 0.15 + 0.85 * plr + 0.01 * (tc - 29.0) + 0.003 * plr * (tc - 29.0);
}
// The condensate unit is a double because it goes into a braced list of doubles, where a
// non-constant int would be a narrowing error. The constexpr int units convert without one.
std::vector<double> parameters615(const DesignFigures& d = doubleEffect(),
                                  double condensateUnit = kCondensateUnit) {
  // The order is the machine's parameter order, 1 to 15. Parameters 9 and 10 give the energy-input
  // file's 2 cooling-water temperatures and then its 3 load fractions, the reverse of the axis
  // order in the file itself.
  return {d.capacity_kJh,
          d.cop,
          kFullLoadUnit,
          2,
          kNominalUnit,
          2,
          2,
          kEnergyUnit,
          2,
          3,
          condensateUnit,
          2,
          d.cpChilled_kJkgK,
          d.cpCooling_kJkgK,
          d.auxiliary_kJh};
}

// The full-load fraction is taken at the fixed gauge pressure of 798.675 kPa, not from the inputs,
// so this holds only for steam at 900 kPa under the standard atmosphere. Inputs with another
// pressure need their own expectation.
std::vector<double> expectedRunning615(const ChillerInputs& in, const DesignFigures& d,
                                       const CondensateState& condensate, double quality) {
  // 0.7 + 0.0005 * 398.675 = 0.8993375. With 31 °C cooling water and a set point of 6 °C the
  // nominal fraction is 0.918, so the available capacity is about 0.8256 of the design's.
  const double fFull = fullLoadFraction(kGauge_kPa);
  const double fNom = nominalFraction(in.tCoolingIn_C, in.tSetPoint_C);
  const double fIn = energyFraction(d.loadFraction(in), in.tCoolingIn_C);
  // The heat input scales with the design capacity over the design COP and not with the available
  // capacity, so fFull and fNom do not enter it. The three fractions are listed in the order of
  // outputs 13, 14 and 15.
  return expectedRunning(in, d, d.capacity_kJh * fFull * fNom, d.capacity_kJh / d.cop * fIn,
                         condensate, {fFull, fNom, fIn}, quality);
}

// Gives each test the four files of a normal machine and the hot condensate file on a spare unit.
// Tests add their own chillers, so they can change parameters without rewriting files.
class Type615Test : public ChillerTest {
 protected:
  void SetUp() override {
    ChillerTest::SetUp();
    useFullLoadAndCondensateFiles(*this, kFullLoadUnit, kCondensateUnit, kHotCondensateUnit);
    // The axis order must match the argument order of nominalFraction: x[0] is the cooling-water
    // temperature and x[1] the set point. The 31 °C and 6 °C used below lie inside this grid, so
    // no value is held at an edge.
    useFile(kNominalUnit, {{"cooling water", {25.0, 35.0}}, {"set point", {5.0, 9.0}}}, 1,
            [](const std::vector<double>& x) {
              return std::vector<double>{nominalFraction(x[0], x[1])};
            });
    // Three load fractions and two temperatures, so that counts passed in the parameters' order
    // would not fit the file.
    useFile(kEnergyUnit, {{"load fraction", {0.0, 0.5, 1.0}}, {"cooling water", {25.0, 35.0}}}, 1,
            [](const std::vector<double>& x) {
              return std::vector<double>{energyFraction(x[0], x[1])};
            });
  }

  // Stops after initialization, so that a test can look at the starting outputs or the start-time
  // reports before it makes the first compute call.
  int addChiller(std::vector<double> parameters = parameters615()) {
    const int unit = kernel.addUnit(615, parameters);
    kernel.initialize(unit, steamAt900kPa().values());
    return unit;
  }
};

TEST_F(Type615Test, DeclaresItsInterfaceAndStartsWithTheSteamState) {
  const int chiller = addChiller();
  // 15 parameters, 11 inputs and 17 outputs.
  expectDeclarations(chiller, 15, 11, 17);
  // Nothing has been computed yet: the water temperatures and the steam state are the inlet
  // values, and flows, rates and fractions are 0. The quality in output 17 also starts at 0,
  // unlike the 1 it shows once the machine has been called while off.
  EXPECT_EQ(kernel.outputs(chiller),
            (std::vector<double>{12.0, 0.0, 29.0, 0.0, 200.0, 0.0, 900.0, kH_900kPa_200C, 0.0, 0.0,
                                 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(Type615Test, RunsFromItsFourFilesAtPartLoadAndAboveItsCapacity) {
  const DesignFigures d = doubleEffect();
  // The steam is superheated, so its enthalpy exceeds that of dry saturated steam and this ratio
  // comes out above 1. The output is expected to carry it unclamped.
  const double quality = kQuality_900kPa_200C;
  for (double chilledFlow_kgh : {36000.0, 360000.0}) {
    SCOPED_TRACE(chilledFlow_kgh);
    // A new unit for each flow keeps the second case from passing on outputs left by the first.
    const int chiller = addChiller();
    ChillerInputs in = steamAt900kPa();
    in.chilledFlow_kgh = chilledFlow_kgh;
    in.tCoolingIn_C = 31.0;
    in.tSetPoint_C = 6.0;
    kernel.compute(chiller, in.values());
    ASSERT_FALSE(kernel.errorFound());
    expectOutputs(chiller, expectedRunning615(in, d, kLiquidCondensate, quality), 1e-6);
    // Above the capacity the energy-input file is read at a load fraction of 1.
    if (d.load_kJh(in) > d.capacity_kJh) {
      EXPECT_NEAR(kernel.output(chiller, 15), energyFraction(1.0, 31.0), kTolFraction);
      // With about 0.8256 of the design capacity available, a load above the design capacity
      // cannot be met, so the chilled water leaves warmer than its set point.
      EXPECT_GT(kernel.output(chiller, 1), in.tSetPoint_C);
    }
  }
}

TEST_F(Type615Test, ACondensateAboveTheLiquidLineLeavesAsSaturatedLiquid) {
  // 180 °C at 700 kPa is superheated vapour to the property service (quality above 0): the
  // condensate is reported as saturated liquid at 700 kPa, with its saturation temperature.
  const int chiller = addChiller(parameters615(doubleEffect(), kHotCondensateUnit));
  const ChillerInputs in = steamAt900kPa();
  kernel.compute(chiller, in.values());
  ASSERT_FALSE(kernel.errorFound());
  const double quality = kQuality_900kPa_200C;
  expectOutputs(chiller, expectedRunning615(in, doubleEffect(), kSaturatedCondensate, quality),
                1e-6);
  // The total covers initialization and the one compute call. It fits one lookup for the inlet
  // steam, one for the condensate at 180 °C and 700 kPa, and one for saturated liquid at 700 kPa.
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 3);
}

TEST_F(Type615Test, ASpecificHeatOfZeroLeavesThatWaterStreamAtItsInletTemperature) {
  // Accepted at start time; the chilled water then carries no load (load fraction 0) and the
  // cooling water takes the heat input without a temperature rise, instead of 0/0 and infinity.
  DesignFigures d = doubleEffect();
  d.cpChilled_kJkgK = 0.0;
  d.cpCooling_kJkgK = 0.0;
  const int chiller = addChiller(parameters615(d));
  EXPECT_TRUE(kernel.reports(chiller).empty());
  const ChillerInputs in = steamAt900kPa();
  kernel.compute(chiller, in.values());
  ASSERT_FALSE(kernel.errorFound());
  // energyFraction(0, 29) is 0.15, so with a COP of 1.2 the idle heat input is 0.125 of the design
  // capacity.
  const double heatIn = d.capacity_kJh / d.cop * energyFraction(0.0, 29.0);
  EXPECT_EQ(kernel.output(chiller, 1), 12.0);
  EXPECT_EQ(kernel.output(chiller, 3), 29.0);
  EXPECT_EQ(kernel.output(chiller, 9), 0.0);
  // With no heat taken from the chilled water, the cooling water receives just the heat input and
  // the auxiliary power.
  EXPECT_NEAR(kernel.output(chiller, 10), heatIn + d.auxiliary_kJh, kTolRate_kJh);
  EXPECT_NEAR(kernel.output(chiller, 15), energyFraction(0.0, 29.0), kTolFraction);
  EXPECT_EQ(kernel.output(chiller, 16), 0.0);
}

TEST_F(Type615Test, OffAfterRunningShowsACondensateAt100CAndDryInletSteam) {
  const int chiller = addChiller();
  // The first run uses wet steam so that a quality of 0.95 and a possible warning are left behind
  // for the off calls to clear.
  ChillerInputs wet = steamAt900kPa();
  wet.hSteam_kJkg = kH_900kPa_x095;
  kernel.compute(chiller, wet.values());
  ASSERT_NEAR(kernel.output(chiller, 17), 0.95, 1e-9);
  // NaN fails every ordered comparison, so it switches the machine off only if the code asks
  // whether the control is high enough to run. A test for a low control would let it run.
  for (double control : {0.49, kNaN}) {
    ChillerInputs off = steamAt900kPa();
    off.control = control;
    // Differs from the 12 °C of the run before, so an outlet temperature that was merely kept
    // would be noticed.
    off.tChilledIn_C = 11.0;
    const long calls =
        kernel.serviceCalls(Service::Steam) + kernel.serviceCalls(Service::Interpolation);
    kernel.compute(chiller, off.values());
    expectOutputs(chiller, expectedOff(off, 100.0, 17, 1.0), 0.0);
    EXPECT_EQ(kernel.serviceCalls(Service::Steam) + kernel.serviceCalls(Service::Interpolation),
              calls);
  }
  // The last call of the step was an off one, so the wet steam seen earlier in the same step must
  // not produce a warning.
  kernel.endOfStep(chiller);
  EXPECT_TRUE(kernel.messages(chiller).empty());
}

TEST_F(Type615Test, WetInletSteamWarnsWithTheDoubleEffectText) {
  const int chiller = addChiller();
  ChillerInputs wet = steamAt900kPa();
  // 742.72 + 0.95 * (2773.04 - 742.72) gives this enthalpy of about 2671.52 kJ/kg, a quality of
  // 0.95.
  wet.hSteam_kJkg = kH_900kPa_x095;
  kernel.compute(chiller, wet.values());
  ASSERT_FALSE(kernel.errorFound());
  // Wet steam does not stop the machine. The condensate stays the same as with superheated steam
  // because its file depends on the pressure alone.
  expectOutputs(chiller, expectedRunning615(wet, doubleEffect(), kLiquidCondensate, 0.95), 1e-6);
  kernel.endOfStep(chiller);
  const auto messages = kernel.messages(chiller);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "The double-effect steam-fired absorption chiller model has reported that the inlet "
            "steam flow to the device is below the dry saturated condition required by the device "
            "to operate properly.");
  EXPECT_EQ(messages[0].severity, "WARNING");
  EXPECT_EQ(messages[0].index, -1);
}

TEST_F(Type615Test, ReadsEveryFileBeforeAnyPropertyCall) {
  // A failed steam inlet state comes after the four files; a failed first file stops before any
  // further call. Either way the outputs stay as they were.
  const int chiller = addChiller();
  kernel.compute(chiller, steamAt900kPa().values());
  ChillerInputs other = steamAt900kPa();
  // The changed chilled-water inlet would alter the outputs if a failed call wrote any of them
  // before stopping.
  other.tChilledIn_C = 14.0;
  expectFailedCall(chiller, other.values(), Service::Steam, 1, 4);
  expectFailedCall(chiller, other.values(), Service::Interpolation, 0, 1);
}

TEST_F(Type615Test, ChecksItsParametersAtStartTime) {
  // The first row breaks all 15 parameters at once, so a check that stopped at the first failure
  // would lose the later reports. With a tenth added before cutting to a whole number, 9.85 still
  // gives 9 and 1.85 gives 1, whereas rounding to nearest would accept both; 9.95 and 1.95 reach
  // 10 and 2.
  expectParameterChecks(
      615, steamAt900kPa().values(),
      {
          {{0.0, -1.0, 9.85, 1.85, 9.85, 1.85, 1.85, 9.85, 1.85, 1.85, 9.85, 1.85, -0.1, -0.1,
            -1.0},
           {{1, "The design size of the chiller must be greater than 0."},
            {2, "The design COP of the chiller must be greater than 0."},
            {3,
             "The logical unit number of the file through which the fraction of full-load capacity "
             "will be read as a function of the inlet steam pressure cannot be less than 10."},
            {4,
             "The number of steam inlet conditions that are provided in the data file cannot be "
             "less "
             "than 2."},
            {5,
             "The logical unit number of the file through which the fraction of nominal capacity "
             "will be read as a function of the inlet cooling water temperature and chilled water "
             "setpoint cannot be less than 10."},
            {6,
             "The number of inlet cooling water temperature conditions that are provided in the "
             "data "
             "file cannot be less than 2."},
            {7,
             "The number of chilled water setpoints provided in the data file cannot be less than "
             "2."},
            {8,
             "The logical unit number of the file through which the fraction of design energy "
             "input "
             "will be read as a function of the inlet cooling water temperature and fraction of "
             "design load cannot be less than 10."},
            {9,
             "The number of inlet cooling water temperature conditions provided in the data file "
             "cannot be less than 2."},
            {10,
             "The number of load fraction conditions provided in the data file cannot be less than "
             "2."},
            {11,
             "The logical unit number of the file through which the condensate outlet conditions "
             "will "
             "be read as a function of the inlet generator pressure cannot be less than 10."},
            {12, "The number of steam pressures provided in the data file cannot be less than 2."},
            {13, "The specific heat of the chilled water stream cannot be less than 0."},
            {14, "The specific heat of the cooling water stream cannot be less than 0."},
            {15, "The auxiliary rated power draw cannot be less than 0."}}},
          // The tenth rounding at the limits, specific heats of 0 and no auxiliary power pass.
          {{1.0, 1.0, 9.95, 1.95, 9.95, 1.95, 1.95, 9.95, 1.95, 1.95, 9.95, 1.95, 0.0, 0.0, 0.0},
           {}},
      });
}

}  // namespace
