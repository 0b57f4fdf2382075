// Speed of the solver on the example regenerative plant (examples/regenerative) over a year of
// hourly steps (8,760), with a goal of at most 0.3 s in a Release build: the day's load profile
// repeated, with a seasonal swing of the demand and of the cooling-water temperature, written to a
// temporary folder beside a copy of the model. Reports the time of one run, the iterations per
// step, the steam property calls per step and per unit call (in all and by component type), the
// share of them that the kernel's cache answered (of the last run) and of the flag-23 and flag-24
// requests it left the share at a pressure the kernel's memo kept, and the steps that did not
// converge. The property calls are counted by wrapping each component's entry point: around the
// component's call, the wrapper reads the running kernel's count of steam service calls.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/regenerative";
constexpr int kHoursPerYear = 8760;
constexpr int kTypes[] = {591, 595, 597, 598, 619, 621, 638};
constexpr std::size_t kTypeCount = std::size(kTypes);

// Steam service calls of the run in progress, in all and made by each type.
long steamCalls = 0;
std::array<long, kTypeCount> steamCallsOfType{};
std::array<VornaxEntryPoint, kTypeCount> realEntries{};
// The kernel's steam property cache in the run in progress.
long cacheLookups = 0;
long cacheHits = 0;
long memoRequests = 0;
long memoReuses = 0;

template <std::size_t Index>
void countingEntry() {
  const vornax::Kernel* kernel = vornax::Kernel::active();
  const long before = kernel->serviceCalls(vornax::Service::Steam);
  realEntries[Index]();
  steamCalls = kernel->serviceCalls(vornax::Service::Steam);
  steamCallsOfType[Index] += steamCalls - before;
  cacheLookups = kernel->steamPropertyCache().lookups();
  cacheHits = kernel->steamPropertyCache().hits();
  memoRequests = kernel->steamPressureMemo().requests();
  memoReuses = kernel->steamPressureMemo().reuses();
}

template <std::size_t... Index>
void addCountingEntries(vornax::sim::ComponentTable& table,
                        const vornax::sim::LibraryComponents& library,
                        std::index_sequence<Index...>) {
  ((realEntries[Index] = library.entry(kTypes[Index]),
    table.add(kTypes[Index], &countingEntry<Index>, library.descriptor(kTypes[Index]))),
   ...);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The hourly rows of the example's day: load (kJ/h) and cooling-water temperature (°C).
struct Hour {
  double load_kJh;
  double coolingWater_C;
};
std::vector<Hour> dayProfile() {
  std::istringstream in(readFile(kExampleDir + "/load.csv"));
  std::vector<Hour> day;
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    double time_h = 0.0;
    Hour hour{};
    if (std::sscanf(line.c_str(), "%lf,%lf,%lf", &time_h, &hour.load_kJh, &hour.coolingWater_C) ==
        3) {
      day.push_back(hour);
    }
  }
  if (day.size() < 24) throw std::runtime_error("load.csv holds less than a day");
  day.resize(24);
  return day;
}

// The day repeated over the year: demand 8 % above its daily figure in midwinter and below it in
// midsummer; cooling water 6 K colder than the day's, swinging 7 K with the seasons.
void writeYearProfile(const std::string& path) {
  const std::vector<Hour> day = dayProfile();
  std::ofstream out(path);
  out << "time,load,cooling_water_temperature\n";
  for (int t = 0; t < kHoursPerYear; ++t) {
    const double season = std::cos(2.0 * std::numbers::pi * t / kHoursPerYear);
    const Hour& hour = day[static_cast<std::size_t>(t % 24)];
    out << fmt::format("{},{:.0f},{:.3f}\n", t, hour.load_kJh * (0.92 + 0.08 * season),
                       hour.coolingWater_C - 6.0 - 7.0 * season);
  }
}

// The example's model text, run over the year on the year's profile.
std::string yearModel() {
  std::string text = readFile(kExampleDir + "/regenerative.yaml");
  const auto replace = [&text](const std::string& from, const std::string& to, bool all) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("the example has no '" + from + "'");
    do {
      text.replace(at, from.size(), to);
      at = text.find(from, at + to.size());
    } while (all && at != std::string::npos);
  };
  replace("stop: 24 ", fmt::format("stop: {} ", kHoursPerYear - 1), false);
  replace("file: load.csv", "file: year.csv", true);
  return text;
}

void BM_YearOfRegenerativePlant(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / fmt::format("vornax_regenerative_{}", ::getpid());
  std::filesystem::create_directories(folder);
  writeYearProfile((folder / "year.csv").string());

  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  vornax::sim::ComponentTable counted;
  addCountingEntries(counted, components, std::make_index_sequence<kTypeCount>());
  const auto model =
      vornax::sim::parseModel(yearModel(), (folder / "regenerative_year.yaml").string(), counted);
  const double units = static_cast<double>(model.units.size());

  long steps = 0, passes = 0, calls = 0, nonConverged = 0;
  steamCallsOfType.fill(0);
  for (auto _ : state) {
    steamCalls = 0;
    const auto result = vornax::sim::run(model);
    if (!result.completed) {
      state.SkipWithError(result.stopReason.c_str());
      break;
    }
    steps += static_cast<long>(result.iterations.size());
    for (int p : result.iterations) passes += p;
    calls += steamCalls;
    nonConverged += result.nonConvergedSteps;
  }
  std::filesystem::remove_all(folder);
  if (steps == 0) return;
  const double perStep = 1.0 / static_cast<double>(steps);
  state.counters["iterations_per_step"] = static_cast<double>(passes) * perStep;
  state.counters["steam_calls_per_step"] = static_cast<double>(calls) * perStep;
  for (std::size_t i = 0; i < kTypeCount; ++i) {
    state.counters[fmt::format("steam_per_step_{}", kTypes[i])] =
        static_cast<double>(steamCallsOfType[i]) * perStep;
  }
  state.counters["steam_cache_hit_rate"] =
      cacheLookups > 0 ? static_cast<double>(cacheHits) / static_cast<double>(cacheLookups) : 0.0;
  state.counters["steam_memo_reuse_rate"] =
      memoRequests > 0 ? static_cast<double>(memoReuses) / static_cast<double>(memoRequests) : 0.0;
  state.counters["steam_calls_per_unit_call"] =
      static_cast<double>(calls) / (static_cast<double>(passes) * units);
  state.counters["nonconverged_steps_per_run"] =
      static_cast<double>(nonConverged) / static_cast<double>(state.iterations());
  state.counters["time_per_step"] = benchmark::Counter(
      static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_YearOfRegenerativePlant)->Unit(benchmark::kMillisecond);

}  // namespace
