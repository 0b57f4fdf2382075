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

// Step above 0, stop at or after the start (all finite), a step that divides the run into at most
// 1e8 steps.
std::optional<SettingProblem> checkRunTimes(const SimulationSettings& s);
std::optional<SettingProblem> checkTolerance(double tolerance);
std::optional<SettingProblem> checkMaxIterations(int maxIterations);

// Whether the series' time column covers the run; `timeColumn` must rise.
std::optional<SettingProblem> checkSeriesCoverage(const TimeSeries& series, int timeColumn,
                                                  const SimulationSettings& s);

}  // namespace vornax::sim
