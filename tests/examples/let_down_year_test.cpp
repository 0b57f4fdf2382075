// The let-down valve over a year: its monthly report and shown units against hand values and
// python3-iapws (h(1500 kPa, 300 °C) = 3038.266004478152 kJ/kg, h' (500 kPa) = 640.1853353633861
// kJ/kg, run by hand and kept here).
#include <gtest/gtest.h>

#include <filesystem>

#include "kernel/platform.h"
#include "kernel/sim/simulation.h"
#include "support/temporary_folder.h"

namespace {

constexpr double kInletEnthalpy_kJkg = 3038.266004478152;
constexpr double kSaturatedWater_kJkg = 640.1853353633861;
constexpr double kTolRelative = 1e-9;

TEST(LetDownYear, ReportsTheYearByMonthInTheUnitsAskedFor) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const auto model = vornax::sim::loadModel(
      VORNAX_SOURCE_DIR "/examples/let-down-year/let-down-year.yaml", library);
  vornax::sim::RunOptions options;
  const vornax::testing::TemporaryFolder folder("vornax_let_down");
  options.resultsFile = (folder / "let-down-year.csv").string();
  const auto result = vornax::sim::run(model, options);
  ASSERT_TRUE(result.completed) << result.stopReason;
  EXPECT_EQ(result.warnings, 0);

  // 20 000 kg/h for 8760 h; the seasonal cosine integrates to zero over its whole period.
  EXPECT_NEAR(result.summaryValue("steam_delivered"), 175200.0, 175200.0 * kTolRelative);
  const double heat_MWh = 175200e3 * (kInletEnthalpy_kJkg - kSaturatedWater_kJkg) / 3.6e6;
  EXPECT_NEAR(result.summaryValue("heat_delivered"), heat_MWh, heat_MWh * 1e-8);
  const double peak_MW = 25000.0 * (kInletEnthalpy_kJkg - kSaturatedWater_kJkg) / 3.6e6;
  EXPECT_NEAR(result.summaryValue("peak_heat_rate"), peak_MW, peak_MW * 1e-8);
  EXPECT_EQ(result.at("valve.outlet_pressure").unit, "bar");
  EXPECT_EQ(result.at("valve.outlet_pressure").values.front(), 5.0);

  const auto& report = result.periods;
  ASSERT_EQ(report.rows.size(), 12u);
  EXPECT_EQ(report.rows.front().label, "2026-01");
  EXPECT_EQ(report.rows.back().label, "2026-12");
  EXPECT_EQ(report.rows[1].end_h - report.rows[1].start_h, 672.0);  // February 2026
  double months_t = 0.0;
  for (const auto& row : report.rows) months_t += row.values[0].integral;
  EXPECT_NEAR(months_t, 175200.0, 175200.0 * kTolRelative);
  // The demand peaks at 400 h, in January, and is lowest half a year later, in July.
  EXPECT_DOUBLE_EQ(report.rows[0].values[0].max, 25.0);
  EXPECT_NEAR(report.rows[6].values[0].min, 15.0, 1e-6);
  EXPECT_TRUE(std::filesystem::exists(result.periodsFile)) << result.periodsFile;
}

}  // namespace
