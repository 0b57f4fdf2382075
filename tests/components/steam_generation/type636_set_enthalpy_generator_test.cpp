// Steam generator with a set outlet enthalpy. Expected states are IAPWS-IF97 values from
// python3-iapws 1.5.2 (IAPWS97(P=, T=), (P=, h=), (P=, x=)), combined by hand with the exchanger
// balances as in the TYPE617 tests; the desired outlet takes the place of the superheat target.
// The unfeasible-solution warning is shown on cold water at 2 kPa, where the specific heat of
// liquid water falls with temperature: there the forced cold-end correction can leave the
// start-of-evaporation difference a few hundredths of a kelvin short of the pinch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "components/steam_generation/generator_test_support.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::expectClose;
using vornax::testing::ScriptedKernel;
using namespace vornax::testing;  // the 4 MPa reference states and the pinch

constexpr double kHWet80_kJkg = 2458.203062545469;  // h(4 MPa, x = 0.8)
constexpr double kHDesired_kJkg = 3213.5;           // 399.63 °C at 4 MPa
constexpr double kTDesired_C = 399.63057888781543;

const std::string kUnfeasible =
    "Unfeasible outlet solution found.  Please contact ZALT and report the inputs that caused "
    "this problem: support@vornax.example";

// Inputs: source T, source flow, water T, steam flow, pressure, enthalpy, desired enthalpy.
std::vector<double> generatorInputs(double tSource, double sourceFlow, double steamFlow,
                                    double hDesired = kHDesired_kJkg,
                                    double hInlet = kHWater105_kJkg, double tWater = 105.0,
                                    double p_kPa = kPressure_kPa) {
  return {tSource, sourceFlow, tWater, steamFlow, p_kPa, hInlet, hDesired};
}

int addGenerator(ScriptedKernel& kernel, double configuration, double pinch = kPinch,
                 double cp = kCp) {
  const int unit = kernel.addUnit(636, {pinch, cp, configuration});
  kernel.initialize(unit, generatorInputs(500.0, 1e5, 1e4));
  return unit;
}

TEST(Type636, DeclaresItsInterfaceAndStartTimeOutputs) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 1.0);
  vornax::testing::expectInterface(kernel, unit, 3,
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "SE1"},
                                   {"TE1", "MF1", "TE1", "MF1", "PR2", "SE1", "PW1"});
  EXPECT_EQ(kernel.outputs(unit),
            (std::vector<double>{500.0, 0.0, 105.0, 0.0, kPressure_kPa, kHWater105_kJkg, 0.0}));
}

TEST(Type636, ParametersAreCheckedAtStartTime) {
  const struct {
    std::vector<double> parameters;
    vornax::testing::ExpectedReports reports;
  } cases[] = {
      {{0.0, 0.5, 1.95}, {}},
      {{-0.5, 1.1, 1.0}, {{1, "The pinchpoint cannot be negative."}}},
      // A specific heat of 0 would divide by zero in every balance: it fails like a negative one.
      {{10.0, 0.0, 1.0}, {{2, "The source fluid specific heat cannot be negative."}}},
      {{10.0, -1.0, 1.0}, {{2, "The source fluid specific heat cannot be negative."}}},
      {{10.0, 1.1, 0.89}, {{3, "The heat exchanger configuration mode cannot be less than 1."}}},
      {{-1.0, -1.0, 2.95},
       {{1, "The pinchpoint cannot be negative."},
        {2, "The source fluid specific heat cannot be negative."},
        {3, "The heat exchanger configuration mode cannot be greater than 2."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters[0]);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(636, c.parameters);
    kernel.initialize(unit, generatorInputs(500.0, 1e5, 1e4));
    vornax::testing::expectFatalReports(kernel.reports(unit), Report::Kind::BadParameter,
                                        c.reports);
  }
}

TEST(Type636, EveryBadInputIsReportedAndNoOutputChanges) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 1.0);
  kernel.compute(unit, generatorInputs(550.0, 3e5, 1e4));
  const auto before = kernel.outputs(unit);
  const long calls = kernel.serviceCalls(Service::Steam);
  kernel.compute(unit, {-1.0, -1.0, -1.0, -1.0, 0.0, -2.0, 0.0});
  EXPECT_EQ(kernel.outputs(unit), before);
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), calls);
  vornax::testing::expectFatalReports(kernel.reports(unit), Report::Kind::BadInput,
                                      {{2, "The source fluid inlet flow rate is negative."},
                                       {4, "The steam inlet flow rate is negative."},
                                       {5, "The inlet steam pressure must be greater than 0."},
                                       {6, "The inlet steam enthalpy must be greater than 0."},
                                       {7, "The desired steam enthalpy must be greater than 0."}});
}

