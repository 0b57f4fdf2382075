// `vornax steam`, `vornax air` and `vornax data` as a person uses them: output in component units,
// JSON keys, and a non-zero exit with a one-line reason for an unsupported or out-of-range request.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "run_vornax.h"
#include "support/temporary_folder.h"

namespace {

using vornax::testing::Outcome;
using vornax::testing::vornax;

// Runs the three property commands and checks numbers through the JSON output, and wording through
// the text output. Reference values come from outside the program, so the tolerances follow the
// source: tight where it gives full precision, wide where it is a chart. Requests that must be
// refused are checked for a non-zero status and for the part of the message that gives the reason.
TEST(SteamCommand, PrintsTheStateAsJsonInComponentUnits) {
  // python3-iapws, IAPWS97(P=1.0, T=523.15): h = 2943.2221652336634, s = 6.926622739684809,
  // v = 0.23273893329992676 m³/kg.
  const Outcome out = vornax("steam -T 250 -p 1000 --json");
  ASSERT_EQ(out.status, 0) << out.output;
  const YAML::Node json = YAML::Load(out.output);  // JSON is YAML
  EXPECT_NEAR(json["temperature"].as<double>(), 250.0, 1e-9);
  EXPECT_NEAR(json["pressure"].as<double>(), 1000.0, 1e-9);
  EXPECT_NEAR(json["enthalpy"].as<double>(), 2943.2221652336634, 1e-6);
  EXPECT_NEAR(json["entropy"].as<double>(), 6.926622739684809, 1e-6);
  EXPECT_NEAR(json["volume"].as<double>(), 0.23273893329992676, 1e-9);
  EXPECT_EQ(json["phase"].as<std::string>(), "superheated");
  // The state is superheated, so the quality is extended past 1: with about 763 and 2777 kJ/kg for
  // saturated liquid and vapour at 1000 kPa, (2943 - 763) / (2777 - 763) is about 1.08.
  EXPECT_GT(json["quality"].as<double>(), 1.0);
}

TEST(SteamCommand, PrintsATableForPeople) {
  const Outcome out = vornax("steam -p 101.325 -x 0");
  ASSERT_EQ(out.status, 0) << out.output;
  EXPECT_NE(out.output.find("temperature"), std::string::npos);
  EXPECT_NE(out.output.find("99.97"), std::string::npos) << out.output;  // T_sat at 1 atm
  EXPECT_NE(out.output.find("kPa"), std::string::npos);
}

// The first two cases fail on the choice of arguments: one value alone, then temperature with
// entropy. The other two are supported pairs with values out of range: 60000 kPa is 60 MPa, above
// the 50 MPa allowed at 900 °C.
TEST(SteamCommand, RefusesUnsupportedPairsAndStatesOutOfRange) {
  const struct {
    const char* arguments;
    const char* reason;
  } cases[] = {
      {"steam -p 1000", "give exactly one supported pair"},
      {"steam -T 100 -s 7", "give exactly one supported pair"},
      {"steam -p 1000 -h 90000", "enthalpy 90000 kJ/kg: valid:"},
      {"steam -T 900 -p 60000", "up to 50 MPa (1 MPa = 1000 kPa)"},
  };
  // The checks do not stop the loop, so one run reports every failing case, each named by its
  // arguments.
  for (const auto& c : cases) {
    const Outcome out = vornax(c.arguments);
    EXPECT_NE(out.status, 0) << c.arguments;
    EXPECT_NE(out.output.find(c.reason), std::string::npos) << c.arguments << ": " << out.output;
  }
}

TEST(AirCommand, PrintsEverySlotAsJson) {
  // 30 °C and 50 % at 1 atm (ASHRAE chart): W = 0.01332, h = 64.2 kJ/kg, wet bulb 22.0 °C,
  // dew point 18.4 °C.
  const Outcome out = vornax("air --tdb 30 --rh 50 --json");
  ASSERT_EQ(out.status, 0) << out.output;
  const YAML::Node json = YAML::Load(out.output);
  EXPECT_NEAR(json["pressure"].as<double>(), 101.325, 1e-9);
  EXPECT_NEAR(json["relative_humidity"].as<double>(), 50.0, 1e-9);
  // Chart values carry few digits, so the tolerances from here on are those of a reading, not of
  // the calculation.
  EXPECT_NEAR(json["humidity_ratio"].as<double>(), 0.01332, 5e-5);
  EXPECT_NEAR(json["enthalpy"].as<double>(), 64.2, 0.2);
  EXPECT_NEAR(json["wet_bulb"].as<double>(), 22.0, 0.1);
  EXPECT_NEAR(json["dew_point"].as<double>(), 18.4, 0.1);
}

TEST(AirCommand, RefusesAnUnsupportedPair) {
  const Outcome out = vornax("air --twb 20 --rh 50");
  EXPECT_NE(out.status, 0);
  EXPECT_NE(out.output.find("supported pair"), std::string::npos) << out.output;
}

TEST(DataCommand, SummarisesAFileAndNamesTheLineOfAFault) {
  const vornax::testing::TemporaryFolder dir("vornax_data_command");
  const auto good = dir / "cli_good.dat";
  const auto bad = dir / "cli_bad.dat";
  // Three values of x1 times two of x2 make 6 grid points, and with one dependent each the file
  // needs exactly the six numbers that follow.
  std::ofstream(good) << "variables 2\ndependents 1\nx1: 0 1 2\nx2: 10 20\n1\n2\n3\n4\n5\n6\n";
  std::ofstream(bad) << "variables 1\ndependents 1\nx1: 0 2 1\n1\n2\n3\n";
  Outcome out = vornax("data " + good.string());
  ASSERT_EQ(out.status, 0) << out.output;
  EXPECT_NE(out.output.find("2 independent variables, 1 dependent value, 6 grid points"),
            std::string::npos)
      << out.output;
  EXPECT_NE(out.output.find("variable 2: 2 values from 10 to 20"), std::string::npos) << out.output;
  out = vornax("data " + bad.string());
  EXPECT_NE(out.status, 0);
  EXPECT_NE(out.output.find("line 3"), std::string::npos) << out.output;
}

}  // namespace
