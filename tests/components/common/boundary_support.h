// Both sides of the bounds that components check their parameters and inputs against: exactly at
// a bound ("below 0" accepts 0, "above 1" accepts 1) and one unit in the last place beyond it.
// A case names a valid unit, the value to put in one parameter or input, and whether that value
// must be reported against that index; other reports (the property service judging the state
// that follows) do not count.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"

namespace boundaries {

enum class Where { Parameter, Input };

struct Unit {
  int type;
  std::vector<double> parameters;
  std::vector<double> inputs;
};

struct Bound {
  const char* name;
  Where where;
  int index;     // from 1
  double value;  // put in that parameter or input
  bool rejected;
};

inline double justAbove(double bound) {
  return std::nextafter(bound, INFINITY);
}
inline double justBelow(double bound) {
  return std::nextafter(bound, -INFINITY);
}

// A parameter is checked at start time, an input at the computing call after it.
inline void expectBound(const Unit& unit, const Bound& bound) {
  SCOPED_TRACE(::testing::Message()
               << "type " << unit.type << ", " << bound.name << " = " << bound.value);
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  std::vector<double> parameters = unit.parameters;
  std::vector<double> inputs = unit.inputs;
  if (bound.where == Where::Parameter) parameters.at(bound.index - 1) = bound.value;
  const int id = kernel.addUnit(unit.type, parameters);
  kernel.initialize(id, inputs);
  const auto kind = bound.where == Where::Parameter ? vornax::Report::Kind::BadParameter
                                                    : vornax::Report::Kind::BadInput;
  if (bound.where == Where::Input) {
    ASSERT_TRUE(kernel.reports(id).empty()) << "the unit itself is not valid";
    inputs.at(bound.index - 1) = bound.value;
    kernel.compute(id, inputs);
  }
  const auto reports = kernel.reports(id);
  const bool reported = std::any_of(reports.begin(), reports.end(), [&](const auto& r) {
    return r.kind == kind && r.index == bound.index;
  });
  EXPECT_EQ(reported, bound.rejected);
}

// A control signal of exactly 0.5 runs the unit, one ulp below it does not: `runningOutput` is
// not 0 when it runs and 0 when it does not.
inline void expectRunsFromHalf(const Unit& unit, int controlIndex, int runningOutput) {
  for (const double control : {0.5, justBelow(0.5)}) {
    SCOPED_TRACE(::testing::Message() << "type " << unit.type << ", control " << control);
    vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int id = kernel.addUnit(unit.type, unit.parameters);
    kernel.initialize(id, unit.inputs);
    std::vector<double> inputs = unit.inputs;
    inputs.at(controlIndex - 1) = control;
    kernel.compute(id, inputs);
    ASSERT_TRUE(kernel.reports(id).empty());
    EXPECT_EQ(kernel.output(id, runningOutput) != 0.0, control == 0.5);
  }
}

}  // namespace boundaries