struct ExchangeCase {
  const char* name;
  std::vector<double> inputs;
  double tSourceOut, tSteamOut, hSteamOut;
};
void PrintTo(const ExchangeCase& c, std::ostream* os) {
  *os << c.name;
}

const ExchangeCase kCounterflowCases[] = {
    {"StrongSourceReachesTheDesiredState", generatorInputs(550.0, 3e5, 1e4), 466.0480047312477,
     kTDesired_C, kHDesired_kJkg},
    {"HotEnd", generatorInputs(405.0, 2e6, 1e4), 392.45706052028703, 395.0, 3202.530841668032},
    // The source stands the pinch above T_sat where the water boils; the steam leaves wet.
    {"StartOfEvaporation", generatorInputs(450.0, 4e4, 5e3), 187.13685233615502, kTSat_C,
     2756.279855573011},
    // A source at 255 °C cannot evaporate at 250.36 °C with a 10 K pinch: the forced cold-end
    // correction would raise the steam far above the source, so the hot end is corrected once
    // more and the water leaves as liquid at 245 °C.
    {"ImpossibleEvaporationEndsAtTheHotEnd", generatorInputs(255.0, 2e5, 1e4), 226.8900708386698,
     245.0, 1061.5025976804395},
    // The same with a source strong enough that the forced cold-end correction would drive the
    // water to about 300,000 kJ/kg: that heat is held at the desired duty, and the hot end is
    // corrected as before.
    {"ImpossibleEvaporationWithAStrongSource", generatorInputs(255.0, 2e6, 1e3), 254.71890070838668,
     245.0, 1061.5025976804395},
    // Wet to wetter: only the cold end is corrected.
    {"WetToWetColdEnd", generatorInputs(400.0, 2e4, 1e4, kHWet80_kJkg, kHWet20_kJkg, kTSat_C),
     kTSat_C + kPinch, kTSat_C, 1737.3337414620137},
    // A subcooled outlet (200 °C) desired from a source at 205 °C.
    {"SubcooledToSubcooledHotEnd", generatorInputs(205.0, 1e6, 1e4, 853.3874440024088),
     201.47304216475635, 195.0, 831.049518007978},
    // The same outlet from a weak source at 250 °C: the source leaves the pinch above the inlet
    // (115 °C), and the water reaches 174.38 °C.
    {"SubcooledToSubcooledColdEnd", generatorInputs(250.0, 2e4, 1e4, 853.3874440024088), 115.0,
     174.3806546429251, 740.084156131175},
    // Wet inlet (x = 0.2) to 0.5 K of superheat (quality 1.0012, superheated however little)
    // with a source 0.3 K short of it at the hot end: the steam leaves at T_sat + 0.3 K.
    {"WetToJustSuperheatedHotEnd",
     generatorInputs(kTSat_C + kPinch + 0.3, 1e8, 1e4, 2802.899988560471, kHWet20_kJkg, kTSat_C),
     260.53279361559896, kTSat_C + 0.3, 2802.1008766674627},
};

class Type636Counterflow : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(Type636Counterflow, MatchesTheReferenceWithoutAWarning) {
  const ExchangeCase& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 1.0);
  kernel.compute(unit, c.inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(unit);
  expectClose(kernel.output(unit, 1), c.tSourceOut, "source outlet temperature");
  expectClose(kernel.output(unit, 3), c.tSteamOut, "steam outlet temperature");
  expectClose(kernel.output(unit, 6), c.hSteamOut, "steam outlet enthalpy");
  EXPECT_EQ(kernel.output(unit, 2), c.inputs[1]);
  EXPECT_EQ(kernel.output(unit, 4), c.inputs[3]);
  expectClose(kernel.output(unit, 5), kPressure_kPa, "outlet pressure");
  const double q = kernel.output(unit, 7);
  expectClose(q, c.inputs[3] * (kernel.output(unit, 6) - c.inputs[5]), "steam-side heat");
  expectClose(q, c.inputs[1] * kCp * (c.inputs[0] - kernel.output(unit, 1)), "source-side heat");
  EXPECT_TRUE(kernel.messages(unit).empty());
}

