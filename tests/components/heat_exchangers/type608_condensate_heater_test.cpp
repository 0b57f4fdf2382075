// Condensate heater. The condensate is water at 500 kPa (T_sat = 151.836 °C) entering at 60 °C,
// 1000 kg/h, specific heat 4.19 kJ/(kg K); the source has a specific heat of 2.0 kJ/(kg K); pinch
// 10 K, approach 5 K unless a case says otherwise. Expected values by hand from IAPWS-IF97 as
// python3-iapws 1.5.2 gives it (region 1 and the saturation line; T(p, h) by Newton iteration on
// the basic equation) with the heater's rules: the limit T_max = T_sat - max(dT_a, 0.0001), the
// three forms of the required source temperature, the limit and pinch branches, and the
// effectiveness Q / max(C_s, C_c) / (T_si - T_ci).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::expectFatalReports;
using vornax::testing::expectStartTimeReports;
using vornax::testing::ScriptedKernel;

constexpr double kHCondensate_500kPa_60C = 251.55753600596503;
constexpr double kTMax = 146.83624387684512;  // T_sat(500 kPa) - 5
constexpr double kHMax = 618.6428694052727;

// Parameters: pinch, source and condensate specific heats, approach, configuration.
std::vector<double> parameters(double configuration, double approach = 5.0) {
  return {10.0, 2.0, 4.19, approach, configuration};
}
// Inputs: source T, flow; condensate T, flow, pressure, enthalpy.
std::vector<double> inputs(double tSource, double sourceFlow, double condensateFlow = 1000.0,
                           double hCondensate = kHCondensate_500kPa_60C,
                           double tCondensate = 60.0) {
  return {tSource, sourceFlow, tCondensate, condensateFlow, 500.0, hCondensate};
}
const std::vector<double> kStartInputs = {180.0, 3000.0, 55.0, 900.0, 500.0, 230.0};

TEST(Type608, DeclaresItsInterfaceAndStartsWithTheInletStates) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(608, parameters(1));
  kernel.initialize(unit, kStartInputs);
  vornax::testing::expectInterface(kernel, unit, 5, {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1"},
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "PW1", "TE1", "DM1"});
  EXPECT_EQ(kernel.outputs(unit),
            (std::vector<double>{180.0, 0.0, 55.0, 0.0, 500.0, 230.0, 0.0, 180.0, 0.0}));
  EXPECT_TRUE(kernel.reports(unit).empty());
}

TEST(Type608, BadParametersAreFatalWithTheirMessages) {
  struct Case {
    std::vector<double> parameters;
    int index;
    const char* text;
  };
  const Case cases[] = {
      {{-1.0, 2.0, 4.19, 5.0, 1.0}, 1, "The pinchpoint temperature cannot be less than 0."},
      {{10.0, -2.0, 4.19, 5.0, 1.0},
       2,
       "The specific heat of the source fluid cannot be less than 0."},
      {{10.0, 2.0, -4.19, 5.0, 1.0},
       3,
       "The specific heat of the condensate cannot be less than 0."},
      {{10.0, 2.0, 4.19, -5.0, 1.0}, 4, "The approach temperature cannot be less than 0."},
      {{10.0, 2.0, 4.19, 5.0, 0.8}, 5, "The hx configuration index cannot be less than 1."},
      {{10.0, 2.0, 4.19, 5.0, 2.95}, 5, "The hx configuration index cannot be greater than 2."},
  };
  for (const Case& c : cases) {
    expectStartTimeReports(VORNAX_COMPONENT_LIBRARY, 608, c.parameters, kStartInputs,
                           {{c.index, c.text}});
  }
  // Zeros pass (a specific heat of 0 leaves the heater off); 0.9 is taken as 1 and 2.85 as 2.
  for (const auto& p : {std::vector<double>{0.0, 0.0, 0.0, 0.0, 0.9},
                        std::vector<double>{10.0, 2.0, 4.19, 5.0, 2.85}}) {
    expectStartTimeReports(VORNAX_COMPONENT_LIBRARY, 608, p, kStartInputs, {});
  }
}

TEST(Type608, EveryBadInputIsReportedAndNoOutputChanges) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(608, parameters(1));
  kernel.initialize(unit, kStartInputs);
  const auto before = kernel.outputs(unit);
  kernel.compute(unit, {100.0, -1.0, 50.0, -1.0, -1.0, -1.0});
  EXPECT_EQ(kernel.outputs(unit), before);
  expectFatalReports(kernel.reports(unit), Report::Kind::BadInput,
                     {{2, "The source fluid inlet flow rate is negative."},
                      {4, "The condensate inlet flow rate is negative."},
                      {5, "The condensate pressure is negative."},
                      {6, "The condensate enthalpy is negative."}});
}

