// Set-point liquid heat exchanger. The exchanger's search must land on the very operating point
// that stepping the two fractions by repeated addition of 0.0001 reaches; the stepping is kept
// here, written from the description of the equipment, and every output is compared bit for bit
// over a table of cases and a seeded sweep of random ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::Report;
using vornax::testing::ScriptedKernel;

struct Case {
  std::string name;
  double effectiveness, sourceHeat, loadHeat, loadFlowMax;
  double sourceInlet, sourceFlow, loadInlet, setPoint;
};

// Names the case in failure reports and test lists instead of printing its bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

using Outputs = std::array<double, 10>;

// The stepping as described, pass by pass. Returns false when it would take more than `maxPasses`.
bool literalStepping(const Case& c, Outputs& out, long maxPasses = 200'000'000) {
  const double ms = c.sourceFlow;
  if (!(ms > 0.0)) {
    out = {c.sourceInlet, 0.0, c.loadInlet, 0.0, c.sourceInlet, 0.0, c.sourceInlet, 0.0, 0.0, 0.0};
    return true;
  }
  if (!(c.sourceInlet > c.loadInlet && c.loadInlet < c.setPoint && c.sourceInlet > c.setPoint)) {
    out = {c.sourceInlet, ms, c.loadInlet, 0.0, c.sourceInlet, 0.0, c.sourceInlet, ms, 0.0, 0.0};
    return true;
  }
  double b = 0.0, r = 0.0, tso = 0.0, tsx = 0.0, tlo = 0.0, q = 0.0;
  for (long pass = 0;; ++pass) {
    if (pass > maxPasses) return false;
    const double cs = c.sourceHeat * ms * (1.0 - b);
    const double cl = c.loadHeat * c.loadFlowMax * (1.0 - r);
    const double cmin = cl < cs ? cl : cs;
    q = c.effectiveness * cmin * (c.sourceInlet - c.loadInlet);
    tso = c.sourceInlet - q / c.sourceHeat / ms;
    tsx = c.sourceInlet - q / c.sourceHeat / ms / (1.0 - b);
    tlo = c.loadInlet + q / c.loadHeat / c.loadFlowMax / (1.0 - r);
    const double d = std::max(0.01, 0.00014999999257270247 * q / c.loadHeat / c.loadFlowMax);
    if (tlo < c.setPoint && r < 0.9999) {
      r = r + 0.0001;
    } else if (tlo > c.setPoint + d && r < 0.9999) {
      r = 0.0;
      b = b + 0.0001;
    } else {
      break;
    }
  }
  if (r > 0.9999) {
    r = 1.0;
    tso = c.sourceInlet;
    tlo = c.loadInlet;
    b = 0.0;
    q = 0.0;
  }
  out = {tso, ms, tlo, c.loadFlowMax * (1.0 - r), c.sourceInlet, ms * b, tsx, ms * (1.0 - b), b, q};
  return true;
}

Outputs computed(const Case& c) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(627, {c.effectiveness, c.sourceHeat, c.loadHeat, c.loadFlowMax});
  const std::vector<double> inputs = {c.sourceInlet, c.sourceFlow, c.loadInlet, 0.0, c.setPoint};
  kernel.initialize(unit, inputs);
  kernel.compute(unit, inputs);
  EXPECT_FALSE(kernel.errorFound());
  Outputs out{};
  for (int i = 0; i < 10; ++i) out[i] = kernel.output(unit, i + 1);
  return out;
}

// Equal to the last bit (and NaN where NaN).
void expectIdentical(const Outputs& expected, const Outputs& actual, const std::string& name) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(expected[i]), std::bit_cast<std::uint64_t>(actual[i]))
        << name << ", output " << i + 1 << ": stepping " << expected[i] << ", search " << actual[i];
  }
}

class Type627Stepping : public ::testing::TestWithParam<Case> {};

TEST_P(Type627Stepping, ReachesThePointOfTheLiteralStepping) {
  const Case& c = GetParam();
  Outputs expected{};
  ASSERT_TRUE(literalStepping(c, expected));
  expectIdentical(expected, computed(c), c.name);
}

