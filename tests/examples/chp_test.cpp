// The example combined heat and power plant (examples/chp) run with the component library: the gas
// turbine with its gear box and generator, the heat recovery steam generator on its exhaust, the
// back-pressure turbine with its gear box and generator, the let-down valve, the process header,
// the absorption chiller on low-pressure steam taken off the header (trigeneration) with the
// site's cooling load on its chilled water, the feed pump, and the gas engine with the hot-water
// load on its jacket water. The day must converge at every step with no warning; at three hours
// the plant's energy balance must close, fuel = electricity + useful heat + (the chiller's heat
// rejected - its cooling) + losses, with every loss taken where it leaves the plant; and the steam
// raised, the fuel, the electricity, the useful heat, the chiller's steam and cooling and the
// day's electrical efficiency, heat-to-power ratio, fuel utilisation (without and with the
// cooling) and cooling delivered are compared with an independent calculation (chp_reference.py
// beside this file, run at test time on the example's data files, the chiller's read through the
// model's relative paths, with IAPWS-IF97 from python3-iapws).
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "examples/example_support.h"
#include "kernel/platform.h"
#include "kernel/sim/component_source.h"
#include "kernel/sim/simulation.h"

namespace {

using vornax::testing::relativeDifference;
using vornax::testing::unitNamed;

const std::string kExampleDir = VORNAX_SOURCE_DIR "/examples/chp";
const std::string kExample = kExampleDir + "/chp.yaml";
const std::string kReferenceScript = VORNAX_SOURCE_DIR "/tests/examples/chp_reference.py";

// Night at part load, noon at the day's load, evening before the ramp down.
constexpr double kComparedHours[] = {3.0, 12.0, 20.0};
constexpr double kTolBalanceRelative = 1e-9;
constexpr double kTolSteamRelative = 1e-6;
// The steam turbine finds the flow for its load to about 1e-5 of the load; the plant totals carry
// that.
constexpr double kTolTotalsRelative = 1e-5;
constexpr double kWaterReturn_C = 70.0;         // the hot-water load's lowest outlet
constexpr double kProcessReturn_kJkg = 440.22;  // deaerated water at 105 °C

std::string data(const YAML::Node& unit, int index) {
  return unit["parameters"][index].as<std::string>();
}
std::string column(const YAML::Node& input) {
  return "\"" + input["column"].as<std::string>() + "\"";
}

// The plant data as the example gives them, in the JSON object the reference reads.
std::string plantData(const YAML::Node& model) {
  const YAML::Node gt = unitNamed(model, "gas_turbine"), box = unitNamed(model, "gt_gear_box");
  const YAML::Node hrsg = unitNamed(model, "hrsg"), st = unitNamed(model, "steam_turbine");
  const YAML::Node pump = unitNamed(model, "feed_pump"), engine = unitNamed(model, "gas_engine");
  const YAML::Node chiller = unitNamed(model, "absorption_chiller");
  const YAML::Node files = model["data_files"];
  auto file = [&](const YAML::Node& unit, int index) {
    return "\"" + files[unit["parameters"][index].as<int>()].as<std::string>() + "\"";
  };
  EXPECT_EQ(data(gt, 2), "0") << "the reference models a dry gas turbine";
  EXPECT_EQ(data(hrsg, 2), "1") << "the reference models counterflow";
  EXPECT_EQ(file(unitNamed(model, "gt_generator"), 1), file(unitNamed(model, "st_generator"), 1));
  EXPECT_EQ(unitNamed(model, "chiller_valve")["inputs"]["inlet_pressure"].as<std::string>(),
            "lp_splitter.outlet1_pressure")
      << "the reference throttles the header's steam for the chiller";

  std::ostringstream json;
  json << "{\"folder\": \"" << kExampleDir << "\", \"profile\": \""
       << gt["inputs"]["load"]["file"].as<std::string>() << "\", \"hours\": [";
  const double start = model["simulation"]["start"].as<double>();
  const double stop = model["simulation"]["stop"].as<double>();
  const double step = model["simulation"]["step"].as<double>();
  for (double t = start; t <= stop + 1e-9; t += step) json << (t > start ? ", " : "") << t;
  json << "], \"gas_turbine\": {\"map\": " << file(gt, 0)
       << ", \"load_column\": " << column(gt["inputs"]["load"])
       << ", \"ambient_column\": " << column(gt["inputs"]["ambient_temperature"])
       << "}, \"gear_box\": {\"curve\": " << file(box, 1) << ", \"rated_speed\": " << data(box, 0)
       << ", \"speed\": " << box["inputs"]["input_speed"].as<std::string>()
       << "}, \"generator_curve\": " << file(unitNamed(model, "gt_generator"), 1)
       << ", \"gt_generator\": {\"capacity\": " << data(unitNamed(model, "gt_generator"), 0)
       << "}, \"hrsg\": {\"pinch\": " << data(hrsg, 0) << ", \"specific_heat\": " << data(hrsg, 1)
       << ", \"desired_enthalpy\": " << hrsg["inputs"]["desired_outlet_enthalpy"].as<std::string>()
       << "}, \"steam_turbine\": {\"load_column\": " << column(st["inputs"]["load"])
       << ", \"inlet_pressure\": " << pump["inputs"]["outlet_pressure"].as<std::string>()
       << ", \"back_pressure\": " << st["inputs"]["back_pressure"].as<std::string>()
       << ", \"isentropic_efficiency\": " << st["inputs"]["isentropic_efficiency"].as<std::string>()
       << "}, \"st_gear_box\": {\"efficiency\": " << data(unitNamed(model, "st_gear_box"), 0)
       << "}, \"st_generator\": {\"capacity\": " << data(unitNamed(model, "st_generator"), 0)
       << "}, \"feed_pump\": {\"overall_efficiency\": " << data(pump, 0)
       << ", \"motor_efficiency\": " << data(pump, 1)
       << ", \"inlet_pressure\": " << pump["inputs"]["inlet_pressure"].as<std::string>()
       << ", \"inlet_enthalpy\": " << pump["inputs"]["inlet_enthalpy"].as<std::string>()
       << ", \"outlet_pressure\": " << pump["inputs"]["outlet_pressure"].as<std::string>()
       << "}, \"process_return_enthalpy\": " << kProcessReturn_kJkg
       << ", \"gas_engine\": {\"map\": " << file(engine, 1)
       << ", \"maximum_power\": " << data(engine, 0)
       << ", \"demand_column\": " << column(engine["inputs"]["desired_power"])
       << ", \"jacket_flow\": " << engine["inputs"]["jacket_flow"].as<std::string>()
       << ", \"jacket_specific_heat\": " << data(engine, 4)
       << ", \"jacket_return\": " << engine["inputs"]["jacket_inlet_temperature"].as<std::string>()
       << "}, \"hot_water_demand_column\": "
       << column(unitNamed(model, "hot_water_load")["inputs"]["heat_rate"])
       << ", \"chiller\": {\"map\": " << file(chiller, 2)
       << ", \"condensate_file\": " << file(chiller, 7) << ", \"capacity\": " << data(chiller, 0)
       << ", \"cop\": " << data(chiller, 1) << ", \"auxiliary\": " << data(chiller, 11)
       << ", \"valve_pressure\": "
       << unitNamed(model, "chiller_valve")["inputs"]["desired_outlet_pressure"].as<std::string>()
       << ", \"atmosphere\": " << chiller["inputs"]["atmospheric_pressure"].as<std::string>()
       << ", \"cooling_water_temperature\": "
       << chiller["inputs"]["cooling_water_inlet_temperature"].as<std::string>()
       << ", \"set_point\": " << chiller["inputs"]["chilled_water_set_point"].as<std::string>()
       << ", \"demand_column\": "
       << column(unitNamed(model, "chilled_water_load")["inputs"]["heat_rate"]) << "}}";
  return json.str();
}

struct Runs {
  int maxIterations = 0;
  double exhaustSpecificHeat = 0.0;
  double jacketSpecificHeat = 0.0;
  vornax::sim::RunResult result;
  YAML::Node reference;
  std::string referenceError;
};

class ChpPlant : public ::testing::Test {
 protected:
  static const Runs& runs() {
    static const Runs made = makeRuns();
    return made;
  }
  static double value(const char* name, std::size_t k) { return runs().result.at(name).values[k]; }
  static std::size_t stepAt(double hour) {
    const auto& times = runs().result.times;
    return static_cast<std::size_t>(std::find(times.begin(), times.end(), hour) - times.begin());
  }

