// Units by parameter: a descriptor's variable whose unit code depends on a parameter (an input that
// is a temperature in one mode and an air pressure in another), resolved the same way where the
// component declares it and where the kernel names and checks it; and the fix the check offers
// for a connection between two units of one quantity (atm into kPa), which is the conversion.
#include "framework/unit_by_parameter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sim/simulation.h"
#include "model_folder.h"

namespace {

struct UnitCase {
  const char* name;
  const char* unit;
  std::vector<double> parameters;
  const char* code;
};

void PrintTo(const UnitCase& c, std::ostream* out) {
  *out << c.name;
}

class UnitForParameters : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitForParameters, GiveTheCodeOfTheirValue) {
  const UnitCase& c = GetParam();
  const auto at = [&c](int p) -> std::optional<double> {
    if (p < 1 || static_cast<std::size_t>(p) > c.parameters.size()) return std::nullopt;
    return c.parameters[static_cast<std::size_t>(p - 1)];
  };
  EXPECT_EQ(vx::unitFor(c.unit, at), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Framework, UnitForParameters,
    ::testing::Values(UnitCase{"PlainCode", "TE1", {2}, "TE1"},
                      UnitCase{"ModeGiven", "TE1;p1=2:DM1", {2}, "DM1"},
                      UnitCase{"OtherMode", "TE1;p1=2:DM1", {1}, "TE1"},
                      UnitCase{"NotAWholeMode", "TE1;p1=2:DM1", {2.5}, "TE1"},
                      UnitCase{"NoSuchParameter", "TE1;p3=2:DM1", {2}, "TE1"},
                      UnitCase{"FirstAlternativeWins", "TE1;p2=0:PR2;p1=2:DM1", {2, 0}, "PR2"},
                      UnitCase{"Malformed", "TE1;p1:DM1", {1}, "TE1;p1:DM1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnitByParameter, IsKnownWhenEachOfItsCodesIs) {
  EXPECT_TRUE(vornax::isKnownUnitCode("TE1;p1=2:DM1"));
  EXPECT_TRUE(vornax::isKnownUnitCode("TE1"));
  EXPECT_FALSE(vornax::isKnownUnitCode("TE1;p1=2:XX9"));
  EXPECT_FALSE(vornax::isKnownUnitCode("TE1;p1=2"));
  EXPECT_FALSE(vornax::isKnownUnitCode(";p1=2:DM1"));
}

class UnitsByMode : public probes::SolverFolder {};

// Probe 9007 takes a temperature, or in mode 2 an air pressure in atm (probes.h).
TEST_F(UnitsByMode, AreDeclaredNamedAndCheckedForTheUnitsMode) {
  const vornax::sim::Model model = parse(R"y(
simulation: {stop: 1}
units:
  - {name: src, type: 9002, inputs: [20, 500]}
  - {name: warm, type: 9007, parameters: [1], inputs: [src.a_out]}
  - {name: air, type: 9007, parameters: [2], inputs: [1]}
  - {name: wrong, type: 9007, parameters: [2], inputs: [src.a_out]}
  - {name: dst, type: 9002, inputs: [warm.x_out, air.x_out]}
)y");
  EXPECT_EQ(model.units[1].inputNames.at(0).unit, "TE1");
  EXPECT_EQ(model.units[2].inputNames.at(0).unit, "PR4");
  EXPECT_EQ(model.units[2].outputNames.at(0).unit, "PR4");
  const vornax::sim::CheckResult check = vornax::sim::checkModel(model);
  ASSERT_EQ(check.errors.size(), 2u);
  // A temperature into an air pressure: no conversion joins them.
  EXPECT_EQ(check.errors[0].unit, "wrong");
  EXPECT_EQ(check.errors[0].message,
            "input 1 (x), unit code \"PR4\", is connected to src.a_out, unit code \"TE1\"");
  EXPECT_NE(check.errors[0].fix.find("allow_unit_mismatch"), std::string::npos);
  // atm into kPa: the fix is the conversion, never a connection that passes atm as kPa.
  EXPECT_EQ(check.errors[1].unit, "dst");
  EXPECT_EQ(check.errors[1].message,
            "input 2 (b), unit code \"PR2\", is connected to air.x_out, unit code \"PR4\"");
  EXPECT_EQ(check.errors[1].fix,
            "the output is in atm and the input takes kPa: convert it, writing {expression: "
            "\"air.x_out * 101.325\"} in its place");
}

TEST_F(UnitsByMode, TheConversionOfferedRunsAndGivesKilopascal) {
  const vornax::sim::RunResult result = run(R"y(
simulation: {stop: 1}
units:
  - {name: air, type: 9007, parameters: [2], inputs: [0.5]}
  - {name: dst, type: 9002, inputs: [20, {expression: "air.x_out * 101.325"}]}
outputs:
  record: [dst.b_out]
)y");
  ASSERT_TRUE(result.completed) << result.stopReason;
  EXPECT_DOUBLE_EQ(result.at("dst.b_out").values.back(), 50.6625);  // 0.5 atm
}

}  // namespace
