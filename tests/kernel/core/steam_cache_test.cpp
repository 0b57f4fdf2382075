// The kernel's cache of steam property answers, as a component sees it through STEAM_PROPERTIES:
// a repeated request gets bit for bit the answer of a fresh evaluation, whatever the vector held
// before the call; a request that differs in any bit of a given slot, or in the flag, is evaluated
// afresh; errors are never kept, so each failing request is reported again; every call counts as
// a service call; and the cache belongs to one kernel. The same for the kernel's memo of the
// pressures of flags 23 and 24, which answers new requests at pressures met before.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "framework/kernel_api.h"
#include "kernel/kernel.h"
#include "kernel/steam/steam.h"

namespace vornax {
namespace {

std::function<void()> gSteamProbe;
void steamProbeEntry() {
  if (gSteamProbe) gSteamProbe();
}

struct Request {
  int flag;
  double first;
  double second;
};

// The vector a component would pass: the given slots set, the others holding what an earlier
// call left there (`stale`).
std::vector<double> vectorFor(const Request& r, double stale) {
  std::vector<double> v(7, stale);
  int a = 0, b = 0;
  EXPECT_TRUE(steam::givenSlots(r.flag, a, b));
  v[static_cast<std::size_t>(a)] = r.first;
  v[static_cast<std::size_t>(b)] = r.second;
  return v;
}

// The answer of the IF97 service itself, without any kernel.
std::vector<double> evaluated(const Request& r) {
  std::vector<double> v = vectorFor(r, 0.0);
  EXPECT_EQ(steam::evaluate(r.flag, v.data()), steam::Status::Ok) << r.flag;
  return v;
}

void expectSameBits(const std::vector<double>& got, const std::vector<double>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got[k]), std::bit_cast<std::uint64_t>(expected[k]))
        << "slot " << k + 1 << ": " << got[k] << " against " << expected[k];
  }
}

class SteamCache : public ::testing::Test {
 protected:
  void TearDown() override { gSteamProbe = nullptr; }

  // One STEAM_PROPERTIES call from inside a unit's call; returns the vector as it came back.
  std::vector<double> call(Kernel& k, Unit& u, const Request& r, double stale = 0.0) {
    std::vector<double> v = vectorFor(r, stale);
    gSteamProbe = [&] {
      int status = -1;
      STEAM_PROPERTIES("SI", v.data(), &r.flag, &status, 2);
    };
    k.call(u, CallKind::Iteration);
    return v;
  }
  std::vector<double> call(const Request& r, double stale = 0.0) {
    return call(kernel, unit, r, stale);
  }

  Kernel kernel;
  Unit& unit = kernel.addUnit(591, &steamProbeEntry, {}, "turbine");
};

// One request of every flag, in the phases the plants ask for.
const Request kRequests[] = {
    {12, 520.0, 9.0},     // live steam
    {12, 45.0, 1.2},      // condensate
    {15, 30.0, 0.0},      // saturated liquid at a temperature
    {23, 0.008, 2300.0},  // wet turbine exhaust
    {23, 1.5, 3000.0},    // extraction steam
    {24, 0.3, 6.7},       // end of an expansion
    {25, 0.008, 1.0},     // saturated vapour at a pressure
    {35, 200.0, 0.0},     // condenser: pressure of saturated liquid of an enthalpy
};

TEST_F(SteamCache, ARepeatedRequestGetsTheFreshAnswerWhateverTheVectorHeld) {
  for (const Request& r : kRequests) {
    SCOPED_TRACE(::testing::Message()
                 << "flag " << r.flag << " (" << r.first << ", " << r.second << ")");
    const std::vector<double> expected = evaluated(r);
    const long hitsBefore = kernel.steamPropertyCache().hits();
    expectSameBits(call(r, 0.0), expected);
    // The second time the vector holds other stale values; the answer overwrites all of them.
    expectSameBits(call(r, -12345.0), expected);
    EXPECT_EQ(kernel.steamPropertyCache().hits(), hitsBefore + 1);
  }
  EXPECT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 2 * static_cast<long>(std::size(kRequests)));
}

