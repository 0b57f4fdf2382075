// Condensate pump. The inlet state (h and v of water at 100 kPa and 40 °C) is from python3-iapws
// 1.5.2, IAPWS97(P=0.1, T=313.15); outlet temperatures from IAPWS97(P=1, h=). The energy balance by
// hand: W_h = m v Δp, η_p = η1/η2, W_s = W_h/η_p, W_e = W_s/η2, Q_f = W_s (1 − η_p),
// h_out = h_in + Q_f/m; with η1 = 0.6, η2 = 0.9, m = 3600 kg/h and Δp = 900 kPa.
#include <gtest/gtest.h>

#include "components/common/distribution_support.h"
#include "support/expect.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;

// The tests pass this enthalpy in as an input and compare outputs with it bit for bit where the
// pump leaves the water unheated and standing.
constexpr double kH_100kPa_40C = 167.6231388238471;
constexpr double kV_100kPa_40C = 0.0010078372668659618;
constexpr double kFlow_kgh = 3600.0;
// kg/h times m³/kg times kPa gives kJ/h: 3600 × 0.00100784 × 900 ≈ 3265.39. The 900 is the default
// 1000 kPa outlet less the 100 kPa inlet, so this holds only for pumping() with its default flow
// and outlet pressure.
constexpr double kHydraulic_kJh = kFlow_kgh * kV_100kPa_40C * 900.0;
// 3265.39 / 0.6: η2 cancels out of W_e, so the power drawn depends on η1 alone.
constexpr double kElectrical_kJh = 5442.321241076194;
// W_s = 5442.32 × 0.9 ≈ 4898.09 and η_p = 0.6 / 0.9 = 2/3, so a third of the shaft power heats the
// water.
constexpr double kFluidHeat_kJh = 1632.6963723228585;
// 167.6231 + 1632.70 / 3600, a rise of about 0.4535 kJ/kg.
constexpr double kHOut_kJkg = 168.0766655939368;
constexpr double kTOut_C = 39.91763417395515;
// IAPWS97(P=1, h=h(0.1 MPa, 40 °C)): the outlet when no heat reaches the water.
constexpr double kTOut_noFluidHeat_C = 39.80903992325506;

// Inputs: T_in, m, p_in, h_in, p_out, control.
std::vector<double> pumping(double control, double flow_kgh = kFlow_kgh, double pOut_kPa = 1000.0) {
  return {40.0, flow_kgh, 100.0, kH_100kPa_40C, pOut_kPa, control};
}

class Type618Test : public ::testing::Test {
 protected:
  int addPump(std::vector<double> parameters = {0.6, 0.9}) {
    const int unit = kernel.addUnit(618, std::move(parameters));
    // Starts with full flow and the control on, so the zero flow and power expected at the start
    // cannot simply be echoes of the inputs.
    kernel.initialize(unit, pumping(1.0));
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type618Test, DeclaresItsInterfaceAndStartsAtTheInletWithNoFlowOrPower) {
  const int pump = addPump();
  distribution::expectInterface(kernel, pump, 2, {"TE1", "MF1", "PR2", "SE1", "PR2", "CF1"},
                                {"TE1", "MF1", "PR2", "SE1", "PW1", "PW1", "PW1"});
  EXPECT_EQ(kernel.outputs(pump),
            (std::vector<double>{40.0, 0.0, 100.0, kH_100kPa_40C, 0.0, 0.0, 0.0}));
}

TEST_F(Type618Test, RaisesThePressureAndWarmsTheWaterWithThePumpLosses) {
  const int pump = addPump();
  // Taken after the pump has started, so that only the property calls of the computing call are
  // counted.
  const long before = kernel.serviceCalls(Service::Steam);
  kernel.compute(pump, pumping(1.0));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.serviceCalls(Service::Steam) - before, 2);
  expectClose(kernel.output(pump, 1), kTOut_C, "outlet temperature");
  EXPECT_EQ(kernel.output(pump, 2), kFlow_kgh);
  expectClose(kernel.output(pump, 3), 1000.0, "outlet pressure");
  expectClose(kernel.output(pump, 4), kHOut_kJkg, "outlet enthalpy");
  expectClose(kernel.output(pump, 5), kElectrical_kJh, "power drawn");
  expectClose(kernel.output(pump, 6), kHydraulic_kJh, "hydraulic power");
  // 5442.32 − 1632.70 ≈ 3809.62 kJ/h: the hydraulic power plus the 10 % of the drawn power that
  // never reaches the shaft (544.23).
  expectClose(kernel.output(pump, 7), kElectrical_kJh - kFluidHeat_kJh, "power less fluid heat");
}