 private:
  static Runs makeRuns() {
    const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
    const vornax::sim::LibraryComponents components(library);
    const vornax::sim::Model model = vornax::sim::loadModel(kExample, components);
    Runs r;
    r.maxIterations = model.simulation.maxIterations;
    r.exhaustSpecificHeat = model.units.at(model.unitIndex("hrsg")).parameters.at(1);
    r.jacketSpecificHeat = model.units.at(model.unitIndex("hot_water_load")).parameters.at(0);
    r.result = vornax::sim::run(model);
    r.referenceError = vornax::testing::runReference(
        kReferenceScript, plantData(YAML::LoadFile(kExample)), r.reference);
    return r;
  }
};

TEST_F(ChpPlant, DayConvergesAtEveryStepWithoutAWarning) {
  const vornax::sim::RunResult& result = runs().result;
  ASSERT_TRUE(result.completed) << result.stopReason;
  ASSERT_EQ(result.times.size(), 25u);
  EXPECT_EQ(result.nonConvergedSteps, 0);
  EXPECT_LT(*std::max_element(result.iterations.begin(), result.iterations.end()),
            runs().maxIterations);
  EXPECT_EQ(result.errors, 0);
  EXPECT_EQ(result.warnings, 0);
  for (std::size_t k = 0; k < result.times.size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "t = " << result.times[k] << " h");
    // Every machine runs at every hour, the turbines within their capacity.
    EXPECT_GT(value("gas_engine.power", k), 0.0);
    EXPECT_LT(value("gas_turbine.power", k), value("gas_turbine.capacity", k));
    EXPECT_GT(value("letdown_valve.outlet_flow", k), 0.0) << "the steam turbine takes a part";
    EXPECT_LT(
        relativeDifference(value("process_header.outlet_flow", k), value("hrsg.steam_flow", k)),
        1e-9);
    // The chiller meets the whole cooling demand on dry steam, and the header sends it the steam
    // it needs: the loops through the splitter and through the chilled water close.
    EXPECT_NEAR(value("absorption_chiller.chilled_water_outlet_temperature", k), 7.0, 1e-9);
    EXPECT_LT(relativeDifference(value("absorption_chiller.cooling_rate", k),
                                 value("chilled_water_load.heat_added", k)),
              1e-9);
    EXPECT_LT(relativeDifference(value("lp_splitter.outlet1_flow", k),
                                 value("absorption_chiller.required_steam_flow", k)),
              1e-9);
    EXPECT_GT(value("absorption_chiller.steam_quality", k), 1.0);
  }
}

