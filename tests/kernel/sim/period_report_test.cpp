// Period reports: the calendar against dates worked out by hand, the monthly statistics of a run
// whose values are known hour by hour (a ramp and a constant flow), a boundary that falls between
// two steps, ISO weeks, the CSV beside the results, and the settings' errors.
#include "kernel/sim/period_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "kernel/sim/calendar.h"
#include "kernel/sim/overrides.h"
#include "model_folder.h"

namespace {

using vornax::sim::CalendarDate;
using vornax::sim::daysFromCivil;
using vornax::sim::parseDate;

TEST(Calendar, CountsDaysAndWeekdaysAsTheCalendarDoes) {
  EXPECT_EQ(daysFromCivil({1970, 1, 1}), 0);
  EXPECT_EQ(daysFromCivil({2000, 3, 1}), 10957 + 31 + 29);  // 2000-01-01 is day 10957
  EXPECT_EQ(vornax::sim::civilFromDays(daysFromCivil({2026, 12, 31})),
            (CalendarDate{2026, 12, 31}));
  EXPECT_EQ(vornax::sim::weekday(daysFromCivil({2026, 1, 1})), 4);  // a Thursday
  EXPECT_EQ(vornax::sim::weekday(daysFromCivil({2026, 1, 5})), 1);  // a Monday
  EXPECT_TRUE(parseDate("2024-02-29"));
  for (const char* bad : {"2026-02-29", "2026-13-01", "2026-1-01", "01.01.2026", "2026-01-01x",
                          "0000-01-01", "+026-01-01"}) {
    EXPECT_FALSE(parseDate(bad)) << bad;
  }
}

class PeriodReports : public probes::SolverFolder {};

// ramp.a_out is the hour of the run (°C, no integral); flow.total is 1000 kg/h, shown in t/h.
std::string rampModel(const std::string& simulation) {
  return "simulation: {" + simulation + R"y(}
units:
  - {name: ramp, type: 9002, inputs: [time, 1]}
  - {name: flow, type: 9004, parameters: [0], inputs: [1000]}
outputs:
  record: [ramp.a_out, {output: flow.total, unit: t/h}]
)y";
}

// January, February and March 2026: 744, 672 and 744 hours; the run ends on the first hour of
// April, whose value belongs to March.
TEST_F(PeriodReports, GiveMonthlyMinimaMaximaMeansAndIntegralsOfRates) {
  vornax::sim::RunOptions options;
  options.resultsFile = path("plant.csv");
  const auto result = run(rampModel("stop: 2160, start_date: 2026-01-01"), options);
  ASSERT_TRUE(result.completed) << result.stopReason;
  const auto& report = result.periods;
  ASSERT_EQ(report.rows.size(), 3u);
  const double expected[3][6] = {// start, end, min, max, mean of the ramp, flow integral in t
                                 {0, 744, 0, 743, 371.5, 744},
                                 {744, 1416, 744, 1415, 1079.5, 672},
                                 {1416, 2160, 1416, 2160, 1788, 744}};
  const char* labels[] = {"2026-01", "2026-02", "2026-03"};
  for (int r = 0; r < 3; ++r) {
    const auto& row = report.rows[static_cast<std::size_t>(r)];
    EXPECT_EQ(row.label, labels[r]);
    EXPECT_EQ(row.start_h, expected[r][0]);
    EXPECT_EQ(row.end_h, expected[r][1]);
    EXPECT_EQ(row.values[0].min, expected[r][2]);
    EXPECT_EQ(row.values[0].max, expected[r][3]);
    EXPECT_DOUBLE_EQ(row.values[0].mean, expected[r][4]);
    EXPECT_TRUE(std::isnan(row.values[0].integral));  // a temperature has none
    EXPECT_DOUBLE_EQ(row.values[1].mean, 1.0);        // t/h
    EXPECT_DOUBLE_EQ(row.values[1].integral, expected[r][5]);
  }
  EXPECT_EQ(report.columns[1].unit.integralUnit, "t");

  const std::string csv = read("plant-monthly.csv");
  EXPECT_EQ(result.periodsFile, path("plant-monthly.csv"));
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "period,start [h],end [h],ramp.a_out min [°C],ramp.a_out max [°C],ramp.a_out mean "
            "[°C],flow.total min [t/h],flow.total max [t/h],flow.total mean [t/h],flow.total "
            "integral [t]");
  EXPECT_NE(csv.find("\n2026-02,744,1416,744,1415,1079.5,1,1,1,672\n"), std::string::npos) << csv;
  const std::string summary = vornax::sim::formatSummary(result, parse(rampModel("stop: 2160")));
  EXPECT_NE(summary.find("monthly report:"), std::string::npos) << summary;
  EXPECT_NE(summary.find("672 t"), std::string::npos) << summary;
}