TEST_F(Type618Test, TwoPumpsEachUseTheirOwnEfficiencies) {
  const int lossy = addPump({0.6, 0.9});
  const int ideal = addPump({0.8, 0.8});
  // The second round computes the lossy pump after the ideal one has run, so efficiencies kept in
  // common between units would show.
  for (int round = 0; round < 2; ++round) {
    kernel.compute(lossy, pumping(1.0));
    kernel.compute(ideal, pumping(1.0));
    expectClose(kernel.output(lossy, 5), kElectrical_kJh, "power drawn, lossy pump");
    expectClose(kernel.output(ideal, 5), kHydraulic_kJh / 0.8, "power drawn, ideal pump");
  }
}

// With η1 = η2, η_p is 1 and Q_f is 0. The outlet is still cooler than 40 °C, because the same
// enthalpy at 1000 kPa belongs to a slightly lower temperature.
TEST_F(Type618Test, EqualEfficienciesLeaveNoHeatInTheWater) {
  const int pump = addPump({0.8, 0.8});
  kernel.compute(pump, pumping(1.0));
  expectClose(kernel.output(pump, 1), kTOut_noFluidHeat_C, "outlet temperature");
  expectClose(kernel.output(pump, 4), kH_100kPa_40C, "outlet enthalpy");
  expectClose(kernel.output(pump, 5), kHydraulic_kJh / 0.8, "power drawn");
  expectClose(kernel.output(pump, 7), kHydraulic_kJh / 0.8, "power less fluid heat");
}

// Each standing case follows a running call, so a power or pressure left over would show. The flow
// passes, unpressurised, with no property call.
TEST_F(Type618Test, StandsAtAControlOfExactlyOneHalfOrWithNothingToDo) {
  const int pump = addPump();
  const struct {
    const char* name;
    std::vector<double> inputs;
  } cases[] = {
      {"control exactly 0.5", pumping(0.5)},
      {"outlet pressure equal to the inlet", pumping(1.0, kFlow_kgh, 100.0)},
      {"no flow", pumping(1.0, 0.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(pump, pumping(1.0));
    ASSERT_GT(kernel.output(pump, 5), 0.0);
    // Read after the running call, whose own property calls must not count against the standing
    // one.
    const long before = kernel.serviceCalls(Service::Steam);
    kernel.compute(pump, c.inputs);
    EXPECT_EQ(kernel.serviceCalls(Service::Steam), before);
    // The flow is the case's own, 3600 or 0, while the outlet pressure stays at the inlet's 100
    // kPa even where 1000 kPa is asked for.
    EXPECT_EQ(kernel.outputs(pump),
              (std::vector<double>{40.0, c.inputs[1], 100.0, kH_100kPa_40C, 0.0, 0.0, 0.0}));
  }
  // The control is a switch, not a scale: just above one half the pump draws its full power.
  kernel.compute(pump, pumping(0.5000001));
  expectClose(kernel.output(pump, 5), kElectrical_kJh, "power drawn just above 0.5");
}

TEST_F(Type618Test, ParameterChecks) {
  // Range and order are checked independently: {0.0, 1.1} breaks both ranges but not the order,
  // while {1.1, 0.0} breaks all three rules. An efficiency of 0 is refused and one of 1 is
  // accepted.
  const std::pair<std::vector<double>, distribution::Expected> cases[] = {
      {{0.0, 1.1},
       {{1, "The pump efficiency must be between 0 and 1."},
        {2, "The thermal loss fraction must be between 0 and 1."}}},
      {{1.1, 0.0},
       {{1, "The pump efficiency must be between 0 and 1."},
        {2, "The thermal loss fraction must be between 0 and 1."},
        {2, "The thermal loss fraction cannot be less that the pump efficiency."}}},
      {{0.7, 0.6}, {{2, "The thermal loss fraction cannot be less that the pump efficiency."}}},
      {{1.0, 1.0}, {}},
  };
  for (const auto& [parameters, expected] : cases) {
    const int pump = addPump(parameters);
    distribution::expectReports(kernel, pump, expected, Report::Kind::BadParameter);
    kernel.clearErrors();
  }
}

TEST_F(Type618Test, InputChecksReportEveryFailureAndChangeNothing) {
  const int pump = addPump();
  const auto before = kernel.outputs(pump);
  // The temperature of 0 and the control of 7 are expected to draw no report; only inputs 2 to 5
  // are.
  kernel.compute(pump, {0.0, -1.0, 0.0, 0.0, 0.0, 7.0});
  distribution::expectReports(kernel, pump,
                              {{2, "The inlet steam flow rate is negative."},
                               {3, "The inlet steam pressure must be above 0."},
                               {4, "The inlet steam enthalpy must be above 0."},
                               {5, "The desired outlet pressure must be above 0."}});
  EXPECT_EQ(kernel.outputs(pump), before);
}

TEST_F(Type618Test, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  const int pump = addPump();
  kernel.compute(pump, pumping(1.0));
  const auto before = kernel.outputs(pump);
  kernel.failService(Service::Steam);
  // Flow and outlet pressure differ from the first call, so any output written before the failure
  // would differ from the saved ones.
  kernel.compute(pump, pumping(1.0, 1000.0, 2000.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(pump), before);
}

}  // namespace
