// Liquid heat exchanger with temperature limits. Expected bypass fractions are worked by hand
// from the ε-NTU form: with the source the smaller capacity rate, T_lo = T_li + ε ΔT (1 − b) and
// the mixed source outlet T_so = T_si − ε ΔT (1 − b). The two bisections are also kept here as
// described for the equipment, and the component must land on their very point, bit for bit.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::testing::ScriptedKernel;

constexpr double kCp = 4.19;
constexpr double kLimit_K = 0.01;  // the bisections stop within this of the limit
constexpr double kTolEnergy = 1e-9;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Limits {
  std::string name;
  double sourceFlow, loadMax, sourceMin;
  double bypass;  // expected fraction, by hand
};

// Names the case in failure reports and test lists instead of printing its bytes.
void PrintTo(const Limits& c, std::ostream* out) {
  *out << c.name;
}

class Type626Limits : public ::testing::TestWithParam<Limits> {};

TEST_P(Type626Limits, BypassMeetsTheLimitsAndBalancesEnergy) {
  const Limits& c = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(626, {0.6, kCp, kCp});
  const std::vector<double> inputs = {80, c.sourceFlow, 20, 1000, c.loadMax, c.sourceMin};
  kernel.initialize(unit, inputs);
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound());
  const double b = kernel.output(unit, 9);
  const double tso = kernel.output(unit, 1), tlo = kernel.output(unit, 3);
  const double tsx = kernel.output(unit, 7), q = kernel.output(unit, 10);
  // Within the bisection's tolerance of the hand value: |Δb| ≤ 0.01 K / (dT/db).
  EXPECT_NEAR(b, c.bypass, 5e-4) << c.name;
  EXPECT_LE(tlo, c.loadMax + kLimit_K);
  EXPECT_GE(tso, c.sourceMin - kLimit_K);
  EXPECT_NEAR(q, kCp * 1000 * (tlo - 20), kTolEnergy * q);
  EXPECT_NEAR(q, kCp * c.sourceFlow * (80 - tso), kTolEnergy * q);
  EXPECT_NEAR(tso, b * 80 + (1 - b) * tsx, 1e-9);
  EXPECT_EQ(kernel.output(unit, 6), c.sourceFlow * b);
  EXPECT_EQ(kernel.output(unit, 8), c.sourceFlow * (1 - b));
  EXPECT_EQ(kernel.output(unit, 5), 80.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Type626Limits,
    ::testing::Values(
        // ε ΔT = 36 K: unlimited the load leaves at 56 °C, the source at 44 °C.
        Limits{"NoLimitActs", 1000, 90, 10, 0.0},
        Limits{"LoadLimit", 1000, 50, 10, 1.0 / 6.0},            // 36 (1 − b) = 30
        Limits{"SourceLimit", 1000, 90, 56, 1.0 / 3.0},          // 36 (1 − b) = 24
        Limits{"LoadThenSourceLimit", 1000, 50, 56, 1.0 / 3.0},  // the second opens it further
        Limits{"SourceLimitAlreadyMet", 1000, 50, 45, 1.0 / 6.0},
        // A source three times the load: the load has the smaller rate until b = 2/3, then
        // T_lo = 20 + 108 (1 − b) = 50.
        Limits{"StrongSourceLoadLimit", 3000, 50, 10, 1.0 - 30.0 / 108.0}),
    [](const ::testing::TestParamInfo<Limits>& info) { return info.param.name; });

struct Exchanger {
  double effectiveness, sourceHeat, loadHeat;
  double sourceInlet, sourceFlow, loadInlet, loadFlow, loadMax, sourceMin;
};

// T_so, T_lo, T_sx, Q and b at one bypass fraction.
struct Point {
  double sourceOutlet, loadOutlet, exchangerOutlet, heat, bypass;
};

Point evaluate(const Exchanger& x, double b) {
  const double cs = x.sourceHeat * x.sourceFlow * (1.0 - b);
  const double cl = x.loadHeat * x.loadFlow;
  Point p{};
  p.bypass = b;
  p.heat = x.effectiveness * (cl < cs ? cl : cs) * (x.sourceInlet - x.loadInlet);
  p.exchangerOutlet = cs > 0.0 ? x.sourceInlet - p.heat / cs : x.sourceInlet;
  p.sourceOutlet = b * x.sourceInlet + (1.0 - b) * p.exchangerOutlet;
  p.loadOutlet = x.loadInlet + p.heat / cl;
  return p;
}