// A flow equal to the hour, recorded every 5 h: the day boundaries at 24 and 48 h fall between
// steps. By hand: the integral of t over [0, 24] is 288, over [24, 48] 864, over [48, 50] 98.
TEST_F(PeriodReports, SplitAStepAtABoundaryAndAddUpToTheRunsIntegral) {
  const auto result = run(R"y(
simulation: {stop: 50, step: 5, start_date: 2026-03-01, period: day}
units:
  - {name: flow, type: 9004, parameters: [0], inputs: [time]}
outputs: {record: [flow.total]}
)y");
  ASSERT_TRUE(result.completed) << result.stopReason;
  const auto& rows = result.periods.rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].label, "2026-03-01");
  EXPECT_EQ(rows[2].label, "2026-03-03");
  EXPECT_DOUBLE_EQ(rows[0].values[0].integral, 288.0);
  EXPECT_DOUBLE_EQ(rows[1].values[0].integral, 864.0);
  EXPECT_DOUBLE_EQ(rows[2].values[0].integral, 98.0);
  EXPECT_EQ(rows[0].values[0].count, 5);  // 0, 5, 10, 15, 20
  EXPECT_DOUBLE_EQ(rows[0].values[0].mean, 10.0);
  EXPECT_DOUBLE_EQ(
      rows[0].values[0].integral + rows[1].values[0].integral + rows[2].values[0].integral,
      result.at("flow.total").statistics.integral);
}

// 2026-01-01 is a Thursday: ISO week 1 ends on Sunday 4 January (96 h). 2026 has 53 weeks: Sunday
// 27 December (8640 h) ends week 52, and 2027-01-01, a Friday (8760 h), lies in week 53.
TEST_F(PeriodReports, NameIsoWeeks) {
  const auto result =
      run(rampModel("start: 8640, stop: 8760, start_date: 2026-01-01, period: week"));
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.periods.rows.size(), 2u);
  EXPECT_EQ(result.periods.rows[0].label, "2026-W52");
  EXPECT_EQ(result.periods.rows[1].label, "2026-W53");
  EXPECT_EQ(result.periods.rows[1].start_h, 8664.0);  // Monday 28 December
  const auto early = run(rampModel("stop: 120, start_date: 2026-01-01, period: week"));
  ASSERT_EQ(early.periods.rows.size(), 2u);
  EXPECT_EQ(early.periods.rows[0].label, "2026-W01");
  EXPECT_EQ(early.periods.rows[0].end_h, 96.0);
}

TEST_F(PeriodReports, AreLeftOutWithoutAStartDate) {
  const auto result = run(rampModel("stop: 48"));
  EXPECT_TRUE(result.periods.empty());
  EXPECT_EQ(result.periodsFile, "");
}

struct BadCalendar {
  const char* name;
  const char* simulation;
  const char* message;
};

void PrintTo(const BadCalendar& c, std::ostream* out) {
  *out << c.name;
}

class BadCalendars : public PeriodReports, public ::testing::WithParamInterface<BadCalendar> {};

TEST_P(BadCalendars, AreRefusedAtTheirKey) {
  try {
    parse(rampModel(GetParam().simulation));
    FAIL() << "accepted";
  } catch (const vornax::sim::ModelError& e) {
    ASSERT_EQ(e.problems().size(), 1u) << e.what();
    EXPECT_EQ(e.problems()[0].where.line, 1);
    EXPECT_NE(e.problems()[0].message.find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadCalendars,
    ::testing::Values(BadCalendar{"NoSuchDate", "stop: 24, start_date: 2026-02-30",
                                  "start_date '2026-02-30' is not a date"},
                      BadCalendar{"UnknownPeriod", "stop: 24, start_date: 2026-02-01, period: year",
                                  "period is day, week or month, not 'year'"},
                      BadCalendar{"PeriodWithoutADate", "stop: 24, period: day",
                                  "needs the date hour 0 falls on"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PeriodReports, StartDateAndPeriodMayBeOverridden) {
  vornax::sim::Model model = parse(rampModel("stop: 48"));
  EXPECT_THROW(vornax::sim::applyOverride(model, "simulation.period=day"), vornax::sim::ModelError);
  vornax::sim::applyOverride(model, "simulation.start_date=2026-06-30");
  vornax::sim::applyOverride(model, "simulation.period=day");
  const auto result = vornax::sim::run(model);
  ASSERT_EQ(result.periods.rows.size(), 2u);  // the value at 48 h ends 1 July
  EXPECT_EQ(result.periods.rows[1].label, "2026-07-01");
  EXPECT_THROW(vornax::sim::applyOverride(model, "simulation.start_date=30.06.2026"),
               vornax::sim::ModelError);
}

}  // namespace
