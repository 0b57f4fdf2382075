// Steam load with condensate return. Expected states are IAPWS-IF97 values from python3-iapws
// 1.5.2: the saturated vapour at 0.5 MPa from IAPWS97(P=0.5, x=1) and the outlet temperature at
// 0.4 MPa and 500 kJ/kg from IAPWS97(P=0.4, h=500); the energies are the load's balance by hand:
// E = m h_in − f m h_out, Q = m (h_in − h_out), lost E − Q = (1 − f) m h_out.
#include <gtest/gtest.h>

#include <limits>

#include "components/common/distribution_support.h"
#include "support/expect.h"
#include "support/unit_results.h"

namespace {

using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;

constexpr double kTSat_500kPa = 151.83624387684512;
constexpr double kHg_500kPa = 2748.107614657969;
constexpr double kT_400kPa_500kJkg = 119.0751479687803;
constexpr double kHOut_kJkg = 500.0;
constexpr double kFlow_kgh = 1000.0;

// Inputs: T_in, m, p_in, h_in, p_out, h_out, f.
std::vector<double> load(double fraction, double flow_kgh = kFlow_kgh, double pOut_kPa = 400.0,
                         double hOut_kJkg = kHOut_kJkg) {
  return {kTSat_500kPa, flow_kgh, 500.0, kHg_500kPa, pOut_kPa, hOut_kJkg, fraction};
}

class Type606Test : public ::testing::Test {
 protected:
  Type606Test() {
    user = kernel.addUnit(606);
    kernel.initialize(user, load(0.5));
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  int user = 0;
};

TEST_F(Type606Test, DeclaresItsInterfaceAndStartsAtTheInletWithNothingTaken) {
  distribution::expectInterface(kernel, user, 0, {"TE1", "MF1", "PR2", "SE1", "PR2", "SE1", "DM1"},
                                {"TE1", "MF1", "PR2", "SE1", "PW1", "PW1", "PW1", "MF1"});
  EXPECT_EQ(kernel.outputs(user),
            (std::vector<double>{kTSat_500kPa, 0.0, 500.0, kHg_500kPa, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(Type606Test, ReturnsTheGivenFractionAndAccountsForTheEnergyLost) {
  const double delivered = kFlow_kgh * (kHg_500kPa - kHOut_kJkg);
  for (double f : {1.0, 0.0, 0.6}) {
    SCOPED_TRACE(f);
    kernel.compute(user, load(f));
    ASSERT_FALSE(kernel.errorFound());
    const double taken = kFlow_kgh * kHg_500kPa - f * kFlow_kgh * kHOut_kJkg;
    distribution::expectOutputsClose(
        kernel, user,
        {kT_400kPa_500kJkg, f * kFlow_kgh, 400.0, kHOut_kJkg, taken, delivered,
         (1.0 - f) * kFlow_kgh * kHOut_kJkg, (1.0 - f) * kFlow_kgh});
  }
}

// After a call with flow, a call without: the outlet shows the inlet state and every energy and
// flow is 0; an outlet state above the inlet's is then not checked.
TEST_F(Type606Test, NoFlowShowsTheInletStateAndSkipsTheOutletChecks) {
  kernel.compute(user, load(0.6));
  ASSERT_GT(kernel.output(user, 5), 0.0);
  kernel.compute(user, load(0.6, 0.0, 900.0, 3000.0));
  EXPECT_FALSE(kernel.errorFound());
  distribution::expectOutputsClose(kernel, user,
                                   {kTSat_500kPa, 0.0, 500.0, kHg_500kPa, 0.0, 0.0, 0.0, 0.0});
}

// A flow that is not a number is no flow: the outlet shows the inlet state with flow 0.
TEST_F(Type606Test, AFlowThatIsNotANumberIsNoFlow) {
  kernel.compute(user, load(0.6, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(kernel.errorFound());
  distribution::expectOutputsClose(kernel, user,
                                   {kTSat_500kPa, 0.0, 500.0, kHg_500kPa, 0.0, 0.0, 0.0, 0.0});
}

TEST_F(Type606Test, InputChecksAndTheirFlowCondition) {
  const std::pair<std::vector<double>, distribution::Expected> cases[] = {
      {{0.0, -1.0, 0.0, 0.0, 1.0, 1.0, -0.1},
       {{2, "The inlet steam flow rate is negative."},
        {3, "The inlet steam pressure must be greater than 0."},
        {4, "The inlet steam enthalpy must be greater than 0."},
        {7,
         "The fraction of steam (or steam condensate) that is returned to the system cannot be "
         "less than 0."}}},
      // The smallest flow makes the outlet checks apply.
      {load(1.1, 1e-9, 500.1, kHg_500kPa + 0.1),
       {{5, "The outlet steam pressure cannot be greater than the inlet steam pressure."},
        {6, "The outlet steam enthalpy cannot be greater than the inlet steam enthalpy."},
        {7,
         "The fraction of steam (or steam condensate) that is returned to the system cannot be "
         "greater than 1."}}},
  };
  for (const auto& [inputs, expected] : cases) {
    vornax::testing::expectBadInputs(kernel, user, inputs, expected);
  }
  // An outlet exactly at the inlet pressure and enthalpy passes.
  kernel.compute(user, load(1.0, kFlow_kgh, 500.0, kHg_500kPa));
  EXPECT_FALSE(kernel.errorFound());
  expectClose(kernel.output(user, 6), 0.0, "heat delivered");
}

TEST_F(Type606Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  kernel.compute(user, load(0.6));
  const auto before = kernel.outputs(user);
  kernel.failService(Service::Steam);
  kernel.compute(user, load(0.2));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(user), before);
}

}  // namespace
