// The `vornax sweep` subcommand: runs a model once per row of a table of overrides, through the
// Python package's sweep.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace vornax::cli {

void addSweepCommand(CLI::App& app, const std::string& libraryPath);

}  // namespace vornax::cli