INSTANTIATE_TEST_SUITE_P(Type636, Type636Counterflow, ::testing::ValuesIn(kCounterflowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type636, ParallelFlowSearchesTheLargestFeasibleOutletWithoutAWarning) {
  // Configuration 1.95 is 2. The largest outlet with T_so - T_o at the pinch: 2986.135 kJ/kg.
  constexpr double kHStar_kJkg = 2986.1350307760354;
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 1.95);
  kernel.compute(unit, generatorInputs(550.0, 1e5, 1e4));
  ASSERT_FALSE(kernel.errorFound());
  const double h = kernel.output(unit, 6);
  EXPECT_LE(h, kHStar_kJkg + 1e-6);
  EXPECT_GT(h, kHStar_kJkg - kLastSearchStep_kJkg);
  EXPECT_GE(kernel.output(unit, 1) - kernel.output(unit, 3), kPinch);
  expectClose(kernel.output(unit, 7), 1e4 * (h - kHWater105_kJkg), "steam-side heat");
  EXPECT_TRUE(kernel.messages(unit).empty());
}

// Cold water at 2 kPa (T_sat 17.495 °C, from 0.5 °C, h 2.0693 kJ/kg), pinch 20 K, source at
// 27.495 °C and as much source capacity as the water has: the start-of-evaporation correction is
// impossible, the cold end holds the source at 20.5 °C and the water reaches 7.49 °C. With c_p =
// 4.2065 the start-of-evaporation difference is left at 19.9702 K, 0.0298 short of the pinch;
// with c_p = 4.1993 at 19.99930 K, 0.0007 short, within the 0.001 K the test allows.
//
// The forced cold-end heat, 1e4 c_p 6.995 kJ/h, is held at the desired duty only where it exceeds
// that: a desired state of 100 kJ/kg (x = 0.011) asks 97.93 kJ/kg of the water, more than the
// cold-end heat gives (29.4 kJ/kg) and less than the source's whole heat down to the water inlet
// (113.6 kJ/kg), so the cold-end correction stands as for 2000 kJ/kg. A desired state of exactly
// saturated liquid (quality 0) is two-phase, and its start of evaporation is tested like any
// other's: the same correction, the same warning.
TEST(Type636, AnUnfeasibleSolutionIsWarnedAboutAndKept) {
  const double hf2kPa = ServiceWater(2.0, 2.069348526544082).hf;
  const struct {
    double cp, hDesired;
    double tSteamOut, hSteamOut;
    bool warned;
  } cases[] = {{4.2065, 2000.0, 7.4923309354176695, 31.49489574179706, true},
               {4.1993, 2000.0, 7.4803394552764075, 31.44452989371675, false},
               {4.2065, 100.0, 7.4923309354176695, 31.49489574179706, true},
               {4.2065, hf2kPa, 7.4923309354176695, 31.49489574179706, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "c_p " << c.cp << ", desired " << c.hDesired);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = addGenerator(kernel, 1.0, 20.0, c.cp);
    const auto inputs =
        generatorInputs(27.49525667782075, 1e4, 1e4, c.hDesired, 2.069348526544082, 0.5, 2.0);
    for (int call = 1; call <= 2; ++call) {
      kernel.compute(unit, inputs);
      ASSERT_FALSE(kernel.errorFound());
      expectClose(kernel.output(unit, 1), 20.5, "source outlet at the cold-end pinch");
      expectClose(kernel.output(unit, 3), c.tSteamOut, "steam outlet temperature");
      expectClose(kernel.output(unit, 6), c.hSteamOut, "steam outlet enthalpy");
      expectClose(kernel.output(unit, 7), 1e4 * c.cp * (27.49525667782075 - 20.5), "heat");
      // The warning comes at every call that ends unfeasible.
      const auto messages = kernel.messages(unit);
      ASSERT_EQ(messages.size(), c.warned ? static_cast<std::size_t>(call) : 0u);
      for (const Report& m : messages) {
        EXPECT_EQ(m.severity, "Warning");
        EXPECT_EQ(m.text, kUnfeasible);
      }
    }
  }
}

