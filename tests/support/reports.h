// Comparison of a unit's reports with the list a test expects: each one's kind, severity "Fatal",
// parameter or input number and exact text, in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"

namespace vornax::testing {

using ExpectedReports = std::vector<std::pair<int, std::string>>;

inline void expectReports(const std::vector<Report>& reports, Report::Kind kind,
                          const ExpectedReports& expected) {
  ASSERT_EQ(reports.size(), expected.size());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].kind, kind) << i;
    EXPECT_EQ(reports[i].severity, "Fatal") << i;
    EXPECT_EQ(reports[i].index, expected[i].first) << i;
    EXPECT_EQ(reports[i].text, expected[i].second) << i;
  }
}

}  // namespace vornax::testing