TEST_F(SteamCache, ARequestDifferingInOneBitOfAGivenSlotOrInTheFlagIsEvaluatedAfresh) {
  const Request base{23, 1.5, 3000.0};
  call(base);
  const Request neighbours[] = {
      {23, std::nextafter(1.5, 2.0), 3000.0},
      {23, 1.5, std::nextafter(3000.0, 0.0)},
      {24, 1.5, 3000.0 / 450.0},  // another flag, the pressure in the same slot
      {12, 0.0, 1.5},             // +0 and −0 are different requests...
      {12, -0.0, 1.5},            // ...though both give liquid water at 0 °C
  };
  for (const Request& r : neighbours) {
    SCOPED_TRACE(::testing::Message()
                 << "flag " << r.flag << " (" << r.first << ", " << r.second << ")");
    const long hitsBefore = kernel.steamPropertyCache().hits();
    expectSameBits(call(r), evaluated(r));
    EXPECT_EQ(kernel.steamPropertyCache().hits(), hitsBefore);
  }
}

// More distinct states than the cache has places, each asked twice at different distances: places
// are taken over, and an answer is never given for a request it was not computed for. The states
// form a grid, so that many requests share their pressure, or their enthalpy, with requests that
// took the same place.
TEST_F(SteamCache, AnswersStayRightWhenPlacesAreTakenOver) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> pressure(0.005, 15.0), enthalpy(200.0, 3400.0);
  std::vector<double> pressures(16), enthalpies(3 * steam::PropertyCache::kInitialEntries / 16);
  for (double& p : pressures) p = pressure(rng);
  for (double& h : enthalpies) h = enthalpy(rng);
  std::vector<Request> requests;
  for (double p : pressures) {
    for (double h : enthalpies) requests.push_back({23, p, h});
  }
  std::shuffle(requests.begin(), requests.end(), rng);
  for (std::size_t k = 0; k < requests.size(); ++k) {
    call(requests[k]);
    if (k % 7 == 0) call(requests[k / 2]);  // an older one, which may have lost its place
  }
  for (std::size_t k = 0; k < requests.size(); k += 5) {
    expectSameBits(call(requests[k], 99.0), evaluated(requests[k]));
  }
  EXPECT_FALSE(kernel.errorFound());
  EXPECT_GT(kernel.steamPropertyCache().hits(), 0);
}

TEST_F(SteamCache, AFailingRequestIsReportedEveryTime) {
  const Request outOfRange{23, 0.008, 9000.0};
  call(outOfRange);
  EXPECT_TRUE(kernel.errorFound());
  kernel.clearError();
  call(outOfRange);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.reports().size(), 2u);
  EXPECT_EQ(kernel.steamPropertyCache().hits(), 0);
  // An injected failure comes before the cache: a request answered before fails when asked to.
  const Request fine{25, 0.008, 0.0};
  kernel.clearError();
  call(fine);
  kernel.failService(Service::Steam);
  const std::vector<double> v = call(fine, 7.0);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(v[0], 7.0) << "the failed call left the vector alone";
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 4);
}

TEST_F(SteamCache, BelongsToOneKernelAndCanBeSwitchedOff) {
  const Request r{12, 520.0, 9.0};
  call(r);
  Kernel other;
  Unit& otherUnit = other.addUnit(591, &steamProbeEntry, {}, "turbine");
  expectSameBits(call(other, otherUnit, r), evaluated(r));
  EXPECT_EQ(other.steamPropertyCache().hits(), 0) << "another kernel's answer was used";

  Kernel off;
  off.setSteamPropertyCache(false);
  Unit& offUnit = off.addUnit(591, &steamProbeEntry, {}, "turbine");
  call(off, offUnit, r);
  expectSameBits(call(off, offUnit, r), evaluated(r));
  EXPECT_EQ(off.steamPropertyCache().lookups(), 0);
  EXPECT_EQ(off.serviceCalls(Service::Steam), 2);
}

