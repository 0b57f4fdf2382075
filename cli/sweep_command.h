// The `vornax sweep` and `vornax optimize` subcommands: a model run once per row of a table of
// overrides, and the overrides within bounds that maximise a summary value, through the Python
// package.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace vornax::cli {

void addSweepCommand(CLI::App& app, const std::string& libraryPath);
void addOptimizeCommand(CLI::App& app, const std::string& libraryPath);

}  // namespace vornax::cli
