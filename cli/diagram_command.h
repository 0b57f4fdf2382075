// `vornax diagram MODEL -o plant.svg [--at HOURS] [--results RESULTS.csv]`: the plant diagram.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace vornax::cli {

void addDiagramCommand(CLI::App& app, const std::string& libraryPath);

}  // namespace vornax::cli
