// What every chiller of the family shares, run for each of the five on the performance files of
// examples/chillers: the input checks and their texts, a steam pressure that is not a number
// stopping the run at the first file read at the gauge pressure, and the rated point. At its
// rating (dry saturated steam at the rated gauge pressure, cooling water at 29.5 °C, chilled water
// to 7 °C, a load above the capacity) each example file gives a capacity of 1 and a heat input of
// the design's, so that the machine delivers its design capacity at its design COP (no auxiliary
// power here) and the steam flow carries the heat input from the steam's enthalpy (python3-iapws,
// IAPWS97(P, x=1)) to the condensate's.
#include <cmath>
#include <limits>
#include <string>

#include "components/absorption_chillers/chiller_test_support.h"

namespace {

using namespace vornax::testing::chillers;
using vornax::Report;
using vornax::testing::expectFatalReports;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::string kFiles = VORNAX_SOURCE_DIR "/examples/chillers/";

struct Machine {
  const char* name;
  int type;
  std::vector<double> parameters;
  bool givenCondensate;
  double cop;
  int outputs;
  std::vector<int> capacityOutputs;  // their product is the capacity fraction
  int firstFileUnit;                 // the file the gauge pressure reaches first
};

// Single-effect machines rated at 100 kPa gauge, double-effect at 800 kPa gauge.
constexpr double kSingleEffectSteam_kPa = 201.325;
constexpr double kHg_201kPa = 2706.5442613458026;
constexpr double kDoubleEffectSteam_kPa = 901.325;
constexpr double kHg_901kPa = 2773.0956745442254;

const Machine kMachines[] = {
    {"Type616",
     616,
     {3.6e6, 0.7, 10, 5, 5, 4, 6, 11, 7, 4.19, 4.18, 0.0},
     false,
     0.7,
     16,
     {13},
     10},
    {"Type615",
     615,
     {3.6e6, 1.2, 20, 7, 21, 5, 4, 22, 5, 6, 23, 7, 4.19, 4.18, 0.0},
     false,
     1.2,
     17,
     {13, 14},
     20},
    {"Type717",
     717,
     {3.6e6, 1.2, 20, 7, 24, 5, 4, 23, 7, 4.19, 4.18, 0.0},
     false,
     1.2,
     17,
     {13, 14},
     20},
    {"Type718", 718, {3.6e6, 0.7, 30, 5, 4, 31, 5, 4.19, 4.18, 0.0}, true, 0.7, 16, {13}, 31},
    {"Type719",
     719,
     {3.6e6, 0.7, 30, 5, 4, 31, 5, 32, 5, 4.19, 4.18, 0.0},
     true,
     0.7,
     17,
     {13, 14},
     32},
};

class ChillerFamily : public ChillerTest, public ::testing::WithParamInterface<Machine> {
 protected:
  void SetUp() override {
    ChillerTest::SetUp();
    const std::pair<int, const char*> files[] = {{10, "se_performance.dat"},
                                                 {11, "se_condensate.dat"},
                                                 {20, "de_full_load.dat"},
                                                 {21, "de_nominal.dat"},
                                                 {22, "de_energy_input.dat"},
                                                 {23, "de_condensate.dat"},
                                                 {24, "de_nominal_energy.dat"},
                                                 {30, "se_s1.dat"},
                                                 {31, "se_s2.dat"},
                                                 {32, "se_s3.dat"}};
    for (const auto& [unit, name] : files) kernel.assignDataFile(unit, kFiles + name);
  }

  // Dry saturated steam at the machine's rating and a load of twice its capacity.
  ChillerInputs ratedInputs() const {
    const bool doubleEffect = GetParam().cop > 1.0;
    ChillerInputs in;
    in.pSteam_kPa = doubleEffect ? kDoubleEffectSteam_kPa : kSingleEffectSteam_kPa;
    in.hSteam_kJkg = doubleEffect ? kHg_901kPa : kHg_201kPa;
    in.tSteam_C = doubleEffect ? 175.42 : 120.42;
    in.tCoolingIn_C = 29.5;
    in.chilledFlow_kgh = 2.0 * 3.6e6 / (4.19 * 5.0);
    in.tCondensate_C = 95.0;
    return in;
  }
  std::vector<double> values(const ChillerInputs& in) const {
    return in.values(GetParam().givenCondensate);
  }

