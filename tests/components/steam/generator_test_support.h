// Helpers for the steam-generator tests: a steam property service that fails at the n-th call
// from now, to check that a component returns at once after whichever property call fails, and
// the comparison of a unit's reports with a list of (index, exact text).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"

namespace vornax::testing {

inline int& callsBeforeSteamFailure() {
  static int calls = 0;
  return calls;
}

inline steam::Status steamFailingAtCall(int flag, double slots[7]) noexcept {
  if (--callsBeforeSteamFailure() == 0) return steam::Status::OutOfRange;
  return steam::evaluate(flag, slots);
}

// The n-th steam property call from now (1 for the next) fails with a range error.
inline void failSteamAtCall(ScriptedKernel& kernel, int n) {
  callsBeforeSteamFailure() = n;
  kernel.kernel().steamEvaluator = &steamFailingAtCall;
}

using ExpectedReports = std::vector<std::pair<int, std::string>>;

// The unit's reports are exactly these, in order, all of `kind` and severity "Fatal".
inline void expectReports(const std::vector<Report>& reports, Report::Kind kind,
                          const ExpectedReports& expected) {
  ASSERT_EQ(reports.size(), expected.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].kind, kind);
    EXPECT_EQ(reports[i].severity, "Fatal");
    EXPECT_EQ(reports[i].index, expected[i].first);
    EXPECT_EQ(reports[i].text, expected[i].second);
  }
}

}  // namespace vornax::testing
