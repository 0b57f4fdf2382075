// Steam turbine with a performance map. The map is tests/data/backpressure_turbine_map.dat (ours,
// written from physics by the script beside it), or a small constant map written by the test.
// Expected outputs: the flow, power and exhaust enthalpy by hand from the map's values with the
// conversions 6.89476 kPa/psi, 2.20462 lb/kg, 2684.52 kJ/(h hp) and 101.325 kPa/atm; states and
// the isentropic enthalpy from python3-iapws (turbine_reference.py beside this file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/temporary_folder.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectFatalReports;
using vornax::testing::expectOutputs;
using vornax::testing::ScriptedKernel;

const std::string kMap = VORNAX_SOURCE_DIR "/tests/data/backpressure_turbine_map.dat";
constexpr int kMapUnit = 20;
// Counts of the map: inlet pressures, speeds, back pressures.
const std::vector<double> kMapParameters = {kMapUnit, 5, 3, 4};

constexpr double kPsi_kPa = 6.89476;
constexpr double kPound_kg = 2.20462;
constexpr double kHorsepower_kJh = 2684.52;
constexpr double kAtmosphere_kPa = 101.325;

// The design point of the map: 600 psig inlet, 50 psig back pressure, 5000 rpm, inlet steam at
// 750 °F; h_in from python3-iapws at the absolute inlet pressure for 1 atm.
constexpr double kDesignInlet_kPa = 600.0 * kPsi_kPa + kAtmosphere_kPa;
constexpr double kDesignBack_kPa = 50.0 * kPsi_kPa + kAtmosphere_kPa;
constexpr double kDesignInlet_kJkg = 3207.540549563725;
constexpr double kInlet_C = 398.8888888888887;
constexpr double kDesignRate = 19.5509;  // the map's row at the design point
constexpr double kDesignPower_hp = 1432.16;

// python3-iapws: h at 4 MPa and 400 °C.
constexpr double kH_4MPa_400C = 3214.3735088712324;

std::vector<double> turbineInputs(double pInlet_kPa, double hInlet_kJkg, double pBack_kPa,
                                  double speed = 5000.0, double atmospheres = 1.0,
                                  double control = 1.0, double supplied_kgh = 0.0) {
  return {400.0, supplied_kgh, pInlet_kPa, hInlet_kJkg, pBack_kPa, speed, atmospheres, control};
}
std::vector<double> designInputs() {
  return turbineInputs(kDesignInlet_kPa, kDesignInlet_kJkg, kDesignBack_kPa);
}

// The outputs at the design point, by hand from the map row.
std::vector<double> designOutputs() {
  const double flow_kgh = kDesignRate * kDesignPower_hp / kPound_kg;
  const double power_kJh = kDesignPower_hp * kHorsepower_kJh;
  // python3-iapws: the exhaust temperature at h_in - P/m and the implied efficiency.
  return {221.96633475305214, flow_kgh,
          kDesignBack_kPa,    kDesignInlet_kJkg - power_kJh / flow_kgh,
          power_kJh,          0.5862887573623125};
}