  int addRunningChiller() {
    const int unit = kernel.addUnit(GetParam().type, GetParam().parameters);
    kernel.initialize(unit, values(ratedInputs()));
    kernel.compute(unit, values(ratedInputs()));
    EXPECT_FALSE(kernel.errorFound());
    return unit;
  }
};

TEST_P(ChillerFamily, DeliversItsDesignCapacityAtItsDesignCopAtTheRating) {
  const int chiller = addRunningChiller();
  double capacityFraction = 1.0;
  for (int i : GetParam().capacityOutputs) capacityFraction *= kernel.output(chiller, i);
  EXPECT_NEAR(capacityFraction, 1.0, 1e-12);
  EXPECT_NEAR(kernel.output(chiller, 9), 3.6e6, kTolRate_kJh);
  EXPECT_NEAR(kernel.output(chiller, 11), 3.6e6 / GetParam().cop, kTolRate_kJh);
  EXPECT_NEAR(kernel.output(chiller, 10), 3.6e6 + 3.6e6 / GetParam().cop, kTolRate_kJh);
  EXPECT_NEAR(kernel.output(chiller, GetParam().outputs - 1), GetParam().cop, 1e-12);
  const ChillerInputs in = ratedInputs();
  EXPECT_NEAR(kernel.output(chiller, 6) * (in.hSteam_kJkg - kernel.output(chiller, 8)),
              kernel.output(chiller, 11), kTolRate_kJh);
  // Dry saturated steam: quality 1 to the property routine's precision, and no warning.
  EXPECT_NEAR(kernel.output(chiller, GetParam().outputs), 1.0, 1e-6);
  EXPECT_NEAR(kernel.output(chiller, 3),
              29.5 + kernel.output(chiller, 10) / (in.coolingFlow_kgh * 4.18), kTolTemperature_C);
}

TEST_P(ChillerFamily, ReportsEveryFailedInputCheckInOrderAndKeepsItsOutputs) {
  const int chiller = addRunningChiller();
  const auto before = kernel.outputs(chiller);
  ChillerInputs bad = ratedInputs();
  bad.chilledFlow_kgh = -1.0;
  bad.coolingFlow_kgh = -1.0;
  bad.steamFlow_kgh = -1.0;
  bad.pSteam_kPa = 0.0;
  bad.hSteam_kJkg = -5.0;
  bad.pAtmosphere_kPa = 0.0;
  kernel.compute(chiller, values(bad));
  EXPECT_EQ(kernel.outputs(chiller), before);
  expectFatalReports(kernel.reports(chiller), Report::Kind::BadInput,
                     {{2, "The chilled water flow rate is negative."},
                      {4, "The cooling water flow rate is negative."},
                      {6, "The steam flow rate is negative."},
                      {7, "The steam inlet pressure must be greater than 0."},
                      {8, "The steam inlet enthalpy must be greater than 0."},
                      {11, "The atmospheric pressure must be greater than 0."}});
}

// Both sides of the bounds of the shared checks: a steam flow of exactly 0 is not negative, a
// steam enthalpy of exactly 0 is not above 0.
TEST_P(ChillerFamily, ASteamFlowOfZeroPassesAndASteamEnthalpyOfZeroDoesNot) {
  const struct {
    const char* name;
    double steamFlow_kgh, hSteam_kJkg;
    int rejected;  // the input reported, 0 for none
  } cases[] = {{"no steam flow", 0.0, kHg_201kPa, 0}, {"steam enthalpy 0", 1000.0, 0.0, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int chiller = addRunningChiller();
    ChillerInputs in = ratedInputs();
    in.steamFlow_kgh = c.steamFlow_kgh;
    in.hSteam_kJkg = c.hSteam_kJkg;
    kernel.compute(chiller, values(in));
    int reported = 0;
    for (const Report& r : kernel.reports(chiller)) {
      if (r.kind == Report::Kind::BadInput) reported = r.index;
    }
    EXPECT_EQ(reported, c.rejected);
    kernel.clearErrors();
  }
}

TEST_P(ChillerFamily, AnAtmosphericPressureThatIsNotANumberStopsTheRunNamingUnitAndPoint) {
  // It passes the check and switches nothing off; the gauge pressure it makes reaches a file
  // while the machine runs, and the kernel stops the run there.
  const int chiller = addRunningChiller();
  const auto before = kernel.outputs(chiller);
  ChillerInputs in = ratedInputs();
  in.pAtmosphere_kPa = kNaN;
  kernel.compute(chiller, values(in));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(chiller), before);
  const auto reports = kernel.reports(chiller);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::KernelError);
  const std::string& text = reports[0].text;
  EXPECT_NE(text.find("unit " + std::to_string(chiller) + " "), std::string::npos) << text;
  EXPECT_NE(text.find("(type " + std::to_string(GetParam().type) + ")"), std::string::npos) << text;
  EXPECT_NE(text.find("(logical unit " + std::to_string(GetParam().firstFileUnit) +
                      "): variable 1 is not a number"),
            std::string::npos)
      << text;
}

TEST_P(ChillerFamily, AnOffMachineReadsNoFileAndCallsNoPropertyRoutine) {
  const int chiller = addRunningChiller();
  ChillerInputs off = ratedInputs();
  off.control = 0.0;
  off.pAtmosphere_kPa = kNaN;  // not a number, but never used while off
  const long steam = kernel.serviceCalls(vornax::Service::Steam);
  const long files = kernel.serviceCalls(vornax::Service::Interpolation);
  kernel.compute(chiller, values(off));
  EXPECT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(chiller, 6), 0.0);
  EXPECT_EQ(kernel.output(chiller, 9), 0.0);
  EXPECT_EQ(kernel.serviceCalls(vornax::Service::Steam), steam);
  EXPECT_EQ(kernel.serviceCalls(vornax::Service::Interpolation), files);
}

TEST_P(ChillerFamily, TwoUnitsEachComputeFromTheirOwnParameters) {
  // A second unit of half the capacity between two calls of the first: the parameters are read
  // again whenever the kernel says they may be the other unit's.
  const int large = addRunningChiller();
  std::vector<double> halfSize = GetParam().parameters;
  halfSize[0] = 1.8e6;
  const int small = kernel.addUnit(GetParam().type, halfSize);
  kernel.initialize(small, values(ratedInputs()));
  kernel.compute(small, values(ratedInputs()));
  kernel.compute(large, values(ratedInputs()));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(small, 9), 1.8e6, kTolRate_kJh);
  EXPECT_NEAR(kernel.output(large, 9), 3.6e6, kTolRate_kJh);
}

INSTANTIATE_TEST_SUITE_P(EveryChiller, ChillerFamily, ::testing::ValuesIn(kMachines),
                         [](const ::testing::TestParamInfo<Machine>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
