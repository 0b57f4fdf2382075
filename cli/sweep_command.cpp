// `vornax sweep MODEL CASES.csv [-j N] [-o FILE] [--scheduler ADDRESS] ...` and `vornax optimize
// MODEL --vary NAME=LOW:HIGH ... --maximize VALUE`: the sweep and the optimisation are the Python
// package's (vornax.sweep, which runs every case in a case process, locally or on a Dask cluster,
// and vornax.optimize, whose evaluations are such cases), so these commands replace themselves
// with `python3 -m vornax sweep` (or `optimize`) and the same arguments. The interpreter is the one
// the package was built for; the package is looked for beside the program, in the build tree and in
// the installation. No shell is involved: the arguments reach the interpreter as they were given.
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

[[noreturn]] void runPythonCommand(const std::string& command,
                                   const std::vector<std::string>& arguments,
                                   const std::string& library) {
  const std::string python = VORNAX_PYTHON_EXECUTABLE;
  const std::string folder = packageFolder();
  if (python.empty() || folder.empty()) {
    throw CommandFailed(fmt::format(
        "vornax {} needs the Python package vornax, which was not built with this program "
        "(configure with -DVORNAX_PYTHON=ON)",
        command));
  }
  const char* existing = std::getenv("PYTHONPATH");
  const std::string path = existing && *existing ? folder + ":" + existing : folder;
  setenv("PYTHONPATH", path.c_str(), 1);
  std::vector<std::string> words = {python, "-m", "vornax", command};
  words.insert(words.end(), arguments.begin(), arguments.end());
  if (!library.empty()) words.insert(words.end(), {"--library", library});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(python.c_str(), argv.data());
  throw CommandFailed(fmt::format("cannot start '{}': {}", python, std::strerror(errno)));
}

void addPythonCommand(CLI::App& app, const std::string& name, const std::string& description,
                      const std::string& libraryPath) {
  CLI::App* command = app.add_subcommand(name, description);
  // Every argument after the command's name, --help included, goes to the command itself.
  command->prefix_command();
  command->allow_extras();
  command->fallthrough(false);
  command->set_help_flag();
  command->callback(
      [command, name, &libraryPath] { runPythonCommand(name, command->remaining(), libraryPath); });
}

}  // namespace

void addSweepCommand(CLI::App& app, const std::string& libraryPath) {
  addPythonCommand(app, "sweep",
                   "run a model once per row of a table of overrides (CSV), each case in a case "
                   "process, here or on a Dask cluster; 'vornax sweep --help' for the options",
                   libraryPath);
}

void addOptimizeCommand(CLI::App& app, const std::string& libraryPath) {
  addPythonCommand(app, "optimize",
                   "find the values of overrides within bounds that maximise (or minimise) a "
                   "summary value, its runs made as the cases of a sweep; 'vornax optimize "
                   "--help' for the options",
                   libraryPath);
}

}  // namespace vornax::cli
