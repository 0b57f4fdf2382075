// Runs the vornax command of this build with arguments, as a person would in a shell, and keeps its
// exit status and everything it printed (standard output and error together).
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace vornax::testing {

struct Outcome {
  int status;
  std::string output;
  std::string lastLine() const {
    std::string text = output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const auto newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
  }
};

// Runs a command line through the shell, e.g. to set a limit before the command.
inline Outcome shell(const std::string& commandLine) {
  const std::string command = "(" + commandLine + ") 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string output;
  std::array<char, 4096> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

inline Outcome vornax(const std::string& arguments) {
  return shell(std::string(VORNAX_CLI) + " " + arguments);
}

}  // namespace vornax::testing
