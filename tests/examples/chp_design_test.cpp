// The design of the example trigeneration plant (examples/chp/chp-design.yaml): the absorption
// chiller's design capacity it finds for the peak cooling hour is compared with the hand sizing
// from the chiller's performance map read on its own (chp_design_reference.py); the sized plant
// then runs its day and holds the chilled-water set point at the peak.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/design_solver.h"
#include "kernel/sim/simulation.h"

namespace {

const std::string kExample = VORNAX_SOURCE_DIR "/examples/chp/chp-design.yaml";
const std::string kReference = VORNAX_SOURCE_DIR "/tests/examples/chp_design_reference.py";
const std::string kMap = VORNAX_SOURCE_DIR "/examples/chillers/se_performance.dat";

constexpr double kTolRelative = 1e-6;
constexpr std::size_t kPeakHour = 15;
// The chiller's conditions as the example gives them: steam from the chiller valve at 200 kPa
// (gauge against 101.325 kPa), cooling water at 25 °C, chilled water set to 7 °C; the peak
// cooling demand of site.csv.
constexpr double kGauge_kPa = 200 - 101.325;
constexpr double kCoolingWater_C = 25;
constexpr double kSetPoint_C = 7;
constexpr double kPeak_kJh = 3.78e6;

TEST(ChpDesign, SizesTheAbsorptionChillerForThePeakCoolingHour) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::Model model = vornax::sim::loadModel(kExample, library);
  const vornax::sim::DesignResult r = vornax::sim::solveDesign(model);
  ASSERT_TRUE(r.met) << vornax::sim::formatDesign(r);
  YAML::Node reference;
  ASSERT_EQ(vornax::testing::runPythonScript(kReference,
                                             fmt::format("'{}' {} {} {} {}", kMap, kGauge_kPa,
                                                         kCoolingWater_C, kSetPoint_C, kPeak_kJh),
                                             "/usr/bin/python3", reference),
            "");
  EXPECT_LT(vornax::testing::relativeDifference(r.values[0], reference["capacity"].as<double>()),
            kTolRelative);
  const vornax::sim::RunResult day = vornax::sim::run(vornax::sim::sizedModel(model, r));
  ASSERT_TRUE(day.completed) << day.stopReason;
  EXPECT_EQ(day.nonConvergedSteps, 0);
  EXPECT_NEAR(day.at("absorption_chiller.chilled_water_outlet_temperature").values.at(kPeakHour),
              kSetPoint_C, 1e-3);
  EXPECT_NEAR(day.at("absorption_chiller.cooling_rate").values.at(kPeakHour), kPeak_kJh,
              kPeak_kJh * 1e-3);
}

}  // namespace
