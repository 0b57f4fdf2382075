// Helpers for the steam-generator tests: a steam property service that fails at the n-th call
// from now, to check that a component returns at once after whichever property call fails, and
// the comparison of a unit's reports with a list of (index, exact text).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"

namespace vornax::testing {

// Water and steam at 4 MPa, from python3-iapws 1.5.2 (IAPWS97(P=4, T=...), (P=4, x=...)).
inline constexpr double kPressure_kPa = 4000.0;
inline constexpr double kTSat_C = 250.35751912406556;        // T_sat(4 MPa)
inline constexpr double kHf_kJkg = 1087.4260238647876;       // h_f(4 MPa)
inline constexpr double kHWater105_kJkg = 443.084156131175;  // h(4 MPa, 105 °C)
inline constexpr double kHWet20_kJkg = 1430.120283534958;    // h(4 MPa, x = 0.2)
// Exhaust gas specific heat and the pinch of most cases.
inline constexpr double kCp = 1.1;
inline constexpr double kPinch = 10.0;
// The parallel-flow search leaves the largest feasible outlet enthalpy on its last grid, 200 / 4^6
// kJ/kg.
inline constexpr double kLastSearchStep_kJkg = 200.0 / 4096.0;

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

// A computing call with `inputs` makes `calls` steam property calls. Whichever of them fails, the
// call returns without setting an output; when none fails, the outputs change. `makeUnit` adds
// the unit to the kernel and makes a first computing call, and returns the unit number.
template <class MakeUnit>
void expectEachFailedSteamCallKeepsTheOutputs(MakeUnit makeUnit, const std::vector<double>& inputs,
                                              int calls) {
  for (int failing = 1; failing <= calls + 1; ++failing) {
    SCOPED_TRACE(::testing::Message() << "failing call " << failing);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = makeUnit(kernel);
    const std::vector<double> before = kernel.outputs(unit);
    const long made = kernel.serviceCalls(Service::Steam);
    failSteamAtCall(kernel, failing);
    kernel.compute(unit, inputs);
    EXPECT_EQ(kernel.serviceCalls(Service::Steam) - made, std::min(failing, calls));
    EXPECT_EQ(kernel.errorFound(), failing <= calls);
    EXPECT_EQ(kernel.outputs(unit) == before, failing <= calls);
  }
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
