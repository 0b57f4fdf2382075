// Comparing a unit's reports with the expected list of (index, text), in order: every report of the
// given kind with severity "Fatal", for the tables of bad parameters and bad inputs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/testing/scripted_kernel.h"

namespace vornax::testing {

using IndexedTexts = std::vector<std::pair<int, std::string>>;

inline void expectFatalReports(const std::vector<Report>& reports, Report::Kind kind,
                               const IndexedTexts& expected) {
  ASSERT_EQ(reports.size(), expected.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].kind, kind) << reports[i].text;
    EXPECT_EQ(reports[i].severity, "Fatal") << reports[i].text;
    EXPECT_EQ(reports[i].index, expected[i].first) << reports[i].text;
    EXPECT_EQ(reports[i].text, expected[i].second);
  }
}

// The same under the names some tests use.
using ExpectedReports = IndexedTexts;
inline void expectReports(const std::vector<Report>& reports, Report::Kind kind,
                          const IndexedTexts& expected) {
  expectFatalReports(reports, kind, expected);
}

// The reports of a start time of one unit of `type` with `parameters`, against `expected` (an
// empty list: none at all).
inline void expectStartTimeReports(const char* library, int type,
                                   const std::vector<double>& parameters,
                                   const std::vector<double>& startInputs,
                                   const IndexedTexts& expected) {
  ScriptedKernel kernel(library);
  const int unit = kernel.addUnit(type, parameters);
  kernel.initialize(unit, startInputs);
  expectFatalReports(kernel.reports(unit), Report::Kind::BadParameter, expected);
}

}  // namespace vornax::testing
