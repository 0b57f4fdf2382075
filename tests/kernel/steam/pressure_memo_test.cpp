// The memo of the pressures of flags 23 and 24 (steam::PressureMemo): whatever the order of the
// requests, an answer given with what an earlier request at the same pressure formed is bit for bit
// the answer of the service with nothing kept (steam::evaluate), in every slot and status. The
// requests come as components make them: several at one pressure with nearby enthalpies or
// entropies, both flags mixed, pressures revisited, states a hair off the saturation lines, and
// requests outside the range among them.
#include "kernel/steam/pressure_memo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernel/steam/steam.h"

namespace vornax::steam {
namespace {

struct Request {
  int flag;  // 23 or 24
  double p_MPa;
  double value;  // h or s
};

struct Outcome {
  Status status;
  double slots[7];
};

Outcome answer(const Request& r, PressureMemo* memo) {
  Outcome out{Status::Ok, {}};
  for (double& slot : out.slots) slot = std::nan("");
  out.slots[1] = r.p_MPa;
  out.slots[r.flag == 23 ? 2 : 3] = r.value;
  out.status = memo ? memo->evaluate(r.flag, out.slots) : evaluate(r.flag, out.slots);
  return out;
}

std::string describe(const Request& r) {
  char text[120];
  std::snprintf(text, sizeof text, "flag %d at p = %.17g MPa, %s = %.17g", r.flag, r.p_MPa,
                r.flag == 23 ? "h" : "s", r.value);
  return text;
}

// Runs the requests in order through one memo and compares each answer with the service's.
// Returns the number of mismatches (the first few are reported in full).
int mismatchesThroughMemo(const std::vector<Request>& requests, PressureMemo& memo) {
  int mismatches = 0;
  for (const Request& r : requests) {
    const Outcome expected = answer(r, nullptr);
    const Outcome got = answer(r, &memo);
    bool same = got.status == expected.status;
    for (int k = 0; k < 7; ++k) {
      same = same && std::bit_cast<std::uint64_t>(got.slots[k]) ==
                         std::bit_cast<std::uint64_t>(expected.slots[k]);
    }
    if (!same && ++mismatches <= 5) {
      ADD_FAILURE() << describe(r) << ": T " << got.slots[0] << " against " << expected.slots[0]
                    << ", status " << static_cast<int>(got.status) << " against "
                    << static_cast<int>(expected.status);
    }
  }
  return mismatches;
}

// The saturated liquid (x = 0) or vapour (x = 1) at p from flag 25, or nothing beyond its range.
bool saturated(double p_MPa, double x, double& h, double& s) {
  double slots[7] = {0.0, p_MPa, 0.0, 0.0, x, 0.0, 0.0};
  if (evaluate(25, slots) != Status::Ok) return false;
  h = slots[2];
  s = slots[3];
  return true;
}

// A table of requests over the whole range and somewhat beyond: pressures from below the triple
// point to above 100 MPa, a fifth of them in the region-3 band 15–25 MPa and a few on the
// boundaries of the regions; at each pressure one to eight requests whose enthalpy or entropy falls
// by a fixed step from 1e-9 to 20 kJ/kg (1e-12 to 0.02 kJ/(kg·K)) per request; a quarter of them a
// relative 1e-3 to 1e-16 off a saturation line.
std::vector<Request> randomTable(std::size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto logUniform = [&](double low, double high) {
    return std::exp(std::log(low) + (std::log(high) - std::log(low)) * unit(rng));
  };
  const double boundaries[] = {0.000611657, 16.529164252604478, 22.064, 22.06398,
                               4.0,         6.546699678,        50.0,   100.0};
  std::vector<double> seen;
  std::vector<Request> table;
  while (table.size() < count) {
    const double pick = unit(rng);
    double p = 0.0;
    if (pick < 0.03) {
      p = boundaries[rng() % std::size(boundaries)];
    } else if (pick < 0.08 && !seen.empty()) {
      p = seen[rng() % seen.size()];  // a pressure met before, after others
    } else if (pick < 0.28) {
      p = 15.0 + 10.0 * unit(rng);
    } else {
      p = logUniform(0.0005, 110.0);
    }
    seen.push_back(p);
    double h = unit(rng) < 0.5 ? -5.0 + 4300.0 * unit(rng) : -5.0 + 7400.0 * unit(rng);
    double s = -0.05 + 12.5 * unit(rng);
    if (unit(rng) < 0.25) {
      double hSat = 0.0;
      double sSat = 0.0;
      if (saturated(p, unit(rng) < 0.5 ? 0.0 : 1.0, hSat, sSat)) {
        const double off = (unit(rng) < 0.5 ? -1.0 : 1.0) * std::pow(10.0, -3.0 - 13.0 * unit(rng));
        h = hSat * (1.0 + off);
        s = sSat * (1.0 + off);
      }
    }
    const int passes = 1 + static_cast<int>(rng() % 8);
    const double step = logUniform(1e-9, 20.0);
    for (int k = 0; k < passes; ++k) {
      if (unit(rng) < 0.75) {
        table.push_back({23, p, h - k * step});
      } else {
        table.push_back({24, p, s - k * step * 1e-3});
      }
    }
  }
  return table;
}

TEST(PressureMemo, AnswersBitForBitAsTheServiceOverARandomTable) {
  const std::vector<Request> table = randomTable(200'000, 20261222u);
  PressureMemo memo;
  EXPECT_EQ(mismatchesThroughMemo(table, memo), 0);
  EXPECT_EQ(memo.requests(), static_cast<long>(table.size()));
  // Most requests follow one at their pressure: the memo was used, not just reset.
  EXPECT_GT(memo.reuses(), static_cast<long>(table.size() / 2));
}

// At one pressure, requests that form different parts of the memo (the quality's enthalpies only,
// one saturated phase, both, the factors of region 1, 2 or neither, the bounds of the range), in
// both orders: what one request formed must serve the next as it would have been formed for it.
TEST(PressureMemo, AnyOrderOfRequestsAtOnePressureGivesTheServicesAnswers) {
  const double pressures[] = {0.000611657, 0.008, 1.0,     4.0,    12.0, 16.529164252604478,
                              18.0,        21.0,  22.0639, 22.064, 30.0, 50.0,
                              70.0,        100.0};
  for (const double p : pressures) {
    SCOPED_TRACE("p = " + std::to_string(p) + " MPa");
    double hf = 500.0, sf = 1.5, hg = 2700.0, sg = 6.5;
    saturated(p, 0.0, hf, sf);
    saturated(p, 1.0, hg, sg);
    std::vector<Request> sequence = {{23, p, 3300.0},
                                     {23, p, 0.5 * (hf + hg)},
                                     {23, p, hf * (1.0 - 1e-13)},
                                     {23, p, hg * (1.0 + 1e-13)},
                                     {23, p, hf},
                                     {23, p, hg},
                                     {23, p, 50.0},
                                     {23, p, 1600.0},
                                     {23, p, 2600.0},
                                     {23, p, 5000.0},
                                     {23, p, -1.0},
                                     {23, p, 1e5},
                                     {24, p, 7.0},
                                     {24, p, 0.5 * (sf + sg)},
                                     {24, p, sf * (1.0 - 1e-13)},
                                     {24, p, sg * (1.0 + 1e-13)},
                                     {24, p, 0.1},
                                     {24, p, 3.7},
                                     {24, p, 5.1},
                                     {24, p, 9.0},
                                     {24, p, -0.01},
                                     {24, p, 20.0},
                                     {23, p, std::numeric_limits<double>::quiet_NaN()}};
    for (const bool reversed : {false, true}) {
      if (reversed) std::reverse(sequence.begin(), sequence.end());
      for (std::size_t first = 0; first < sequence.size(); ++first) {
        // Each request first, then all the others at the same pressure.
        std::vector<Request> order = {sequence[first]};
        for (std::size_t k = 0; k < sequence.size(); ++k) {
          if (k != first) order.push_back(sequence[k]);
        }
        PressureMemo memo;
        ASSERT_EQ(mismatchesThroughMemo(order, memo), 0);
      }
    }
  }
}

TEST(PressureMemo, OtherFlagsNeitherUseNorDisturbIt) {
  PressureMemo memo;
  double slots[7] = {0.0, 1.0, 3000.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(memo.evaluate(23, slots), Status::Ok);
  // Flag 25 at the same pressure goes to the service as it is and is not counted.
  double saturation[7] = {0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  double expected[7] = {0.0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0};
  ASSERT_EQ(memo.evaluate(25, saturation), Status::Ok);
  ASSERT_EQ(evaluate(25, expected), Status::Ok);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(saturation[k], expected[k]) << "slot " << k + 1;
  EXPECT_EQ(memo.evaluate(99, slots), Status::UnknownFlag);
  double next[7] = {0.0, 1.0, 2990.0, 0.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(memo.evaluate(23, next), Status::Ok);
  EXPECT_EQ(memo.requests(), 2);
  EXPECT_EQ(memo.reuses(), 1);
  memo.clear();
  ASSERT_EQ(memo.evaluate(23, next), Status::Ok);
  EXPECT_EQ(memo.reuses(), 1) << "a cleared memo holds no pressure";
}

}  // namespace
}  // namespace vornax::steam