// Halves [lo, 1] until the miss is within 0.01 K, at most 100 times; a positive miss closes the
// bypass. Counts the bisections that ran out of halvings.
template <class Miss>
Point bisect(const Exchanger& x, double lo, Miss miss, int& unconverged) {
  double hi = 1.0;
  Point p{};
  for (int pass = 0; pass < 100; ++pass) {
    p = evaluate(x, (lo + hi) / 2.0);
    const double m = miss(p);
    if (std::fabs(m) <= 0.01) return p;
    (m > 0.0 ? hi : lo) = p.bypass;
  }
  ++unconverged;
  return p;
}

// The load limit first, from b = 0; then the source limit, from the fraction the load limit left.
Point referenceBisections(const Exchanger& x, int& unconverged, bool& both) {
  Point p = evaluate(x, 0.0);
  const bool loadActs = p.loadOutlet > x.loadMax;
  if (loadActs) {
    p = bisect(
        x, 0.0, [&](const Point& q) { return x.loadMax - q.loadOutlet; }, unconverged);
  }
  both = false;
  if (p.sourceOutlet < x.sourceMin) {
    both = loadActs;
    p = bisect(
        x, p.bypass, [&](const Point& q) { return q.sourceOutlet - x.sourceMin; }, unconverged);
  }
  return p;
}

void expectSameBits(double expected, double actual, const char* what, int i) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(expected), std::bit_cast<std::uint64_t>(actual))
      << "case " << i << ", " << what << ": bisections " << expected << ", component " << actual;
}

// Random exchangers whose limits fall on either side of the unlimited outlets, both flows given
// and either one the smaller capacity rate.
TEST(Type626Bisections, RandomCasesLandOnTheBisectionsPoint) {
  std::mt19937_64 random(626);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int bothActed = 0;
  for (int i = 0; i < 600; ++i) {
    Exchanger x{};
    x.effectiveness = 0.05 + 0.95 * unit(random);
    x.sourceHeat = 1.0 + 4.0 * unit(random);
    x.loadHeat = 1.0 + 4.0 * unit(random);
    x.loadFlow = 100.0 + 5000.0 * unit(random);
    x.sourceFlow = x.loadFlow * x.loadHeat / x.sourceHeat * 3.0 * unit(random) + 1.0;
    x.loadInlet = 5.0 + 60.0 * unit(random);
    x.sourceInlet = x.loadInlet + 1.0 + 150.0 * unit(random);
    const Point open = evaluate(x, 0.0);
    // Limits mostly inside the unlimited swing, so that both bisections act in many cases.
    x.loadMax = x.loadInlet + (open.loadOutlet - x.loadInlet) * 1.2 * unit(random) + 1e-3;
    x.sourceMin = x.sourceInlet - (x.sourceInlet - open.sourceOutlet) * 1.2 * unit(random) - 1e-3;

    int unconverged = 0;
    bool both = false;
    const Point expected = referenceBisections(x, unconverged, both);
    bothActed += both ? 1 : 0;

    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int u = kernel.addUnit(626, {x.effectiveness, x.sourceHeat, x.loadHeat});
    const std::vector<double> inputs = {x.sourceInlet, x.sourceFlow, x.loadInlet,
                                        x.loadFlow,    x.loadMax,    x.sourceMin};
    kernel.initialize(u, inputs);
    kernel.compute(u, inputs);
    ASSERT_FALSE(kernel.errorFound()) << "case " << i;
    EXPECT_EQ(kernel.messages(u).size(), static_cast<std::size_t>(unconverged)) << "case " << i;
    expectSameBits(expected.sourceOutlet, kernel.output(u, 1), "source outlet", i);
    expectSameBits(expected.loadOutlet, kernel.output(u, 3), "load outlet", i);
    expectSameBits(expected.exchangerOutlet, kernel.output(u, 7), "exchanger outlet", i);
    expectSameBits(expected.bypass, kernel.output(u, 9), "bypass fraction", i);
    expectSameBits(expected.heat, kernel.output(u, 10), "heat", i);
  }
  // The sweep reaches the source bisection after the load one often enough to tell where the
  // second starts.
  EXPECT_GT(bothActed, 100);
}

