// The exergy account: stream exergies against hand values, the closure of the plant's account at
// every step of the Rankine and regenerative examples, and the second-law warning on either side
// of rounding. Hand values: liquid m c_p (T - T0 - T0 ln(T/T0)); heat Q (1 - T0/T).
#include "kernel/sim/exergy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/platform.h"
#include "kernel/sim/simulation.h"

namespace {

using vornax::sim::DeadState;
using vornax::sim::StreamKind;

// Relative to the fuel exergy of the step; the rate tolerance below it is absolute, in kJ/h.
constexpr double kTolClosure = 1e-9;
constexpr double kTolRate_kJh = 1e-9;
// Fills the stream slots that carry no value, so a result that wrongly used one would turn NaN and
// fail its comparison.
const double kNaN = std::nan("");

// Built on the first call and then shared by the tests that load a model.
const vornax::ComponentLibrary& library() {
  static vornax::ComponentLibrary lib(VORNAX_COMPONENT_LIBRARY);
  return lib;
}

TEST(StreamExergy, LiquidHeatAndPowerAgreeWithHandValues) {
  const DeadState dead{15.0, 101.325};
  const std::array<std::string, 4> codes{"TE1", "MF1", "DM1", ""};
  // 1000 kg/h of a liquid at 80 °C with c_p 4.0: 4000 (353.15 - 288.15 - 288.15 ln(353.15/288.15)).
  const auto liquid =
      vornax::sim::streamRates(StreamKind::Liquid, {80, 1000, 4.0, kNaN}, codes, dead);
  EXPECT_NEAR(liquid.energy, 4000.0 * 65.0, kTolRate_kJh);
  // About 25,500 kJ/h, a tenth of the 260,000 kJ/h of energy: heat this close to the dead state is
  // worth little work.
  EXPECT_NEAR(liquid.exergy, 4000.0 * (65.0 - 288.15 * std::log(353.15 / 288.15)), 1e-6);
  // Water below the dead state still carries exergy (it can cool).
  EXPECT_GT(vornax::sim::streamRates(StreamKind::Liquid, {5, 1000, kNaN, kNaN}, codes, dead).exergy,
            0.0);
  const auto heat = vornax::sim::streamRates(StreamKind::Heat, {1e6, 200, kNaN, kNaN}, codes, dead);
  // The factor is 1 - 288.15/473.15 = 0.391, so 1e6 kJ/h at 200 °C carries about 391,000 kJ/h.
  EXPECT_NEAR(heat.exergy, 1e6 * (1 - 288.15 / 473.15), 1e-6);
  // Heat with no known temperature counts as zero exergy, not NaN, which would spread through
  // every sum it entered.
  EXPECT_EQ(vornax::sim::streamRates(StreamKind::Heat, {1e6, kNaN, kNaN, kNaN}, codes, dead).exergy,
            0.0);
  EXPECT_EQ(
      vornax::sim::streamRates(StreamKind::Power, {5e5, kNaN, kNaN, kNaN}, codes, dead).exergy,
      5e5);
}

TEST(StreamExergy, MoistAirAtTheDeadStateHasNoneAndPressureInAtmospheresIsConverted) {
  const DeadState dead{15.0, 101.325};
  const std::array<std::string, 4> atm{"TE1", "DM1", "MF1", "PR4"};
  const std::array<std::string, 4> kPa{"TE1", "DM1", "MF1", "PR2"};
  EXPECT_NEAR(
      vornax::sim::streamRates(StreamKind::MoistAir, {15, 0.008, 1000, 1.0}, atm, dead).exergy, 0.0,
      1e-9);
  // At the dead-state temperature and zero humidity only the pressure term R T0 ln(p/p0) is left.
  // With p/p0 = 2 it gives about 57,300 kJ/h, and 2 atm = 202.65 kPa must give the same through
  // either unit code.
  const double inAtm =
      vornax::sim::streamRates(StreamKind::MoistAir, {15, 0.0, 1000, 2.0}, atm, dead).exergy;
  const double inKPa =
      vornax::sim::streamRates(StreamKind::MoistAir, {15, 0.0, 1000, 202.65}, kPa, dead).exergy;
  EXPECT_NEAR(inAtm, inKPa, 1e-9);
  EXPECT_NEAR(inAtm, 1000 * 0.287055 * 288.15 * std::log(2.0), 1e-6);
}

// Runs the example and forms the balance fuel = products + losses + destruction again from its
// parts at each step, so the account's own largestImbalance is not the sole evidence of closure.
void expectClosedAtEveryStep(const char* path) {
  const auto model = vornax::sim::loadModel(path, library());
  ASSERT_TRUE(model.simulation.deadState.has_value());
  const auto result = vornax::sim::run(model);
  ASSERT_TRUE(result.completed) << result.stopReason;
  const auto& e = result.exergy;
  ASSERT_TRUE(e.computed);
  ASSERT_EQ(e.times.size(), result.times.size());
  for (std::size_t k = 0; k < e.times.size(); ++k) {
    double destroyed = 0.0;
    // One entry per unit; they are summed because the balance holds for the plant as a whole.
    for (double d : e.destruction[k]) {
      ASSERT_TRUE(std::isfinite(d)) << "t = " << e.times[k];
      destroyed += d;
    }
    // Must hold before the next check, which divides by the fuel.
    ASSERT_GT(e.fuel[k], 0.0);
    EXPECT_LE(std::fabs(e.fuel[k] - e.products[k] - e.losses[k] - destroyed) / e.fuel[k],
              kTolClosure)
        << "t = " << e.times[k];
    EXPECT_GT(e.products[k], 0.0);
    EXPECT_LT(e.products[k], e.fuel[k]);
  }
  EXPECT_LE(e.largestImbalance, kTolClosure);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(e.negativeUnits.empty()) << e.negativeUnits.front();
  EXPECT_GT(e.efficiency(), 0.2);
  EXPECT_LT(e.efficiency(), 0.6);
  const std::string summary = vornax::sim::formatSummary(result, model);
  EXPECT_NE(summary.find("exergy efficiency"), std::string::npos) << summary;
}

TEST(ExergyAccount, TheRankineExampleClosesAtEveryStep) {
  expectClosedAtEveryStep(VORNAX_SOURCE_DIR "/examples/rankine/rankine.yaml");
}

TEST(ExergyAccount, TheRegenerativeExampleClosesAtEveryStep) {
  expectClosedAtEveryStep(VORNAX_SOURCE_DIR "/examples/regenerative/regenerative.yaml");
}

// One unit with a liquid in and a liquid out: the outlet carries more exergy than the inlet by a
// little less, then a little more, than the rounding the account allows.
struct OneUnit {
  vornax::sim::Model model;
  std::vector<vornax::sim::PlantStream> streams;
  OneUnit() {
    // The relative limit that the two excesses of the test below straddle.
    model.simulation.tolerance = 1e-3;
    model.simulation.deadState = DeadState{};
    vornax::sim::UnitModel unit;
    unit.name = "heater";
    unit.type = 682;
    model.units.push_back(unit);
    // The inlet comes first, and the rates handed to add() follow this order.
    for (bool inlet : {true, false}) {
      vornax::sim::PlantStream s;
      // An index into model.units; the warning text counts from one and says "unit 1".
      s.unit = 0;
      s.name = inlet ? "inlet" : "outlet";
      s.kind = StreamKind::Liquid;
      s.inlet = inlet;
      streams.push_back(s);
    }
  }
};

TEST(ExergyAccount, NegativeDestructionBeyondRoundingIsAWarningNamingTheUnit) {
  for (const double excess : {0.9e-3, 1.1e-3}) {
    SCOPED_TRACE(excess);
    OneUnit plant;
    vornax::sim::ExergyAccount account(plant.model, plant.streams, 1.0, true);
    std::vector<std::string> warnings;
    account.onWarning = [&](const std::string& text) { warnings.push_back(text); };
    // With an excess of 1.1e-3 the outlet carries 1001.1 against 1000, a destruction of -1.1 where
    // 1.0 is allowed; 0.9e-3 gives -0.9 and stays silent.
    account.add(0.0, {1000.0, 1000.0 * (1.0 + excess)});
    account.add(1.0, {1000.0, 1000.0 * (1.0 + excess)});  // warned once only
    const auto result = account.take();
    if (excess < 1e-3) {
      EXPECT_TRUE(warnings.empty());
      EXPECT_TRUE(result.negativeUnits.empty());
    } else {
      ASSERT_EQ(warnings.size(), 1u);
      EXPECT_NE(warnings[0].find("unit 1 'heater' (type 682)"), std::string::npos) << warnings[0];
      EXPECT_NE(warnings[0].find("at t = 0 h"), std::string::npos) << warnings[0];
      EXPECT_EQ(result.negativeUnits, std::vector<std::string>{"heater"});
    }
    // Two samples of -1.1 one hour apart total -1.1, not -2.2: the total is taken over time, not
    // over samples. The negative value is kept as it is, even when it is too small for a warning.
    EXPECT_NEAR(result.destructionTotal[0], -1000.0 * excess, 1e-9);
  }
}

TEST(ExergyAccount, AModelWithoutDeadStateHasNoAccount) {
  auto model = vornax::sim::loadModel(VORNAX_SOURCE_DIR "/examples/valves/valves.yaml", library());
  ASSERT_FALSE(model.simulation.deadState.has_value());
  const auto result = vornax::sim::run(model);
  EXPECT_FALSE(result.exergy.computed);
  // Searches for the bare word, so any mention of exergy in the summary fails, not just the
  // efficiency line.
  EXPECT_EQ(vornax::sim::formatSummary(result, model).find("exergy"), std::string::npos);
  // The streams are still kept, for the diagrams.
  EXPECT_FALSE(result.streams.streams.empty());
  EXPECT_EQ(result.streams.times.size(), result.times.size());
}

}  // namespace
