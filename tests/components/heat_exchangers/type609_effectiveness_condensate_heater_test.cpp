// Effectiveness condensate heater. The condensate is water at 500 kPa (T_sat = 151.836 °C) entering
// at 60 °C, 1000 kg/h, specific heat 4.19 kJ/(kg K); the source has a specific heat of 2.0
// kJ/(kg K); approach 5 K unless a case says otherwise. Expected values by hand from IAPWS-IF97 as
// python3-iapws 1.5.2 gives it (region 1 and the saturation line; T(p, h) by Newton iteration on
// the basic equation) with Q = min(eps C_min (T_si - T_ci), m_c (h_max - h_ci)).
#include <gtest/gtest.h>

#include <cmath>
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
using vornax::testing::ScriptedKernel;

constexpr double kHCondensate_500kPa_60C = 251.55753600596503;
constexpr double kTMax = 146.83624387684512;  // T_sat(500 kPa) - 5
constexpr double kHMax = 618.6428694052727;

// Inputs: source T, flow; condensate T (start only), flow, pressure, enthalpy; effectiveness.
std::vector<double> inputs(double tSource, double sourceFlow, double effectiveness,
                           double condensateFlow = 1000.0,
                           double hCondensate = kHCondensate_500kPa_60C) {
  return {tSource, sourceFlow, 0.0, condensateFlow, 500.0, hCondensate, effectiveness};
}
const std::vector<double> kStartInputs = {180.0, 3000.0, 55.0, 900.0, 500.0, 230.0, 0.7};
const std::vector<double> kParameters = {2.0, 4.19, 5.0};

TEST(Type609, DeclaresItsInterfaceAndStartsWithTheInletStates) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(609, kParameters);
  kernel.initialize(unit, kStartInputs);
  vornax::testing::expectInterface(kernel, unit, 3,
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "DM1"},
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "PW1", "DM1"});
  EXPECT_EQ(kernel.outputs(unit),
            (std::vector<double>{180.0, 0.0, 55.0, 0.0, 500.0, 230.0, 0.0, 0.0}));
  EXPECT_TRUE(kernel.reports(unit).empty());
}

TEST(Type609, BadParametersAreFatalWithTheirMessages) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(609, {-2.0, -4.19, -5.0});
  kernel.initialize(unit, kStartInputs);
  expectFatalReports(kernel.reports(unit), Report::Kind::BadParameter,
                     {{1, "The specific heat of the source fluid cannot be less than 0."},
                      {2, "The specific heat of the condensate cannot be less than 0."},
                      {3, "The approach temperature cannot be less than 0."}});
  EXPECT_EQ(kernel.output(unit, 1), 180.0) << "start-time outputs are still set";
}

TEST(Type609, EveryBadInputIsReportedAndNoOutputChanges) {
  struct Case {
    std::vector<double> inputs;
    std::vector<std::pair<int, std::string>> expected;
  };
  const Case cases[] = {
      {{100.0, -1.0, 0.0, -1.0, 0.0, 0.0, -0.01},
       {{2, "The source fluid inlet flow rate is negative."},
        {4, "The condensate inlet flow rate is negative."},
        {5, "The condensate pressure must be greater than 0."},
        {6, "The condensate enthalpy must be greater than 0."},
        {7, "The effectiveness of the heat exchanger cannot be less than 0."}}},
      {inputs(100.0, 10.0, 1.01),
       {{7, "The effectiveness of the heat exchanger cannot be greater than 1."}}},
  };
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(609, kParameters);
  kernel.initialize(unit, kStartInputs);
  const auto before = kernel.outputs(unit);
  for (const Case& c : cases) {
    kernel.clearErrors();
    kernel.compute(unit, c.inputs);
    EXPECT_EQ(kernel.outputs(unit), before);
    expectFatalReports(kernel, unit, Report::Kind::BadInput, c.expected);
  }
  // The bounds themselves pass.
  for (double effectiveness : {0.0, 1.0}) {
    kernel.clearErrors();
    kernel.compute(unit, inputs(100.0, 10.0, effectiveness));
    EXPECT_FALSE(kernel.errorFound());
  }
}

struct HeatingCase {
  const char* name;
  std::vector<double> parameters;
  std::vector<double> inputs;
  double tSourceOut, tCondensateOut, hCondensateOut, heat;
};
void PrintTo(const HeatingCase& c, std::ostream* os) {
  *os << c.name;
}

const HeatingCase kCases[] = {
    // C_min = C_s = 2000: Q = 0.5 * 2000 * 140.
    {"EffectivenessOfTheSmallerRate", kParameters, inputs(200.0, 1000.0, 0.5), 130.0,
     93.3896013854831, 391.55753600596506, 140000.0},
    // C_min = C_c = 4190 against C_s = 10000: Q = 0.3 * 4190 * 60.
    {"EffectivenessOfTheSmallerCondensateRate", kParameters, inputs(120.0, 5000.0, 0.3), 112.458,
     78.01342040943894, 326.977536005965, 75420.0},
    // Effectiveness 1 with a strong source: the condensate limit caps the heat.
    {"TheLimitCapsAStrongSource", kParameters, inputs(200.0, 10000.0, 1.0), 181.64573333003463,
     kTMax, kHMax, 367085.3333993076},
    // Approach 0: the limit is 0.0001 K below saturation.
    {"ApproachZero",
     {2.0, 4.19, 0.0},
     inputs(200.0, 10000.0, 1.0),
     180.56863160752417,
     151.83614387684497,
     640.1849038554816,
     388627.3678495165},
    // Effectiveness 0: no heat, the outlets are the inlets and 0 is the effectiveness applied.
    {"EffectivenessZero", kParameters, inputs(200.0, 10000.0, 0.0), 200.0, 60.0,
     kHCondensate_500kPa_60C, 0.0},
};

