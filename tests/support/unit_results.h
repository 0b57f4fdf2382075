// Comparisons of what one unit of the scripted kernel produced: its declared interface, all its
// outputs against independent expected values, each within a relative tolerance that fits the
// property library (a floor of 1 keeps small values absolute), and its reports of one kind against
// (index, exact text) pairs, in order, each with the severity "Fatal"; and a call with bad inputs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"

namespace vornax::testing {

// The declared interface of `unit`: type version 17, `parameters` parameters, one input and one
// output for each unit of measure listed, no derivatives, iteration mode 1 and no stored values.
inline void expectInterface(const ScriptedKernel& kernel, int unit, int parameters,
                            const std::vector<std::string>& inputUnits,
                            const std::vector<std::string>& outputUnits) {
  const Declarations& d = kernel.declarations(unit);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, parameters);
  EXPECT_EQ(d.inputs, static_cast<int>(inputUnits.size()));
  EXPECT_EQ(d.derivatives, 0);
  EXPECT_EQ(d.outputs, static_cast<int>(outputUnits.size()));
  EXPECT_EQ(d.iterationMode, 1);
  EXPECT_EQ(d.staticValues, 0);
  EXPECT_EQ(d.inputUnits, inputUnits);
  EXPECT_EQ(d.outputUnits, outputUnits);
}

// Outputs 1 to `expected.size()` of `unit`, each within the relative tolerance; the outputs after
// them are not compared.
inline void expectOutputsClose(const ScriptedKernel& kernel, int unit,
                               const std::vector<double>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    expectClose(kernel.output(unit, index), expected[i], "output " + std::to_string(index));
  }
}

// All the outputs; fails at once when the kernel holds an error.
inline void expectOutputs(const ScriptedKernel& kernel, int unit,
                          const std::vector<double>& expected, const std::string& name) {
  ASSERT_FALSE(kernel.errorFound()) << name << ": " << kernel.firstText(unit);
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

// A computing call with `inputs` that must report exactly `expected` as bad inputs, set no output
// and leave an error pending; the errors are cleared afterwards for the next case. `context`, when
// given, names the case in every failure.
inline void expectBadInputs(ScriptedKernel& kernel, int unit, const std::vector<double>& inputs,
                            const IndexedTexts& expected, const std::string& context = {}) {
  SCOPED_TRACE(context);
  const std::vector<double> before = kernel.outputs(unit);
  kernel.compute(unit, inputs);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(unit), before);
  expectFatalReports(kernel, unit, Report::Kind::BadInput, expected);
  kernel.clearErrors();
}

}  // namespace vornax::testing
