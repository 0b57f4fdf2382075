// `vornax design`: solves the design section, prints the varied values and the targets with
// their residuals, and with -o writes the sized model: the original file with the design values
// in place, so that `vornax run SIZED.yaml` is the plant's off-design operation.
#include "cli/design_command.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/model_commands.h"
#include "kernel/sim/design_solver.h"

namespace vornax::cli {

namespace {

namespace fs = std::filesystem;

// Filled by CLI11 during parsing and read once by the callback. An empty `sized` means that -o was
// not given, and then no file is written.
struct DesignSettings {
  std::string model;
  std::string sized;
  std::vector<std::string> overrides;
};

// Shared by `vornax design` and designedModel. A missing design section and a ModelError from the
// solver both become CommandFailed. A design that ran but missed its targets is returned like any
// other result, so callers must test `met` before they use the values.
sim::DesignResult solve(const sim::Model& model) {
  if (!model.design) {
    throw CommandFailed(fmt::format(
        "{}: the model has no design section; add design: with vary and meet (docs/design.md)",
        model.path));
  }
  try {
    return sim::solveDesign(model);
  } catch (const sim::ModelError& e) {
    // The problems are printed here, one to a line, because the exception below carries only the
    // closing sentence.
    for (const sim::Problem& p : e.problems()) std::fprintf(stderr, "%s\n", p.format().c_str());
    throw CommandFailed(fmt::format("{}: the design could not be run", model.path));
  }
}

// Binary mode keeps the bytes as they are, line endings included, for sizedModelText to work on. A
// file that cannot be opened leaves `in` in a failed state, which the test after the copy turns
// into the error.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw CommandFailed(fmt::format("{}: cannot be read", path));
  return text.str();
}

// Written beside its final name and renamed, so that a failed write leaves no half file.
void writeSized(const std::string& path, const std::string& modelPath, const std::string& text) {
  std::error_code ec;
  // equivalent() compares the files themselves and not their spelling, so a relative path or a
  // link to the model is refused too. It needs an existing file, hence the exists() test first.
  // With `ec` passed neither call throws, and a failed lookup counts as a different file.
  if (fs::exists(path, ec) && fs::equivalent(path, modelPath, ec)) {
    throw CommandFailed(
        fmt::format("{}: -o names the model itself; give the sized model a file of its own", path));
  }
  // The same folder as the final name, so the rename below stays within one file system.
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed by hand because the last buffered bytes are written only now: a full disk then shows
    // in the stream state, where the destructor would swallow it.
    out.close();
    if (!out) {
      fs::remove(partial, ec);
      throw CommandFailed(fmt::format("{}: cannot be written", path));
    }
  }
  fs::rename(partial, path, ec);
  if (ec) {
    fs::remove(partial, ec);
    throw CommandFailed(fmt::format("{}: cannot be written ({})", path, ec.message()));
  }
}

// The order matters: overrides go in before the solve, so the design sees them; the table is
// printed before `met` is tested, so a failed design still shows its residuals; and the file is
// written only after the targets are met.
void design(const DesignSettings& settings, const std::string& libraryPath) {
  const auto library = openLibrary(libraryPath);
  sim::Model model = load(settings.model, *library);
  applyOverrides(model, settings.overrides);
  const sim::DesignResult result = solve(model);
  std::fputs(sim::formatDesign(result).c_str(), stdout);
  // Flushed so that the table comes before a failure reason on standard error when both streams go
  // to the same place.
  std::fflush(stdout);
  if (!result.met) {
    throw CommandFailed(
        fmt::format("{}: the design targets are not met; {}", settings.model,
                    settings.sized.empty() ? "nothing was written" : "no sized model was written"));
  }
  if (settings.sized.empty()) return;
  std::string text;
  try {
    // The sized text starts from the model file's own bytes, read again here, and takes the
    // overridden model and the design result with them.
    text = sim::sizedModelText(readText(settings.model), model, result);
  } catch (const sim::ModelError& e) {
    for (const sim::Problem& p : e.problems()) std::fprintf(stderr, "%s\n", p.format().c_str());
    throw CommandFailed(fmt::format("{}: no sized model was written", settings.sized));
  }
  writeSized(settings.sized, settings.model, text);
  std::printf("sized model: %s\n", settings.sized.c_str());
  // Data files, time series and outputs are named relative to the model file.
  if (fs::absolute(settings.sized).parent_path() != fs::path(model.directory)) {
    // Only a note: the sized file is already in place and the command still succeeds.
    std::fprintf(stderr,
                 "vornax: note: %s is in another folder than the model; the paths it gives "
                 "(data files, time series, outputs) are read relative to its own folder\n",
                 settings.sized.c_str());
  }
}

}  // namespace

// `quiet` silences the table only on success; when a target is missed it goes to standard error
// regardless. The model passed in is left as it was, and the sized one is returned as a new value.
sim::Model designedModel(const sim::Model& model, bool quiet) {
  const sim::DesignResult result = solve(model);
  const std::string table = sim::formatDesign(result);
  if (!result.met) {
    std::fputs(table.c_str(), stderr);
    throw CommandFailed(
        fmt::format("{}: the design targets are not met; nothing was run", model.path));
  }
  if (!quiet) {
    std::fputs(table.c_str(), stdout);
    std::fflush(stdout);
  }
  return sim::sizedModel(model, result);
}

// The options store into the fields of `settings` when the command line is parsed, after this
// function has returned, so the callback shares ownership to keep them alive. `libraryPath` is
// held by reference because --library is filled in by that same parse; the caller's string must
// outlive it.
void addDesignCommand(CLI::App& app, const std::string& libraryPath) {
  auto settings = std::make_shared<DesignSettings>();
  CLI::App* cmd = app.add_subcommand(
      "design", "size a plant at its design point: solve the model's design section");
  cmd->add_option("MODEL", settings->model, "model file (YAML) with a design section")
      ->required()
      ->check(CLI::ExistingFile);
  cmd->add_option("-o,--output", settings->sized,
                  "write the sized model: the file with the design values in place")
      ->type_name("FILE");
  // Each --set takes exactly one value, so a MODEL that follows it is not swallowed as a second
  // assignment. The option can still be repeated.
  cmd->add_option("--set", settings->overrides, "change a value first, as 'vornax run --set'")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  cmd->footer(
      "\nExamples:\n  vornax design examples/rankine/rankine-design.yaml\n"
      "  vornax design plant.yaml -o plant-sized.yaml && vornax run plant-sized.yaml\n"
      "\nExit status 0 when every target is met (within its tolerance or within the step of a "
      "target that moves in steps); 1 with the best point and the residuals when not.");
  cmd->callback([settings, &libraryPath] { design(*settings, libraryPath); });
}

}  // namespace vornax::cli