// The losses of the plant at one step, each where it leaves: what the gas turbine loses besides
// its exhaust, the gear boxes and generators (input less output), the steam generator's stack,
// the feed pump's losses, and the engine's alternator, exhaust, oil cooler, aftercooler, radiation
// and the jacket heat the hot-water load leaves for the dump cooler. The exhaust heats count from
// the ambient temperature at which the air came in.
struct Losses {
  double gasTurbine = 0.0, gearBoxes = 0.0, generators = 0.0, stack = 0.0, pump = 0.0;
  double engine = 0.0, jacketDump = 0.0;
  double total() const {
    return gasTurbine + gearBoxes + generators + stack + pump + engine + jacketDump;
  }
};

TEST_F(ChpPlant, FuelEqualsElectricityPlusUsefulHeatPlusCoolingSidePlusLossesAtThreeHours) {
  const Runs& r = runs();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  for (const double hour : kComparedHours) {
    const std::size_t k = stepAt(hour);
    ASSERT_LT(k, r.result.times.size()) << hour;
    SCOPED_TRACE(::testing::Message() << "t = " << hour << " h");
    const double ambient_C = r.reference["hours"][k]["ambient_temperature"].as<double>();
    auto v = [k](const char* name) { return value(name, k); };
    const double exhaustCapacity = v("gas_turbine.exhaust_flow") * r.exhaustSpecificHeat;

    Losses loss;
    loss.gasTurbine = v("gas_turbine.fuel_energy_rate") - v("gas_turbine.power") -
                      exhaustCapacity * (v("gas_turbine.exhaust_temperature") - ambient_C);
    loss.gearBoxes = v("gas_turbine.power") - v("gt_gear_box.output_power") +
                     v("steam_turbine.power") - v("st_gear_box.output_power");
    loss.generators = v("gt_gear_box.output_power") - v("gt_generator.electrical_power") +
                      v("st_gear_box.output_power") - v("st_generator.electrical_power");
    loss.stack = exhaustCapacity * (v("hrsg.source_outlet_temperature") - ambient_C);
    loss.pump = v("feed_pump.power_less_fluid_heat");
    loss.engine = v("gas_engine.shaft_power") - v("gas_engine.power") +
                  v("gas_engine.exhaust_heat") + v("gas_engine.oil_cooler_heat") +
                  v("gas_engine.aftercooler_heat") + v("gas_engine.environment_heat");
    loss.jacketDump = v("hot_water_load.flow") * r.jacketSpecificHeat *
                      (v("hot_water_load.outlet_temperature") - kWaterReturn_C);

    // The chiller's side. Its model conserves energy on the machine's boundary only: cooling +
    // steam heat input + auxiliary power = heat rejected to the cooling water (the auxiliary
    // power, taken from the plant's electricity, ends up there too); it does not follow the LiBr
    // cycle. Its steam, taken off the header at the splitter's first port, leaves as condensate
    // at the flow the machine needs; the condensate's heat above the 105 degC deaerated water is
    // useful heat (it returns to the feedwater tank); the rest of the steam's heat, the heat
    // input, and the auxiliary power go to the cooling tower together with the heat taken from
    // the chilled water. So what the plant spends on the chiller, Q_steam + P_auxiliary, leaves
    // it as Q_rejected - Q_cooling; the cooling is an output only in the fuel utilisation with
    // cooling.
    const double steamDrop_kJkg =
        v("chiller_valve.outlet_enthalpy") - v("absorption_chiller.condensate_enthalpy");
    const double chillerSteamHeat = v("lp_splitter.outlet1_flow") * steamDrop_kJkg;
    const double cooling = v("absorption_chiller.cooling_rate");
    const double rejected = v("absorption_chiller.heat_rejected");
    EXPECT_NEAR(chillerSteamHeat, v("absorption_chiller.steam_heat_input"),
                kTolBalanceRelative * chillerSteamHeat);
    EXPECT_NEAR(cooling + chillerSteamHeat + v("absorption_chiller.auxiliary_power"), rejected,
                kTolBalanceRelative * rejected);
    EXPECT_NEAR(v("condensate_heat"),
                v("lp_splitter.outlet1_flow") *
                    (v("absorption_chiller.condensate_enthalpy") - kProcessReturn_kJkg),
                kTolBalanceRelative * v("condensate_heat"));
    const double coolingSide = rejected - cooling;

    const double fuel = v("fuel_energy_rate");
    const double electricity = v("net_electric_power");
    const double useful = v("useful_heat");
    EXPECT_LT(std::fabs(fuel - (electricity + useful + coolingSide + loss.total())),
              kTolBalanceRelative * fuel)
        << "fuel " << fuel << ", electricity " << electricity << ", useful heat " << useful
        << ", chiller's heat rejected less its cooling " << coolingSide << ", losses "
        << loss.total();
    // Every loss is a loss, and the gas turbine's besides its exhaust is a few per cent.
    for (double l : {loss.gasTurbine, loss.gearBoxes, loss.generators, loss.stack, loss.pump,
                     loss.engine, loss.jacketDump}) {
      EXPECT_GE(l, -1e-9 * fuel);
    }
    EXPECT_GT(loss.gasTurbine, 0.02 * v("gas_turbine.fuel_energy_rate"));
    EXPECT_LT(loss.gasTurbine, 0.06 * v("gas_turbine.fuel_energy_rate"));
  }
}

