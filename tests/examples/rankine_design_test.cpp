// The design of the example Rankine plant (examples/rankine/rankine-design.yaml): the boiler set
// point it finds for 540 °C live steam is compared with the enthalpy from IAPWS-IF97 by
// python3-iapws, and the condensing pressures on either side of the condenser's step with the
// saturation temperatures one 0.01 K step apart (rankine_design_reference.py, run at test time).
// The sized plant then runs its day.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <memory>
#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/design_solver.h"
#include "kernel/sim/simulation.h"

namespace {

const std::string kExample = VORNAX_SOURCE_DIR "/examples/rankine/rankine-design.yaml";
const std::string kReference = VORNAX_SOURCE_DIR "/tests/examples/rankine_design_reference.py";

constexpr double kTolRelative = 1e-6;
constexpr double kCondenserStep_K = 0.01;
constexpr double kTolTemperature_K = 1e-6;
constexpr double kLivePressure_kPa = 9000;  // the pump's outlet pressure, the boiler passes it on
constexpr double kLiveTemperature_C = 540;
constexpr double kCondensingPressure_kPa = 7;

TEST(RankineDesign, SizesTheBoilerSetPointAndTheCoolingWaterFlow) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::Model model = vornax::sim::loadModel(kExample, library);
  const vornax::sim::DesignResult r = vornax::sim::solveDesign(model);
  ASSERT_TRUE(r.met) << vornax::sim::formatDesign(r);
  const auto& pressure = r.targets[1];
  ASSERT_EQ(pressure.status, vornax::sim::TargetStatus::MetWithinStep);
  EXPECT_LT(pressure.step->below_value, kCondensingPressure_kPa);
  EXPECT_GT(pressure.step->above_value, kCondensingPressure_kPa);

  YAML::Node reference;
  const std::string failure = vornax::testing::runPythonScript(
      kReference,
      fmt::format("{} {} {:.17g} {:.17g}", kLivePressure_kPa, kLiveTemperature_C,
                  pressure.step->below_value, pressure.step->above_value),
      "/usr/bin/python3 with python3-iapws", reference);
  ASSERT_EQ(failure, "");
  EXPECT_LT(
      vornax::testing::relativeDifference(r.values[0], reference["live_enthalpy"].as<double>()),
      kTolRelative);
  EXPECT_NEAR(reference["t_sat_above"].as<double>() - reference["t_sat_below"].as<double>(),
              kCondenserStep_K, kTolTemperature_K);
  // The flows on either side of the step are the closest the search could tell apart.
  EXPECT_LT(vornax::testing::relativeDifference(pressure.step->below_x, pressure.step->above_x),
            1e-9);

  const vornax::sim::RunResult day = vornax::sim::run(vornax::sim::sizedModel(model, r));
  EXPECT_TRUE(day.completed) << day.stopReason;
  EXPECT_EQ(day.nonConvergedSteps, 0);
  const auto& live = day.at("boiler.outlet_temperature").values;
  EXPECT_NEAR(live.at(16), kLiveTemperature_C, 1e-4);
}

}  // namespace