class Type628Test : public ::testing::Test {
 protected:
  int addTurbine(const std::vector<double>& parameters = kMapParameters,
                 const std::vector<double>& startInputs = designInputs()) {
    const int unit = kernel.addUnit(628, parameters);
    kernel.initialize(unit, startInputs);
    return unit;
  }
  // A map of 2 x 2 x 2 points with the same steam rate and power at every point.
  void assignConstantMap(int logicalUnit, double rate, double power_hp) {
    const std::filesystem::path path =
        folder / ("type628_constant_" + std::to_string(logicalUnit) + ".dat");
    std::ofstream out(path);
    out << "# constant map for the tests\nvariables 3\ndependents 2\n"
        << "x1 back pressure: 0 700\nx2 speed: 0 10000\nx3 inlet pressure: 0 1000\n";
    for (int row = 0; row < 8; ++row) out << rate << " " << power_hp << "\n";
    out.close();
    kernel.assignDataFile(logicalUnit, path.string());
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  vornax::testing::TemporaryFolder folder{"vornax_type628"};

  void SetUp() override { kernel.assignDataFile(kMapUnit, kMap); }
};

TEST_F(Type628Test, DeclaresItsInterfaceAndStartsWithTheInletStateAndNoFlow) {
  const int turbine = addTurbine();
  vornax::testing::expectInterface(kernel, turbine, 4,
                                   {"TE1", "MF1", "PR2", "SE1", "PR2", "AV2", "PE2", "CF1"},
                                   {"TE1", "MF1", "PR2", "SE1", "PW1", "DM1"});
  EXPECT_EQ(kernel.outputs(turbine),
            (std::vector<double>{400.0, 0.0, kDesignInlet_kPa, kDesignInlet_kJkg, 0.0, 0.0}));
  EXPECT_TRUE(kernel.reports(turbine).empty());
}

TEST_F(Type628Test, ParametersAreRoundedUpFromATenthBelowTheirBounds) {
  struct Case {
    const char* name;
    std::vector<double> parameters;
    std::vector<std::pair<int, std::string>> expected;
  };
  const Case cases[] = {
      {"each just at its bound after adding 0.1", {9.9, 1.9, 1.9, 1.9}, {}},
      {"each just below its bound",
       {9.85, 1.85, 1.85, 1.85},
       {{1, "The data file logical unit number cannot be less than 10."},
        {2, "The number of inlet pressures in the file cannot be less than 2."},
        {3, "The number of speeds in the file cannot be less than 2."},
        {4, "The number of back pressures in the file cannot be less than 2."}}},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine(c.parameters);
    expectFatalReports(kernel, turbine, Report::Kind::BadParameter, c.expected, c.name);
    kernel.clearErrors();
  }
  // One bad value at a time: each check reads its own parameter.
  const std::vector<std::pair<int, std::string>> all = cases[1].expected;
  for (std::size_t bad = 0; bad < all.size(); ++bad) {
    std::vector<double> parameters = cases[0].parameters;
    parameters[bad] = cases[1].parameters[bad];
    const int turbine = addTurbine(parameters);
    expectFatalReports(kernel, turbine, Report::Kind::BadParameter, {all[bad]}, all[bad].second);
    kernel.clearErrors();
  }
}

TEST_F(Type628Test, AtAGridPointTheMapGivesFlowPowerAndTheImpliedEfficiency) {
  const int turbine = addTurbine();
  kernel.compute(turbine, designInputs());
  expectOutputs(kernel, turbine, designOutputs(), "design point");
  // The implied efficiency lies a little below the stage's internal efficiency at that point
  // (0.597 in the map's comments): the shaft power is net of the mechanical losses.
  EXPECT_LT(kernel.output(turbine, 6), 0.597);
}

TEST_F(Type628Test, BetweenGridPointsTheMapIsInterpolatedInAllThreeVariables) {
  // Half-way between 600 and 700 psig inlet, 50 and 100 psig back pressure, 5000 and 6000 rpm:
  // Y1 and Y2 are the means of the eight corner rows of the map.
  const double rate = 21.71005, power_hp = 1418.58;
  const double flow_kgh = rate * power_hp / kPound_kg;
  const double power_kJh = power_hp * kHorsepower_kJh;
  const double hIn = 3201.393445269038;  // python3-iapws at 750 °F and 650 psig
  const double pBack_kPa = 75.0 * kPsi_kPa + kAtmosphere_kPa;
  const int turbine = addTurbine();
  kernel.compute(turbine,
                 turbineInputs(650.0 * kPsi_kPa + kAtmosphere_kPa, hIn, pBack_kPa, 5500.0));
  expectOutputs(kernel, turbine,
                {236.65704814865586, flow_kgh, pBack_kPa, hIn - power_kJh / flow_kgh, power_kJh,
                 0.5821726063364311},
                "half-way");
}

TEST_F(Type628Test, GaugePressuresUseTheAtmosphericPressureInAtmospheres) {
  // At 0.95 atm the same gauge pressures are 0.05 atm lower in absolute terms: the map gives the
  // design row, the states (python3-iapws) move with the absolute pressures.
  const double atmosphere_kPa = 0.95 * kAtmosphere_kPa;
  const double pIn_kPa = 600.0 * kPsi_kPa + atmosphere_kPa;
  const double pBack_kPa = 50.0 * kPsi_kPa + atmosphere_kPa;
  const double hIn = 3207.630347233775;
  const double flow_kgh = kDesignRate * kDesignPower_hp / kPound_kg;
  const double power_kJh = kDesignPower_hp * kHorsepower_kJh;
  const int turbine = addTurbine();
  kernel.compute(turbine, turbineInputs(pIn_kPa, hIn, pBack_kPa, 5000.0, 0.95));
  expectOutputs(kernel, turbine,
                {221.9069393999922, flow_kgh, pBack_kPa, hIn - power_kJh / flow_kgh, power_kJh,
                 0.5841523325061575},
                "0.95 atm");
}

TEST_F(Type628Test, BelowAControlOfHalfTheInletStatePassesThroughWithNoPower) {
  const int turbine = addTurbine();
  for (const double control : {0.3, 0.4999, std::nextafter(0.5, 0.0)}) {
    kernel.compute(turbine, designInputs());
    ASSERT_GT(kernel.output(turbine, 2), 0.0);
    const long lookups = kernel.serviceCalls(Service::Interpolation);
    std::vector<double> in = designInputs();
    in[0] = 390.0;  // replaced by the temperature of the inlet state
    in[7] = control;
    kernel.compute(turbine, in);
    expectOutputs(kernel, turbine, {kInlet_C, 0.0, kDesignInlet_kPa, kDesignInlet_kJkg, 0.0, 0.0},
                  "control " + std::to_string(control));
    EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), lookups + 1);  // still consulted
  }
  std::vector<double> in = designInputs();
  in[7] = 0.5;
  kernel.compute(turbine, in);
  expectOutputs(kernel, turbine, designOutputs(), "control 0.5");
}