struct HeatingCase {
  const char* name;
  std::vector<double> parameters;
  std::vector<double> inputs;
  double tSourceOut, tCondensateOut, hCondensateOut, heat, tRequired, effectiveness;
};
void PrintTo(const HeatingCase& c, std::ostream* os) {
  *os << c.name;
}

const HeatingCase kCases[] = {
    // C_s = 10000 >= C_c = 4190: T_req = T_max + dT_p; a 200 °C source brings the condensate to
    // its limit and leaves by the balance.
    {"HotSourceReachesTheLimit", parameters(1), inputs(200.0, 5000.0), 163.29146666006923, kTMax,
     kHMax, 367085.3333993076, kTMax + 10.0, 0.262203809570934},
    // C_s = 2000 < C_c: T_req = T_ci + dT_p + m_c (h_max - h_ci) / C_s; the source leaves
    // exactly dT_p above the condensate inlet.
    {"WeakSourceInCounterflow", parameters(1), inputs(200.0, 1000.0), 70.0, 121.78029827742216,
     511.55753600596506, 260000.0, 253.5426666996538, 0.4432321854756222},
    // C_s >= C_c and a source below T_req: the pinch at the source inlet, T_co = T_si - dT_p
    // (with c_c; the state's own temperature follows from h_co).
    {"PinchAtTheSourceInlet", parameters(1), inputs(120.0, 5000.0), 99.05, 109.86634517179596,
     461.05753600596506, 209500.0, kTMax + 10.0, 0.3491666666666667},
    // C_s = 2 C_c, the condensate heated by half the inlet difference: 0.25 against the larger
    // capacity rate.
    {"EffectivenessAgainstTheLargerRate", parameters(1), inputs(80.0, 4190.0), 75.0,
     70.01343287886567, 293.45753600596504, 41900.0, kTMax + 10.0, 0.25},
    // Parallel flow: T_req = T_max + dT_p + m_c (h_max - h_ci) / C_s.
    {"ParallelFlowReachesTheLimit", parameters(2), inputs(200.0, 5000.0), 163.29146666006923, kTMax,
     kHMax, 367085.3333993076, 193.54477721677588, 0.262203809570934},
    // Parallel flow, pinch-limited: the constant-c_c outlets are dT_p apart; the reported
    // condensate temperature is the state's at h_co, so the gap is not exactly dT_p.
    {"ParallelFlowPinch", parameters(2), inputs(150.0, 5000.0), 126.37773079633544,
     116.17756688060564, 487.7802280426106, 236222.69203664557, 193.54477721677588,
     0.2624696578184951},
    // Approach 0: the limit is 0.0001 K below saturation.
    {"ApproachZero", parameters(1, 0.0), inputs(200.0, 5000.0), 161.13726321504834,
     151.83614387684497, 640.1849038554816, 388627.3678495165, 161.8361438768451,
     0.27759097703536895},
};

class Type608Heating : public ::testing::TestWithParam<HeatingCase> {};

TEST_P(Type608Heating, MatchesTheReference) {
  const HeatingCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(608, c.parameters);
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  const std::vector<double> expected = {c.tSourceOut, c.inputs[1], c.tCondensateOut,
                                        c.inputs[3],  500.0,       c.hCondensateOut,
                                        c.heat,       c.tRequired, c.effectiveness};
  vornax::testing::expectOutputsClose(kernel, unit, expected);
}

INSTANTIATE_TEST_SUITE_P(Type608, Type608Heating, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type608, OffStatesTakeTheCondensateInletStateAfterAHeatingCall) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(608, parameters(1));
  kernel.initialize(unit, kStartInputs);
  // python3-iapws: h(500 kPa, 148 °C), above the limit T_max = 146.836 °C.
  const double hCondensate_148C = 623.651126148833;
  struct Off {
    const char* name;
    std::vector<double> inputs;
    double tCondensate;  // T(500 kPa, h), not input 3
  };
  const Off cases[] = {
      {"NoSourceFlow", inputs(200.0, 0.0, 1000.0, kHCondensate_500kPa_60C, 61.0), 60.0},
      {"NoCondensateFlow", inputs(200.0, 5000.0, 0.0, kHCondensate_500kPa_60C, 61.0), 60.0},
      {"CondensateAboveItsLimit", inputs(200.0, 5000.0, 1000.0, hCondensate_148C, 148.0), 148.0},
      {"SourceWithinThePinch", inputs(69.9, 5000.0, 1000.0, kHCondensate_500kPa_60C, 60.0), 60.0},
  };
  for (const Off& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(unit, inputs(200.0, 5000.0));
    ASSERT_GT(kernel.output(unit, 7), 0.0);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double> expected = {c.inputs[0], c.inputs[1], c.tCondensate,
                                          c.inputs[3], 500.0,       c.inputs[5],
                                          0.0,         c.inputs[0], 0.0};
    vornax::testing::expectOutputsClose(kernel, unit, expected);
  }
}

