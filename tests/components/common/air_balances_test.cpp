// Identities across the air family, case by case: the energy balance of every stream closes (the
// power or heat equals the flow times the air's enthalpy change, the enthalpy taken as Simpson's
// integral of the point specific heat, exact for its cubic; the liquid's with its constant
// specific heat), the flows pass, and without flow there is no duty and no value that is not a
// number.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "components/common/dry_air_properties.h"
#include "kernel/testing/scripted_kernel.h"

namespace {

using vornax::testing::ScriptedKernel;

// Enthalpy change of air from ta to tb (°C), kJ/kg.
double airEnthalpyChange(double ta, double tb) {
  const double mid = 0.5 * (ta + tb);
  return (tb - ta) *
         (vx::air::airSpecificHeatCelsius(ta) + 4.0 * vx::air::airSpecificHeatCelsius(mid) +
          vx::air::airSpecificHeatCelsius(tb)) /
         6.0;
}

// One stream of a unit: its inlet temperature and flow among the inputs, its outlet temperature
// among the outputs.
struct Stream {
  int inletTemperature, flow, outletTemperature;
  double liquidSpecificHeat;  // 0 for air
};

struct Case {
  std::string name;
  int type;
  std::vector<double> parameters;
  std::vector<double> inputs;
  int flowInputToZero;
  int duty;     // output number of the power or heat
  double sign;  // +1: the duty is what the first stream gains
  std::vector<Stream> streams;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"Type630Compressor",
       630,
       {},
       {15.0, 100.0, 2500.0, 700.0, 0.78, 1.0},
       3,
       4,
       1.0,
       {{1, 3, 1, 0.0}}},
      {"Type629DryCompressor",
       629,
       {1},
       {15.0, 0.0, 0.0, 2500.0, 100.0, 700.0, 0.78, 1.0},
       4,
       6,
       1.0,
       {{1, 4, 1, 0.0}}},
      {"Type634Expander",
       634,
       {},
       {350.0, 600.0, 1500.0, 110.0, 0.83, 1.0},
       3,
       4,
       -1.0,
       {{1, 3, 1, 0.0}}},
      {"Type631Recuperator",
       631,
       {},
       {30.0, 101.0, 4000.0, -5.0, 101.5, 3500.0, 0.72, 0.2, 0.25},
       3,
       7,
       -1.0,
       {{1, 3, 1, 0.0}, {4, 6, 4, 0.0}}},
      // The air side binds, so the iteration settles both outlets.
      {"Type632AirBinds",
       632,
       {4.19},
       {220.0, 300.0, 2000.0, 60.0, 8000.0, 0.75, 2.0},
       3,
       6,
       -1.0,
       {{1, 3, 1, 0.0}, {4, 5, 4, 4.19}}},
      {"Type633HeaterAtItsLimit",
       633,
       {3.0e4},
       {-10.0, 101.325, 2000.0, 0.92, 0.2, 35.0, 1.0},
       3,
       4,
       1.0,
       {{1, 3, 1, 0.0}}},
  };
  return all;
}

class AirBalances : public ::testing::TestWithParam<Case> {
 protected:
  int addUnit(const Case& c) {
    const int unit = kernel.addUnit(c.type, c.parameters);
    kernel.initialize(unit, c.inputs);
    return unit;
  }
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

TEST_P(AirBalances, EveryStreamCarriesTheDuty) {
  const Case& c = GetParam();
  const int unit = addUnit(c);
  kernel.compute(unit, c.inputs);
  ASSERT_FALSE(kernel.errorFound());
  const double duty = kernel.output(unit, c.duty);
  ASSERT_GT(std::fabs(duty), 1.0e4);
  double sign = c.sign;
  for (const Stream& s : c.streams) {
    const double tIn = c.inputs[s.inletTemperature - 1];
    const double flow = c.inputs[s.flow - 1];
    const double tOut = kernel.output(unit, s.outletTemperature);
    const double gained = s.liquidSpecificHeat > 0.0 ? flow * s.liquidSpecificHeat * (tOut - tIn)
                                                     : flow * airEnthalpyChange(tIn, tOut);
    EXPECT_NEAR(gained, sign * duty, 1e-5 * std::fabs(duty)) << "stream from input " << s.flow;
    sign = -sign;  // the second stream gains what the first gives up
  }
}

TEST_P(AirBalances, WithoutFlowThereIsNoDutyAndNothingThatIsNotANumber) {
  const Case& c = GetParam();
  const int unit = addUnit(c);
  kernel.compute(unit, c.inputs);
  std::vector<double> inputs = c.inputs;
  inputs[c.flowInputToZero - 1] = 0.0;
  kernel.compute(unit, inputs);
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(kernel.output(unit, c.duty), 0.0);
  for (double value : kernel.outputs(unit)) EXPECT_TRUE(std::isfinite(value));
  for (const Stream& s : c.streams) {
    EXPECT_EQ(kernel.output(unit, s.outletTemperature), c.inputs[s.inletTemperature - 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(AirFamily, AirBalances, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
