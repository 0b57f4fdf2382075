// The `vornax run`, `check`, `describe` and `list` subcommands.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "kernel/platform.h"
#include "kernel/sim/model.h"

namespace vornax::cli {

// Failure of a subcommand: main prints "vornax: <what>" and exits with 1.
struct CommandFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A run stopped by SIGINT or SIGTERM after keeping its rows, log and summary: main exits with
// `status` (128 + the signal number, as a shell reports a process ended by the signal).
struct Interrupted {
  int status;
};

// The component library at `path` ("" for the default), the model loaded from `path` and the
// --set assignments applied to it; each prints the problems and throws CommandFailed.
std::unique_ptr<ComponentLibrary> openLibrary(const std::string& path);
sim::Model load(const std::string& path, const ComponentLibrary& library);
void applyOverrides(sim::Model& model, const std::vector<std::string>& overrides);

// `libraryPath` is the value of --library, read when the subcommand runs ("" for the default).
void addModelCommands(CLI::App& app, const std::string& libraryPath);

}  // namespace vornax::cli
