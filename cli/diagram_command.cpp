// `vornax diagram`: the plant laid out by Graphviz, each stream labelled with its values at one
// hour, from a run of the model up to that hour or from a results file; the topology alone when
// neither is asked for. SVG, PNG or the DOT text, by the output's extension.
#include "cli/diagram_command.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "cli/model_commands.h"
#include "kernel/sim/display_units.h"
#include "kernel/sim/simulation.h"
#include "kernel/sim/time_series.h"
#include "views/graphviz_render.h"
#include "views/plant_diagram.h"

namespace vornax::cli {

namespace {

// `at_h` is optional so that hour 0 can be told from no hour at all. With `results` set it picks a
// row of that file; without, it is the hour to run the model to.
struct DiagramSettings {
  std::string model;
  std::string output;
  std::optional<double> at_h;
  std::string results;
  std::vector<std::string> overrides;
};

// Step times come from floating-point arithmetic and need not equal the typed hour exactly. The
// tolerance is 0.0036 s: for --at 12 a time of 12.0000005 h matches and 12.00001 h does not.
constexpr double kTimeMatch_h = 1e-6;

// The streams at the last step of a run that stops at `at_h`.
std::vector<std::optional<views::StreamValues>> valuesFromRun(sim::Model model, double at_h) {
  // The hour goes in as an ordinary override, after the user's own --set values, so it replaces a
  // stop time given there. The model is a copy, and the caller's keeps its stop time.
  applyOverrides(model, {fmt::format("simulation.stop={}", sim::formatNumber(at_h))});
  sim::RunOptions options;
  // The labels are read from the values held in memory, so the run has to keep them.
  options.keepValues = true;
  const sim::RunResult result = sim::run(model, options);
  if (!result.completed) {
    throw CommandFailed(fmt::format("{}: the run to t = {} h stopped: {}", model.path,
                                    sim::readableNumber(at_h), result.stopReason));
  }
  const auto& times = result.streams.times;
  // The last step may fall short of the hour asked for: if the last time is 2 h and --at is 2.5,
  // the gap of 0.5 h is refused, so that no label shows another hour's values. The empty() test
  // has to come first, as back() needs an element.
  if (times.empty() || std::fabs(times.back() - at_h) > kTimeMatch_h) {
    throw CommandFailed(
        fmt::format("{}: no step falls on t = {} h; use a time from the start by whole steps",
                    model.path, sim::readableNumber(at_h)));
  }
  return views::valuesAtStep(result.streams, times.size() - 1);
}

// A column of the results file by its name without the "[unit]", and the unit it is shown in.
struct Columns {
  // Maps the name to the column's index and its unit text, which is empty for a header without
  // one. If a name occurs twice, the later column replaces the earlier.
  std::map<std::string, std::pair<int, std::string>> byName;
  explicit Columns(const sim::TimeSeries& file) {
    const auto& names = file.columnNames();
    for (int c = 0; c < static_cast<int>(names.size()); ++c) {
      const std::string& header = names[static_cast<std::size_t>(c)];
      // The last " [" is taken, so a bracket earlier in the name stays part of the name.
      // "pump.flow [kg/h]" has 16 characters and `open` = 9: the name is the first 9, and the unit
      // starts at 11 and is 16 - 9 - 3 = 4 long, "kg/h".
      const auto open = header.rfind(" [");
      if (open == std::string::npos || header.back() != ']') {
        byName[header] = {c, ""};
      } else {
        byName[header.substr(0, open)] = {c, header.substr(open + 2, header.size() - open - 3)};
      }
    }
  }
};

// A recorded value back in the unit of its code (the file may show it in a display unit).
double inBaseUnit(double shown, const std::string& code, const std::string& header) {
  const sim::UnitChoice choice = sim::chooseDisplayUnit(code, header == code ? "" : header);
  // The value is passed on unchanged when there is no display unit to undo, when the column names
  // no unit, or when it already shows the code's own unit.
  if (!choice.unit || header.empty() || header == sim::unitOfCode(code)) return shown;
  const sim::Conversion& c = choice.unit->conversion;
  // Inverts shown = base * scale + offset: with scale 1.8 and offset 32, a shown 212 gives (212 -
  // 32) / 1.8 = 100.
  return (shown - c.offset) / c.scale;
}

// Finds one property of a stream at one row, or NaN when it cannot be had. Parameters and constant
// inputs come from the model; an output is looked up in the file, and a connected input is
// followed to the output that feeds it.
double slotFromFile(const sim::Model& model, const sim::PlantStream& s, const sim::StreamSlot& slot,
                    const sim::TimeSeries& file, const Columns& columns, std::size_t row) {
  const double none = std::numeric_limits<double>::quiet_NaN();
  const sim::UnitModel& unit = model.units[static_cast<std::size_t>(s.unit)];
  std::optional<sim::OutputRef> ref;
  if (slot.from == VORNAX_SLOT_PARAMETER) {
    const auto at = static_cast<std::size_t>(slot.index);
    return at < unit.parameters.size() ? unit.parameters[at] : none;
  }
  // Slot indexes count from 0 and OutputRef counts from 1, so slot index 0 is output 1.
  if (slot.from == VORNAX_SLOT_OUTPUT) ref = sim::OutputRef{s.unit, slot.index + 1};
  if (slot.from == VORNAX_SLOT_INPUT) {
    const auto at = static_cast<std::size_t>(slot.index);
    if (at >= unit.inputs.size()) return none;
    const sim::InputSource& in = unit.inputs[at];
    // A constant whose `number` is 0 is passed over: `ref` stays unset and the result is NaN.
    if (in.kind == sim::InputSource::Kind::Constant && in.number != 0) return in.constant;
    if (in.kind == sim::InputSource::Kind::Connection) ref = in.from;
  }
  if (!ref) return none;
  const auto found = columns.byName.find(model.outputName(*ref));
  // An output that was not recorded is no error, so a results file with only some of the outputs
  // still labels what it can.
  if (found == columns.byName.end()) return none;
  const double shown = file.values(found->second.first)[row];
  return inBaseUnit(shown, slot.unit, found->second.second);
}

// Returns one entry per stream, in the order of `streams`, left empty where the file has nothing
// for it. `time_h` receives the time of the row actually used, for the title. Column 0 is taken as
// the time in hours.
std::vector<std::optional<views::StreamValues>> valuesFromFile(
    const sim::Model& model, const std::vector<sim::PlantStream>& streams, const std::string& path,
    std::optional<double> at_h, double& time_h) {
  sim::TimeSeries file;
  try {
    file = sim::TimeSeries::load(path);
  } catch (const sim::TimeSeriesError& e) {
    throw CommandFailed(e.what());
  }
  // Checked before any row is read, since without --at row 0 is used as it stands.
  if (file.columnNames().empty() || file.values(0).empty()) {
    throw CommandFailed(fmt::format("{}: the results file has no rows", path));
  }
  const std::vector<double>& times = file.values(0);
  std::size_t row = 0;
  if (at_h) {
    while (row < times.size() && std::fabs(times[row] - *at_h) > kTimeMatch_h) ++row;
    // The scan stops at the first row within the tolerance; reaching the end means that none
    // matched.
    if (row == times.size()) {
      throw CommandFailed(fmt::format(
          "{}: no row at t = {} h; the rows run from {} to {} h: give --at one of their times",
          path, sim::readableNumber(*at_h), sim::readableNumber(times.front()),
          sim::readableNumber(times.back())));
    }
  }
  time_h = times[row];
  const Columns columns(file);
  std::vector<std::optional<views::StreamValues>> values(streams.size());
  for (std::size_t i = 0; i < streams.size(); ++i) {
    views::StreamValues v{};
    bool any = false;
    for (std::size_t k = 0; k < v.size(); ++k) {
      const sim::StreamSlot& slot = streams[i].slots[k];
      v[k] = slot.present() ? slotFromFile(model, streams[i], slot, file, columns, row)
                            : std::numeric_limits<double>::quiet_NaN();
      // A parameter does not count as a value found: it comes from the model and is the same at
      // every hour. A stream with nothing else keeps an empty entry, while one recorded output or
      // constant input is enough to fill it.
      any |= slot.present() && !std::isnan(v[k]) && slot.from != VORNAX_SLOT_PARAMETER;
    }
    if (any) values[i] = v;
  }
  return values;
}

// Binary because a PNG must not be altered on the way. The stream is closed before it is tested,
// so that a failure to write out the last buffer is noticed.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw CommandFailed(fmt::format("cannot write the diagram to '{}'", path));
}

// The output's extension is judged first, so a wrong one fails before the library is opened or a
// long run begins. A results file takes precedence over a run: with both options given, --at only
// chooses the row.
void drawDiagram(const DiagramSettings& settings, const std::string& libraryPath) {
  std::string format;
  try {
    format = views::formatOfPath(settings.output);
  } catch (const views::RenderError& e) {
    throw CommandFailed(e.what());
  }
  const auto library = openLibrary(libraryPath);
  sim::Model model = load(settings.model, *library);
  // The overrides matter with --results as well, since parameters and constant inputs are read
  // from the model and not from the file.
  applyOverrides(model, settings.overrides);
  const std::vector<sim::PlantStream> streams = sim::plantStreams(model);
  views::DiagramContent content;
  const std::string name = std::filesystem::path(settings.model).stem().string();
  if (!settings.results.empty()) {
    double time_h = 0.0;
    content.values = valuesFromFile(model, streams, settings.results, settings.at_h, time_h);
    content.title = fmt::format("{} at t = {} h ({})", name, sim::readableNumber(time_h),
                                std::filesystem::path(settings.results).filename().string());
  } else if (settings.at_h) {
    content.values = valuesFromRun(model, *settings.at_h);
    content.title = fmt::format("{} at t = {} h", name, sim::readableNumber(*settings.at_h));
  } else {
    content.title = name;
  }
  const std::string dot = views::plantDot(model, streams, content);
  try {
    // DOT text is written as it is; for the other formats the same text is laid out and rendered
    // first, and a RenderError from that step leaves the output file untouched.
    writeFile(settings.output, format == "dot" ? dot : views::renderDot(dot, format));
  } catch (const views::RenderError& e) {
    throw CommandFailed(e.what());
  }
  fmt::print("diagram: {} ({} units, {} streams)\n", settings.output, model.units.size(),
             streams.size());
}

}  // namespace

