// `vornax run MODEL`, `vornax check MODEL`, `vornax describe TYPE` and `vornax list`: the
// subcommands that work with plant models and with the component library.
#include "cli/model_commands.h"

#include <fmt/format.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "cli/design_command.h"
#include "framework/unit_by_parameter.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/display_units.h"
#include "kernel/sim/overrides.h"
#include "kernel/sim/simulation.h"
#include "kernel/sim/streams.h"

namespace vornax::cli {

namespace {

namespace fs = std::filesystem;

// Reports echoed on standard error during a run; the rest are in the log.
constexpr int kReportsEchoed = 20;

// The signal that asked the run to stop, 0 while none has.
volatile std::sig_atomic_t gInterrupt = 0;

// Does nothing but store the signal number, as a handler may interrupt the program at any point
// and few calls are allowed there. The run sees the value through the pointer that optionsFor puts
// in its options.
extern "C" void onInterrupt(int signal) {
  gInterrupt = signal;
}

// SIGINT and SIGTERM end the run after the step in progress, with its rows, log and summary; a
// second signal of either kind ends the process at once. A file-size limit makes a write fail
// (and the run stop with its complete rows) instead of killing the process.
class InterruptHandlers {
 public:
  InterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // SA_RESETHAND puts the default action back once a signal has been caught, so a repeat of that
    // signal is not caught again.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
    // With SIGXFSZ ignored, a write past the limit returns an error that the run can report. The
    // destructor does not undo this one, so it holds for the rest of the process.
    std::signal(SIGXFSZ, SIG_IGN);
  }
  // Puts back the actions found at construction. As a destructor it also runs when runModel leaves
  // by an exception.
  ~InterruptHandlers() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
  }
  // A copy would put the previous actions back a second time, at the wrong moment.
  InterruptHandlers(const InterruptHandlers&) = delete;
  InterruptHandlers& operator=(const InterruptHandlers&) = delete;

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

// Used by both `run` and `check`; `check` offers only the model, the overrides and the two output
// paths, and leaves the rest at the defaults. An empty string means that the option was not given.
struct RunSettings {
  std::string model;
  std::string results;
  std::string log;
  std::vector<std::string> overrides;  // --set, in the order given
  std::string stop;                    // --stop, applied after them
  bool quiet = false;
  bool strict = false;
  bool design = false;           // --design: size the plant at its design point first
  bool noPropertyCache = false;  // --no-property-cache
};

}  // namespace

// An empty path, the state without --library, selects the default library. A library that cannot
// be loaded becomes CommandFailed, so that main prints a single line and returns 1. The caller
// owns the result.
std::unique_ptr<ComponentLibrary> openLibrary(const std::string& path) {
  const std::string chosen = path.empty() ? ComponentLibrary::defaultPath() : path;
  try {
    return std::make_unique<ComponentLibrary>(chosen);
  } catch (const LibraryError& e) {
    throw CommandFailed(e.what());
  }
}

// Every problem the loader collected is printed before the exception, which gives only their
// number; the user can then mend the file in one go.
sim::Model load(const std::string& path, const ComponentLibrary& library) {
  try {
    return sim::loadModel(path, library);
  } catch (const sim::ModelError& e) {
    for (const sim::Problem& p : e.problems()) std::fprintf(stderr, "%s\n", p.format().c_str());
    throw CommandFailed(
        fmt::format("{}: {} found; nothing was run", path,
                    sim::counted(static_cast<long>(e.problems().size()), "problem")));
  }
}

// Applied in the order given. The first one refused ends the loop with the earlier ones already in
// the model, so after CommandFailed the model must not be used.
void applyOverrides(sim::Model& model, const std::vector<std::string>& overrides) {
  try {
    for (const std::string& assignment : overrides) sim::applyOverride(model, assignment);
  } catch (const sim::ModelError& e) {
    for (const sim::Problem& p : e.problems()) std::fprintf(stderr, "%s\n", p.format().c_str());
    throw CommandFailed(
        fmt::format("{}: {}; nothing was run", model.path, e.problems().front().where.file));
  }
}

