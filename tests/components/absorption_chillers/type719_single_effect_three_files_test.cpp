// Single-effect absorption chiller with three performance files and a given condensate
// temperature. S1, S2 and S3 are written by the test from functions linear in each variable;
// steam and condensate states are python3-iapws values; Q_available = Q_design f_full f_nom,
// Q_in = Q_design / COP_design f_in g.
#include "components/absorption_chillers/given_condensate_files.h"
#include "support/reports.h"

namespace {

using namespace vornax::testing::chillers;
using vornax::Service;

// These tests check a chiller unit of type 719 through the scripted kernel against values worked
// out independently from the linear functions behind its data files. The fixture writes and
// assigns the three files before a test starts, addChiller registers and initializes a unit, and
// each compute call is then compared with expectedRunning719 or with fixed factors. Warnings are
// read after endOfStep, so a test that expects one must close the step first. Logical units 40 to
// 42 tie the parameter list to the assigned files and must agree in both places.
constexpr int kS1Unit = 40;
constexpr int kS2Unit = 41;
constexpr int kS3Unit = 42;

const DesignFigures kDesign;

// The counts go to parameters 4, 5, 7 and 9: cooling water temperatures and set points of S1, then
// the values of S2, then those of S3. Changing this order would give a file the wrong table size.
std::vector<double> parameters719(std::vector<double> counts = {2, 2, 2, 2}) {
  return {kDesign.capacity_kJh,
          kDesign.cop,
          kS1Unit,
          counts[0],
          counts[1],
          kS2Unit,
          counts[2],
          kS3Unit,
          counts[3],
          kDesign.cpChilled_kJkgK,
          kDesign.cpCooling_kJkgK,
          kDesign.auxiliary_kJh};
}

// Rebuilds the expected outputs from the functions that filled the files. S3 and S1 scale the
// available capacity, while S1's second value and S2 scale the steam energy over the design COP.
// The quality is passed in because it depends on the steam state that the caller chose.
std::vector<double> expectedRunning719(const ChillerInputs& in, double quality) {
  // S2 and S3 are evaluated at gauge pressure, so the atmospheric pressure comes off the absolute
  // inlet pressure first.
  const double gauge = in.pSteam_kPa - in.pAtmosphere_kPa;
  const double fFull = s3FullLoad(gauge);
  const double fNom = s1Capacity(in.tCoolingIn_C, in.tSetPoint_C);
  const double fIn = s1Energy(in.tCoolingIn_C, in.tSetPoint_C);
  return expectedRunning(in, kDesign, kDesign.capacity_kJh * fFull * fNom,
                         kDesign.capacity_kJh / kDesign.cop * fIn * s2Factor(gauge),
                         kCondensateAt90C, {fFull, fNom, fIn}, quality);
}

const std::string kWetSteamWarning =
    "The single-effect steam-fired absorption chiller model has reported that the inlet steam "
    "flow to the device is below the dry saturated condition required by the device to operate "
    "properly.";

class Type719Test : public ChillerTest {
 protected:
  void SetUp() override {
    ChillerTest::SetUp();
    useS1S2S3(*this, kS1Unit, kS2Unit, kS3Unit);
  }

