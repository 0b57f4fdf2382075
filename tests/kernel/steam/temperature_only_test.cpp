// The request for the temperature alone from (p, h), flag 123: slot 1 and the status are those of
// flag 23 bit for bit, in every region and on both sides of each boundary, with and without the
// kernel's memo and cache; slots 4 to 7 come back NaN, never a value left from an earlier call; a
// cached full answer never stands in for it nor it for a full one; and a replaced evaluator,
// which knows only the flags of the interface, is asked flag 23.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/kernel_api.h"
#include "kernel/kernel.h"
#include "kernel/steam/pressure_memo.h"
#include "kernel/steam/steam.h"

namespace vornax::steam {
namespace {

constexpr int kFull = static_cast<int>(Flag::PressureEnthalpy);
constexpr int kTemperatureOnly = static_cast<int>(Flag::TemperatureFromPressureEnthalpy);

std::uint64_t bits(double x) {
  return std::bit_cast<std::uint64_t>(x);
}

struct Answer {
  Status status;
  double slots[7];
};

template <class Evaluate>
Answer ask(Evaluate evaluate, int flag, double p_MPa, double h, double stale) {
  Answer a{Status::Ok, {stale, p_MPa, h, stale, stale, stale, stale}};
  a.status = evaluate(flag, a.slots);
  return a;
}

// Flag 123 against flag 23 at one state, both through `evaluate`.
template <class Evaluate>
void expectSameTemperature(Evaluate evaluate, double p_MPa, double h) {
  SCOPED_TRACE(::testing::Message() << "p = " << p_MPa << " MPa, h = " << h << " kJ/kg");
  const Answer full = ask(evaluate, kFull, p_MPa, h, 0.0);
  const Answer alone = ask(evaluate, kTemperatureOnly, p_MPa, h, 7.0);
  ASSERT_EQ(alone.status, full.status);
  EXPECT_EQ(bits(alone.slots[1]), bits(p_MPa));
  EXPECT_EQ(bits(alone.slots[2]), bits(h));
  if (full.status != Status::Ok) return;
  EXPECT_EQ(bits(alone.slots[0]), bits(full.slots[0]))
      << alone.slots[0] << " against " << full.slots[0];
  for (int k = 3; k < 7; ++k) EXPECT_TRUE(std::isnan(alone.slots[k])) << "slot " << k + 1;
}

// States of every kind a (p, h) request meets: liquid, wet, superheated in region 2, region 5
// beyond 800 °C, region 3 on both sides of the critical point, and the range ends.
struct State {
  double p_MPa;
  double h;
};
const State kStates[] = {
    {1.0, 200.0},    {1.0, 2000.0},      {1.0, 2943.2221652336634},
    {0.001, 2500.0}, {0.000611657, 1.0}, {10.0, 4500.0},
    {30.0, 1000.0},  {25.0, 1800.0},     {25.0, 2400.0},
    {20.0, 1900.0},  {20.0, 2300.0},     {100.0, 4000.0},
    {50.0, 5000.0},  {60.0, 4100.0},     {16.6, 1650.0},
    {22.0, 2100.0},  {1.0, -1.0},        {1.0, 8000.0},
    {200.0, 3000.0}, {1e-4, 2500.0},     {1.0, std::nan("")},
};

TEST(TemperatureOnly, GivesTheTemperatureAndStatusOfFlag23InEveryRegion) {
  for (const State& s : kStates) expectSameTemperature(&evaluate, s.p_MPa, s.h);
}

// A grid over the whole range, so that every boundary the service draws (saturation, B23,
// 623.15 K, 1073.15 K, the range limits) is crossed many times between its points.
TEST(TemperatureOnly, GivesTheTemperatureOfFlag23OverTheWholeRange) {
  for (double logP = -3.3; logP <= 2.0; logP += 0.053) {
    const double p_MPa = std::pow(10.0, logP);
    for (double h = 10.0; h <= 7400.0; h += 37.3) expectSameTemperature(&evaluate, p_MPa, h);
  }
}

// The memo forms the parts of a pressure for whichever flag comes first; the other then takes
// them from it. Alternating the two flags at one pressure must not change either.
TEST(TemperatureOnly, SharesThePressureMemoWithFlag23) {
  PressureMemo memo;
  const auto viaMemo = [&memo](int flag, double* slots) { return memo.evaluate(flag, slots); };
  for (const State& s : kStates) {
    expectSameTemperature(viaMemo, s.p_MPa, s.h);
    expectSameTemperature(viaMemo, s.p_MPa, s.h + 0.5);
  }
  EXPECT_GT(memo.reuses(), 0);
}

// Through the kernel as the pipe calls it, from inside a unit's call.
std::function<void()> gProbe;
void probeEntry() {
  if (gProbe) gProbe();
}

class TemperatureOnlyInKernel : public ::testing::Test {
 protected:
  void TearDown() override { gProbe = nullptr; }

