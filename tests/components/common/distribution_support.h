// Helpers shared by the tests of the steam-distribution components (pressure drops, mixer, pipe,
// loads, condensate pump, set-pressure condenser): the names these tests give the shared checks of
// the declared interface, the reports and the outputs (support/unit_results.h, support/reports.h),
// and saturation enthalpies from the kernel's own property service, used only to place an inlet
// exactly on a saturation line (never as expected values).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"
#include "support/unit_results.h"

namespace distribution {

using Expected = vornax::testing::IndexedTexts;

inline void expectInterface(const vornax::testing::ScriptedKernel& kernel, int unit, int parameters,
                            const std::vector<std::string>& inputUnits,
                            const std::vector<std::string>& outputUnits) {
  vornax::testing::expectInterface(kernel, unit, parameters, inputUnits, outputUnits);
}

// The reports of `unit` are exactly `expected`, each of `kind` with severity "Fatal".
inline void expectReports(const vornax::testing::ScriptedKernel& kernel, int unit,
                          const Expected& expected,
                          vornax::Report::Kind kind = vornax::Report::Kind::BadInput) {
  vornax::testing::expectFatalReports(kernel, unit, kind, expected);
}

// Outputs 1, 2, ... of `unit` against `expected`, each within the relative tolerance of the
// property library.
inline void expectOutputsClose(const vornax::testing::ScriptedKernel& kernel, int unit,
                               const std::vector<double>& expected) {
  vornax::testing::expectOutputsClose(kernel, unit, expected);
}

// Enthalpy of saturated liquid (x = 0) or vapour (x = 1) at p, as the kernel has it, so that a
// (p, h) inlet lands exactly on the saturation line.
inline double kernelSaturationEnthalpy(double p_kPa, double quality) {
  double slots[7] = {0.0, p_kPa / 1000.0, 0.0, 0.0, quality, 0.0, 0.0};
  EXPECT_EQ(vornax::steam::evaluate(25, slots), vornax::steam::Status::Ok);
  return slots[2];
}

// Saturation temperature at p as the kernel has it, so that a limit lands exactly on a wet state.
inline double kernelSaturationTemperature(double p_kPa) {
  double slots[7] = {0.0, p_kPa / 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  EXPECT_EQ(vornax::steam::evaluate(25, slots), vornax::steam::Status::Ok);
  return slots[0];
}

}  // namespace distribution