  // Leaves the unit initialized but not computed, so its outputs still hold the start values until
  // a test calls compute.
  int addChiller(std::vector<double> parameters = parameters719()) {
    const int unit = kernel.addUnit(719, parameters);
    kernel.initialize(unit, ChillerInputs{}.values(true));
    return unit;
  }
};

TEST_F(Type719Test, DeclaresItsInterfaceAndStartsWithTheWaterInputs) {
  const int chiller = addChiller();
  expectDeclarations(chiller, 12, 12, 17);
  EXPECT_EQ(kernel.outputs(chiller),
            (std::vector<double>{12.0, 36000.0, 29.0, 90000.0, 90.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                                 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(Type719Test, RunsFromItsThreeFilesAndWarnsOnWetSteamAtEveryStepEnd) {
  const int chiller = addChiller();
  ChillerInputs in;
  in.tCoolingIn_C = 27.0;
  in.chilledFlow_kgh = 200000.0;  // a load above the available capacity
  kernel.compute(chiller, in.values(true));
  ASSERT_FALSE(kernel.errorFound());
  expectOutputs(chiller, expectedRunning719(in, kQuality_200kPa_150C), 1e-6);
  // An outlet warmer than the set point confirms that the load really exceeded the capacity, so
  // the capacity factors decided the result.
  EXPECT_GT(kernel.output(chiller, 1), in.tSetPoint_C);
  kernel.endOfStep(chiller);
  EXPECT_TRUE(kernel.messages(chiller).empty());

  ChillerInputs wet = in;
  // Enthalpy at a quality of 0.9: the saturated liquid value plus 90 % of the way to saturated
  // vapour at the same pressure.
  wet.hSteam_kJkg = kHf_200kPa + 0.9 * (kHg_200kPa - kHf_200kPa);
  // The message count must equal the step number, 1 and then 2, which shows that the warning is
  // repeated at each step end and not given just once.
  for (std::size_t step = 1; step <= 2; ++step) {
    kernel.compute(chiller, wet.values(true));
    ASSERT_FALSE(kernel.errorFound());
    expectOutputs(chiller, expectedRunning719(wet, 0.9), 1e-6);
    kernel.endOfStep(chiller);
    ASSERT_EQ(kernel.messages(chiller).size(), step);
    EXPECT_EQ(kernel.messages(chiller).back().text, kWetSteamWarning);
    EXPECT_EQ(kernel.messages(chiller).back().severity, "WARNING");
  }
  // Off: the condensate at input 12, outputs 13 to 16 are 0, the quality 1 and no warning.
  ChillerInputs off = wet;
  // The steam stays wet and only the chilled water inlet drops, so a message count still at 2 ties
  // the warning to a running machine.
  off.tChilledIn_C = 7.0;
  kernel.compute(chiller, off.values(true));
  expectOutputs(chiller, expectedOff(off, 90.0, 17, 1.0), 0.0);
  kernel.endOfStep(chiller);
  EXPECT_EQ(kernel.messages(chiller).size(), 2u);
}

TEST_F(Type719Test, FilesWithASingleValueOfAVariableAreAccepted) {
  // Each file with one value of each variable: the machine takes the file's constant values.
  useFile(50, {{"cooling water", {30.0}}, {"set point", {7.0}}}, 2, [](const std::vector<double>&) {
    // Capacity factor first, energy input factor second; outputs 14 and 15 show them in that
    // order.
    return std::vector<double>{0.9, 1.1};
  });
  useFile(51, {{"steam", {100.0}}}, 1,
          [](const std::vector<double>&) { return std::vector<double>{1.05}; });
  useFile(52, {{"steam", {100.0}}}, 1,
          [](const std::vector<double>&) { return std::vector<double>{0.95}; });
  // A count of 0.95 is accepted as one value, whereas the parameter test below has 0.85 refused.
  std::vector<double> p = parameters719({0.95, 0.95, 0.95, 0.95});
  // Indices here start at 0, so 2, 5 and 7 are parameters 3, 6 and 8, the logical units of S1, S2
  // and S3.
  p[2] = 50;
  p[5] = 51;
  p[7] = 52;
  const int chiller = addChiller(p);
  EXPECT_TRUE(kernel.reports(chiller).empty());
  ChillerInputs in;
  in.chilledFlow_kgh = 200000.0;
  kernel.compute(chiller, in.values(true));
  ASSERT_FALSE(kernel.errorFound());
  // The factors multiply: 0.95 * 0.9 gives 0.855 of the design capacity, and 1.1 * 1.05 below
  // gives 1.155 of the design energy input.
  EXPECT_NEAR(kernel.output(chiller, 9), kDesign.capacity_kJh * 0.95 * 0.9, kTolRate_kJh);
  EXPECT_NEAR(kernel.output(chiller, 11), kDesign.capacity_kJh / kDesign.cop * 1.1 * 1.05,
              kTolRate_kJh);
  EXPECT_EQ(kernel.output(chiller, 13), 0.95);
  EXPECT_EQ(kernel.output(chiller, 14), 0.9);
  EXPECT_EQ(kernel.output(chiller, 15), 1.1);
}

TEST_F(Type719Test, ReadsItsFilesInTheOrderS3S1S2AfterTheSteamState) {
  // A missing file stops the call at its turn: S3 first, then S1, then S2.
  struct Case {
    int missingUnit;
    // Interpolation calls up to and including the one that fails, so S2, read last, gives 3.
    long fileCalls;
  };
  for (const Case c : {Case{kS3Unit, 1}, Case{kS1Unit, 2}, Case{kS2Unit, 3}}) {
    SCOPED_TRACE(c.missingUnit);
    const int chiller = addChiller();
    // A successful call first, so that the outputs compared after the failure are those of a
    // running call and not the start values.
    kernel.compute(chiller, ChillerInputs{}.values(true));
    const auto before = kernel.outputs(chiller);
    kernel.assignDataFile(c.missingUnit, folder + "/missing.dat");
    const long steamBefore = kernel.serviceCalls(Service::Steam);
    const long filesBefore = kernel.serviceCalls(Service::Interpolation);
    kernel.compute(chiller, ChillerInputs{}.values(true));
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(chiller), before);
    // One steam call even when S3 is missing shows that the steam state is found before any file
    // is read.
    EXPECT_EQ(kernel.serviceCalls(Service::Steam) - steamBefore, 1);
    EXPECT_EQ(kernel.serviceCalls(Service::Interpolation) - filesBefore, c.fileCalls);
    kernel.clearErrors();
    // Puts the missing file back. Without this the next case would still stop at S3, after one
    // file call, whichever file it meant to test.
    useS1S2S3(*this, kS1Unit, kS2Unit, kS3Unit);
  }
}

// The first row puts all twelve parameters out of range and expects a report for each, in order,
// from a single start. The second row has values just inside the limits, such as 9.95 for a
// logical unit, 0.95 for a count and 0 for the auxiliary power, and expects no report.
TEST_F(Type719Test, ChecksItsParametersAtStartTimeWithCountsOfAtLeastOne) {
  expectParameterChecks(
      719, ChillerInputs{}.values(true),
      {
          {{-1.0, -1.0, 9.85, 0.85, 0.85, 9.85, 0.85, 9.85, 0.85, 0.0, -1.0, -1.0},
           {{1, "The design size of the chiller must be greater than 0."},
            {2, "The design COP of the chiller must be greater than 0."},
            {3, "The logical unit of the S1 data file cannot be less than 10."},
            {4,
             "The number of inlet cooling water temperatures in the S1 data file cannot be less "
             "than "
             "1."},
            {5,
             "The number of chilled water set point temperatures in the S1 data file cannot be "
             "less "
             "than 1."},
            {6, "The logical unit number of the S2 data file cannot be less than 10."},
            {7, "The number of full load fractions in the S2 data file cannot be less than 1."},
            {8, "The logical unit number of the S3 data file cannot be less than 10."},
            {9, "The number of steam pressures in the S3 data file cannot be less than 1."},
            {10, "The specific heat of the chilled water stream must be greater than 0."},
            {11, "The specific heat of the cooling water stream must be greater than 0."},
            {12, "The rated power draw of the auxiliary equipment is negative."}}},
          {{1.0, 1.0, 9.95, 0.95, 0.95, 9.95, 0.95, 9.95, 0.95, 1.0, 1.0, 0.0}, {}},
      });
}

}  // namespace
