// The `vornax weather` subcommand.
#pragma once

#include <CLI/CLI.hpp>

namespace vornax::cli {

void addWeatherCommand(CLI::App& app);

}  // namespace vornax::cli
