// `vornax design MODEL [-o SIZED]`: the design calculation of a model's design section, and the
// sizing step of `vornax run --design`.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "kernel/sim/model.h"

namespace vornax::cli {

// The model with its design values applied; prints the design table unless `quiet` and throws
// CommandFailed (with the table on standard error) when a target is not met.
sim::Model designedModel(const sim::Model& model, bool quiet);

void addDesignCommand(CLI::App& app, const std::string& libraryPath);

}  // namespace vornax::cli
