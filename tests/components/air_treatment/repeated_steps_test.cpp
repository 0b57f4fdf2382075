// The value of a loop of repeated subtraction found without the loop (repeated_steps.h), against
// the loop itself: the humidifier's 0.005 K from plant temperatures through 0 °C and below, steps
// that end in a tie at the ulp of their binade, and long runs.
#include "components/air_treatment/repeated_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

double walked(double t, double step, long count) {
  for (long k = 0; k < count; ++k) t -= step;
  return t;
}

TEST(RepeatedSteps, LeavesWhatTheLoopLeavesBitForBit) {
  struct Case {
    double start;
    double step;
    long count;
  };
  const Case cases[] = {
      {30.0, 0.005, 2411},
      {190.0, 0.005, 27366},
      {2.0, 0.005, 900},
      {0.0, 0.005, 5},
      {-15.0, 0.005, 3000},
      {128.0, 0.005, 1},
      // Ties, rounded to even, so the first step from an odd multiple of the ulp differs from the
      // next: 1.5 where the ulp is 1 (above 2^52), 1.5 ulp near 1.
      {4503599627371497.0, 1.5, 100},
      {1.0 + 1001.0 * std::ldexp(1.0, -52), 1.5 * std::ldexp(1.0, -52), 100},
      {256.0, 1e-3, 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " - " << c.count << " x " << c.step);
    EXPECT_EQ(vx::air::afterRepeatedSteps(c.start, c.step, c.count),
              walked(c.start, c.step, c.count));
  }
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> start(-100.0, 200.0);
  std::uniform_int_distribution<long> count(0, 60000);
  for (int i = 0; i < 200; ++i) {
    const double t = start(random);
    const long n = count(random);
    ASSERT_EQ(vx::air::afterRepeatedSteps(t, 0.005, n), walked(t, 0.005, n)) << t << " " << n;
  }
}

}  // namespace
