// The `vornax steam`, `vornax air` and `vornax data` subcommands: property look-ups and data-file
// questions answered from the command line.
#pragma once

#include <CLI/CLI.hpp>

namespace vornax::cli {

void addPropertyCommands(CLI::App& app);

}  // namespace vornax::cli