// Water both sides (4.19 kJ/(kg K)) unless a case needs otherwise.
INSTANTIATE_TEST_SUITE_P(
    Cases, Type627Stepping,
    ::testing::Values(
        // The full load flow would leave at 76 °C: the bypass opens, r stays 0.
        Case{"FullLoadOvershootsBypassOpens", 0.8, 4.19, 4.19, 1000, 90, 2000, 20, 60},
        // A weak source: the load flow falls until the outlet reaches 60 °C.
        Case{"WeakSourceLoadFlowFalls", 0.8, 4.19, 4.19, 1000, 90, 500, 20, 60},
        // A large lift: the steps of r near 1 overshoot by more than d, so b steps as well.
        Case{"LargeLiftStepsBoth", 0.9, 4.19, 4.19, 1000, 200, 300, 10, 180},
        Case{"LargeLiftOtherFluids", 0.95, 2.1, 3.6, 5000, 250, 900, 15, 230},
        // No heat passes: every step of r is taken and no load flow reaches the set point.
        Case{"ZeroEffectivenessHasNoSolution", 0.0, 4.19, 4.19, 1000, 90, 2000, 20, 60},
        // The set point above what the load can reach at any flow.
        Case{"SetPointOutOfReach", 0.3, 4.19, 4.19, 1000, 90, 2000, 20, 85},
        // The load's plateau T_li + ε (T_si − T_li) is the set point itself: rounding decides.
        Case{"PlateauAtTheSetPointStrongSource", 0.5, 4.19, 4.19, 1000, 80, 5000, 20, 50},
        Case{"PlateauAtTheSetPointReachedByFalling", 0.5, 4.19, 4.19, 2000, 80, 1000, 20, 50},
        Case{"PlateauJustAboveTheSetPoint", 0.5, 4.19, 4.19, 1000, 80, 5000, 20, 49.995},
        Case{"PlateauJustBelowTheSetPoint", 0.5, 4.19, 4.19, 1000, 80, 5000, 20, 50.005},
        // The set point one unit in the last place above the full load flow's outlet, which
        // rounds 7e-15 K below the plateau: the first step of r falls short, the second meets it.
        Case{"SetPointBetweenTheFullFlowOutletAndThePlateau", 0.382, 4.19, 4.19, 2674, 110, 5348,
             35, 63.649999999999999},
        // Near-resonant cases: the step of r reached moves almost in step with b, so the
        // stepping passes some 10^4 bypass steps (about 10^8 points) before it ends without a
        // solution.
        Case{"ResonantLargeLift", 0.98235254237571923, 1.661449720668303, 2.6953228302997014,
             1011.5502404983937, 297.62942409989512, 46.692380804547177, 56.608725464277697,
             211.55686764750811},
        Case{"ResonantSmallSource", 0.93164902823224049, 3.942228277740953, 2.4754588939672706,
             66.472400937960359, 172.41643319838391, 0.044888038268641205, 40.437136801716207,
             151.89625506290002},
        // The set point where the tolerance's factor matters in its last bits: with the
        // single-precision 1.5E-4 the bypass takes one step (b = 0.0001, Q = 716,418.35 kJ/h);
        // with the double 0.00015 it would take none (Q = 716,490).
        Case{"ToleranceFactorOfSinglePrecision", 0.9, 4.19, 4.19, 1000, 200, 1000, 10,
             180.974350000635},
        // A source 10^17 times the load: the full load flow overshoots at every bypass step
        // below 1, and the stepping runs to the end of b without a solution.
        Case{"SourceManyOrdersBeyondTheLoad", 0.8, 4.19, 4.19, 1, 90, 1e17, 20, 60},
        // Near-resonant cases whose stepping stops, after hundreds of bypass steps, with the
        // load outlet exactly at the set point: the step of r reached is c J itself, the edge
        // of the band the search's model of the runs keeps.
        Case{"StopsExactlyAtTheSetPointA", 0.53387387241671969, 2.8779061249411684,
             3.2367157779237745, 1350.7580661272871, 631.63483367886681, 355.425501724404,
             32.174106166251264, 181.94120880198994},
        Case{"StopsExactlyAtTheSetPointB", 0.64281345550188229, 3.6037813877116376,
             4.8158186013070283, 3275.730939957863, 479.02002854189345, 818.29602583929147,
             64.412576345767008, 263.7168856494535},
        Case{"StopsExactlyAtTheSetPointC", 0.70308534982515081, 2.7172074802970205,
             2.2735523162007865, 3803.0413409826861, 485.14532900987928, 453.34266653851518,
             52.564263551728779, 269.3294507522549},
        Case{"StopsExactlyAtTheSetPointD", 0.51147290923752631, 3.6770341382926048,
             1.9690611728175447, 3402.465503792926, 703.8968949037012, 364.49704633562237,
             17.460844002600481, 228.27537571642148},
        Case{"StopsExactlyAtTheSetPointE", 0.5749616650690903, 4.5787655021555613,
             4.9225449140057442, 3792.0673437154273, 425.79834854946608, 565.89155819271252,
             14.943581100742909, 179.12975701389485},
        Case{"StopsExactlyAtTheSetPointF", 0.9246618345743256, 1.8475212956691407,
             2.3799720345498629, 154.07381149812676, 452.68371799821489, 45.95727903312762,
             11.199492986466858, 200.30712135975827},
        // The load outlet exactly at T_set + d at the step of r the stepping stops on.
        Case{"LoadOutletExactlyAtTheTopOfTheBand", 0.8, 4.19, 4.19, 1000, 90, 50, 20,
             60.047224606531479},
        // A brine below 0 °C heated by a strong source: the bypass opens, r stays 0.
        Case{"BrineBelowZero", 0.8, 3.5, 3.5, 1000, 10, 3000, -30, -20},
        // Capacity rates equal at r = 0.
        Case{"EqualCapacityRates", 0.7, 4.19, 4.19, 1000, 95, 1000, 25, 70},
        // Idle: source not above the load, load already at the set point, source not above it,
        // and no source flow.
        Case{"SourceColderThanLoad", 0.8, 4.19, 4.19, 1000, 15, 2000, 20, 60},
        Case{"LoadAtTheSetPoint", 0.8, 4.19, 4.19, 1000, 90, 2000, 60, 60},
        Case{"SourceAtTheSetPoint", 0.8, 4.19, 4.19, 1000, 60, 2000, 20, 60},
        Case{"NoSourceFlow", 0.8, 4.19, 4.19, 1000, 90, 0, 20, 60}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Type627Sweep, RandomCasesMatchTheLiteralStepping) {
  std::mt19937_64 random(627);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int compared = 0;
  for (int i = 0; i < 300; ++i) {
    Case c;
    c.name = "random case " + std::to_string(i);
    c.effectiveness = unit(random);
    c.sourceHeat = 1.0 + 4.0 * unit(random);
    c.loadHeat = 1.0 + 4.0 * unit(random);
    c.loadFlowMax = 100.0 + 10000.0 * unit(random);
    c.loadInlet = 5.0 + 60.0 * unit(random);
    c.sourceInlet = c.loadInlet + 200.0 * unit(random);
    c.setPoint = c.loadInlet + (c.sourceInlet - c.loadInlet) * unit(random);
    c.sourceFlow = c.loadFlowMax * c.loadHeat / c.sourceHeat * 3.0 * unit(random);
    Outputs expected{};
    if (!literalStepping(c, expected, 2'000'000)) continue;
    expectIdentical(expected, computed(c), c.name);
    ++compared;
  }
  EXPECT_GT(compared, 250);
}

// Where the load has the smaller capacity rate its outlet is T_li + ε (T_si − T_li) whatever the
// load flow, up to rounding; with the set point from 1 to 3000 units in the last place from that
// value (or from the outlet at full load flow) the rounding of each pass decides where the
// stepping stops, or that it never does.
TEST(Type627Sweep, SetPointsWithinRoundingOfTheLoadsPlateau) {
  std::mt19937_64 random(6270);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 160; ++i) {
    Case c;
    c.name = "plateau case " + std::to_string(i);
    c.effectiveness = 0.2 + 0.75 * unit(random);
    c.sourceHeat = 1.0 + 4.0 * unit(random);
    c.loadHeat = 1.0 + 4.0 * unit(random);
    c.loadFlowMax = 100.0 + 5000.0 * unit(random);
    c.loadInlet = 5.0 + 60.0 * unit(random);
    c.sourceInlet = c.loadInlet + 5.0 + 150.0 * unit(random);
    // From a source a third of the load's rate (the plateau reached as the load flow falls) to
    // three times it.
    c.sourceFlow = c.loadFlowMax * c.loadHeat / c.sourceHeat * (0.3 + 2.7 * unit(random));
    const double fullFlowHeat = c.effectiveness *
                                std::min(c.sourceHeat * c.sourceFlow, c.loadHeat * c.loadFlowMax) *
                                (c.sourceInlet - c.loadInlet);
    double setPoint = i % 2 == 0 ? c.loadInlet + c.effectiveness * (c.sourceInlet - c.loadInlet)
                                 : c.loadInlet + fullFlowHeat / c.loadHeat / c.loadFlowMax;
    const int offset = static_cast<int>(std::pow(3000.0, unit(random)));
    const double direction = unit(random) < 0.5 ? -1e9 : 1e9;
    for (int n = 0; n < offset; ++n) setPoint = std::nextafter(setPoint, direction);
    c.setPoint = setPoint;
    Outputs expected{};
    ASSERT_TRUE(literalStepping(c, expected, 50'000'000)) << c.name;
    expectIdentical(expected, computed(c), c.name);
  }
}