TEST_F(Type628Test, ConstantMapsShowTheEdgesOfTheImpliedEfficiency) {
  struct Case {
    const char* name;
    double rate, power_hp, back_kPa;
    std::vector<double> expected;  // python3-iapws and by hand; 4 MPa, 400 °C inlet
  };
  const double flow20 = 20.0 * 1000.0 / kPound_kg, flow5 = 5.0 * 1000.0 / kPound_kg;
  const double power = 1000.0 * kHorsepower_kJh;
  const Case cases[] = {
      {"an ordinary map point",
       20.0,
       1000.0,
       500.0,
       {229.54524308889444, flow20, 500.0, kH_4MPa_400C - power / flow20, power,
        0.6073145688635171}},
      // More power than the isentropic drop allows: the efficiency above 1 is reported.
      {"power beyond the isentropic drop",
       5.0,
       1000.0,
       500.0,
       {151.83624387684512, flow5, 500.0, kH_4MPa_400C - power / flow5, power, 2.4292582754540675}},
      // A back pressure above the inlet pressure: no isentropic drop, so efficiency 0.
      {"no isentropic drop",
       20.0,
       1000.0,
       4500.0,
       {291.57296832190593, flow20, 4500.0, kH_4MPa_400C - power / flow20, power, 0.0}},
      // A map power of 0 gives no flow: the inlet state passes through.
      {"map power 0", 20.0, 0.0, 500.0, {400.0, 0.0, 4000.0, kH_4MPa_400C, 0.0, 0.0}},
  };
  int logicalUnit = 30;
  for (const Case& c : cases) {
    assignConstantMap(logicalUnit, c.rate, c.power_hp);
    const int turbine = addTurbine({static_cast<double>(logicalUnit), 2, 2, 2});
    kernel.compute(turbine, turbineInputs(4000.0, kH_4MPa_400C, c.back_kPa));
    expectOutputs(kernel, turbine, c.expected, c.name);
    ++logicalUnit;
  }
}

