// Steam pressure drop with separator. Expected states are IAPWS-IF97 values from python3-iapws
// 1.5.2: h(1 MPa, 250 °C) and h(1 MPa, 100 °C) from IAPWS97(P=, T=); the saturation states at 0.7
// and 1 MPa from IAPWS97(P=, x=0) and (P=, x=1). The inlet is at 1000 kPa and the drop 300 kPa.
#include <gtest/gtest.h>

#include "components/common/distribution_support.h"
#include "support/expect.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;

constexpr double kH_1MPa_250C = 2943.2221652336634;
constexpr double kH_1MPa_100C = 419.7741518509633;
constexpr double kTSat_700kPa = 164.95275255074188;
constexpr double kHf_700kPa = 697.1433607352077;
constexpr double kHg_700kPa = 2762.7490827695106;
constexpr double kTSat_1MPa = 179.88563239146663;
constexpr double kHf_1MPa = 762.6828443354106;
constexpr double kHg_1MPa = 2777.1195376846617;

constexpr double kFlow_kgh = 2000.0;

std::vector<double> inlet(double h_kJkg, double flow_kgh = kFlow_kgh) {
  return {0.0, flow_kgh, 1000.0, h_kJkg, 300.0};
}

struct Outlets {
  std::vector<double> vapour;  // T, flow, p, h
  std::vector<double> liquid;
};

void expectOutlets(const ScriptedKernel& kernel, int unit, const Outlets& expected) {
  std::vector<double> outputs = expected.vapour;
  outputs.insert(outputs.end(), expected.liquid.begin(), expected.liquid.end());
  distribution::expectOutputsClose(kernel, unit, outputs);
}

class Type612Test : public ::testing::Test {
 protected:
  Type612Test() {
    separator = kernel.addUnit(612);
    kernel.initialize(separator, {250.0, kFlow_kgh, 1000.0, kH_1MPa_250C, 300.0});
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  int separator = 0;
};

TEST_F(Type612Test, DeclaresItsInterfaceAndStartsWithBothOutletsAtTheInlet) {
  distribution::expectInterface(kernel, separator, 0, {"TE1", "MF1", "PR2", "SE1", "PR2"},
                                {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1"});
  EXPECT_EQ(kernel.outputs(separator), (std::vector<double>{250.0, 0.0, 1000.0, kH_1MPa_250C, 250.0,
                                                            0.0, 1000.0, kH_1MPa_250C}));
}

// The split by the entering quality, each case after the one before it so that an outlet left
// from the previous call would show. A single-phase outlet keeps the entering temperature and
// enthalpy (at 1 MPa); the idle outlet shows the saturation state at 0.7 MPa with no flow.
TEST_F(Type612Test, SplitsByTheQualityOfTheEnteringStream) {
  const double hWet = kHf_1MPa + 0.9 * (kHg_1MPa - kHf_1MPa);
  const struct {
    const char* name;
    double h_kJkg;
    Outlets expected;
  } cases[] = {
      {"superheated steam",
       kH_1MPa_250C,
       {{250.0, kFlow_kgh, 700.0, kH_1MPa_250C}, {kTSat_700kPa, 0.0, 700.0, kHf_700kPa}}},
      {"subcooled water",
       kH_1MPa_100C,
       {{kTSat_700kPa, 0.0, 700.0, kHg_700kPa}, {100.0, kFlow_kgh, 700.0, kH_1MPa_100C}}},
      {"wet steam of quality 0.9",
       hWet,
       {{kTSat_700kPa, 0.9 * kFlow_kgh, 700.0, kHg_700kPa},
        {kTSat_700kPa, 0.1 * kFlow_kgh, 700.0, kHf_700kPa}}},
      {"subcooled water again",
       kH_1MPa_100C,
       {{kTSat_700kPa, 0.0, 700.0, kHg_700kPa}, {100.0, kFlow_kgh, 700.0, kH_1MPa_100C}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(separator, inlet(c.h_kJkg));
    ASSERT_FALSE(kernel.errorFound());
    expectOutlets(kernel, separator, c.expected);
  }
}

// Quality exactly 1 is vapour (the whole flow at the entering temperature, 1 MPa saturation),
// exactly 0 is liquid; the two-phase branch would give the 0.7 MPa saturation states instead.
TEST_F(Type612Test, QualitiesOfExactlyOneAndZeroAreSinglePhase) {
  kernel.compute(separator, inlet(distribution::kernelSaturationEnthalpy(1000.0, 1.0)));
  expectOutlets(kernel, separator,
                {{kTSat_1MPa, kFlow_kgh, 700.0, kHg_1MPa}, {kTSat_700kPa, 0.0, 700.0, kHf_700kPa}});
  kernel.compute(separator, inlet(distribution::kernelSaturationEnthalpy(1000.0, 0.0)));
  expectOutlets(kernel, separator,
                {{kTSat_700kPa, 0.0, 700.0, kHg_700kPa}, {kTSat_1MPa, kFlow_kgh, 700.0, kHf_1MPa}});
}

TEST_F(Type612Test, ChecksTheScaledValuesAndReportsEveryFailure) {
  const std::pair<std::vector<double>, distribution::Expected> cases[] = {
      {{0.0, -1.0, -1.0, -1.0, -2.0},
       {{2, "The inlet steam flow rate is negative."},
        {3, "The inlet steam pressure is negative."},
        {4, "The inlet steam enthalpy is negative."},
        {5, "The pressure drop is negative."}}},
      {{0.0, 1.0, 1000.0, kH_1MPa_250C, 1000.0},
       {{5, "The pressure drop must be less than the inlet pressure."}}},
  };
  for (const auto& [inputs, expected] : cases) {
    vornax::testing::expectBadInputs(kernel, separator, inputs, expected);
  }
  // There is no "essentially equal" check: an outlet at 0.000005 kPa goes to the property service.
  kernel.compute(separator, {0.0, 1.0, 1000.0, kH_1MPa_250C, 1000.0 - 0.000005});
  const auto reports = kernel.reports(separator);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Report::Kind::KernelError);
}

TEST_F(Type612Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(separator, inlet(kH_1MPa_250C));
  const auto before = kernel.outputs(separator);
  // The entering state fails.
  kernel.failService(Service::Steam);
  kernel.compute(separator, inlet(kH_1MPa_100C));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(separator), before);
  kernel.clearErrors();
  // The saturation state of the idle outlet fails: 24 MPa is above the critical pressure, where
  // the kernel has no saturation line; supercritical steam at 25 MPa, 600 °C enters.
  kernel.compute(separator, {0.0, 1.0, 25000.0, 3491.0, 1000.0});
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(separator), before);
}

// Zero flow, enthalpy and drop all pass the checks ("negative" means below 0); an enthalpy of 0
// at 1 MPa lies below the triple point, so only the property service reports it.
TEST_F(Type612Test, ZeroIsNotNegative) {
  kernel.compute(separator, {0.0, 0.0, 1000.0, 0.0, 0.0});
  const auto reports = kernel.reports(separator);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, vornax::Report::Kind::KernelError);
}

}  // namespace