TEST(Type626, IdleCasesAfterABypassCallResetTheOutputs) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(626, {0.6, kCp, kCp});
  const std::vector<double> working = {80, 1000, 20, 1000, 50, 56};
  kernel.initialize(unit, working);
  struct Idle {
    std::vector<double> inputs;
    double sourceFlow, loadFlow;
  };
  const Idle cases[] = {
      {{80, 0, 20, 1000, 50, 56}, 0, 1000},        // no source flow
      {{80, kNaN, 20, 1000, 50, 56}, 0, 1000},     // a source flow that is not a number
      {{80, 1000, 20, 0, 50, 56}, 1000, 0},        // no load flow
      {{20, 1000, 20, 1000, 50, 10}, 1000, 1000},  // source not above the load
      {{56, 1000, 20, 1000, 50, 56}, 1000, 1000},  // source not above its minimum
      {{80, 1000, 50, 1000, 50, 10}, 1000, 1000},  // load already at its maximum
  };
  for (const Idle& c : cases) {
    kernel.compute(unit, working);
    ASSERT_GT(kernel.output(unit, 9), 0.0);
    kernel.compute(unit, c.inputs);
    const double tsi = c.inputs[0], tli = c.inputs[2];
    EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{tsi, c.sourceFlow, tli, c.loadFlow, tsi, 0,
                                                         tsi, c.sourceFlow, 0, 0}));
  }
}

// The boundaries of the two tests that start a bisection and the one that ends it, in figures
// that are exact in binary: ε 0.5, c 4 on both sides and equal flows of 1000 kg/h, so that
// T_lo = T_li + ε ΔT (1 − b) and T_so = T_si − ε ΔT (1 − b) come out exactly.
TEST(Type626, LimitsMetExactlyAndAMissOfExactly0_01KEndTheSearch) {
  struct Boundary {
    const char* name;
    std::vector<double> inputs;  // T_si, m_s, T_li, m_l, T_lmax, T_smin
    double bypass;
  };
  const Boundary cases[] = {
      // Unlimited: T_lo = 50 and T_so = 50. A limit met exactly does not open the bypass.
      {"load outlet exactly at its maximum", {80, 1000, 20, 1000, 50, 10}, 0.0},
      {"source outlet exactly at its minimum", {80, 1000, 20, 1000, 90, 50}, 0.0},
      // ΔT = 120 K: the first halving, b = 0.5, gives T_lo = 0 (or T_so = 0) exactly, 0.01 K
      // from the limit, which ends the search there.
      {"load outlet 0.01 K below its maximum", {90, 1000, -30, 1000, 0.01, -50}, 0.5},
      {"source outlet 0.01 K above its minimum", {30, 1000, -90, 1000, 100, -0.01}, 0.5},
  };
  for (const Boundary& c : cases) {
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = kernel.addUnit(626, {0.5, 4.0, 4.0});
    kernel.initialize(unit, c.inputs);
    kernel.compute(unit, c.inputs);
    EXPECT_EQ(kernel.output(unit, 9), c.bypass) << c.name;
  }
}

TEST(Type626, AnUnreachableLimitStopsTheBisectionWithAWarning) {
  // A source 10^18 times the load keeps the load outlet at 100 °C for every bypass fraction that
  // leaves any source in the exchanger: the bisection cannot reach 50 °C.
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(626, {1.0, 1.0, 1.0});
  const std::vector<double> inputs = {100, 1e18, 0, 1, 50, -10};
  kernel.initialize(unit, inputs);
  kernel.compute(unit, inputs);
  EXPECT_FALSE(kernel.errorFound());
  const auto messages = kernel.messages(unit);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].severity, "WARNING");
  EXPECT_NE(messages[0].text.find("100 bisection steps"), std::string::npos);
  for (double v : kernel.outputs(unit)) EXPECT_TRUE(std::isfinite(v));
}

TEST(Type626, ReportsBadParametersAndInputs) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(626, {1.5, 0, -1});
  kernel.initialize(unit, {80, 0, 20, 0, 50, 10});
  EXPECT_EQ(
      kernel.texts(unit),
      (std::vector<std::string>{"The effectiveness cannot be more than 1.",
                                "The specific heat of the source fluid must be greater than 0.",
                                "The specific heat of the load fluid must be greater than 0."}));
  EXPECT_EQ(kernel.outputs(unit), (std::vector<double>{80, 0, 20, 0, 80, 0, 80, 0, 0, 0}));
  kernel.clearErrors();
  const int other = kernel.addUnit(626, {-0.5, kCp, kCp});
  kernel.initialize(other, {80, 0, 20, 0, 50, 10});
  EXPECT_EQ(kernel.texts(other),
            (std::vector<std::string>{"The effectiveness cannot be less than 0."}));
  kernel.clearErrors();
  const int good = kernel.addUnit(626, {0.6, kCp, kCp});
  kernel.initialize(good, {80, 0, 20, 0, 50, 10});
  kernel.compute(good, {80, -1, 20, -2, 50, 10});
  const auto reports = kernel.reports(good);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].index, 2);
  EXPECT_EQ(reports[0].text, "The source flow rate is negative.");
  EXPECT_EQ(reports[1].index, 4);
  EXPECT_EQ(reports[1].text, "The load flow rate is negative.");
}

}  // namespace
