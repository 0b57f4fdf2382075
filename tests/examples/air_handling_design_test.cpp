// The design of the example air-handling unit (examples/air-handling/air-handling-design.yaml):
// the chilled-water flow it finds for 13 °C leaving air at the summer design hour is compared
// with the hand sizing of the idealised coil by psychrolib and python3-iapws
// (air_handling_design_reference.py); the sized unit then runs both design days.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/design_solver.h"
#include "kernel/sim/simulation.h"

namespace {

const std::string kExample = VORNAX_SOURCE_DIR "/examples/air-handling/air-handling-design.yaml";
const std::string kReference = VORNAX_SOURCE_DIR "/tests/examples/air_handling_design_reference.py";

// The coil's searches balance within 0.1 kJ/h; its states come from the kernel's moist-air service.
constexpr double kTolRelative = 1e-6;
constexpr std::size_t kDesignHour = 15;
constexpr double kSummerHumidityRatio = 0.01353;  // design_days.csv, the summer day
constexpr double kCoilTemperature_C = 13;
constexpr double kFluidInlet_C = 7;
constexpr double kFluidCp_kJkgK = 4.19;

TEST(AirHandlingDesign, SizesTheChilledWaterFlowForTheLeavingAir) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::Model model = vornax::sim::loadModel(kExample, library);
  const vornax::sim::DesignResult r = vornax::sim::solveDesign(model);
  ASSERT_TRUE(r.met) << vornax::sim::formatDesign(r);
  const vornax::sim::RunResult days = vornax::sim::run(vornax::sim::sizedModel(model, r));
  ASSERT_TRUE(days.completed) << days.stopReason;
  EXPECT_EQ(days.nonConvergedSteps, 0);
  const auto at = [&](const char* name) { return days.at(name).values.at(kDesignHour); };
  EXPECT_NEAR(at("coil.air_outlet_temperature"), kCoilTemperature_C, 1e-6);

  const std::string plant = fmt::format(
      "{{\"t_in\": {:.17g}, \"w_in\": {}, \"p_out\": {:.17g}, \"air_flow\": {:.17g}, "
      "\"t_coil\": {}, \"t_fluid_in\": {}, \"cp\": {}}}",
      at("recovery.cold_outlet_temperature"), kSummerHumidityRatio, at("coil.air_outlet_pressure"),
      at("coil.air_flow"), kCoilTemperature_C, kFluidInlet_C, kFluidCp_kJkgK);
  YAML::Node reference;
  ASSERT_EQ(vornax::testing::runReferenceScript(
                kReference, plant, "python3-iapws and the npm package psychrolib", reference),
            "");
  EXPECT_LT(vornax::testing::relativeDifference(r.values[0], reference["fluid_flow"].as<double>()),
            kTolRelative)
      << r.values[0] << " vs " << reference["fluid_flow"].as<double>();
}

}  // namespace
