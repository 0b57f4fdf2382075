// Comparison of all outputs of a unit of the scripted kernel with independent expected values,
// each within a relative tolerance that fits the property library (a floor of 1 keeps small values
// absolute). Fails at once when the kernel holds an error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"

namespace vornax::testing {

inline void expectOutputs(const ScriptedKernel& kernel, int unit,
                          const std::vector<double>& expected, const std::string& name) {
  ASSERT_FALSE(kernel.errorFound()) << name << ": " << kernel.texts(unit).front();
  const auto& out = kernel.outputs(unit);
  ASSERT_EQ(out.size(), expected.size()) << name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    expectClose(out[i], expected[i], name + ", output " + std::to_string(i + 1));
  }
}

}  // namespace vornax::testing