// Near resonance the step of r reached moves almost in step with b, and the stepping passes
// thousands of bypass steps before it stops. The source is the smaller rate and its rise of the
// load outlet at full flow, X, lies a little below a fraction 1/q of the lift T_set − T_li: with
// a lift above 120 K the tolerance band holds no step of r for most bypass steps, and the drift
// of X below 1/q decides after how many (up to about 2000) a step of r first falls in it. The
// load's plateau T_li + ε (T_si − T_li) lies 20 % to 120 % of the lift above the set point, or,
// with `plateauAtTheBand`, within 1e-9 relative above T_set + d, the least at which the full
// load flow can overshoot.
Case nearResonantCase(std::mt19937_64& random, int i, bool plateauAtTheBand) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Case c;
  c.name = "near-resonant case " + std::to_string(i);
  c.effectiveness = 0.5 + 0.5 * unit(random);
  c.sourceHeat = 1.0 + 4.0 * unit(random);
  c.loadHeat = 1.0 + 4.0 * unit(random);
  c.loadFlowMax = 100.0 + 5000.0 * unit(random);
  c.loadInlet = 5.0 + 60.0 * unit(random);
  const double lift = 120.0 + 130.0 * unit(random);
  c.setPoint = c.loadInlet + lift;
  const double ratio = (1.0 - 1e-4 * std::pow(30.0, unit(random))) / (2 + i % 4);
  const double rise = ratio * lift;                                   // X
  const double band = std::max(0.01, 0.00014999999257270247 * rise);  // d at full flow
  const double plateauRise =
      plateauAtTheBand ? (lift + band) * (1.0 + 1e-9 * unit(random)) : lift * (1.2 + unit(random));
  c.sourceInlet = c.loadInlet + plateauRise / c.effectiveness;
  c.sourceFlow = rise * c.loadHeat * c.loadFlowMax /
                 (c.effectiveness * c.sourceHeat * (c.sourceInlet - c.loadInlet));
  return c;
}

