// Comparisons of what one unit of the scripted kernel produced: all its outputs against
// independent expected values, each within a relative tolerance that fits the property library (a
// floor of 1 keeps small values absolute), and its reports of one kind against (index, exact text)
// pairs, in order, each with the severity "Fatal".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"

namespace vornax::testing {

// Fails at once when the kernel holds an error.
inline void expectOutputs(const ScriptedKernel& kernel, int unit,
                          const std::vector<double>& expected, const std::string& name) {
  ASSERT_FALSE(kernel.errorFound()) << name << ": " << kernel.texts(unit).front();
  const auto& out = kernel.outputs(unit);
  ASSERT_EQ(out.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    expectClose(out[i], expected[i], name + ", output " + std::to_string(i + 1));
  }
}

inline void expectReports(const ScriptedKernel& kernel, int unit, Report::Kind kind,
                          const IndexedTexts& expected, const std::string& name) {
  expectFatalReports(kernel, unit, kind, expected, name);
}

}  // namespace vornax::testing
