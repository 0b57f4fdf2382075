/*
 * Turns a command line that was refused into a one-line hint by walking its arguments in order
 * against the names registered in the CLI11 app. The walk checks options against both the current
 * subcommand and the main app, steps over option values, and takes the first plain word as the
 * subcommand. The first unknown name ends the walk, and its closest match by edit distance becomes
 * the suggestion. The help check reuses that walk with the help flags removed.
 */
#include "cli/suggestions.h"

#include <fmt/format.h>

#include <algorithm>

namespace vornax::cli {

namespace {
// Levenshtein distance, with a swap of neighbours counted as one edit.
std::size_t distance(const std::string& a, const std::string& b) {
  // d[i][j] holds the edits between the first i characters of `a` and the first j of `b`, so row 0
  // and column 0 are plain insertions or deletions. For "rn" and "run" the last cell is 1.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // The last two characters match crosswise, so "rnu" to "run" costs 1 here instead of 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::vector<std::string> subcommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // The empty filter selects every registered subcommand; the overload without an argument would
  // return only those parsed.
  for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
  return names;
}

std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// True only if the value is the next argument: "--name=x" already carries its own, and a flag has
// type size 0.
bool takesValue(const CLI::App& app, const std::string& argument) {
  const std::string name = argument.substr(0, argument.find('='));
  for (const CLI::Option* option : app.get_options()) {
    if (option->check_name(name) && option->get_type_size() != 0 &&
        argument.find('=') == std::string::npos) {
      return true;
    }
  }
  return false;
}
}  // namespace

std::string nearest(const std::string& typed, const std::vector<std::string>& candidates) {
  std::string best;
  // One more than the two edits accepted. The strict comparison below keeps the earlier candidate
  // on a tie.
  std::size_t bestDistance = 3;
  for (const std::string& candidate : candidates) {
    // An exact match is not a mistype, so there is nothing to suggest.
    if (candidate == typed) return "";
    const std::size_t d =
        candidate.rfind(typed, 0) == 0 && typed.size() >= 2 ? 1 : distance(typed, candidate);
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

std::string didYouMean(const CLI::App& app, const std::vector<std::string>& arguments) {
  const std::vector<std::string> subcommands = subcommandNames(app);
  const CLI::App* current = &app;
  bool afterSubcommand = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.starts_with("-") && argument.size() > 1) {
      const std::string name = argument.substr(0, argument.find('='));
      std::vector<std::string> known = optionNames(*current);
      const std::vector<std::string> top = optionNames(app);
      known.insert(known.end(), top.begin(), top.end());
      if (std::find(known.begin(), known.end(), name) == known.end()) {
        const std::string guess = nearest(name, known);
        // The first unknown option decides the result, even when nothing is close enough and the
        // hint stays empty.
        return guess.empty() ? ""
                             : fmt::format("unknown option '{}'; did you mean '{}'?", name, guess);
      }
      // Steps over the option's value, which would otherwise be taken for the subcommand.
      if (takesValue(*current, argument) || takesValue(app, argument)) ++i;
      continue;
    }
    if (afterSubcommand) continue;  // an operand of the subcommand
    afterSubcommand = true;
    if (std::find(subcommands.begin(), subcommands.end(), argument) != subcommands.end()) {
      current = app.get_subcommand(argument);
      continue;
    }
    const std::string guess = nearest(argument, subcommands);
    return guess.empty() ? fmt::format("unknown command '{}'; the commands are {}", argument,
                                       fmt::join(subcommands, ", "))
                         : fmt::format("unknown command '{}'; did you mean '{}'?", argument, guess);
  }
  return "";
}

std::string helpOfUnknownCommand(const CLI::App& app, const std::vector<std::string>& arguments) {
  std::vector<std::string> rest;
  for (const std::string& argument : arguments) {
    if (argument != "--help" && argument != "-h") rest.push_back(argument);
  }
  // Nothing was removed, so no help was asked for.
  if (rest.size() == arguments.size()) return "";
  const std::string hint = didYouMean(app, rest);
  // A hint about an option is dropped here; only an unknown subcommand counts.
  return hint.starts_with("unknown command") ? hint : "";
}

}  // namespace vornax::cli
