// What the tests of the two gear boxes share: the interface both declare (their parameter counts
// differ) and start with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"

namespace vornax::testing {

inline void expectGearBoxInterface(const ScriptedKernel& kernel, int box, int parameters) {
  const auto& d = kernel.declarations(box);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, parameters);
  EXPECT_EQ(d.inputs, 2);
  EXPECT_EQ(d.outputs, 4);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"PW1", "NAV"}));
  EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"PW1", "PW1", "DM1", "NAV"}));
  EXPECT_EQ(kernel.outputs(box), (std::vector<double>{0, 0, 0, 0}));
}

}  // namespace vornax::testing