// A difference may fall 0.001 K below the pinch without a warning, not further. The cold water at
// 2 kPa of the test above, with the source flow chosen so that the start-of-evaporation
// difference the forced cold-end correction leaves, T_wi + dT_p + Q_liq / (m_src c_p) - T_sat, is
// exactly 0.001 K short of the pinch (about 9998 kg/h), and then one flow step beyond. (Whether a
// flow reaches the margin exactly hangs on the last bit of the sum: of the pinch and the one next
// above it, the first that allows it is taken.)
TEST(Type636, AnUnfeasibleSolutionStartsAThousandthOfAKelvinBelowThePinch) {
  constexpr double kCp2kPa = 4.2, kHIn = 2.069348526544082;
  const ServiceWater st(2.0, kHIn);
  const double liquidHeat = 1e4 * (st.hf - st.hInlet);
  double pinch = 0.0, atMargin = 0.0, beyond = 0.0;
  for (const double candidate : {20.0, std::nextafter(20.0, 21.0)}) {
    auto difference = [&](double sourceFlow) {
      return st.tInlet + candidate + liquidHeat / (sourceFlow * kCp2kPa) - st.tSat;
    };
    // The difference falls as the flow grows: bisect for the flow that leaves it at the margin.
    const double margin = candidate - 0.001;
    double low = 9000.0, high = 11000.0;
    ASSERT_GT(difference(low), margin);
    ASSERT_LT(difference(high), margin);
    while (std::nextafter(low, high) < high) {
      const double mid = low + (high - low) / 2.0;
      (difference(mid) >= margin ? low : high) = mid;
    }
    if (difference(low) == margin) {
      pinch = candidate, atMargin = low, beyond = high;
      break;
    }
  }
  ASSERT_GT(pinch, 0.0) << "no source flow puts the difference on the margin";
  const struct {
    const char* name;
    double sourceFlow;
    bool warned;
  } cases[] = {{"at the margin", atMargin, false}, {"just beyond it", beyond, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = addGenerator(kernel, 1.0, pinch, kCp2kPa);
    kernel.compute(unit,
                   generatorInputs(st.tSat + 10.0, c.sourceFlow, 1e4, 2000.0, kHIn, 0.5, 2.0));
    ASSERT_FALSE(kernel.errorFound());
    expectClose(kernel.output(unit, 1), 20.5, "source outlet at the cold-end pinch");
    EXPECT_EQ(kernel.messages(unit).size(), c.warned ? 1u : 0u);
  }
}

// A source exactly the pinch above saturation can raise the water to saturated liquid and no
// further: the start of evaporation is possible, just, and its correction leaves the water at
// T_sat with the heat Q_liq = m_s (h_f - h_in). One ulp colder the start is impossible; the hot end
// is corrected after the forced cold end, and the water again leaves at T_sat, as saturated
// liquid. (A pinch of 5 K keeps T_sat + 5 exact in binary.)
TEST(Type636, ASourceExactlyThePinchAboveSaturationRaisesSaturatedLiquid) {
  constexpr double kPinch5 = 5.0;
  const ServiceWater st(kPressure_kPa, kHWater105_kJkg);
  const double atThePinch = st.tSat + kPinch5;
  ASSERT_EQ(atThePinch - st.tSat, kPinch5);
  // python3-iapws: T_sat(4 MPa), h_f, and Q_liq = 1e4 (h_f - h(105 °C)).
  constexpr double kLiquidHeat_kJh = 6443418.677336127;
  for (const double tSource : {atThePinch, std::nextafter(atThePinch, 0.0)}) {
    SCOPED_TRACE(tSource - atThePinch);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = addGenerator(kernel, 1.0, kPinch5);
    kernel.compute(unit, generatorInputs(tSource, 2e5, 1e4, kHWet80_kJkg));
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(unit, 3), kTSat_C, 1e-9);
    expectClose(kernel.output(unit, 6), kHf_kJkg, "saturated liquid");
    expectClose(kernel.output(unit, 7), kLiquidHeat_kJh, "heat to saturated liquid");
    expectClose(kernel.output(unit, 1), 226.06925240890135, "source outlet");
    EXPECT_TRUE(kernel.messages(unit).empty());
  }
}