namespace {

// -o, else the model's outputs.file, else MODEL-STEM.csv in the current folder; the log beside the
// results unless --log or the model's outputs.log says otherwise.
sim::RunOptions optionsFor(const RunSettings& settings, const sim::Model& model) {
  sim::RunOptions options;
  options.resultsFile = settings.results;
  if (options.resultsFile.empty()) options.resultsFile = model.resultsFile;
  if (options.resultsFile.empty()) {
    // stem() drops the folder as well as the extension: plants/a.yaml gives a.csv in the current
    // folder, not in plants.
    options.resultsFile = fs::path(settings.model).stem().string() + ".csv";
  }
  options.logFile = settings.log;
  if (options.logFile.empty()) options.logFile = model.logFile;
  if (options.logFile.empty()) {
    // The results path has to be settled by now, as the log's name is made from it:
    // results/plant.csv gives results/plant.log.
    options.logFile = fs::path(options.resultsFile).replace_extension(".log").string();
  }
  // Progress is shown only on a terminal, so that standard error sent to a file or a pipe is not
  // filled with it.
  options.progress = !settings.quiet && isatty(STDERR_FILENO);
  options.steamPropertyCache = !settings.noPropertyCache;
  // The command prints statistics and the summary; the rows are in the results file.
  options.keepValues = false;
  // The run gets the address of the flag, not its value, and so can notice a signal that arrives
  // while it is computing.
  options.interrupt = &gInterrupt;
  options.strict = settings.strict;
  return options;
}

// Library, model, overrides, sizing, run: each step works on what the one before left. The sizing
// comes after the overrides so that the design is solved with the changed values, and the output
// paths are worked out from the model that is really run.
void runModel(const RunSettings& settings, const std::string& libraryPath) {
  const auto library = openLibrary(libraryPath);
  sim::Model model = load(settings.model, *library);
  std::vector<std::string> overrides = settings.overrides;
  // Added last, so that --stop takes effect after a simulation.stop given with --set.
  if (!settings.stop.empty()) overrides.push_back("simulation.stop=" + settings.stop);
  applyOverrides(model, overrides);
  if (settings.design) model = designedModel(model, settings.quiet);
  sim::RunOptions options = optionsFor(settings, model);
  int echoed = 0;
  if (!settings.quiet) {
    // With the limit at 20, reports 1 to 20 are echoed, report 21 prints the notice in its place,
    // and later ones print nothing because the count has moved past 20. Fatal reports are printed
    // whatever the count and do not add to it. The lambda refers to the local `echoed`, so it must
    // not be called after this function returns.
    options.onLog = [&echoed](const sim::LogEntry& entry) {
      if (entry.fatal || echoed < kReportsEchoed) {
        std::fprintf(stderr, "%s\n", entry.format().c_str());
      } else if (echoed == kReportsEchoed) {
        std::fprintf(stderr, "(further reports are in the run log)\n");
      }
      if (!entry.fatal) ++echoed;
    };
  }
  sim::RunResult result;
  // Installed only now, so a signal during loading or sizing still ends the process in the usual
  // way. The handlers stay until the function returns, which covers the printing of the summary.
  InterruptHandlers handlers;
  try {
    result = sim::run(model, options);
  } catch (const sim::ModelError& e) {
    for (const sim::Problem& p : e.problems()) std::fprintf(stderr, "%s\n", p.format().c_str());
    throw CommandFailed(
        fmt::format("{}: {} found after the first call; nothing was run", settings.model,
                    sim::counted(static_cast<long>(e.problems().size()), "problem")));
  }
  if (!settings.quiet) {
    // The summary and file names are printed for a run that stopped early too; the exceptions that
    // set the exit status come after them.
    std::fputs(sim::formatSummary(result, model).c_str(), stdout);
    // A run stopped before its first row leaves no results file (nor replaces one).
    if (result.rowsWritten > 0) std::printf("results: %s\n", options.resultsFile.c_str());
    if (!result.periodsFile.empty()) std::printf("period report: %s\n", result.periodsFile.c_str());
    std::printf("run log: %s\n", options.logFile.c_str());
    std::fflush(stdout);  // before the reason of a failure, which goes to standard error
  }
  if (result.interrupted) {
    std::fprintf(stderr, "vornax: %s\n", result.stopReason.c_str());
    // 128 plus the signal number is the shell's convention: SIGINT is 2 and gives 130, SIGTERM is
    // 15 and gives 143. Tested before `completed`, so that an interrupted run gets this status and
    // not 1.
    throw Interrupted{128 + static_cast<int>(gInterrupt)};
  }
  if (!result.completed) throw CommandFailed(result.stopReason);
}

// What `vornax run` with the same options would refuse before its first step, check refuses too.
void checkModel(const RunSettings& settings, const std::string& libraryPath) {
  const std::string& path = settings.model;
  const auto library = openLibrary(libraryPath);
  sim::Model model = load(path, *library);
  applyOverrides(model, settings.overrides);
  // The options come from the same function as for `run`, so the results and log paths examined
  // are the ones a run would choose.
  const sim::CheckResult check = sim::checkModel(model, optionsFor(settings, model));
  for (const sim::LogEntry& entry : check.reports)
    std::fprintf(stderr, "%s\n", entry.format().c_str());
  // Warnings are shown but do not change the exit status; only errors and a fatal report do.
  for (const sim::Problem& p : check.warnings) {
    std::fprintf(stderr, "warning: %s\n", p.format().c_str());
  }
  for (const sim::Problem& p : check.errors) std::fprintf(stderr, "%s\n", p.format().c_str());
  if (!check.errors.empty()) {
    throw CommandFailed(
        fmt::format("{}: {} found after the first call", path,
                    sim::counted(static_cast<long>(check.errors.size()), "problem")));
  }
  // The message can point upward because the units' reports were printed first, before the
  // warnings and errors.
  if (check.fatalReport) {
    throw CommandFailed(fmt::format("{}: the units reported fatal errors (above)", path));
  }
  // The figure shown is stepCount() plus one: a stepCount() of 24 is printed as 25 steps.
  fmt::print("{}: no problems found ({}, {} of {} h)\n", path,
             sim::counted(static_cast<long>(model.units.size()), "unit"),
             sim::counted(model.simulation.stepCount() + 1, "step"),
             sim::readableNumber(model.simulation.step_h));
}

// The unit and the code of a variable as `describe` shows them: a unit by parameter with each of
// its codes ("TE1, DM1 if p1 = 2").
std::string shownCode(const char* unit) {
  const auto parsed = vx::parseUnit(unit);
  // A text that does not parse, or that has no alternatives, is shown just as the component
  // declares it.
  if (!parsed || parsed->alternatives.empty()) return unit;
  std::string text = parsed->code;
  for (const vx::UnitAlternative& a : parsed->alternatives) {
    text += fmt::format(", {} if p{} = {}", a.code, a.parameter, a.value);
  }
  return text;
}

// The companion of shownCode for the unit column: it joins the units of the codes with "or" and
// leaves out the condition, which the code column beside it gives.
std::string shownUnit(const char* unit) {
  const auto parsed = vx::parseUnit(unit);
  if (!parsed || parsed->alternatives.empty()) return sim::unitOfCode(unit);
  std::string text = sim::unitOfCode(parsed->code);
  for (const vx::UnitAlternative& a : parsed->alternatives)
    text += " or " + sim::unitOfCode(a.code);
  return text;
}

// Fixed variables are numbered from 1. A group's variables are listed once, as +1, +2 and so on
// within a port, because their final numbers depend on how many ports the model asks for.
void printVariables(const char* heading, const VornaxInterface& interface) {
  std::printf("%s:\n", heading);
  // "none" needs both counts at zero: a component may have no fixed variables and still have some
  // per port.
  if (interface.fixedCount == 0 && interface.groupCount == 0) {
    std::printf("  none\n");
    return;
  }
  for (int i = 0; i < interface.fixedCount; ++i) {
    const VornaxVariable& v = interface.fixed[i];
    // fmt::print and std::printf both write to the C stdout, so the lines keep their order
    // although the two are mixed here.
    fmt::print("  {:3}  {:<32} {:<9} {:<4} {}\n", i + 1, v.name, shownUnit(v.unit),
               shownCode(v.unit), v.meaning);
  }
  for (int g = 0; g < interface.groupCount; ++g) {
    const VornaxGroup& group = interface.groups[g];
    std::printf("  then per port of %s (count: parameter %d, at most %d; '#' is the port):\n",
                group.name, group.countParameter, group.maxCount);
    for (int i = 0; i < group.variableCount; ++i) {
      const VornaxVariable& v = group.variables[i];
      fmt::print("   +{:<3} {:<32} {:<9} {:<4} {}\n", i + 1, v.name, shownUnit(v.unit),
                 shownCode(v.unit), v.meaning);
    }
  }
}

// Anything that is not an input or an output comes out as "parameter", so an empty slot has to be
// sorted out before the call, as streamSlots does.
const char* slotSource(int from) {
  switch (from) {
    case VORNAX_SLOT_INPUT:
      return "input";
    case VORNAX_SLOT_OUTPUT:
      return "output";
    default:
      return "parameter";
  }
}

// The streams the library declares for the type: direction, name, kind and the variable of each
// slot.
// "temperature = input inlet_temperature, pressure = ...": where each property of the stream is
// read (`quote` puts a variable's name in backticks, for Markdown).
std::string streamSlots(const VornaxStream& s, bool quote) {
  const auto kind = static_cast<sim::StreamKind>(s.kind);
  std::string slots;
  for (int k = 0; k < VORNAX_STREAM_SLOTS; ++k) {
    // An empty slot is skipped but still counts in `k`, so the slots after it keep their proper
    // role names.
    if (s.slots[k].from == VORNAX_SLOT_NONE) continue;
    // The comma depends on whether any text has been written, not on `k`, so a skipped first slot
    // leaves no comma at the start.
    slots += fmt::format("{}{} = {} {}{}{}", slots.empty() ? "" : ", ", sim::slotRole(kind, k),
                         slotSource(s.slots[k].from), quote ? "`" : "", s.slots[k].name,
                         quote ? "`" : "");
  }
  return slots;
}

// Gives an empty text, not a null pointer, for a stream with neither role: printStreams looks at
// its first character, and the Markdown table prints it as an empty cell.
const char* streamRole(const VornaxStream& s) {
  return s.role == VORNAX_ROLE_PRODUCT ? "product" : s.role == VORNAX_ROLE_LOSS ? "loss" : "";
}

void printStreams(std::span<const VornaxStream> streams) {
  if (streams.empty()) return;
  std::printf("Streams ('#' is the port):\n");
  for (const VornaxStream& s : streams) {
    // The role gets its leading space and brackets only when there is one, so that other lines do
    // not end in "()".
    const std::string role = *streamRole(s) ? fmt::format(" ({})", streamRole(s)) : "";
    fmt::print("  {:<3}  {:<22} {:<12} {}{}\n", s.direction == VORNAX_STREAM_IN ? "in" : "out",
               s.name, sim::streamKindName(static_cast<sim::StreamKind>(s.kind)),
               streamSlots(s, false), role);
  }
}

// The streams as a Markdown table; nothing for a type that declares none.
void printMarkdownStreams(std::span<const VornaxStream> streams) {
  if (streams.empty()) return;
  // The text opens with a newline because Markdown needs an empty line between the table before it
  // and the new heading.
  std::printf(
      "\n### Streams\n\nWhat the plant's diagrams and exergy account read of the unit (`#` in a "
      "name is the port number):\n\n| direction | stream | medium | read from | role |\n"
      "|---|---|---|---|---|\n");
  for (const VornaxStream& s : streams) {
    fmt::print("| {} | `{}` | {} | {} | {} |\n", s.direction == VORNAX_STREAM_IN ? "in" : "out",
               s.name, sim::streamKindName(static_cast<sim::StreamKind>(s.kind)),
               streamSlots(s, true), streamRole(s));
  }
}

// A table cell: a '|' in a meaning would end the cell early.
std::string cell(const char* text) {
  // "a|b" becomes "a\|b", which Markdown shows as a plain bar. The loop runs to the terminating
  // zero, so `text` must not be null.
  std::string escaped;
  for (const char* c = text; *c; ++c) {
    if (*c == '|') escaped += '\\';
    escaped += *c;
  }
  return escaped;
}

// The prefix chooses both heading and numbering: an empty one gives "no." with 1, 2, 3, and "+"
// gives "+n" with +1, +2, +3 for a position within a port.
void printMarkdownRows(const char* numberPrefix, const VornaxVariable* variables, int count) {
  std::printf("| %s | name | unit | code | meaning |\n|---:|---|---|---|---|\n",
              numberPrefix[0] ? "+n" : "no.");
  for (int i = 0; i < count; ++i) {
    const VornaxVariable& v = variables[i];
    fmt::print("| {}{} | `{}` | {} | `{}` | {} |\n", numberPrefix, i + 1, v.name,
               cell(shownUnit(v.unit).c_str()), shownCode(v.unit), cell(v.meaning));
  }
}

void printMarkdownVariables(const char* heading, const VornaxInterface& interface) {
  std::printf("\n### %s\n\n", heading);
  if (interface.fixedCount == 0 && interface.groupCount == 0) {
    std::printf("None.\n");
    return;
  }
  if (interface.fixedCount > 0) printMarkdownRows("", interface.fixed, interface.fixedCount);
  for (int g = 0; g < interface.groupCount; ++g) {
    const VornaxGroup& group = interface.groups[g];
    // Ends the table above with an empty line, without which the sentence would be taken as one
    // more row. The first group needs none when there are no fixed variables, since the heading
    // has left one.
    if (interface.fixedCount > 0 || g > 0) std::printf("\n");
    std::printf(
        "Then per port of `%s` (count: parameter %d, at most %d; `#` in a name is the port "
        "number):\n\n",
        group.name, group.countParameter, group.maxCount);
    printMarkdownRows("+", group.variables, group.variableCount);
  }
}

// The reference part of a component's page under docs/components/: the same content as the plain
// description, laid out as Markdown tables.
void printMarkdown(const VornaxDescriptor& d, std::span<const VornaxStream> streams) {
  // Follows the order of the plain output in describeType, so a part added to one belongs in the
  // other as well.
  std::printf("## Type %d: %s\n\nType number %d, family `%s`.\n\n%s\n", d.type, d.title, d.type,
              d.family, d.summary);
  printMarkdownVariables("Parameters", d.parameters);
  printMarkdownVariables("Inputs", d.inputs);
  printMarkdownVariables("Outputs", d.outputs);
  if (d.staticValues > 0) std::printf("\nStored values: %d\n", d.staticValues);
  printMarkdownStreams(streams);
}

// `type` and `markdown` come from the command line. The library stays open until the function
// returns, as the descriptor and the streams printed here are obtained from it.
void describeType(int type, bool markdown, const std::string& libraryPath) {
  const auto library = openLibrary(libraryPath);
  const VornaxDescriptor* d = library->descriptor(type);
  if (!d) {
    // Tells two cases apart: the library has the type but nothing that describes it, or it does
    // not have the type at all. Only the second is helped by a look at the list.
    if (library->entry(type)) {
      throw CommandFailed(
          fmt::format("type {} in the library '{}' has no descriptor", type, library->path()));
    }
    throw CommandFailed(
        fmt::format("the library '{}' has no component of type {}; see 'vornax "
                    "list'",
                    library->path(), type));
  }
  if (markdown) {
    printMarkdown(*d, sim::streamsOfType(library->catalogue(), type));
    return;
  }
  std::printf("Type %d: %s (%s)\n%s\n\n", d->type, d->title, d->family, d->summary);
  printVariables("Parameters", d->parameters);
  printVariables("Inputs", d->inputs);
  printVariables("Outputs", d->outputs);
  if (d->staticValues > 0) std::printf("Stored values: %d\n", d->staticValues);
  printStreams(sim::streamsOfType(library->catalogue(), type));
}

void listTypes(const std::string& libraryPath) {
  const auto library = openLibrary(libraryPath);
  const VornaxCatalogue* catalogue = library->catalogue();
  // A library can be opened without having a catalogue, and without one there is nothing to go
  // through.
  if (!catalogue) {
    throw CommandFailed(fmt::format("the library '{}' has no catalogue", library->path()));
  }
  // The types appear in the order of the catalogue; nothing is sorted here.
  for (int i = 0; i < catalogue->count; ++i) {
    const VornaxDescriptor* d = catalogue->entries[i].descriptor;
    std::printf("%4d  %-19s %s\n", d->type, d->family, d->title);
  }
}

}  // namespace

