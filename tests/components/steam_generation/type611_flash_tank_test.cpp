// Flash tank. Every case is compared with a direct IAPWS-IF97 flash computed with python3-iapws:
// the saturation states at the tank pressure (IAPWS97(P=p, x=0) and (P=p, x=1)), and the vapour
// fraction x = (h - h_f(p)) / (h_g(p) - h_f(p)) of the enthalpy h left after the heat loss. Where
// the tank loses heat, the loss of the last pass and that enthalpy come from the same damped
// iteration (0.25, then 0.1 after 50 passes, 0.1 K, warning after 100 passes) written separately
// in python over IAPWS97(P=p, h=h) and IAPWS97(P=p, T=T); those cases were chosen so that the
// iteration's last pass changes only in proportion to a change of the inputs (a perturbation of
// 1e-9 moves it by about 1e-8), so the comparison does not hang on rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/failing_steam.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

// python3-iapws values.
constexpr double kHf_1MPa = 762.6828443354106;  // saturated liquid at 1 MPa, 179.885... °C
constexpr double kTsat_1MPa = 179.88563239146663;
constexpr double kHg_1MPa = 2777.1195376846617;
constexpr double kTsat_150kPa = 111.35004948446073;
constexpr double kHf_150kPa = 467.08072366045184;
constexpr double kHg_150kPa = 2693.1132659126492;
constexpr double kTsat_200kPa = 120.21154593648885;
constexpr double kHf_200kPa = 504.68384552926034;
constexpr double kHg_200kPa = 2706.241341374259;
constexpr double kTsat_500kPa = 151.83624387684512;
constexpr double kHf_500kPa = 640.1853353633861;
constexpr double kHg_500kPa = 2748.107614657969;
constexpr double kH_1MPa_300C = 3051.703185584021;
constexpr double kT_500kPa_at_h_1MPa_300C = 293.7584719118033;  // throttled to 500 kPa
constexpr double kH_500kPa_80C = 335.30888395086066;
constexpr double kT_200kPa_at_h_500kPa_80C = 80.05690989242606;
constexpr double kH_500kPa_20C = 84.38818957782259;
constexpr double kH_200kPa_30C = 125.92371781004752;
constexpr double kH_150kPa_20C = 84.05886615292663;
constexpr double kT_500kPa_at_hg_plus_10 = 156.03226046795413;  // T(500 kPa, h_g + 10 kJ/kg)
constexpr double kH_500kPa_0_05C = 0.6778652677078327;          // h(500 kPa, 0.05 °C)
constexpr double kH_500kPa_0_15C = 1.0995746775988506;          // h(500 kPa, 0.15 °C)

constexpr const char* kWarningText =
    "The flash tank model has reported that it was unable to converge to a stable solution.  "
    "Please check the parameters and inputs to this model carefully.";

double fraction(double h, double hf, double hg) {
  return (h - hf) / (hg - hf);
}

struct Stream {
  double t, flow, p, h;
};
struct Case {
  const char* name;
  double area, lossCoefficient;
  // Inputs: T_in (start time only), m, p_in, h_in, tank pressure, T_amb.
  std::vector<double> inputs;
  Stream vapour, liquid;
  double heatLoss;
  bool warns;
};