TEST(Type627Sweep, NearResonantCasesMatchTheLiteralStepping) {
  std::mt19937_64 random(62700);
  int compared = 0;
  for (int i = 0; i < 80; ++i) {
    const Case c = nearResonantCase(random, i, i >= 60);
    Outputs expected{};
    if (!literalStepping(c, expected, 20'000'000)) continue;
    expectIdentical(expected, computed(c), c.name);
    ++compared;
  }
  EXPECT_GE(compared, 70);
}

TEST(Type627, DeclaresItsInterfaceAndStartsIdle) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(627, {0.8, 4.19, 4.19, 1000});
  kernel.initialize(unit, {90, 2000, 20, 0, 60});
  const auto& d = kernel.declarations(unit);
  EXPECT_EQ(d.parameters, 4);
  EXPECT_EQ(d.inputs, 5);
  EXPECT_EQ(d.outputs, 10);
  EXPECT_EQ(d.staticValues, 0);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"TE1", "MF1", "TE1", "MF1", "TE1"}));
  EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"TE1", "MF1", "TE1", "MF1", "TE1", "MF1",
                                                     "TE1", "MF1", "DM1", "PW1"}));
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{90, 0, 20, 0, 90, 0, 90, 0, 0, 0}));
}

TEST(Type627, AFallingLoadFlowMeetsTheSetPointWithinTheStep) {
  // Hand calculation: with the source the smaller capacity rate, T_lo = T_li + ε C_s ΔT / C_L,
  // so the set point needs 1 − r = ε c_s m_s (T_si − T_li) / (c_L m_L,max (T_set − T_li))
  // = 0.8 × 500 × 70 / (1000 × 40) = 0.7; the stepping stops at the first r at or past it.
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(627, {0.8, 4.19, 4.19, 1000});
  kernel.initialize(unit, {90, 500, 20, 0, 60});
  kernel.compute(unit, {90, 500, 20, 0, 60});
  EXPECT_NEAR(kernel.output(unit, 4), 700.0, 0.1);
  EXPECT_GE(kernel.output(unit, 3), 60.0);
  EXPECT_LE(kernel.output(unit, 3), 60.01);
  EXPECT_EQ(kernel.output(unit, 9), 0.0);
  const double q = 0.8 * 4.19 * 500 * 70;
  EXPECT_NEAR(kernel.output(unit, 10), q, 1e-9 * q);
  // Energy: the source gives what the load takes.
  EXPECT_NEAR(4.19 * 500 * (90 - kernel.output(unit, 1)), q, 1e-9 * q);
}

