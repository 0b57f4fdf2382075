// The design of the example HRSG (examples/hrsg/hrsg-design.yaml): the pinch it finds for 34 t/h
// of steam at full gas-turbine load is compared with the hand sizing from IAPWS-IF97 by
// python3-iapws (hrsg_design_reference.py), and the sized plant runs its day.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/design_solver.h"
#include "kernel/sim/simulation.h"

namespace {

const std::string kExample = VORNAX_SOURCE_DIR "/examples/hrsg/hrsg-design.yaml";
const std::string kReference = VORNAX_SOURCE_DIR "/tests/examples/hrsg_design_reference.py";

constexpr double kTolRelative = 1e-6;
// The design point as the example gives it: exhaust.csv at 12 h, the HRSG's gas specific heat and
// steam set point, the feed pump's outlet pressure.
constexpr double kSteam_kgh = 34000;
constexpr double kExhaust_kgh = 245000;
constexpr double kExhaust_C = 545;
constexpr double kGasCp_kJkgK = 1.1;
constexpr double kSetPoint_kJkg = 3214.37;
constexpr double kPressure_kPa = 4000;

TEST(HrsgDesign, SizesThePinchForTheDesignSteamFlow) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::Model model = vornax::sim::loadModel(kExample, library);
  const vornax::sim::DesignResult r = vornax::sim::solveDesign(model);
  ASSERT_TRUE(r.met) << vornax::sim::formatDesign(r);
  YAML::Node reference;
  ASSERT_EQ(vornax::testing::runPythonScript(
                kReference,
                fmt::format("{} {} {} {} {} {}", kSteam_kgh, kExhaust_kgh, kExhaust_C, kGasCp_kJkgK,
                            kSetPoint_kJkg, kPressure_kPa),
                "/usr/bin/python3 with python3-iapws", reference),
            "");
  EXPECT_LT(vornax::testing::relativeDifference(r.values[0], reference["pinch"].as<double>()),
            kTolRelative);
  const vornax::sim::RunResult day = vornax::sim::run(vornax::sim::sizedModel(model, r));
  ASSERT_TRUE(day.completed) << day.stopReason;
  EXPECT_NEAR(day.at("hrsg.steam_flow").values.at(12), kSteam_kgh, kSteam_kgh * 1e-6);
}

}  // namespace
