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
const std::string kPlain = VORNAX_SOURCE_DIR "/examples/rankine/rankine.yaml";
const std::string kCycleReference = VORNAX_SOURCE_DIR "/tests/examples/rankine_reference.py";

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

// The textbook sizing: the steam flow of the example's cycle for 50 MW net. The turbine's load is
// varied for the net power; cold cooling water holds the condenser at its minimum pressure, so
// that the cycle is fixed by the plant data alone. The independent cycle (rankine_reference.py),
// given the power the turbine delivers, must give the same steam flow and 50 MW net.
TEST(RankineDesign, SizesTheSteamFlowForANetPowerAsTheTextbookCycle) {
  constexpr double kNet_kW = 50000;
  constexpr double kCoolingInlet_C = 10;
  constexpr double kCoolingFlow_kgh = 2.0e7;
  YAML::Node plant = YAML::LoadFile(kPlain);
  plant["simulation"]["stop"] = 1;
  YAML::Node turbine = vornax::testing::unitNamed(plant, "turbine");
  YAML::Node condenser = vornax::testing::unitNamed(plant, "condenser");
  YAML::Node pump = vornax::testing::unitNamed(plant, "pump");
  turbine["inputs"]["load"] = 1.5e8;
  condenser["inputs"]["cooling_inlet_temperature"] = kCoolingInlet_C;
  condenser["inputs"]["cooling_flow"] = kCoolingFlow_kgh;
  plant["design"] = YAML::Load(
      "{vary: [{name: turbine.load, initial: 1.5e8, min: 1.0e8, max: 2.1e8}], "
      "meet: [{value: net_power, equals: 50000}]}");
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const vornax::sim::LibraryComponents components(library);
  const vornax::sim::Model model =
      vornax::sim::parseModel(vornax::testing::modelText(plant), kPlain, components);
  const vornax::sim::DesignResult r = vornax::sim::solveDesign(model);
  ASSERT_TRUE(r.met) << vornax::sim::formatDesign(r);
  const vornax::sim::RunResult run = vornax::sim::run(vornax::sim::sizedModel(model, r));
  ASSERT_TRUE(run.completed) << run.stopReason;
  const auto at = [&](const char* name) { return run.at(name).values.front(); };
  ASSERT_DOUBLE_EQ(at("condenser.condensing_pressure"), condenser["parameters"][3].as<double>());

  const std::string arguments = fmt::format(
      "--load {:.17g} --cooling-inlet {} --cooling-flow {} --live-pressure {} --live-enthalpy {} "
      "--turbine-efficiency {} --pinch {} --cooling-cp {} --min-pressure {} --subcooling {} "
      "--overall-efficiency {} --motor-efficiency {}",
      at("turbine.power"), kCoolingInlet_C, kCoolingFlow_kgh,
      pump["inputs"]["outlet_pressure"].as<double>(),
      vornax::testing::unitNamed(plant, "boiler")["inputs"]["desired_outlet_enthalpy"].as<double>(),
      turbine["inputs"]["isentropic_efficiency"].as<double>(),
      condenser["parameters"][0].as<double>(), condenser["parameters"][1].as<double>(),
      condenser["parameters"][3].as<double>(), condenser["parameters"][4].as<double>(),
      pump["parameters"][0].as<double>(), pump["parameters"][1].as<double>());
  YAML::Node cycle;
  ASSERT_EQ(vornax::testing::runPythonScript(kCycleReference, arguments, "python3-iapws", cycle),
            "");
  const double flow = cycle["steam_flow"].as<double>();
  EXPECT_LT(vornax::testing::relativeDifference(at("boiler.outlet_flow"), flow), kTolRelative);
  const double liveEnthalpy =
      vornax::testing::unitNamed(plant, "boiler")["inputs"]["desired_outlet_enthalpy"].as<double>();
  const double net_kW = flow * cycle["net_efficiency"].as<double>() *
                        (liveEnthalpy - cycle["pump_outlet_enthalpy"].as<double>()) / 3600;
  EXPECT_LT(vornax::testing::relativeDifference(net_kW, kNet_kW), kTolRelative) << net_kW << " kW";
}

}  // namespace
