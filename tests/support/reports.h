// Comparing a unit's reports with the expected list of (index, text), in order: every report of the
// given kind with severity "Fatal", for the tables of bad parameters and bad inputs. The one
// implementation behind every family's report helper (unit_results.h, the steam and air supports).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/testing/scripted_kernel.h"

namespace vornax::testing {

using IndexedTexts = std::vector<std::pair<int, std::string>>;
// The name the steam-generator and air tests give the same list.
using ExpectedReports = IndexedTexts;

// `context`, when given, names the case in every failure.
inline void expectFatalReports(const std::vector<Report>& reports, Report::Kind kind,
                               const IndexedTexts& expected, const std::string& context = {}) {
  ASSERT_EQ(reports.size(), expected.size()) << context;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << context << " report " << i << ": " << reports[i].text);
    EXPECT_EQ(reports[i].kind, kind);
    EXPECT_EQ(reports[i].severity, "Fatal");
    EXPECT_EQ(reports[i].index, expected[i].first);
    EXPECT_EQ(reports[i].text, expected[i].second);
  }
}

inline void expectFatalReports(const ScriptedKernel& kernel, int unit, Report::Kind kind,
                               const IndexedTexts& expected, const std::string& context = {}) {
  expectFatalReports(kernel.reports(unit), kind, expected, context);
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