TEST_F(ChpPlant, SteamPowerHeatCoolingAndTheDaysFiguresAgreeWithAnIndependentCalculation) {
  const Runs& r = runs();
  ASSERT_TRUE(r.result.completed) << r.result.stopReason;
  ASSERT_TRUE(r.referenceError.empty()) << r.referenceError;
  const YAML::Node hours = r.reference["hours"];
  ASSERT_EQ(hours.size(), r.result.times.size());
  for (const double hour : kComparedHours) {
    const std::size_t k = stepAt(hour);
    SCOPED_TRACE(::testing::Message() << "t = " << hour << " h");
    const YAML::Node expected = hours[k];
    auto near = [&](const char* name, const char* key, double tolerance) {
      EXPECT_LT(relativeDifference(value(name, k), expected[key].as<double>()), tolerance)
          << name << " " << value(name, k) << ", independent " << expected[key].as<double>();
    };
    near("gas_turbine.fuel_energy_rate", "gas_turbine_fuel", 1e-12);
    near("gas_turbine.exhaust_temperature", "exhaust_temperature", 1e-12);
    near("gt_generator.electrical_power", "gt_electric", 1e-12);
    near("hrsg.steam_flow", "steam_flow", kTolSteamRelative);
    near("feed_pump.outlet_enthalpy", "feedwater_enthalpy", 1e-9);
    near("gas_engine.fuel_energy_rate", "engine_fuel", 1e-12);
    near("gas_engine.jacket_outlet_temperature", "jacket_outlet", 1e-12);
    near("hot_water_load.heat_removed_or_net_added", "hot_water_heat", 1e-12);
    near("fuel_energy_rate", "fuel", 1e-12);
    near("net_electric_power", "net_electricity", kTolTotalsRelative);
    near("useful_heat", "useful_heat", kTolTotalsRelative);
    near("chiller_valve.outlet_temperature", "chiller_steam_temperature", kTolTotalsRelative);
    near("absorption_chiller.required_steam_flow", "chiller_steam_flow", kTolTotalsRelative);
    near("absorption_chiller.condensate_enthalpy", "condensate_enthalpy", 1e-9);
    near("absorption_chiller.steam_heat_input", "chiller_heat_input", 1e-12);
    near("absorption_chiller.heat_rejected", "heat_rejected", 1e-12);
    near("cooling_delivered", "cooling", 1e-9);
    near("condensate_heat", "condensate_heat", kTolTotalsRelative);
  }
  const YAML::Node day = r.reference["day"];
  for (const char* name : {"electrical_efficiency", "heat_to_power_ratio", "fuel_utilisation",
                           "fuel_utilisation_with_cooling", "cooling_delivered"}) {
    EXPECT_LT(relativeDifference(r.result.summaryValue(name), day[name].as<double>()),
              kTolTotalsRelative)
        << name << " " << r.result.summaryValue(name) << ", independent " << day[name].as<double>();
  }
}

}  // namespace
