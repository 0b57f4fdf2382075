// What the tests of the air components share: the tolerances against the exact roots, the reports
// of a call compared with the expected (index, text) pairs in order, and a fixture and reference
// cases for the dry-air compressor and expander. The comparisons themselves, and the check of a
// call with bad inputs, are the shared ones of support/reports.h and support/unit_results.h.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"
#include "support/unit_results.h"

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

// A dry-air compressor (TYPE630) or expander (TYPE634), each unit started from the running inputs
// T_in, P_in, m, P_out, eta, control.
class DryAirMachineTest : public ::testing::Test {
 protected:
  DryAirMachineTest(int type, std::vector<double> running)
      : type_(type), running_(std::move(running)) {}
  int addMachine() {
    const int unit = kernel.addUnit(type_);
    kernel.initialize(unit, running_);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};

 private:
  int type_;
  std::vector<double> running_;
};

// A running case of either machine and its reference outlet temperature and power.
struct MachineCase {
  const char* name;
  std::vector<double> inputs;
  double tOut_C, power_kJh;
};

// After a computing call with `c.inputs`: the outlet at the reference temperature and the outlet
// pressure, the flow passed on, and the reference power.
inline void expectMachineOutputs(const ScriptedKernel& kernel, int unit, const MachineCase& c) {
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_NEAR(kernel.output(unit, 1), c.tOut_C, kTolSubstitution_C);
  EXPECT_EQ(kernel.output(unit, 2), c.inputs[3]);
  EXPECT_EQ(kernel.output(unit, 3), c.inputs[2]);
  EXPECT_NEAR(kernel.output(unit, 4), c.power_kJh, kTolRelativeHeat * c.power_kJh);
}

}  // namespace vornax::testing
