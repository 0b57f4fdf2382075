// What the tests of the air components share: the tolerances against the exact roots, the reports
// of a call compared with the expected (index, text) pairs in order, and a check that a call left
// every output as it was.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace vornax::testing {

// The components' substitutions stop once a pass moves an outlet temperature by less than 1 mK;
// against the exact roots of the same balances, temperatures agree to that and heats and powers
// to this relative tolerance.
inline constexpr double kTolSubstitution_C = 1e-3;
inline constexpr double kTolRelativeHeat = 1e-5;

// The unit's reports are exactly `expected`, all of `kind` with the severity "Fatal".
inline void expectReports(const ScriptedKernel& kernel, int unit, Report::Kind kind,
                          const ExpectedReports& expected) {
  expectFatalReports(kernel, unit, kind, expected);
}

// A computing call with `inputs` that must report exactly `expected` as bad inputs, set no output
// and leave an error pending; the errors are cleared afterwards for the next case.
inline void expectBadInputs(ScriptedKernel& kernel, int unit, const std::vector<double>& inputs,
                            const ExpectedReports& expected) {
  const std::vector<double> before = kernel.outputs(unit);
  kernel.compute(unit, inputs);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), before);
  expectReports(kernel, unit, Report::Kind::BadInput, expected);
  kernel.clearErrors();
}

}  // namespace vornax::testing
