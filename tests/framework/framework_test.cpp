// The framework pieces that every component shares: integer conversions, the message field with
// its count formatting, the flow-balance comparison and the descriptor arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/component.h"

namespace vx {
namespace {

// Each conversion adds its offset, then drops the fraction toward zero, so negatives do not round
// to the nearest: -1.2 + 0.5 = -0.7 gives 0, while -1.2 + 0.1 = -1.1 gives -1. Values beyond the
// int range stop at INT_MAX or INT_MIN.
TEST(Conversions, TruncateTowardZeroAfterTheOffset) {
  struct Case {
    double value;
    int plusTenth;
    int plusHalf;
  };
  const Case cases[] = {{2.0, 2, 2},
                        {2.4, 2, 2},
                        {2.5, 2, 3},
                        {2.95, 3, 3},
                        {-0.7, 0, 0},
                        {-1.2, -1, 0},
                        {-1.6, -1, -1},
                        {0.0, 0, 0},
                        {1e30, INT_MAX, INT_MAX},
                        {-1e30, INT_MIN, INT_MIN}};
  for (const Case& c : cases) {
    EXPECT_EQ(truncatePlusTenth(c.value), c.plusTenth) << c.value;
    EXPECT_EQ(truncatePlusHalf(c.value), c.plusHalf) << c.value;
  }
  // NaN needs its own rule, because converting it to int is undefined in C++.
  EXPECT_EQ(truncatePlusHalf(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(truncateToInt(2.6), 2);
}

TEST(MessageField, IsBlankFilledToEightHundredCharacters) {
  MessageField field;
  field.set("Short.");
  EXPECT_EQ(field.size(), 800u);
  // The blank right after the text shows that no terminating NUL is stored there.
  EXPECT_EQ(field.view().substr(0, 7), "Short. ");
  EXPECT_EQ(field.view().find_first_not_of(' ', 6), std::string_view::npos);
  EXPECT_EQ(field.trimmed(), "Short.");
}

TEST(MessageField, CountStandsBetweenPrefixAndSuffixBlanks) {
  MessageField field;
  field.setCount("Pump mass balance failed during ", 3,
                 " timesteps. Please check the connections.");
  EXPECT_EQ(field.trimmed(),
            "Pump mass balance failed during 3 timesteps. Please check the connections.");
  // The field is reused, so the shorter text must also wipe the rest of the longer one. The count
  // does not fit in 32 bits.
  field.setCount("a ", 1234567890123LL, " b");
  EXPECT_EQ(field.trimmed(), "a 1234567890123 b");
}

TEST(MessageField, ALongTextIsCutAtTheFieldLength) {
  MessageField field;
  field.set(std::string(900, 'x'));
  EXPECT_EQ(field.trimmed().size(), 800u);
}

// A step counts when |D| > tol·F, or when |D| > |tol| in the absolute form with a negative tol. In
// the last case the threshold is 0.02 · 100 = 2, so 1.5 passes.
TEST(FlowBalance, ComparisonIsStrictAndFollowsTheToleranceForm) {
  using F = ToleranceForm;
  struct Case {
    double d, f, tol;
    F form;
    bool counts;
  };
  const Case cases[] = {
      {1.0, 100.0, 0.01, F::Relative, false},  // equal to tol·F: not counted
      {1.0001, 100.0, 0.01, F::Relative, true},
      {-2.0, 100.0, 0.01, F::Relative, true},              // |D|
      {0.0, 100.0, -0.01, F::Relative, true},              // negative threshold counts everything
      {0.0, 0.0, -0.01, F::Relative, false},               // ... with F = 0 the threshold is 0
      {0.5, 100.0, -1.0, F::AbsoluteWhenNegative, false},  // |D| < |tol|
      {1.0, 100.0, -1.0, F::AbsoluteWhenNegative, false},  // equal: not counted
      {1.5, 100.0, -1.0, F::AbsoluteWhenNegative, true},
      {1.5, 100.0, 0.02, F::AbsoluteWhenNegative, false},  // relative when tol >= 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(imbalanceCounts(c.d, c.f, c.tol, c.form), c.counts)
        << "D=" << c.d << " F=" << c.f << " tol=" << c.tol;
  }
}

constexpr VornaxVariable kFixed[] = {{"a", "TE1", "A"}, {"b", "MF1", "B"}};
constexpr VornaxVariable kPort[] = {
    {"port#_flow", "MF1", "F"}, {"port#_pressure", "PR2", "P"}, {"port#_enthalpy", "SE1", "H"}};
constexpr VornaxVariable kTap[] = {{"tap#_flow", "MF1", "F"}};
// The first number is the 1-based position of the group's count in the counts array: ports read
// counts[1], taps counts[2].
constexpr VornaxGroup kGroups[] = {group("port", kPort, 2, 5), group("tap", kTap, 3, 5)};

TEST(Descriptor, GroupsRepeatByTheirCountParameters) {
  constexpr VornaxInterface inputs = withGroups(kFixed, kGroups);
  const int counts[] = {0, 2, 1};
  // Positions start at 1 and run port by port: 1-2 fixed, 3-5 first port, 6-8 second port, 9 the
  // tap. Position 4 is therefore the first port's pressure, not the second port's flow.
  EXPECT_EQ(variableCount(inputs, counts), 2 + 3 * 2 + 1);
  EXPECT_STREQ(variableAt(inputs, 1, counts)->unit, "TE1");
  EXPECT_STREQ(variableAt(inputs, 4, counts)->unit, "PR2");
  EXPECT_STREQ(variableAt(inputs, 8, counts)->unit, "SE1");
  // The name comes back with its # still in place; expandedName puts the number in.
  EXPECT_STREQ(variableAt(inputs, 9, counts)->name, "tap#_flow");
  EXPECT_EQ(variableAt(inputs, 10, counts), nullptr);
  EXPECT_EQ(variableAt(inputs, 0, counts), nullptr);
  // A negative count acts as zero: 2 fixed + 0 ports + 1 tap = 3.
  const int negative[] = {0, -3, 1};
  EXPECT_EQ(variableCount(inputs, negative), 3);
  EXPECT_EQ(expandedName("port#_flow", 12), "port12_flow");
}

}  // namespace
}  // namespace vx
