// Helpers for the steam-generator tests: the 4 MPa reference states, and the names these tests give
// the shared failing steam service (support/failing_steam.h) and report comparison
// (support/reports.h).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/failing_steam.h"
#include "support/reports.h"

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

// The water states this machine's property service gives, as a generator evaluates them: the
// inlet (P, h) and saturated liquid at its pressure. For tests that put an input exactly on a
// boundary the component computes from them.
struct ServiceWater {
  double tInlet = 0.0, hInlet = 0.0, tSat = 0.0, pSat = 0.0, hf = 0.0;

  ServiceWater(double p_kPa, double hIn) {
    double v[7] = {0.0, p_kPa / 1000.0, hIn, 0.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(vornax::steam::evaluate(23, v), vornax::steam::Status::Ok);
    tInlet = v[0], hInlet = v[2];
    v[4] = 0.0;
    EXPECT_EQ(vornax::steam::evaluate(25, v), vornax::steam::Status::Ok);
    tSat = v[0], pSat = v[1], hf = v[2];
  }
  // T(p_sat, h) and h(T, p_sat).
  double temperatureAt(double h) const { return solve(23, {0.0, pSat, h}, 0); }
  double enthalpyAt(double t) const { return solve(12, {t, pSat, 0.0}, 2); }

 private:
  static double solve(int flag, std::initializer_list<double> given, int wanted) {
    double v[7] = {};
    std::copy(given.begin(), given.end(), v);
    EXPECT_EQ(vornax::steam::evaluate(flag, v), vornax::steam::Status::Ok);
    return v[wanted];
  }
};

// The n-th steam property call from now (1 for the next) fails with a range error.
inline void failSteamAtCall(ScriptedKernel& kernel, int n) {
  failSteamAfter(kernel.kernel(), n - 1);
}

// The unit's reports are exactly these, in order, all of `kind` and severity "Fatal".
inline void expectReports(const std::vector<Report>& reports, Report::Kind kind,
                          const ExpectedReports& expected) {
  expectFatalReports(reports, kind, expected);
}

}  // namespace vornax::testing