// The callback shares ownership of `settings`, whose fields the options fill during the later
// parse, and refers to the caller's `libraryPath`, which may be set by that parse too.
void addDiagramCommand(CLI::App& app, const std::string& libraryPath) {
  auto settings = std::make_shared<DiagramSettings>();
  CLI::App* diagram = app.add_subcommand(
      "diagram", "draw the plant: units by family, streams labelled with their values at an hour");
  diagram->add_option("MODEL", settings->model, "model file (YAML)")
      ->required()
      ->check(CLI::ExistingFile);
  diagram->add_option("-o,--output", settings->output, "diagram file: .svg, .png or .dot")
      ->required()
      ->type_name("FILE");
  // Bound to an optional, which stays unset unless the option is given; drawDiagram relies on that
  // to choose the topology alone.
  diagram
      ->add_option("--at", settings->at_h,
                   "the hour whose values label the streams; without --results the model is "
                   "run up to it")
      ->type_name("HOURS");
  diagram
      ->add_option("--results", settings->results,
                   "take the values from this results file of the model (at --at, else its "
                   "first row) instead of running it")
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  diagram->add_option("--set", settings->overrides, "a changed value, as 'vornax run --set'")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  diagram->footer(
      "\nExamples:\n  vornax diagram examples/chp/chp.yaml -o chp.svg\n"
      "  vornax diagram examples/rankine/rankine.yaml -o rankine.png --at 12\n"
      "  vornax diagram examples/rankine/rankine.yaml -o rankine.svg --results rankine.csv --at 6");
  diagram->callback([settings, &libraryPath] { drawDiagram(*settings, libraryPath); });
}

}  // namespace vornax::cli