class Type609Heating : public ::testing::TestWithParam<HeatingCase> {};

TEST_P(Type609Heating, MatchesTheReference) {
  const HeatingCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(609, c.parameters);
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  const std::vector<double> expected = {c.tSourceOut, c.inputs[1], c.tCondensateOut,
                                        c.inputs[3],  500.0,       c.hCondensateOut,
                                        c.heat,       c.inputs[6]};
  vornax::testing::expectOutputsClose(kernel, unit, expected);
}

INSTANTIATE_TEST_SUITE_P(Type609, Type609Heating, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type609, OffStatesPassTheInletsAfterAHeatingCall) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(609, kParameters);
  kernel.initialize(unit, kStartInputs);
  const double hCondensate_148C = 623.651126148833;  // python3-iapws, above T_max
  struct Off {
    const char* name;
    std::vector<double> inputs;
    double tCondensate;  // T(500 kPa, h)
  };
  const Off cases[] = {
      {"NoSourceFlow", inputs(200.0, 0.0, 0.7), 60.0},
      {"NoCondensateFlow", inputs(200.0, 5000.0, 0.7, 0.0), 60.0},
      {"SourceNoWarmerThanTheCondensate", inputs(60.0, 5000.0, 0.7), 60.0},
      {"CondensateAboveItsLimit", inputs(200.0, 5000.0, 0.7, 1000.0, hCondensate_148C), 148.0},
  };
  for (const Off& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(unit, inputs(200.0, 5000.0, 0.7));
    ASSERT_GT(kernel.output(unit, 7), 0.0);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    const std::vector<double> expected = {c.inputs[0], c.inputs[1], c.tCondensate, c.inputs[3],
                                          500.0,       c.inputs[5], 0.0,           0.0};
    vornax::testing::expectOutputsClose(kernel, unit, expected);
  }
}

// The kernel's own states, only to place an inlet exactly on a boundary: the temperature it gives
// the condensate at 500 kPa and enthalpy h, and an enthalpy at which that temperature is exactly
// T_sat(500 kPa) - 5, the condensate's limit.
double kernelTemperature(double h_kJkg) {
  double slots[7] = {0.0, 0.5, h_kJkg, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(vornax::steam::evaluate(23, slots), vornax::steam::Status::Ok);
  return slots[0];
}
double enthalpyExactlyAtTheLimit() {
  double saturation[7] = {0.0, 0.5, 0.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(vornax::steam::evaluate(25, saturation), vornax::steam::Status::Ok);
  const double tMax = saturation[0] - 5.0;
  double h = kHMax;
  for (int k = 0; k < 200 && kernelTemperature(h) != tMax; ++k) {
    h = std::nextafter(h, kernelTemperature(h) < tMax ? 1e9 : 0.0);
  }
  EXPECT_EQ(kernelTemperature(h), tMax);
  return h;
}

// A source exactly at the condensate temperature, and a condensate exactly at its limit, are off:
// no heat and an effectiveness of 0 (a heater that ran would report the one requested).
TEST(Type609, ExactlyAtEitherBoundaryTheHeaterIsOff) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(609, kParameters);
  kernel.initialize(unit, kStartInputs);
  const double hAtLimit = enthalpyExactlyAtTheLimit();
  const std::vector<double> cases[] = {
      inputs(kernelTemperature(kHCondensate_500kPa_60C), 5000.0, 0.7),
      inputs(200.0, 5000.0, 0.7, 1000.0, hAtLimit)};
  for (const auto& in : cases) {
    SCOPED_TRACE(in[5]);
    kernel.compute(unit, inputs(200.0, 5000.0, 0.7));
    ASSERT_GT(kernel.output(unit, 8), 0.0);
    kernel.compute(unit, in);
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(kernel.output(unit, 7), 0.0);
    EXPECT_EQ(kernel.output(unit, 8), 0.0);
    EXPECT_EQ(kernel.output(unit, 1), in[0]);
  }
}

TEST(Type609, AtItsLimitTheCondensateOutletIsEvaluatedOnceMore) {
  // Inlet state, saturation, the limit's enthalpy, then the outlet again: four property calls.
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(609, kParameters);
  kernel.initialize(unit, kStartInputs);
  const long before = kernel.serviceCalls(Service::Steam);
  kernel.compute(unit, inputs(200.0, 5000.0, 0.7, 1000.0, 623.651126148833));
  EXPECT_EQ(kernel.serviceCalls(Service::Steam) - before, 4);
  EXPECT_EQ(kernel.output(unit, 7), 0.0);
}

TEST(Type609, AFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(609, kParameters);
  kernel.initialize(unit, kStartInputs);
  kernel.compute(unit, inputs(200.0, 5000.0, 0.7));
  const auto before = kernel.outputs(unit);
  kernel.failService(Service::Steam);
  kernel.compute(unit, inputs(120.0, 5000.0, 0.5));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), before);
}

}  // namespace
