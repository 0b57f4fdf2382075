// The checks of a model's simulation settings, shared by the loader (which reports them at the
// keys of the file) and the overrides (which report them at the override): a positive step that
// divides the run, a stop at or after the start, a finite tolerance, enough iterations, and time
// series that cover the whole run.
#pragma once

#include <optional>
#include <string>

#include "kernel/sim/model.h"
#include "kernel/sim/time_series.h"

namespace vornax::sim {

struct SettingProblem {
  std::string key;  // the simulation key at fault: "start", "stop", "step", ...
  std::string message;
  std::string fix;
};

// The most steps of a run, and the largest magnitude of a whole number in a model (types, logical
// units, max_iterations), which keeps every one of them within an int.
inline constexpr double kMaxSteps = 1e8;
inline constexpr double kLargestWholeNumber = 1e9;

// Step above 0, stop at or after the start (all finite), a step that divides the run into at most
// kMaxSteps steps.
std::optional<SettingProblem> checkRunTimes(const SimulationSettings& s);
// `x`, written `text` in the model, as a whole number `what` ("max_iterations"): the problem of a
// fraction or of a magnitude beyond kLargestWholeNumber (the key is left empty).
std::optional<SettingProblem> checkWholeNumber(const std::string& what, double x,
                                               const std::string& text);
std::optional<SettingProblem> checkTolerance(double tolerance);
std::optional<SettingProblem> checkMaxIterations(int maxIterations);

// The surroundings of the exergy account: a temperature above absolute zero and below 2000 °C, a
// pressure above 0 (the key is "temperature" or "pressure").
std::optional<SettingProblem> checkDeadState(const DeadState& dead);
inline constexpr const char* kDeadStateFix =
    "write 'dead_state: {temperature: 15, pressure: 101.325}' (°C, kPa)";

// `start_date: 2026-01-01` and `period: month` (day, week, month): set in `s`, or the problem.
std::optional<SettingProblem> setStartDate(SimulationSettings& s, const std::string& text);
std::optional<SettingProblem> setPeriod(SimulationSettings& s, const std::string& text);
// A period asks for a start date.
std::optional<SettingProblem> checkCalendar(const SimulationSettings& s, bool periodGiven);

// Whether the series' time column covers the run; `timeColumn` must rise.
std::optional<SettingProblem> checkSeriesCoverage(const TimeSeries& series, int timeColumn,
                                                  const SimulationSettings& s);

}  // namespace vornax::sim
