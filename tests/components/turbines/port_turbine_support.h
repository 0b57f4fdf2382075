// What the tests of the turbines with injection and extraction ports (TYPE591, TYPE592) share: the
// port inputs that follow the fixed inputs, and a fixture that adds a turbine with its port counts
// and compares all its outputs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/unit_results.h"

namespace vornax::testing {

struct Injection {
  double t_C, flow_kgh, p_kPa, h_kJkg;
};
struct Extraction {
  double flow_kgh, p_kPa;
};

// The fixed inputs, then each injection port's four inputs and each extraction port's two.
inline std::vector<double> withPorts(std::vector<double> inputs,
                                     const std::vector<Injection>& injections,
                                     const std::vector<Extraction>& extractions) {
  for (const Injection& i : injections) {
    inputs.insert(inputs.end(), {i.t_C, i.flow_kgh, i.p_kPa, i.h_kJkg});
  }
  for (const Extraction& e : extractions) inputs.insert(inputs.end(), {e.flow_kgh, e.p_kPa});
  return inputs;
}

inline constexpr double kPortTurbineCapacity = 1.0e7;

class PortTurbineTest : public ::testing::Test {
 protected:
  explicit PortTurbineTest(int type) : type_(type) {}

  int addTurbine(double injections, double extractions, double capacity = kPortTurbineCapacity,
                 const std::vector<double>& startInputs = {}) {
    const int unit = kernel.addUnit(type_, {capacity, injections, extractions});
    kernel.initialize(unit, startInputs);
    return unit;
  }
  void expectOutputs(int unit, const std::vector<double>& expected, const std::string& name) {
    vornax::testing::expectOutputs(kernel, unit, expected, name);
  }

  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};

 private:
  int type_;
};

}  // namespace vornax::testing