// The differences a case does not compute count as 9999 K: with a pinch more than 0.001 K above
// that, even a parallel-flow exchange whose outlets stand 19,600 K apart is reported unfeasible;
// with a pinch of 9999 K, not.
TEST(Type636, DifferencesACaseDoesNotComputeCountAs9999Kelvin) {
  const struct {
    double pinch;
    bool warned;
  } cases[] = {{9999.0, false}, {9999.5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pinch);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = addGenerator(kernel, 2.0, c.pinch);
    kernel.compute(unit, generatorInputs(20000.0, 1e9, 1e4));
    ASSERT_FALSE(kernel.errorFound());
    expectClose(kernel.output(unit, 6), kHDesired_kJkg, "the desired state stands");
    EXPECT_EQ(kernel.messages(unit).size(), c.warned ? 1u : 0u);
  }
}

TEST(Type636, OffStatesPassTheStreamsWithNoHeatAndNoWarning) {
  // The inlet temperature as the property service returns it, for the source at the pinch.
  double state[7] = {0.0, kPressure_kPa / 1000.0, kHWater105_kJkg, 0, 0, 0, 0};
  ASSERT_EQ(vornax::steam::evaluate(23, state), vornax::steam::Status::Ok);
  const double tWater = state[0];
  ASSERT_EQ(tWater + kPinch - tWater, kPinch);
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = addGenerator(kernel, 1.0);
  const auto producing = generatorInputs(550.0, 3e5, 1e4);
  // Input 3 (20 °C) is not the inlet state: the off state reports the state the property service
  // returns for the inlet, which it evaluates before the flow test.
  const struct {
    const char* name;
    std::vector<double> inputs;
  } cases[] = {
      {"no steam flow", generatorInputs(550.0, 3e5, 0.0, kHDesired_kJkg, kHWater105_kJkg, 20.0)},
      {"no source flow", generatorInputs(550.0, 0.0, 1e4, kHDesired_kJkg, kHWater105_kJkg, 20.0)},
      {"desired enthalpy below the inlet",
       generatorInputs(550.0, 3e5, 1e4, 400.0, kHWater105_kJkg, 20.0)},
      {"source only the pinch above the water",
       generatorInputs(tWater + kPinch, 3e5, 1e4, kHDesired_kJkg, kHWater105_kJkg, 20.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel.compute(unit, producing);
    ASSERT_GT(kernel.output(unit, 7), 0.0);
    kernel.compute(unit, c.inputs);
    ASSERT_FALSE(kernel.errorFound());
    expectClose(kernel.output(unit, 1), c.inputs[0], "source outlet");
    EXPECT_EQ(kernel.output(unit, 2), c.inputs[1]);
    EXPECT_EQ(kernel.output(unit, 3), tWater) << "the water temperature of the inlet state";
    EXPECT_EQ(kernel.output(unit, 4), c.inputs[3]);
    expectClose(kernel.output(unit, 5), kPressure_kPa, "pressure");
    expectClose(kernel.output(unit, 6), kHWater105_kJkg, "enthalpy");
    EXPECT_EQ(kernel.output(unit, 7), 0.0);
    EXPECT_TRUE(kernel.messages(unit).empty());
  }
}

TEST(Type636, EveryFailedPropertyCallLeavesTheOutputsAsTheyWere) {
  // The hot-end case: inlet, two saturation states, desired state, hot-end state.
  vornax::testing::expectEachFailedSteamCallKeepsTheOutputs(
      [](ScriptedKernel& kernel) {
        const int unit = addGenerator(kernel, 1.0);
        kernel.compute(unit, generatorInputs(550.0, 3e5, 1e4));
        return unit;
      },
      generatorInputs(405.0, 2e6, 1e4), 5);
  // The cold-end case of subcooled water: the cold-end state is the fifth.
  vornax::testing::expectEachFailedSteamCallKeepsTheOutputs(
      [](ScriptedKernel& kernel) {
        const int unit = addGenerator(kernel, 1.0);
        kernel.compute(unit, generatorInputs(550.0, 3e5, 1e4));
        return unit;
      },
      generatorInputs(250.0, 2e4, 1e4, 853.3874440024088), 5);
}

}  // namespace