// A pipe's segments as the kernel sees them with the cache off: each pressure several times, the
// enthalpy a little lower each pass. The memo answers all but the first request at each pressure,
// and all of the next pass, bit for bit as the service does; switched off, or in another kernel,
// it is not used.
TEST_F(SteamCache, ThePressureMemoAnswersNewRequestsAtKeptPressuresAsTheServiceDoes) {
  kernel.setSteamPropertyCache(false);
  std::vector<Request> passes;
  for (int segment = 0; segment < 5; ++segment) {
    for (int pass = 0; pass < 4; ++pass) {
      passes.push_back({23, 4.0 - 0.004 * segment, 3214.4 - 3.0 * segment - 0.7 * pass});
    }
  }
  for (const Request& r : passes) expectSameBits(call(r, 5.0), evaluated(r));
  EXPECT_EQ(kernel.steamPressureMemo().requests(), 20);
  EXPECT_EQ(kernel.steamPressureMemo().reuses(), 15);
  // The solver's next pass: the same pressures, other enthalpies; each pressure is still kept.
  for (Request& r : passes) r.second -= 0.05;
  for (const Request& r : passes) expectSameBits(call(r, 5.0), evaluated(r));
  EXPECT_EQ(kernel.steamPressureMemo().reuses(), 35);

  Kernel other;
  other.setSteamPressureMemo(false);
  Unit& otherUnit = other.addUnit(613, &steamProbeEntry, {}, "pipe");
  for (const Request& r : passes) expectSameBits(call(other, otherUnit, r), evaluated(r));
  EXPECT_EQ(other.steamPressureMemo().requests(), 0);
  EXPECT_EQ(kernel.steamPressureMemo().requests(), 40) << "another kernel's requests were counted";
  EXPECT_FALSE(kernel.errorFound());
}

// A plant of many units as the solver calls it: each time step asks a new state at each of a
// thousand pressures, and its second pass asks them all again. From the second step on the cache
// holds (nearly) every answer of the first pass until the second asks for it, and the memo holds
// most pressures from one step to the next, as they do for a small plant; the answers stay those
// of the service.
TEST_F(SteamCache, CacheAndMemoGrowToHoldTheRequestsOfAStep) {
  constexpr int kPressures = 1000;
  const auto request = [](int k, int step) {
    return Request{23, 1.0 + 1e-4 * k, 3000.0 - 0.01 * step - 1e-3 * k};
  };
  long hitsOfLastPass = 0;
  long reusesOfFirstPass = 0;
  for (int step = 0; step < 3; ++step) {
    kernel.time = step;
    const long reusesBefore = kernel.steamPressureMemo().reuses();
    for (int k = 0; k < kPressures; ++k) call(request(k, step));
    reusesOfFirstPass = kernel.steamPressureMemo().reuses() - reusesBefore;
    const long hitsBefore = kernel.steamPropertyCache().hits();
    for (int k = 0; k < kPressures; ++k) {
      const std::vector<double> answer = call(request(k, step), 3.0);
      if (k % 97 == 0) expectSameBits(answer, evaluated(request(k, step)));
    }
    hitsOfLastPass = kernel.steamPropertyCache().hits() - hitsBefore;
  }
  // A set of four places that more than four of a pass's answers fall into loses one now and then.
  EXPECT_GE(hitsOfLastPass, kPressures * 99 / 100);
  EXPECT_GE(reusesOfFirstPass, kPressures * 3 / 4);
  EXPECT_LE(kernel.steamPropertyCache().entries(), steam::PropertyCache::kMaxEntries);
  EXPECT_LE(kernel.steamPressureMemo().places(), steam::PressureMemo::kMaxPlaces);
  EXPECT_FALSE(kernel.errorFound());
}

int gReplacedCalls = 0;
steam::Status countingEvaluator(int /*flag*/, double slots[7]) noexcept {
  ++gReplacedCalls;
  slots[2] = gReplacedCalls;
  return steam::Status::Ok;
}

// A replaced evaluator's answers need not follow from the given slots, so none is kept.
TEST_F(SteamCache, AReplacedEvaluatorIsAskedEveryTime) {
  kernel.steamEvaluator = &countingEvaluator;
  gReplacedCalls = 0;
  const Request r{12, 520.0, 9.0};
  EXPECT_EQ(call(r)[2], 1.0);
  EXPECT_EQ(call(r)[2], 2.0);
  EXPECT_EQ(gReplacedCalls, 2);
  call({23, 1.0, 3000.0});
  EXPECT_EQ(gReplacedCalls, 3);
  EXPECT_EQ(kernel.steamPressureMemo().requests(), 0) << "the memo stood in for the evaluator";
}

}  // namespace
}  // namespace vornax
