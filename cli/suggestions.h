// "Did you mean" for the vornax command: the closest known subcommand or option to a mistyped one.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace vornax::cli {

// The candidate nearest to `typed` (at most two edits away, or one it is the start of), or "".
std::string nearest(const std::string& typed, const std::vector<std::string>& candidates);

// A line naming the mistyped subcommand or option on a command line CLI11 refused, with what was
// probably meant: "unknown command 'rn'; did you mean 'run'?". "" when nothing fits.
std::string didYouMean(const CLI::App& app, const std::vector<std::string>& arguments);

// For a command line that asks for help (--help, or -h) of a subcommand that does not exist, the line
// naming it ("unknown command 'rn'; did you mean 'run'?"); "" otherwise. CLI11 would print the
// main help and succeed.
std::string helpOfUnknownCommand(const CLI::App& app, const std::vector<std::string>& arguments);

}  // namespace vornax::cli