TEST(Type627, IdleAfterAHeatingCallResetsEveryOutput) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(627, {0.8, 4.19, 4.19, 1000});
  kernel.initialize(unit, {90, 2000, 20, 0, 60});
  kernel.compute(unit, {90, 2000, 20, 0, 60});
  ASSERT_GT(kernel.output(unit, 9), 0.0);
  kernel.compute(unit, {90, 2000, 70, 0, 60});  // load inlet above the set point
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{90, 2000, 70, 0, 90, 0, 90, 2000, 0, 0}));
  kernel.compute(unit, {90, 2000, 20, 0, 60});
  kernel.compute(unit, {90, 0, 20, 0, 60});  // no source flow
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{90, 0, 20, 0, 90, 0, 90, 0, 0, 0}));
}

TEST(Type627, ReportsBadParametersAndInputs) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int low = kernel.addUnit(627, {-0.1, 0, 0, 0});
  kernel.initialize(low, {90, 0, 20, 0, 60});
  const int high = kernel.addUnit(627, {1.1, 4.19, 4.19, 1000});
  kernel.initialize(high, {90, 0, 20, 0, 60});
  EXPECT_EQ(kernel.texts(low), (std::vector<std::string>{
                                   "The effectiveness cannot be less than 0.",
                                   "The specific heat of the source fluid must be greater than 0.",
                                   "The specific heat of the load fluid must be greater than 0.",
                                   "The maximum load flow rate must be greater than 0."}));
  EXPECT_EQ(kernel.texts(high),
            (std::vector<std::string>{"The effectiveness cannot be more than 1."}));
  // Exactly 0 and exactly 1 are accepted.
  for (double e : {0.0, 1.0}) {
    ScriptedKernel fresh(VORNAX_COMPONENT_LIBRARY);
    fresh.initialize(fresh.addUnit(627, {e, 4.19, 4.19, 1000}), {90, 0, 20, 0, 60});
    EXPECT_FALSE(fresh.errorFound()) << e;
  }

  ScriptedKernel k(VORNAX_COMPONENT_LIBRARY);
  const int unit = k.addUnit(627, {0.8, 4.19, 4.19, 1000});
  k.initialize(unit, {90, 2000, 20, 0, 60});
  k.compute(unit, {90, 2000, 20, 0, 60});
  const auto before = k.outputs(unit);
  k.compute(unit, {90, -1, 20, -1, 60});
  const auto reports = k.reports(unit);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].kind, Report::Kind::BadInput);
  EXPECT_EQ(reports[0].index, 2);
  EXPECT_EQ(reports[0].text, "The source flow rate is negative.");
  EXPECT_EQ(reports[1].index, 4);
  EXPECT_EQ(reports[1].text, "The load flow rate is negative.");
  EXPECT_EQ(k.outputs(unit), before);
}

}  // namespace