// Boundaries of the counterflow heater, each after a heating call. A condensate exactly the pinch
// below the source is off: no heat, and output 8 repeats the source inlet. Equal capacity rates
// (source 2095 kg/h at 2.0 against 1000 kg/h at 4.19) count as a source of the larger rate: the
// required source temperature is T_max + pinch, 156.836 °C, not the 157.61 °C that the other
// form, T_ci + pinch + m_c (h_max - h_ci) / C_s, would give.
TEST(Type608, BoundariesOfTheCounterflowHeater) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(608, parameters(1));
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, inputs(200.0, 5000.0));
  ASSERT_GT(kernel.output(unit, 7), 0.0);
  kernel.compute(unit, inputs(70.0, 5000.0));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(unit, 7), 0.0);
  EXPECT_EQ(kernel.output(unit, 8), 70.0);
  for (const double tSource : {150.0, 200.0}) {
    SCOPED_TRACE(tSource);
    kernel.compute(unit, inputs(tSource, 2095.0));
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 8), kTMax + 10.0, 1e-9);
  }
}

// The kernel's own limit temperature T_sat(500 kPa) - 5 and its enthalpy, so that an input can
// sit on it to the bit.
double kernelLimit(double& hLimit) {
  double saturated[7] = {0.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(vornax::steam::evaluate(25, saturated), vornax::steam::Status::Ok);
  double limit[7] = {saturated[0] - 5.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(vornax::steam::evaluate(12, limit), vornax::steam::Status::Ok);
  hLimit = limit[2];
  return limit[0];
}

// The limits of the counterflow heater, each tried on both sides. A condensate exactly at its
// limit is off (output 8 repeats the source inlet); 1 K below it is heated. A source exactly at
// the required temperature T_max + pinch (the source the larger rate) is held by the pinch,
// Q = C_c (T_si - pinch - T_ci); 1 K above it, the condensate reaches its limit,
// Q = m_c (h_max - h_ci).
TEST(Type608, EachLimitOfTheCounterflowHeaterOnBothSides) {
  double hLimit = 0.0;
  const double tLimit = kernelLimit(hLimit);
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(608, parameters(1));
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, inputs(200.0, 5000.0, 1000.0, hLimit, tLimit));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  EXPECT_EQ(kernel.output(unit, 7), 0.0);
  EXPECT_EQ(kernel.output(unit, 8), 200.0);
  kernel.compute(unit, inputs(200.0, 5000.0, 1000.0, hLimit - 4.3, tLimit - 1.0));
  EXPECT_GT(kernel.output(unit, 7), 0.0);

  const double tRequired = tLimit + 10.0;
  kernel.compute(unit, inputs(tRequired, 5000.0));
  expectClose(kernel.output(unit, 7), 4190.0 * (kTMax - 60.0), "heat held by the pinch");
  kernel.compute(unit, inputs(tRequired + 1.0, 5000.0));
  expectClose(kernel.output(unit, 7), 1000.0 * (kHMax - kHCondensate_500kPa_60C),
              "heat to the limit");
}

// Specific heats that understate the condensate's enthalpy rise (1 kJ/(kg K) for both streams,
// 1000 kg/h each) would make Q / max(C_s, C_c) / (T_si - T_ci) 2.6; the effectiveness reported
// is capped at exactly 1.
TEST(Type608, TheEffectivenessIsCappedAtOne) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(608, {10.0, 1.0, 1.0, 5.0, 1.0});
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, inputs(200.0, 1000.0));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  expectClose(kernel.output(unit, 7), 1000.0 * (kHMax - kHCondensate_500kPa_60C), "heat");
  EXPECT_EQ(kernel.output(unit, 9), 1.0);
}

TEST(Type608, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(608, parameters(1));
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, inputs(200.0, 5000.0));
  const auto before = kernel.outputs(unit);
  kernel.failService(Service::Steam);
  kernel.compute(unit, inputs(120.0, 5000.0));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), before);
}

}  // namespace