// An exhaust at the inlet pressure where the isentropic enthalpy comes back as the inlet's to the
// last bit (4 MPa and 3101 kJ/kg with the property service's (p, h) and (p, s) states): an
// isentropic drop of exactly 0 implies no efficiency either.
TEST_F(Type628Test, AnIsentropicDropOfExactlyZeroImpliesNoEfficiency) {
  constexpr double kInlet_kJkg = 3101.0;
  double inlet[7] = {0.0, 4.0, kInlet_kJkg, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(23, inlet), vornax::steam::Status::Ok);
  double isentropic[7] = {0.0, 4.0, 0.0, inlet[3], 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(24, isentropic), vornax::steam::Status::Ok);
  ASSERT_EQ(isentropic[2], kInlet_kJkg);
  assignConstantMap(40, 20.0, 1000.0);
  const int turbine = addTurbine({40.0, 2, 2, 2});
  kernel.compute(turbine, turbineInputs(4000.0, kInlet_kJkg, 4000.0));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(turbine);
  EXPECT_EQ(kernel.output(turbine, 2), 20.0 * 1000.0 / kPound_kg);
  EXPECT_EQ(kernel.output(turbine, 5), 1000.0 * kHorsepower_kJh);
  EXPECT_EQ(kernel.output(turbine, 6), 0.0);
}

TEST_F(Type628Test, ReportsEveryBadInputAndSetsNoOutput) {
  struct Case {
    const char* name;
    std::vector<double> inputs;
    std::vector<std::pair<int, std::string>> expected;
  };
  const Case cases[] = {
      {"at 0 and below",
       {0.0, -1.0, 0.0, 0.0, 0.0, -1.0, 0.0, 1.0},
       {{2, "The steam inlet mass flow rate is negative."},
        {3, "The steam inlet pressure must be greater than 0."},
        {4, "The steam inlet enthalpy must be greater than 0."},
        {5, "The steam exhaust pressure must be greater than 0."},
        {6, "The rotational speed is negative."},
        {7, "The atmospheric pressure must be greater than 0."}}},
      {"negative pressures and enthalpy",
       {0.0, 0.0, -1.0, -1.0, -1.0, 0.0, -1.0, 1.0},
       {{3, "The steam inlet pressure must be greater than 0."},
        {4, "The steam inlet enthalpy must be greater than 0."},
        {5, "The steam exhaust pressure must be greater than 0."},
        {7, "The atmospheric pressure must be greater than 0."}}},
  };
  for (const Case& c : cases) {
    const int turbine = addTurbine();
    vornax::testing::expectBadInputs(kernel, turbine, c.inputs, c.expected, c.name);
  }
  // A speed of 0 and a tiny atmospheric pressure pass (the map holds the speed at its edge).
  const int turbine = addTurbine();
  kernel.compute(turbine,
                 turbineInputs(kDesignInlet_kPa, kDesignInlet_kJkg, kDesignBack_kPa, 0.0, 1e-9));
  EXPECT_FALSE(kernel.errorFound());
  for (const Report& r : kernel.reports(turbine)) EXPECT_NE(r.kind, Report::Kind::BadInput);
  EXPECT_GT(kernel.output(turbine, 2), 0.0);
}

TEST_F(Type628Test, FailedServicesSetNoOutputs) {
  const int turbine = addTurbine();
  kernel.compute(turbine, designInputs());
  const auto before = kernel.outputs(turbine);
  for (const Service service : {Service::Steam, Service::Interpolation}) {
    kernel.failService(service);
    kernel.compute(turbine, designInputs());
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(turbine), before);
    kernel.clearErrors();
  }
  // A logical unit with no file listed, and counts that do not match the file.
  for (const std::vector<double>& parameters :
       {std::vector<double>{11, 5, 3, 4}, std::vector<double>{kMapUnit, 4, 3, 5}}) {
    const int other = addTurbine(parameters);
    const auto start = kernel.outputs(other);
    kernel.compute(other, designInputs());
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(other), start);
    kernel.clearErrors();
  }
}

TEST_F(Type628Test, TheSuppliedInletFlowHasNoEffect) {
  const int turbine = addTurbine();
  for (const double supplied_kgh : {0.0, 50000.0}) {
    std::vector<double> in = designInputs();
    in[1] = supplied_kgh;
    kernel.compute(turbine, in);
    expectOutputs(kernel, turbine, designOutputs(), "supplied " + std::to_string(supplied_kgh));
    kernel.endOfStep(turbine);
  }
  kernel.lastCall(turbine);
  EXPECT_TRUE(kernel.messages(turbine).empty());
}

}  // namespace
