// A thin C++ veneer over the kernel operations, for component code: `input(3)`,
// `setOutput(1, t)`, `steamProperties(v, 23)`. Everything here is inline and passes straight
// through; it adds no state.
#pragma once

#include <cstddef>
#include <string_view>

#include "framework/kernel_api.h"

namespace vx {

inline constexpr std::string_view kFatal = "Fatal";  // severity of FOUNDBADPARAMETER/INPUT
inline constexpr std::string_view kFatalMessage = "FATAL";
inline constexpr std::string_view kWarning = "WARNING";
inline constexpr std::string_view kWarningLower = "Warning";
inline constexpr std::string_view kNotice = "NOTICE";

inline constexpr int kTypeVersion = 17;

// Identity and time of the current call, saved at its start.
struct CallInfo {
  double time = 0.0;
  double timeStep = 0.0;
  int unit = 0;
  int type = 0;
  double tolerance = 0.0;
};

inline double parameter(int i) {
  return GETPARAMETERVALUE(&i);
}
inline double input(int i) {
  return GETINPUTVALUE(&i);
}
inline double output(int i) {
  return GETOUTPUTVALUE(&i);
}
inline void setOutput(int i, double value) {
  SETOUTPUTVALUE(&i, &value);
}
inline double staticValue(int i) {
  return GETSTATICARRAYVALUE(&i);
}
inline void setStaticValue(int i, double value) {
  SETSTATICARRAYVALUE(&i, &value);
}
inline int suppliedParameterCount() {
  return GETNUMBEROFPARAMETERS();
}
inline int suppliedInputCount() {
  return GETNUMBEROFINPUTS();
}
inline bool errorFound() {
  return ERRORFOUND() != 0;
}
inline double convergenceTolerance() {
  return GETCONVERGENCETOLERANCE();
}

inline void badParameter(int i, std::string_view text) {
  FOUNDBADPARAMETER(&i, kFatal.data(), text.data(), kFatal.size(), text.size());
}
inline void badInput(int i, std::string_view text) {
  FOUNDBADINPUT(&i, kFatal.data(), text.data(), kFatal.size(), text.size());
}
inline void message(const CallInfo& call, std::string_view text, std::string_view severity) {
  const int number = -1;
  MESSAGES(&number, text.data(), severity.data(), &call.unit, &call.type, text.size(),
           severity.size());
}

// Property and data services; each answers whether the call succeeded (ERRORFOUND is false after
// it), so that a component can write `if (!steamProperties(v, 23)) return;`.
inline bool steamProperties(double* properties, int flag) {
  int status = 0;
  STEAM_PROPERTIES("SI", properties, &flag, &status, 2);
  return !errorFound();
}
inline bool moistAirProperties(const CallInfo& call, int mode, int switchA, double* properties,
                               int switchB) {
  const int unitSystem = 1;
  int status = 0;
  MOISTAIRPROPERTIES(&call.unit, &call.type, &unitSystem, &mode, &switchA, properties, &switchB,
                     &status);
  return !errorFound();
}
inline bool interpolateData(int logicalUnit, int independentCount, const int* valueCounts,
                            int dependentCount, const double* point, double* results) {
  INTERPOLATEDATA(&logicalUnit, &independentCount, valueCounts, &dependentCount, point, results);
  return !errorFound();
}

}  // namespace vx