// The saturation temperature the component's property service gives at p, to place the
// surroundings exactly on it.
double serviceSaturationTemperature(double p_MPa) {
  double state[7] = {0.0, p_MPa, 0.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(vornax::steam::evaluate(25, state), vornax::steam::Status::Ok);
  return state[0];
}

std::vector<Case> flashCases() {
  // Saturated liquid at 1 MPa flashed to 150 kPa without loss: x = 0.13279...
  const double xLossless = fraction(kHf_1MPa, kHf_150kPa, kHg_150kPa);
  const double tSat150 = serviceSaturationTemperature(0.15);
  // The same with UA = 500 kJ/(h K) into 20 °C: 24 passes, loss 45 720.87 kJ/h.
  const double lossB = 45720.870079624314;
  const double xB = fraction(kHf_1MPa - lossB / 1000.0, kHf_150kPa, kHg_150kPa);
  // Barely wet steam at 200 kPa (h_f + 200) in a tank with UA = 15 000 kJ/(h K) in 117.5 °C
  // surroundings: the state swings between the wet plateau at T_sat and liquid raised to the
  // surroundings; 100 passes do not settle it and the 101st is taken.
  const double lossC = 19268.692662633952;
  const double xC = fraction(kHf_200kPa + 200.0 - lossC / 100.0, kHf_200kPa, kHg_200kPa);
  // The same at UA = 20 000 into 118 °C: settled at pass 53, under the late relaxation of 0.1,
  // as subcooled liquid at 119.098 °C.
  const double lossD = 20472.596347153456;
  const double tD = 119.0984469211661, hD = 499.9578820577262;
  return {
      {"saturated liquid flashed",
       0.0,
       0.0,
       {180.0, 1000.0, 1000.0, kHf_1MPa, 150.0, 20.0},
       {kTsat_150kPa, xLossless * 1000.0, 150.0, kHg_150kPa},
       {kTsat_150kPa, (1.0 - xLossless) * 1000.0, 150.0, kHf_150kPa},
       0.0,
       false},
      // Surroundings exactly at the tank's saturation temperature: the wet tank is not colder
      // than they are, and it stays wet.
      {"surroundings at the saturation temperature",
       0.0,
       0.0,
       {180.0, 1000.0, 1000.0, kHf_1MPa, 150.0, tSat150},
       {kTsat_150kPa, xLossless * 1000.0, 150.0, kHg_150kPa},
       {kTsat_150kPa, (1.0 - xLossless) * 1000.0, 150.0, kHf_150kPa},
       0.0,
       false},
      {"flashed with a heat loss",
       10.0,
       50.0,
       {180.0, 1000.0, 1000.0, kHf_1MPa, 150.0, 20.0},
       {kTsat_150kPa, xB * 1000.0, 150.0, kHg_150kPa},
       {kTsat_150kPa, (1.0 - xB) * 1000.0, 150.0, kHf_150kPa},
       lossB,
       false},
      {"oscillating past 100 passes",
       100.0,
       150.0,
       {120.0, 100.0, 200.0, kHf_200kPa + 200.0, 200.0, 117.5},
       {kTsat_200kPa, xC * 100.0, 200.0, kHg_200kPa},
       {kTsat_200kPa, (1.0 - xC) * 100.0, 200.0, kHf_200kPa},
       lossC,
       true},
      {"settled by the late relaxation",
       100.0,
       200.0,
       {120.0, 100.0, 200.0, kHf_200kPa + 200.0, 200.0, 118.0},
       {kTsat_200kPa, 0.0, 200.0, kHg_200kPa},
       {tD, 100.0, 200.0, hD},
       lossD,
       false},
      {"superheated steam",
       0.0,
       0.0,
       {300.0, 500.0, 1000.0, kH_1MPa_300C, 500.0, 20.0},
       {kT_500kPa_at_h_1MPa_300C, 500.0, 500.0, kH_1MPa_300C},
       {kTsat_500kPa, 0.0, 500.0, kHf_500kPa},
       0.0,
       false},
      {"subcooled liquid",
       0.0,
       0.0,
       {80.0, 500.0, 500.0, kH_500kPa_80C, 200.0, 20.0},
       {kTsat_200kPa, 0.0, 200.0, kHg_200kPa},
       {kT_200kPa_at_h_500kPa_80C, 500.0, 200.0, kH_500kPa_80C},
       0.0,
       false},
      // 20 °C water in 30 °C surroundings: the tank state is raised to 30 °C at 200 kPa.
      {"colder than the surroundings",
       0.0,
       0.0,
       {20.0, 500.0, 500.0, kH_500kPa_20C, 200.0, 30.0},
       {kTsat_200kPa, 0.0, 200.0, kHg_200kPa},
       {30.0, 500.0, 200.0, kH_200kPa_30C},
       0.0,
       false},
      // No flow: no loss is taken from the enthalpy, the wet state stays at T_sat(150 kPa), and
      // the loss is reported at the settled estimate (24 passes from 179.89 °C).
      {"no flow",
       10.0,
       50.0,
       {180.0, 0.0, 1000.0, kHf_1MPa, 150.0, 20.0},
       {kTsat_150kPa, 0.0, 150.0, kHg_150kPa},
       {kTsat_150kPa, 0.0, 150.0, kHf_150kPa},
       lossB,
       false},
      // Large losses for a small flow: saturated liquid at 1 MPa, 10 kg/h, to 150 kPa. From the
      // inlet temperature the first loss would take the enthalpy below the property range; each
      // pass takes at most what cooling the water to the surroundings gives (type611_reference.py).
      // UA/(m c_p) about 1.5: settles as liquid at 84.69 °C.
      {"a loss of 1.5 times the flow's heat capacity",
       1.0,
       63.0,
       {180.0, 10.0, 1000.0, kHf_1MPa, 150.0, 20.0},
       {kTsat_150kPa, 0.0, 150.0, kHg_150kPa},
       {84.69074742011685, 10.0, 150.0, 354.71960488166263},
       4079.6323945374816,
       false},
      // About 15: settled near the surroundings.
      {"a loss of 15 times the flow's heat capacity",
       10.0,
       63.0,
       {180.0, 10.0, 1000.0, kHf_1MPa, 150.0, 20.0},
       {kTsat_150kPa, 0.0, 150.0, kHg_150kPa},
       {30.016946052157493, 10.0, 150.0, 125.94894541497622},
       6367.338989204337,
       false},
      // About 12 000: every pass takes the most the stream can give, down to the surroundings'
      // enthalpy at the tank pressure, and the tank settles at 20 °C after 27 passes.
      {"a loss far beyond the flow's heat capacity",
       10.0,
       50000.0,
       {180.0, 10.0, 1000.0, kHf_1MPa, 150.0, 20.0},
       {kTsat_150kPa, 0.0, 150.0, kHg_150kPa},
       {20.0, 10.0, 150.0, kH_150kPa_20C},
       10.0 * (kHf_1MPa - kH_150kPa_20C),
       false},
      // Surroundings below freezing: the water is held at the triple point.
      {"surroundings below the triple point",
       10.0,
       500.0,
       {180.0, 10.0, 1000.0, kHf_1MPa, 150.0, -10.0},
       {kTsat_150kPa, 0.0, 150.0, kHg_150kPa},
       {0.01, 10.0, 150.0, 0.15278448932087355},
       7625.300598460894,
       false},
      // Wet steam at 1 MPa (x = 0.99) flashed to 500 kPa: 10 kJ/kg above saturated vapour there,
      // a quality of 1.0047, superheated however little; all of it leaves as vapour.
      {"barely superheated steam",
       0.0,
       0.0,
       {180.0, 500.0, 1000.0, kHg_500kPa + 10.0, 500.0, 20.0},
       {kT_500kPa_at_hg_plus_10, 500.0, 500.0, kHg_500kPa + 10.0},
       {kTsat_500kPa, 0.0, 500.0, kHf_500kPa},
       0.0,
       false},
      // A tank pressure above the inlet's: the tank works at 1000 kPa, without a message.
      {"tank above the inlet pressure",
       0.0,
       0.0,
       {300.0, 500.0, 1000.0, kH_1MPa_300C, 1200.0, 20.0},
       {300.0, 500.0, 1000.0, kH_1MPa_300C},
       {kTsat_1MPa, 0.0, 1000.0, kHf_1MPa},
       0.0,
       false},
  };
}

void expectStream(const std::vector<double>& outputs, int first, const Stream& s,
                  const std::string& what) {
  expectClose(outputs[first - 1], s.t, what + " temperature");
  expectClose(outputs[first], s.flow, what + " flow");
  expectClose(outputs[first + 1], s.p, what + " pressure");
  expectClose(outputs[first + 2], s.h, what + " enthalpy");
}

class Type611Test : public ::testing::Test {
 protected:
  int addTank(double area, double lossCoefficient, const std::vector<double>& inputs) {
    const int unit = kernel.addUnit(611, {area, lossCoefficient});
    kernel.initialize(unit, inputs);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_F(Type611Test, DeclaresItsInterfaceAndStartsWithBothOutletsAtTheInlet) {
  const int tank = addTank(1.0, 1.0, {180.0, 1000.0, 1000.0, kHf_1MPa, 150.0, 20.0});
  vornax::testing::expectInterface(kernel, tank, 2, {"TE1", "MF1", "PR2", "SE1", "PE2", "TE1"},
                                   {"TE1", "MF1", "PR2", "SE1", "TE1", "MF1", "PR2", "SE1", "PW1"});
  EXPECT_EQ(kernel.outputs(tank),
            (std::vector<double>{180.0, 0.0, 1000.0, kHf_1MPa, 180.0, 0.0, 1000.0, kHf_1MPa, 0.0}));
}

TEST_F(Type611Test, SeparatesAsADirectIf97Flash) {
  for (const Case& c : flashCases()) {
    SCOPED_TRACE(c.name);
    const int tank = addTank(c.area, c.lossCoefficient, c.inputs);
    kernel.compute(tank, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    const auto& out = kernel.outputs(tank);
    expectStream(out, 1, c.vapour, "vapour");
    expectStream(out, 5, c.liquid, "liquid");
    EXPECT_NEAR(out[8], c.heatLoss, 1e-6 * std::max(1.0, c.heatLoss));
    // Mass is kept; energy too, but for the state raised to the surroundings.
    expectClose(out[1] + out[5], c.inputs[1], "mass balance");
    if (c.inputs[5] < c.liquid.t) {
      expectClose(out[1] * out[3] + out[5] * out[7] + (c.inputs[1] > 0 ? out[8] : 0.0),
                  c.inputs[1] * c.inputs[3], "energy balance");
    }
    const auto messages = kernel.messages(tank);
    if (c.warns) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].severity, "Warning");
      EXPECT_EQ(messages[0].index, -1);
      EXPECT_EQ(messages[0].text, kWarningText);
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
}

TEST_F(Type611Test, ReportsBadInputsAndParameters) {
  const int tank = addTank(-1.0, -1.0, {180.0, 1000.0, 1000.0, kHf_1MPa, 150.0, 20.0});
  expectFatalReports(kernel.reports(tank), Report::Kind::BadParameter,
                     {{1, "The tank surface area cannot be less than 0."},
                      {2, "The tank loss coefficient cannot be less than 0."}});
  kernel.clearErrors();

  const auto before = kernel.outputs(tank);
  kernel.compute(tank, {180.0, -1.0, -1.0, -1.0, -1.0, 20.0});
  EXPECT_EQ(kernel.outputs(tank), before);
  expectFatalReports(kernel.reports(tank), Report::Kind::BadInput,
                     {{2, "The inlet steam flow rate is negative."},
                      {3, "The inlet steam pressure is negative."},
                      {4, "The inlet steam enthalpy is negative."},
                      {5, "The desired outlet pressure is negative."}});
}

// Input values exactly 0 are not negative: no bad-input report names them. A pressure or an
// enthalpy of 0 lies outside the steam tables, and the property service's error stops the call.
TEST_F(Type611Test, OnlyValuesBelowZeroAreReportedAsNegative) {
  const std::vector<double> good = {180.0, 1000.0, 1000.0, kHf_1MPa, 150.0, 20.0};
  const struct {
    int input;
    const char* text;
  } checks[] = {{3, "The inlet steam pressure is negative."},
                {4, "The inlet steam enthalpy is negative."},
                {5, "The desired outlet pressure is negative."}};
  for (const auto& check : checks) {
    for (const double value : {0.0, -1e-9}) {
      SCOPED_TRACE(::testing::Message() << "input " << check.input << " = " << value);
      ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
      const int tank = kernel.addUnit(611, {1.0, 1.0});
      kernel.initialize(tank, good);
      auto inputs = good;
      inputs[check.input - 1] = value;
      kernel.compute(tank, inputs);
      EXPECT_TRUE(kernel.errorFound());
      std::vector<Report> badInputs;
      for (const Report& r : kernel.reports(tank)) {
        if (r.kind == Report::Kind::BadInput) badInputs.push_back(r);
      }
      if (value < 0.0) {
        ASSERT_EQ(badInputs.size(), 1u);
        EXPECT_EQ(badInputs[0].index, check.input);
        EXPECT_EQ(badInputs[0].text, check.text);
      } else {
        EXPECT_TRUE(badInputs.empty());
      }
    }
  }
}

// The iteration stops at a pass that changes the tank temperature by 0.1 K or less. Water at
// 0.05 °C in a tank at its own pressure (500 kPa) in surroundings exactly 0.1 K warmer (near 0 °C,
// where temperatures 0.1 K apart can differ by exactly the double 0.1), with UA = 100 kJ/(h K),
// far below the flow's heat capacity: the first pass gains UA 0.1 = 10 kJ/h, which warms the
// water by 0.005 K, and the tank state is raised to the surroundings, 0.1 K from the estimate, so
// the first pass stands and the heat loss is -10 kJ/h. Surroundings one ulp warmer, the estimate
// moves a quarter of the change and the second pass stands: -7.5 kJ/h. The liquid leaves at the
// surroundings' temperature, h(500 kPa, 0.15 °C) from python3-iapws.
TEST_F(Type611Test, AChangeOfExactlyTheToleranceEndsTheIteration) {
  double state[7] = {0.0, 0.5, kH_500kPa_0_05C, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(vornax::steam::evaluate(23, state), vornax::steam::Status::Ok);
  const double tInlet = state[0];
  double tAmbient = tInlet + 0.1;
  for (int i = 0; i < 8 && tAmbient - tInlet != 0.1; ++i) {
    tAmbient = std::nextafter(tAmbient, tAmbient - tInlet < 0.1 ? 1e9 : -1e9);
  }
  ASSERT_EQ(tAmbient - tInlet, 0.1);
  const struct {
    const char* name;
    double tAmbient, heatLoss;
  } cases[] = {{"0.1 K apart", tAmbient, -10.0},
               {"one ulp more", std::nextafter(tAmbient, 1e9), -7.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> inputs = {0.05, 500.0, 500.0, kH_500kPa_0_05C, 500.0, c.tAmbient};
    const int tank = addTank(10.0, 10.0, inputs);
    kernel.compute(tank, inputs);
    ASSERT_FALSE(kernel.errorFound());
    const auto& out = kernel.outputs(tank);
    EXPECT_NEAR(out[8], c.heatLoss, 1e-9);
    expectStream(out, 5, {c.tAmbient, 500.0, 500.0, kH_500kPa_0_15C}, "liquid");
    EXPECT_EQ(out[1], 0.0);
    EXPECT_TRUE(kernel.messages(tank).empty());
  }
}

TEST_F(Type611Test, AFailedPropertyCallAnywhereLeavesTheOutputs) {
  const std::vector<double> in = {180.0, 1000.0, 1000.0, kHf_1MPa, 150.0, 20.0};
  const int tank = addTank(10.0, 50.0, in);
  kernel.compute(tank, in);
  const auto before = kernel.outputs(tank);
  // The inlet state, a pass of the iteration, and the saturated outlets each fail in turn.
  const long callsPerComputation = [&] {
    const long start = kernel.serviceCalls(Service::Steam);
    kernel.compute(tank, in);
    return kernel.serviceCalls(Service::Steam) - start;
  }();
  for (long skip : {0L, 5L, callsPerComputation - 1}) {
    SCOPED_TRACE(skip);
    const std::vector<double> other = {180.0, 800.0, 1000.0, kHf_1MPa, 150.0, 20.0};
    {
      const vornax::testing::FailingSteam failing(kernel.kernel(), skip);
      kernel.compute(tank, other);
    }
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(tank), before);
    kernel.clearErrors();
  }
}

// Far beyond the damping's reach (UA/(m c_p) about 120 and 1200) the passes stay between the
// inlet state and the surroundings: no property error, the energy balance closes, and the tank
// settles within the iteration's tolerance of the reference iteration (its path near the bound
// hangs on rounding, so only that tolerance is compared), or warns.
TEST_F(Type611Test, LargeLossesNeverLeaveThePropertyRange) {
  const struct {
    double lossCoefficient;
    double t_C;  // type611_reference.py, where it settles
  } cases[] = {{500.0, 21.32307680520512}, {5000.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lossCoefficient);
    const std::vector<double> inputs = {180.0, 10.0, 1000.0, kHf_1MPa, 150.0, 20.0};
    const int tank = addTank(10.0, c.lossCoefficient, inputs);
    kernel.compute(tank, inputs);
    ASSERT_FALSE(kernel.errorFound());
    const auto& out = kernel.outputs(tank);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[5], 10.0);
    expectClose(out[5] * out[7] + out[8], 10.0 * kHf_1MPa, "energy balance");
    EXPECT_GE(out[4], 20.0);
    if (c.t_C > 0.0) {
      EXPECT_NEAR(out[4], c.t_C, 0.1);
      EXPECT_TRUE(kernel.messages(tank).empty());
    }
  }
}

}  // namespace
