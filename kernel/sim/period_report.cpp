// Period reports: the boundaries of days, weeks and months in run hours, and the statistics of
// each period gathered as the rows arrive.
#include "kernel/sim/period_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "kernel/sim/results.h"

namespace vornax::sim {

namespace {
// Groups recorded rows by calendar period and prints the groups as CSV or a table. Each row goes
// through add, which closes and opens periods as time passes their boundaries and splits the
// trapezoid between two rows there; finish closes the last period and hands over the report. Times
// are hours from the start date's midnight, so startDate must be set. Minimum, maximum and mean
// use shown values, integrals use computed ones.
constexpr double kHoursPerDay = 24.0;

long dayOf(const SimulationSettings& s, double time) {
  // Floor, not truncation: hour 23.5 is the start day, 24 the next, and a negative hour falls
  // before the start date.
  return daysFromCivil(*s.startDate) + static_cast<long>(std::floor(time / kHoursPerDay));
}

// Inverse of dayOf for whole days: the day after the start date gives 24.
double hourOfDay(const SimulationSettings& s, long day) {
  return static_cast<double>(day - daysFromCivil(*s.startDate)) * kHoursPerDay;
}

std::string isoWeek(long day) {
  // The week belongs to the year its Thursday is in. For Friday 2027-01-01 that is 2026-12-31, 364
  // days after 2026-01-01, so the label is 2026-W53.
  const long thursday = day - (weekday(day) - 1) + 3;
  const int year = civilFromDays(thursday).year;
  const long first = daysFromCivil({year, 1, 1});
  return fmt::format("{:04}-W{:02}", year, (thursday - first) / 7 + 1);
}

std::string cell(double value) {
  return fmt::format("{:.6g}", value);
}
}  // namespace

namespace {
struct PeriodWords {
  const char* name;
  const char* adjective;
};
// In the order of ReportPeriod.
constexpr PeriodWords kPeriodWords[] = {{"day", "daily"}, {"week", "weekly"}, {"month", "monthly"}};
}  // namespace

const char* periodName(ReportPeriod period) {
  return kPeriodWords[static_cast<int>(period)].name;
}

const char* periodAdjective(ReportPeriod period) {
  return kPeriodWords[static_cast<int>(period)].adjective;
}

PeriodAccumulator::PeriodAccumulator(const SimulationSettings& settings,
                                     std::vector<PeriodColumn> columns)
    : settings_(settings) {
  report_.period = settings.period;
  report_.columns = std::move(columns);
}

// The result is later than `time` even when `time` is itself a boundary (24 gives 48 for days);
// the loop in add relies on this to end.
double PeriodAccumulator::nextBoundary(double time) const {
  const long day = dayOf(settings_, time);
  switch (settings_.period) {
    case ReportPeriod::Day:
      return hourOfDay(settings_, day + 1);
    case ReportPeriod::Week:
      // Monday is 1 and Sunday 7, so a Monday steps 7 days and a Sunday 1, both to a Monday.
      return hourOfDay(settings_, day + 8 - weekday(day));
    case ReportPeriod::Month: {
      const CalendarDate date = civilFromDays(day);
      const CalendarDate next = date.month == 12 ? CalendarDate{date.year + 1, 1, 1}
                                                 : CalendarDate{date.year, date.month + 1, 1};
      return hourOfDay(settings_, daysFromCivil(next));
    }
  }
  return std::numeric_limits<double>::infinity();
}

std::string PeriodAccumulator::labelAt(double time) const {
  const long day = dayOf(settings_, time);
  const CalendarDate date = civilFromDays(day);
  switch (settings_.period) {
    case ReportPeriod::Day:
      return formatDate(date);
    case ReportPeriod::Week:
      return isoWeek(day);
    case ReportPeriod::Month:
      return fmt::format("{:04}-{:02}", date.year, date.month);
  }
  return "";
}

// The row starts where the run enters the period; end_h begins equal to start_h and moves on with
// addIntegral.
void PeriodAccumulator::openPeriod(double time) {
  current_ = PeriodRow{labelAt(time), time, time, {}};
  current_.values.assign(report_.columns.size(), PeriodValues{});
  sums_.assign(report_.columns.size(), 0.0);
  currentEnd_ = nextBoundary(time);
}

// current_ is moved out, so openPeriod must come before another sample or integral.
void PeriodAccumulator::closePeriod() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t c = 0; c < current_.values.size(); ++c) {
    PeriodValues& v = current_.values[c];
    // A step longer than a period can leave one with an integral but no recorded value.
    if (v.count == 0)
      v.min = v.max = v.mean = nan;
    else
      v.mean = sums_[c] / v.count;
    if (!report_.columns[c].unit.rate) v.integral = nan;
  }
  report_.rows.push_back(std::move(current_));
}

void PeriodAccumulator::addSample(const std::vector<double>& shown) {
  for (std::size_t c = 0; c < shown.size(); ++c) {
    PeriodValues& v = current_.values[c];
    const double x = shown[c];
    v.min = v.count == 0 ? x : std::min(v.min, x);
    v.max = v.count == 0 ? x : std::max(v.max, x);
    // std::min and std::max pass over a new NaN but keep one already held, so setting it here
    // makes it last for the period.
    if (std::isnan(x)) v.min = v.max = x;
    sums_[c] += x;
    ++v.count;
  }
}

