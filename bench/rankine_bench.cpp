// Speed of the example Rankine plant (examples/rankine): a year of hourly steps (8,760) of the
// plant, its daily load profile repeated, with a goal of at most 0.15 s in a Release build; and one
// computing call of the load-following turbine with two extraction ports, the heaviest unit of such
// a plant. Both report the steam property calls they make; the year also its passes per step and
// the share of the property calls that the kernel's cache answered and the share of the others at
// a pressure its memo kept.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "bench/computing_call.h"
#include "kernel/kernel.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExampleDir = fs::path(VORNAX_SOURCE_DIR) / "examples" / "rankine";
constexpr int kHoursPerYear = 8760;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The hourly values of the example's load profile, hours 0 to 24; empty when it is not hourly.
std::vector<double> dailyProfile(const fs::path& csv) {
  std::vector<double> values;
  std::istringstream lines(readFile(csv));
  std::string line;
  bool header = true;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    double time_h = 0.0, value = 0.0;
    char comma = 0;
    std::istringstream row(line);
    if (!(row >> time_h >> comma >> value) || time_h != static_cast<double>(values.size())) {
      return {};
    }
    values.push_back(value);
  }
  return values.size() == 25 ? values : std::vector<double>{};
}

// The example over a year: its model file with the stop time moved to 8,760 h, beside a load
// profile that repeats its day, in a folder of its own. Removed with the object.
class YearOfThePlant {
 public:
  YearOfThePlant()
      : folder_(fs::temp_directory_path() / fmt::format("vornax-rankine-{}", getpid())) {
    const std::vector<double> day = dailyProfile(kExampleDir / "load.csv");
    if (day.empty()) {
      problem_ = "examples/rankine/load.csv is not an hourly profile from 0 to 24 h";
      return;
    }
    const std::string model = readFile(kExampleDir / "rankine.yaml");
    const std::string stop = "\n  stop: 24 ";
    const std::size_t at = model.find(stop);
    if (at == std::string::npos) {
      problem_ = "examples/rankine/rankine.yaml does not stop at 24 h";
      return;
    }
    fs::create_directories(folder_);
    std::ofstream(path()) << model.substr(0, at) << "\n  stop: " << kHoursPerYear << ' '
                          << model.substr(at + stop.size());
    std::ofstream csv(folder_ / "load.csv");
    csv << "time,load_mw\n";
    for (int hour = 0; hour < kHoursPerYear; ++hour) {
      csv << hour << ',' << day[static_cast<std::size_t>(hour % 24)] << '\n';
    }
    csv << kHoursPerYear << ',' << day[24] << '\n';
  }
  ~YearOfThePlant() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  YearOfThePlant(const YearOfThePlant&) = delete;
  YearOfThePlant& operator=(const YearOfThePlant&) = delete;

  const std::string& problem() const { return problem_; }
  std::string path() const { return (folder_ / "rankine_year.yaml").string(); }

 private:
  fs::path folder_;
  std::string problem_;
};

// The run API does not report the kernel's count of steam property calls, so the counting run
// wraps the plant's entry points: each call is forwarded and the active kernel's count read after
// it, which leaves the total of the run in steamCallsOfRun.
constexpr std::size_t kWrapped = 4;
std::array<VornaxEntryPoint, kWrapped> wrappedEntries{};
long steamCallsOfRun = 0;
long cacheLookupsOfRun = 0;
long cacheHitsOfRun = 0;
long memoRequestsOfRun = 0;
long memoReusesOfRun = 0;

template <std::size_t kSlot>
void countingEntry() {
  wrappedEntries[kSlot]();
  const vornax::Kernel* kernel = vornax::Kernel::active();
  steamCallsOfRun = kernel->serviceCalls(vornax::Service::Steam);
  cacheLookupsOfRun = kernel->steamPropertyCache().lookups();
  cacheHitsOfRun = kernel->steamPropertyCache().hits();
  memoRequestsOfRun = kernel->steamPressureMemo().requests();
  memoReusesOfRun = kernel->steamPressureMemo().reuses();
}
constexpr std::array<VornaxEntryPoint, kWrapped> kCountingEntries = {
    &countingEntry<0>, &countingEntry<1>, &countingEntry<2>, &countingEntry<3>};

