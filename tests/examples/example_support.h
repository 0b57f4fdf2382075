// What the example tests share: finding a unit of an example model by name, writing a variant of
// an example as text, running an independent reference calculation (a python3 script beside the
// tests) on the plant data of an example and reading the JSON object it prints, and the checks of
// a day that ran clean.
#pragma once

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "kernel/sim/simulation.h"

namespace vornax::testing {

inline YAML::Node unitNamed(const YAML::Node& model, const std::string& name) {
  for (const YAML::Node& unit : model["units"]) {
    if (unit["name"].as<std::string>() == name) return unit;
  }
  ADD_FAILURE() << "the example has no unit '" << name << "'";
  return YAML::Node();
}

// A model (an example or a variant of it) as YAML text, every number with all 17 digits, so that a
// variant differs from its example only where it was changed.
inline std::string modelText(const YAML::Node& model) {
  YAML::Emitter out;
  out.SetDoublePrecision(17);
  out << model;
  return out.c_str();
}

// Runs /usr/bin/python3 SCRIPT ARGUMENTS (each argument already quoted); "" with the JSON object
// the script prints in `out` (YAML reads JSON), or what failed. `needs` says what the script needs,
// for the message.
inline std::string runPythonScript(const std::string& script, const std::string& arguments,
                                   const std::string& needs, YAML::Node& out) {
  const std::string command = "/usr/bin/python3 '" + script + "' " + arguments;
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

// The same with one argument, the plant data as a JSON object.
inline std::string runReferenceScript(const std::string& script, const std::string& argument,
                                      const std::string& needs, YAML::Node& out) {
  return runPythonScript(script, "'" + argument + "'", needs, out);
}

// The same for a script that computes with python3-iapws.
inline std::string runReference(const std::string& script, const std::string& plantJson,
                                YAML::Node& out) {
  return runReferenceScript(script, plantJson, "/usr/bin/python3 with python3-iapws", out);
}

inline double relativeDifference(double actual, double expected) {
  return std::fabs(actual - expected) / std::fabs(expected);
}

// The example's day ran clean: completed, 25 hourly steps, each converged in fewer passes than
// `maxIterations`, and no error nor warning reported. Call it in ASSERT_NO_FATAL_FAILURE, so that
// a run that did not complete ends the test.
inline void expectCleanDay(const sim::RunResult& result, int maxIterations) {
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.times.size(), 25u);
  EXPECT_EQ(result.nonConvergedSteps, 0);
  EXPECT_LT(*std::max_element(result.iterations.begin(), result.iterations.end()), maxIterations);
  EXPECT_EQ(result.errors, 0);
  EXPECT_EQ(result.warnings, 0);
}

}  // namespace vornax::testing