void PeriodAccumulator::addIntegral(double from, double to, const std::vector<double>& a,
                                    const std::vector<double>& b) {
  for (std::size_t c = 0; c < a.size(); ++c) {
    const DisplayUnit& unit = report_.columns[c].unit;
    // Integrated in computed values first and converted after, as the integral has its own unit.
    if (unit.rate)
      current_.values[c].integral += unit.integralConversion(0.5 * (a[c] + b[c]) * (to - from));
  }
  current_.end_h = to;
}

void PeriodAccumulator::add(double time, const std::vector<double>& values,
                            const std::vector<double>& shown) {
  if (!started_) {
    started_ = true;
    openPeriod(time);
    addSample(shown);
  } else {
    if (pending_) {
      // The value at the boundary opens the next period, now that the run goes on.
      pending_ = false;
      closePeriod();
      openPeriod(lastTime_);
      // The closed period has its integral up to this boundary but not this sample, which is
      // counted once, here.
      addSample(lastShown_);
    }
    double from = lastTime_;
    std::vector<double> atFrom = lastValues_;
    while (currentEnd_ < time) {
      const double boundary = currentEnd_;
      // Straight line between the two rows. With 10 at 16 h and 20 at 32 h, the boundary at 24 h
      // has share 0.5 and value 15; the parts 100 and 140 add up to the whole 240.
      const double share = (boundary - lastTime_) / (time - lastTime_);
      std::vector<double> atBoundary(values.size());
      for (std::size_t c = 0; c < values.size(); ++c) {
        atBoundary[c] = lastValues_[c] + share * (values[c] - lastValues_[c]);
      }
      addIntegral(from, boundary, atFrom, atBoundary);
      closePeriod();
      openPeriod(boundary);
      from = boundary;
      atFrom = std::move(atBoundary);
    }
    addIntegral(from, time, atFrom, values);
    // Whether this value ends the run or opens a period is not known yet, so it is not sampled
    // now.
    if (currentEnd_ == time) {
      pending_ = true;
    } else {
      addSample(shown);
    }
  }
  lastTime_ = time;
  lastValues_ = values;
  lastShown_ = shown;
}

PeriodReport PeriodAccumulator::finish() {
  if (started_) {
    // No row followed, so the boundary value counts in the period it ends, and no period of zero
    // length appears.
    if (pending_) addSample(lastShown_);
    closePeriod();
    started_ = false;
  }
  // Moves the report out, so finish is called once, after the last row.
  return std::move(report_);
}

std::string formatPeriodCsv(const PeriodReport& report) {
  std::string text = "period,start [h],end [h]";
  for (const PeriodColumn& c : report.columns) {
    const std::string& u = c.unit.unit;
    for (const char* statistic : {"min", "max", "mean"}) {
      text += "," + csvField(fmt::format("{} {} [{}]", c.name, statistic, u));
    }
    // The row loop below makes the same test, which keeps values under their headers.
    if (c.unit.rate) {
      text += "," + csvField(fmt::format("{} integral [{}]", c.name, c.unit.integralUnit));
    }
  }
  text += '\n';
  for (const PeriodRow& row : report.rows) {
    text += fmt::format("{},{},{}", row.label, formatNumber(row.start_h), formatNumber(row.end_h));
    for (std::size_t c = 0; c < row.values.size(); ++c) {
      const PeriodValues& v = row.values[c];
      text +=
          fmt::format(",{},{},{}", formatNumber(v.min), formatNumber(v.max), formatNumber(v.mean));
      if (report.columns[c].unit.rate) text += "," + formatNumber(v.integral);
    }
    text += '\n';
  }
  return text;
}

std::string formatPeriodTable(const PeriodReport& report) {
  std::size_t width = 5;
  for (const PeriodColumn& c : report.columns) {
    // The 3 is for the space and the two brackets of the header built below.
    width = std::max(width, c.name.size() + c.unit.unit.size() + 3);
  }
  std::string text = fmt::format("{} report:\n{:<{}}  {:<10}  {:>12}  {:>12}  {:>12}  {:>16}\n",
                                 periodAdjective(report.period), "value", width,
                                 periodName(report.period), "min", "max", "mean", "integral");
  for (std::size_t c = 0; c < report.columns.size(); ++c) {
    const PeriodColumn& column = report.columns[c];
    const std::string header = column.name + " [" + column.unit.unit + "]";
    for (std::size_t r = 0; r < report.rows.size(); ++r) {
      const PeriodRow& row = report.rows[r];
      const PeriodValues& v = row.values[c];
      const std::string integral =
          column.unit.rate ? cell(v.integral) + " " + column.unit.integralUnit : "";
      text += fmt::format("{:<{}}  {:<10}  {:>12}  {:>12}  {:>12}  {:>16}\n", r == 0 ? header : "",
                          width, row.label, cell(v.min), cell(v.max), cell(v.mean), integral);
    }
  }
  return text;
}

std::string periodReportPath(const std::string& resultsFile, ReportPeriod period) {
  std::filesystem::path path(resultsFile);
  const std::string stem = path.stem().string();
  // The directory stays and the extension becomes .csv whatever it was: out/run.v2.txt gives
  // out/run.v2-monthly.csv.
  path.replace_filename(fmt::format("{}-{}.csv", stem, periodAdjective(period)));
  return path.string();
}

}  // namespace vornax::sim
