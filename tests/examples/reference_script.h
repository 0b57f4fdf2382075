// Running the independent python calculations of the example tests: the script gets one argument
// (a JSON object of plant data) and prints its result as one JSON object.
#pragma once

#include <yaml-cpp/yaml.h>

#include <array>
#include <cstdio>
#include <string>

namespace vornax::testing {

// Runs /usr/bin/python3 SCRIPT 'ARGUMENT'; "" with the printed JSON in `out` (YAML reads JSON), or
// what failed. `needs` says what the script needs, for the message.
inline std::string runReferenceScript(const std::string& script, const std::string& argument,
                                      const std::string& needs, YAML::Node& out) {
  const std::string command = "/usr/bin/python3 '" + script + "' '" + argument + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot start " + command;
  std::string text;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
  const int status = pclose(pipe);
  if (status != 0) {
    return "the reference calculation failed (status " + std::to_string(status) + "; it needs " +
           needs + "): " + command;
  }
  out = YAML::Load(text);
  return "";
}

}  // namespace vornax::testing