class CountingComponents : public vornax::sim::ComponentSource {
 public:
  explicit CountingComponents(const vornax::ComponentLibrary& library) : library_(library) {}
  VornaxEntryPoint entry(int type) const override {
    const VornaxEntryPoint real = library_.entry(type);
    if (!real) return nullptr;
    auto [at, added] = slots_.try_emplace(type, slots_.size());
    if (at->second >= kWrapped) return real;  // more types than slots: not counted
    wrappedEntries[at->second] = real;
    return kCountingEntries[at->second];
  }
  const VornaxDescriptor* descriptor(int type) const override { return library_.descriptor(type); }
  std::string describe() const override { return "the counted component library"; }

 private:
  const vornax::ComponentLibrary& library_;
  mutable std::map<int, std::size_t> slots_;
};

void RankinePlantYear(benchmark::State& state) {
  const YearOfThePlant year;
  if (!year.problem().empty()) {
    state.SkipWithError(year.problem().c_str());
    return;
  }
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  vornax::sim::Model model;
  try {
    model = vornax::sim::loadModel(year.path(), library);
  } catch (const vornax::sim::ModelError& e) {
    state.SkipWithError(e.what());
    return;
  }

  vornax::sim::RunResult result;
  for (auto _ : state) {
    result = vornax::sim::run(model);
    benchmark::DoNotOptimize(result.series.data());
  }
  if (!result.completed || result.nonConvergedSteps > 0) {
    state.SkipWithError(result.completed ? "a step did not converge" : result.stopReason.c_str());
    return;
  }

  const CountingComponents counting(library);
  const vornax::sim::Model counted = vornax::sim::loadModel(year.path(), counting);
  steamCallsOfRun = 0;
  const vornax::sim::RunResult countedRun = vornax::sim::run(counted);
  const double steps = static_cast<double>(countedRun.iterations.size());
  const double passes =
      std::accumulate(countedRun.iterations.begin(), countedRun.iterations.end(), 0.0);
  state.counters["steps"] = steps;
  state.counters["iterations_per_step"] = passes / steps;
  state.counters["steam_calls_per_step"] = static_cast<double>(steamCallsOfRun) / steps;
  state.counters["steam_cache_hit_rate"] =
      cacheLookupsOfRun > 0
          ? static_cast<double>(cacheHitsOfRun) / static_cast<double>(cacheLookupsOfRun)
          : 0.0;
  // Of the flag-23 and flag-24 requests that the cache did not answer, the share whose pressure the
  // kernel's memo kept.
  state.counters["steam_memo_reuse_rate"] =
      memoRequestsOfRun > 0
          ? static_cast<double>(memoReusesOfRun) / static_cast<double>(memoRequestsOfRun)
          : 0.0;
  state.counters["net_efficiency"] = result.summaryValue("net_efficiency");
}
BENCHMARK(RankinePlantYear)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Live steam of the example (9 MPa, 520 °C) expanding to 8 kPa at a load of 45 MW, with 15 t/h
// taken out at 1.5 MPa and 10 t/h at 0.3 MPa. The same call over and over: with the kernel's
// steam property cache (argument 1) every property call after the first repeats one, as in the
// later passes of a converging step; without it (argument 0) the call computes its expansions.
const std::vector<double> kTurbineInputs = {520.0, 150000.0, 9000.0,  3437.55, 8.0,     1.62e8,
                                            1.0,   0.85,     15000.0, 1500.0,  10000.0, 300.0};

void TurbineTwoExtractionsComputingCall(benchmark::State& state) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int turbine = vornax::bench::startUnit(kernel, {591, {2.16e8, 0.0, 2.0}, kTurbineInputs});
  kernel.kernel().setSteamPropertyCache(state.range(0) != 0);
  if (!vornax::bench::timeComputingCalls(state, kernel, turbine)) return;
  state.counters["inlet_flow_kgh"] = kernel.output(turbine, 5);
}
BENCHMARK(TurbineTwoExtractionsComputingCall)
    ->ArgName("cache")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