// Only registers the subcommands; the work happens in the callbacks, during the parse in main. The
// settings are therefore held by shared pointers that the callbacks own, and the library path by
// reference, as --library may be read after this function has returned.
void addModelCommands(CLI::App& app, const std::string& libraryPath) {
  auto settings = std::make_shared<RunSettings>();
  CLI::App* run = app.add_subcommand("run", "run a model and write its results, log and summary");
  run->add_option("MODEL", settings->model, "model file (YAML)")
      ->required()
      ->check(CLI::ExistingFile);
  run->add_option("-o,--output", settings->results,
                  "results file (CSV); default: the model's outputs.file, else MODEL.csv here")
      ->type_name("FILE");
  run->add_option("--log", settings->log, "run log; default: beside the results, ending .log")
      ->type_name("FILE");
  // One value per --set, so that in `--set a.b=1 plant.yaml` the model file is not taken for a
  // second assignment.
  run->add_option("--set", settings->overrides,
                  "change a value for this run: UNIT.PARAMETER=V, UNIT.INPUT=V (constant inputs), "
                  "UNIT.parameterN=V, UNIT.inputN=V or simulation.KEY=V; may be repeated")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  // Kept as text: runModel builds a simulation.stop assignment from it, so a bad number is
  // reported in the same way as one given with --set.
  run->add_option(
         "--stop", settings->stop,
         "stop time in hours: --set simulation.stop=HOURS, applied after the --set options")
      ->type_name("HOURS");
  run->add_flag("-q,--quiet", settings->quiet, "print nothing but errors");
  run->add_flag("--strict", settings->strict,
                "stop with an error at an input, recorded or summary value that is not finite "
                "(infinity, not a number) instead of warning once per value");
  run->add_flag("--design", settings->design,
                "solve the model's design section first, then run with the sized values");
  run->add_flag("--no-property-cache", settings->noPropertyCache,
                "evaluate every steam property request afresh (the results are the same, bit for "
                "bit; only slower)");
  run->footer(
      "\nExamples:\n  vornax run examples/valves/valves.yaml\n"
      "  vornax run plant.yaml -o results/plant.csv --log results/plant.log --quiet\n"
      "  vornax run plant.yaml --set turbine.isentropic_efficiency=0.9 --set boiler.parameter1=5e8 "
      "--stop 8760\n"
      "\nExit status 0 when every step was computed; 1 with the reason when the model has "
      "problems, an output path names the model or one of its input files, the run stopped on "
      "a fatal report or a write of the results or log failed (the complete rows computed "
      "before are kept); 130 after SIGINT and 143 after SIGTERM, which end the run after the "
      "step in progress with its rows, log and a summary marked interrupted.");
  // What runModel throws passes through the parse to main, where it becomes the message and the
  // exit status.
  run->callback([settings, &libraryPath] { runModel(*settings, libraryPath); });

  // A settings object of its own, so the options of `check` and those of `run` write to separate
  // fields.
  auto checked = std::make_shared<RunSettings>();
  CLI::App* check = app.add_subcommand(
      "check",
      "check a model: the loader's checks and the units' first and start-time calls; "
      "computes no step");
  check->add_option("MODEL", checked->model, "model file (YAML)")
      ->required()
      ->check(CLI::ExistingFile);
  check
      ->add_option("--set", checked->overrides, "check with a changed value, as 'vornax run --set'")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  // Stored in the same field as for `run`, which lets optionsFor work out both output paths, the
  // log's default included, from it.
  check
      ->add_option("-o,--output", checked->results,
                   "the results file 'vornax run' would write (the same default); checked, not "
                   "written")
      ->type_name("FILE");
  check->add_option("--log", checked->log, "the run log, checked as the results file")
      ->type_name("FILE");
  check->footer(
      "\nExamples:\n  vornax check examples/valves/valves.yaml\n"
      "  vornax check plant.yaml --set simulation.stop=8760");
  check->callback([checked, &libraryPath] { checkModel(*checked, libraryPath); });

  // On the heap for the same reason as the settings: the option keeps a reference to the number
  // and fills it in later.
  auto type = std::make_shared<int>(0);
  CLI::App* describe = app.add_subcommand(
      "describe", "the parameters, inputs and outputs of a component type, with unit codes");
  auto markdown = std::make_shared<bool>(false);
  describe->add_option("TYPE", *type, "type number, e.g. 596")->required();
  describe->add_flag("--markdown", *markdown,
                     "print the reference part of the component's page under docs/components/");
  describe->footer("\nExamples:\n  vornax describe 596\n  vornax describe 596 --markdown");
  // The pointers are copied into the callback and read only when it runs, so it sees the parsed
  // values and not the initial 0 and false.
  describe->callback(
      [type, markdown, &libraryPath] { describeType(*type, *markdown, libraryPath); });

  CLI::App* list = app.add_subcommand("list", "every component type in the library");
  list->footer("\nExample:\n  vornax list");
  // Has no options of its own and so captures nothing but the library path.
  list->callback([&libraryPath] { listTypes(libraryPath); });
}

}  // namespace vornax::cli
