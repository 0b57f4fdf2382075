// The fuzz targets of targets.h. The model loader is given two components with descriptors (one
// with a group of ports sized by a parameter, so that interface expansion is reached) and relative
// paths that lead nowhere, so that a generated model reads no file of this machine by accident.
#include "fuzz/targets.h"

#include <string>

#include "framework/catalogue.h"
#include "kernel/data/performance_data.h"
#include "kernel/sim/model.h"
#include "kernel/sim/time_series.h"
#include "kernel/sim/weather_source.h"
#include "kernel/weather/design_day.h"
#include "kernel/weather/epw_file.h"
#include "kernel/weather/weather_table.h"

namespace vornax::fuzz {

namespace {

// Turns raw bytes into a string, runs it through one of three parsers and, for tables and time
// series, goes on to use the parsed result, so that lookups are exercised as well as parsing. Each
// entry point catches only its own parser's error type; any other exception leaves the function
// and ends a libFuzzer run as a crash. The inputs share nothing but the component table, which is
// built once and handed out as const.
void noCall() {}

constexpr VornaxVariable kParameters[] = {{"ports", "DM1", "number of ports"}};
constexpr VornaxVariable kFixed[] = {{"inlet_temperature", "TE1", "a temperature"},
                                     {"inlet_flow", "MF1", "a flow"}};
constexpr VornaxVariable kPort[] = {{"port#_flow", "MF1", "flow at the port"},
                                    {"port#_pressure", "PR2", "pressure at the port"}};
constexpr VornaxGroup kPorts[] = {{"ports", kPort, 2, 1, 10}};
constexpr VornaxVariable kOutputs[] = {{"outlet_temperature", "TE1", "a temperature"},
                                       {"outlet_flow", "MF1", "a flow"}};
// Each count sits beside a bare pointer and must be kept equal to that array's length by hand,
// such as 2 for kFixed and 1 for kPorts.
constexpr VornaxDescriptor kHeader = {596,
                                      "fuzz",
                                      "Header",
                                      "ports",
                                      {kParameters, 1, nullptr, 0},
                                      {kFixed, 2, kPorts, 1},
                                      {kOutputs, 2, nullptr, 0},
                                      0};
constexpr VornaxDescriptor kPlain = {597,
                                     "fuzz",
                                     "Plain",
                                     "fixed",
                                     {nullptr, 0, nullptr, 0},
                                     {kFixed, 2, nullptr, 0},
                                     {kOutputs, 2, nullptr, 0},
                                     0};

const sim::ComponentSource& components() {
  // Built on the first call and kept for the whole process, so later inputs do not pay for it
  // again.
  static const sim::ComponentTable table = [] {
    sim::ComponentTable t;
    t.add(596, &noCall, &kHeader);
    t.add(597, &noCall, &kPlain);
    // Registered without a descriptor, so a model can also name a component that has none.
    t.add(598, &noCall);
    return t;
  }();
  return table;
}

std::string text(const std::uint8_t* data, std::size_t size) {
  // The explicit size keeps zero bytes inside the input instead of ending the text at the first
  // one.
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace

int loadModel(const std::uint8_t* data, std::size_t size) {
  try {
    sim::parseModel(text(data, size), "/nonexistent-vornax-fuzz/model.yaml", components());
  } catch (const sim::ModelError&) {
  }
  return 0;
}

int parseDataFile(const std::uint8_t* data, std::size_t size) {
  try {
    const data::Table table = data::Table::parse(text(data, size), "fuzz.dat");
    // Interpolate at the lower corner, the upper corner and beyond both.
    double x[data::kMaxIndependentVariables];
    double y[data::kMaxDependentValues];
    bool clamped[data::kMaxIndependentVariables];
    // All variables move together from their first grid value: one starting at 20 is tried at 19,
    // 20, 20.5 and about 1e300.
    for (double offset : {-1.0, 0.0, 0.5, 1e300}) {
      for (int k = 0; k < table.independentCount(); ++k)
        x[k] = table.gridValues(k).front() + offset;
      table.interpolate(x, y, clamped);
    }
  } catch (const data::DataFileError&) {
  }
  return 0;
}

int readTimeSeries(const std::uint8_t* data, std::size_t size) {
  try {
    const sim::TimeSeries series = sim::TimeSeries::parse(text(data, size), "fuzz.csv");
    // Column 0 supplies the reader's times, so its order is checked before the reader is built on
    // it.
    series.requireRising(0);
    // The last column supplies the values; with a single column the index is 0, and times and
    // values are the same data.
    sim::SeriesReader reader(series.values(0),
                             series.values(static_cast<int>(series.columnNames().size() - 1)));
    for (double t : {-1e300, 0.0, 1.5, 1e300}) reader.at(t);
  } catch (const sim::TimeSeriesError&) {
  }
  return 0;
}

// The reader, the derived columns, every design day of the header and the laying over a short run
// with and without a start date.
int readWeather(const std::uint8_t* data, std::size_t size) {
  try {
    const weather::EpwFile file = weather::parseEpw(text(data, size), "fuzz.epw");
    const weather::WeatherTable table = weather::deriveTable(file);
    for (const std::string& choice : weather::designDayChoices()) {
      try {
        weather::designDayTable(weather::designDayFromFile(file, choice));
      } catch (const weather::WeatherError&) {
      }
    }
    sim::SimulationSettings settings;
    settings.stop_h = 50.0;
    std::vector<std::string> notices;
    sim::placeWeather(table, settings, false, notices);
    settings.startDate = sim::parseDate("2028-02-28");
    sim::placeWeather(table, settings, false, notices);
  } catch (const weather::WeatherError&) {
  }
  return 0;
}

}  // namespace vornax::fuzz