  Answer call(int flag, double p_MPa, double h, double stale) {
    Answer a{Status::Ok, {stale, p_MPa, h, stale, stale, stale, stale}};
    gProbe = [&] {
      int status = -1;
      STEAM_PROPERTIES("SI", a.slots, &flag, &status, 2);
      a.status = static_cast<Status>(status);
    };
    kernel.call(unit, CallKind::Iteration);
    return a;
  }

  Kernel kernel;
  Unit& unit = kernel.addUnit(613, &probeEntry, {}, "pipe");
};

// A cached answer of one flag is never the answer to the other: a full request after a
// temperature-only one at the same state gets every slot, and the temperature-only request after
// a full one still gets NaN where it formed nothing.
TEST_F(TemperatureOnlyInKernel, CachedAnswersStayWithTheirFlag) {
  const double p = 1.0;
  const double h = 2943.2221652336634;
  double expected[7] = {0.0, p, h, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(evaluate(kFull, expected), Status::Ok);
  for (int round = 0; round < 2; ++round) {
    const Answer alone = call(kTemperatureOnly, p, h, 5.0);
    ASSERT_EQ(alone.status, Status::Ok);
    EXPECT_EQ(bits(alone.slots[0]), bits(expected[0]));
    for (int k = 3; k < 7; ++k) EXPECT_TRUE(std::isnan(alone.slots[k])) << "slot " << k + 1;
    const Answer full = call(kFull, p, h, 5.0);
    ASSERT_EQ(full.status, Status::Ok);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(bits(full.slots[k]), bits(expected[k])) << k + 1;
  }
  EXPECT_EQ(kernel.steamPropertyCache().hits(), 2) << "the second round comes from the cache";
  EXPECT_FALSE(kernel.errorFound());
}

// A failing temperature-only request reports its given values as flag 23 would.
TEST_F(TemperatureOnlyInKernel, AnErrorNamesThePressureAndEnthalpy) {
  kernel.setKeepReports(true);
  const Answer a = call(kTemperatureOnly, 1.0, -5.0, 0.0);
  EXPECT_EQ(a.status, Status::OutOfRange);
  ASSERT_TRUE(kernel.errorFound());
  ASSERT_FALSE(kernel.reports().empty());
  const std::string& text = kernel.reports().back().text;
  EXPECT_NE(text.find("pressure = 1 MPa, enthalpy = -5 kJ/kg"), std::string::npos) << text;
}

int gReplacedFlag = 0;
Status replacedEvaluator(int flag, double slots[7]) noexcept {
  gReplacedFlag = flag;
  for (int k = 0; k < 7; ++k) {
    if (k != 1 && k != 2) slots[k] = 10.0 * k + 1.0;
  }
  return Status::Ok;
}

TEST_F(TemperatureOnlyInKernel, AReplacedEvaluatorIsAskedFlag23) {
  kernel.steamEvaluator = &replacedEvaluator;
  const Answer a = call(kTemperatureOnly, 1.0, 3000.0, 0.0);
  EXPECT_EQ(gReplacedFlag, kFull);
  ASSERT_EQ(a.status, Status::Ok);
  EXPECT_EQ(a.slots[0], 1.0);
  EXPECT_EQ(a.slots[1], 1.0);
  EXPECT_EQ(a.slots[2], 3000.0);
  for (int k = 3; k < 7; ++k) EXPECT_TRUE(std::isnan(a.slots[k])) << "slot " << k + 1;
}

}  // namespace
}  // namespace vornax::steam
