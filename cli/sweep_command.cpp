// `vornax sweep MODEL CASES.csv [-j N] [-o FILE] [--scheduler ADDRESS] ...`: the sweep is the
// Python package's (vornax.sweep, which runs every case in a process of its own, locally or on a
// Dask cluster), so this command replaces itself with `python3 -m vornax sweep` and the same
// arguments. The interpreter is the one the package was built for; the package is looked for
// beside the program, in the build tree and in the installation. No shell is involved: the
// arguments reach the interpreter as they were given.
#include "cli/sweep_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "cli/model_commands.h"

namespace vornax::cli {

namespace {

namespace fs = std::filesystem;

#ifndef VORNAX_PYTHON_EXECUTABLE
#define VORNAX_PYTHON_EXECUTABLE ""
#endif
#ifndef VORNAX_PYTHON_PACKAGE_DIRS
#define VORNAX_PYTHON_PACKAGE_DIRS ""
#endif

// The folder holding the package vornax: one of the ':'-separated folders relative to the
// program's own folder that has vornax/__init__.py.
std::string packageFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return "";
  const std::string candidates = VORNAX_PYTHON_PACKAGE_DIRS;
  std::size_t begin = 0;
  while (begin <= candidates.size()) {
    const std::size_t end = std::min(candidates.find(':', begin), candidates.size());
    const fs::path folder = self.parent_path() / candidates.substr(begin, end - begin);
    if (!candidates.empty() && fs::exists(folder / "vornax" / "__init__.py", error)) {
      return fs::weakly_canonical(folder, error).string();
    }
    begin = end + 1;
  }
  return "";
}

[[noreturn]] void runSweep(const std::vector<std::string>& arguments, const std::string& library) {
  const std::string python = VORNAX_PYTHON_EXECUTABLE;
  const std::string folder = packageFolder();
  if (python.empty() || folder.empty()) {
    throw CommandFailed(
        "vornax sweep needs the Python package vornax, which was not built with this program "
        "(configure with -DVORNAX_PYTHON=ON)");
  }
  const char* existing = std::getenv("PYTHONPATH");
  const std::string path = existing && *existing ? folder + ":" + existing : folder;
  setenv("PYTHONPATH", path.c_str(), 1);
  std::vector<std::string> words = {python, "-m", "vornax", "sweep"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  if (!library.empty()) words.insert(words.end(), {"--library", library});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(python.c_str(), argv.data());
  throw CommandFailed(fmt::format("cannot start '{}': {}", python, std::strerror(errno)));
}

}  // namespace

void addSweepCommand(CLI::App& app, const std::string& libraryPath) {
  CLI::App* sweep = app.add_subcommand(
      "sweep",
      "run a model once per row of a table of overrides (CSV), each case in its own process, "
      "here or on a Dask cluster; 'vornax sweep --help' for the options");
  // Every argument after `sweep`, --help included, goes to the sweep itself.
  sweep->prefix_command();
  sweep->allow_extras();
  sweep->fallthrough(false);
  sweep->set_help_flag();
  sweep->callback([sweep, &libraryPath] { runSweep(sweep->remaining(), libraryPath); });
}

}  // namespace vornax::cli
