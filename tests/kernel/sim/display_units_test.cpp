// Units a person reads: the conversions against hand values, refusals that list the units that
// fit, the code table of docs/units.md in step with the conversions and with every code the
// component library declares, and a run whose results and summary are shown in asked-for units.
#include "kernel/sim/display_units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "framework/unit_by_parameter.h"
#include "kernel/platform.h"
#include "kernel/sim/results.h"
#include "model_folder.h"

namespace {

using vornax::sim::chooseDisplayUnit;
using vornax::sim::unitOfCode;

// One row of the conversion table. `base` may be a unit code such as PW1 or the unit itself such
// as kJ/h, since the rows below use both, and `shown` is the unit asked for. An empty `shown` asks
// for no conversion, and the test then expects the unit that belongs to `base`.
struct Converted {
  const char* name;
  const char* base;
  const char* shown;
  double value;
  double expected;  // by hand
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure.
// Without it the struct would be shown as raw bytes.
void PrintTo(const Converted& c, std::ostream* out) {
  *out << c.name;
}

class Conversions : public ::testing::TestWithParam<Converted> {};

// Each row goes through the same two steps: chooseDisplayUnit picks the unit and its conversion,
// then the conversion is applied to the row's value.
TEST_P(Conversions, MatchHandValues) {
  const Converted& c = GetParam();
  const auto choice = chooseDisplayUnit(c.base, c.shown);
  // This has to be an ASSERT, because the lines after it dereference `choice.unit`, which is empty
  // when the request is refused.
  ASSERT_TRUE(choice.unit) << choice.message;
  EXPECT_EQ(choice.unit->unit, *c.shown ? c.shown : unitOfCode(c.base));
  // The relative part allows for rounding in large values, and the absolute part keeps the
  // tolerance above zero where the expected value is 0, as in the last row.
  EXPECT_NEAR(choice.unit->conversion(c.value), c.expected, 1e-12 * std::fabs(c.expected) + 1e-12);
}

// The rows cover pure factors (7.2e6 kJ/h / 3.6e6 = 2 MW) and conversions with an offset (100 °C +
// 273.15 = 373.15 K, 100 · 1.8 + 32 = 212 °F). The last row compares -0.0 with 0.0, which
// EXPECT_NEAR takes as equal, so the sign of zero is checked separately in RefusalsSayWhatFits.
INSTANTIATE_TEST_SUITE_P(Units, Conversions,
                         ::testing::Values(Converted{"PowerInMW", "PW1", "MW", 7.2e6, 2.0},
                                           Converted{"PowerInkW", "kJ/h", "kW", 3600.0, 1.0},
                                           Converted{"PressureInBar", "PR2", "bar", 950.0, 9.5},
                                           Converted{"PressureInMPa", "PR2", "MPa", 9000.0, 9.0},
                                           Converted{"PsychrometricPressureInkPa", "PR4", "kPa",
                                                     1.0, 101.325},
                                           Converted{"TemperatureInK", "TE1", "K", 100.0, 373.15},
                                           Converted{"TemperatureInF", "TE1", "°F", 100.0, 212.0},
                                           Converted{"FlowInkgs", "MF1", "kg/s", 7200.0, 2.0},
                                           Converted{"FlowInth", "MF1", "t/h", 2500.0, 2.5},
                                           Converted{"EnthalpyInMJkg", "SE1", "MJ/kg", 2800.0, 2.8},
                                           Converted{"EfficiencyInPercent", "DM1", "%", 0.37, 37.0},
                                           Converted{"HumidityAsFraction", "PC1", "-", 50.0, 0.5},
                                           Converted{"EnergyInMWh", "kJ", "MWh", 3.6e6, 1.0},
                                           Converted{"BaseUnitUnchanged", "PR2", "", -0.0, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Run time is in hours, so the integral of a rate needs a conversion of its own, which can differ
// from the one for the rate. Both are carried by the same chosen unit.
TEST(DisplayUnits, IntegralsOfRatesHaveUnitsOfTheirOwn) {
  const auto mw = chooseDisplayUnit("PW1", "MW").unit;
  ASSERT_TRUE(mw);
  EXPECT_TRUE(mw->rate);
  EXPECT_EQ(mw->integralUnit, "MWh");
  // The integral arrives in the base unit: 3.6e6 kJ/h over 24 h is 8.64e7 kJ, and dividing by
  // 3.6e6 kJ per MWh gives 24.
  EXPECT_DOUBLE_EQ(mw->integralConversion(3.6e6 * 24), 24.0);  // 1 MW for a day
  const auto perSecond = chooseDisplayUnit("MF1", "kg/s").unit;
  EXPECT_EQ(perSecond->integralUnit, "kg");  // no kg/s·h: the mass in kg
  // The flow in kg/h is divided by 3600 to be shown in kg/s, but its integral over hours is
  // already in kg and must stay as it is. Using the rate's factor here would give 1 instead of
  // 3600.
  EXPECT_DOUBLE_EQ(perSecond->integralConversion(3600.0), 3600.0);
  EXPECT_EQ(vornax::sim::integralUnitOf("MF1"), "kg");
  EXPECT_EQ(vornax::sim::integralUnitOf("TE1"), "");
  EXPECT_FALSE(chooseDisplayUnit("TE1", "K").unit->rate);
}

// A refusal leaves `unit` empty and fills `message` and `fix`. A name that is no unit at all and a
// real unit of another quantity get different messages, so the user can tell a misspelling from a
// wrong choice.
TEST(DisplayUnits, RefusalsSayWhatFits) {
  const auto unknown = chooseDisplayUnit("PW1", "MWW");
  EXPECT_FALSE(unknown.unit);
  EXPECT_EQ(unknown.message, "'MWW' is not a unit vornax knows");
  // The whole list is compared, order included, so a power unit that is added, dropped or moved
  // needs a change here too.
  EXPECT_EQ(unknown.fix, "use a unit of power: kJ/h, W, kW, MW, MJ/h, GJ/h");
  const auto otherQuantity = chooseDisplayUnit("PW1", "bar");
  EXPECT_EQ(otherQuantity.message,
            "'bar' is a unit of pressure, but the values are a power in kJ/h");
  // A free label belongs to no quantity, so even a real unit such as t has nothing to be converted
  // from.
  const auto label = chooseDisplayUnit("kg steam", "t");
  EXPECT_FALSE(label.unit);
  EXPECT_NE(label.message.find("cannot be converted"), std::string::npos);
  // A free label, or an ambiguous code, is shown as it is.
  EXPECT_EQ(chooseDisplayUnit("kg steam", "").unit->unit, "kg steam");
  EXPECT_EQ(chooseDisplayUnit("PE2", "").unit->unit, "kPa or atm");
  // The code covers two units, so no single factor to kPa would be right for both, and the request
  // is refused rather than guessed.
  EXPECT_FALSE(chooseDisplayUnit("PE2", "kPa").unit);
  // Showing a value in its own unit must hand it back untouched. An identity written as x · 1 + 0
  // would fail here, because -0.0 + 0.0 is +0.0.
  EXPECT_TRUE(std::signbit(chooseDisplayUnit("PR2", "").unit->conversion(-0.0)));
}

// The table's last column lists exactly the other units of the quantity.
TEST(DisplayUnits, TheCodeTableListsTheUnitsEachCodeMayBeShownIn) {
  // The comparison runs both ways: a unit the conversions offer but the table omits fails, and so
  // does one the table promises but the conversions lack. Sets are used, so the order within the
  // column does not matter.
  for (const auto& row : vornax::sim::unitCodeTable()) {
    std::set<std::string> listed;
    std::stringstream shown(row.shownIn);
    for (std::string unit; std::getline(shown, unit, ',');) {
      // Strips the blank after each comma. For a piece made of blanks only, find_first_not_of
      // gives npos, the erase empties the string, and the check below drops it.
      unit.erase(0, unit.find_first_not_of(' '));
      if (!unit.empty()) listed.insert(unit);
    }
    std::set<std::string> fitting;
    for (const std::string& unit : vornax::sim::unitsLike(row.unit)) {
      // unitsLike returns the row's own unit among the others, while the column lists only the
      // alternatives, so it is left out here.
      if (unit != row.unit) fitting.insert(unit);
    }
    EXPECT_EQ(listed, fitting) << row.code << " in docs/units.md";
  }
}

TEST(DisplayUnits, EveryCodeTheComponentsDeclareIsInTheTable) {
  const vornax::ComponentLibrary library(VORNAX_COMPONENT_LIBRARY);
  const VornaxCatalogue* catalogue = library.catalogue();
  ASSERT_TRUE(catalogue);
  // An empty catalogue would skip the loops below and let the test pass without checking a single
  // code.
  ASSERT_GT(catalogue->count, 0);
  // A unit that depends on a parameter ("TE1;p1=2:DM1") has each of its codes in the table.
  auto check = [](const VornaxDescriptor& d, const VornaxVariable& v) {
    // A plain declaration is its own code. One that parseUnit recognises is replaced by its
    // default code and its alternatives, so "TE1;p1=2:DM1" is checked as TE1 and DM1 and not as
    // the whole text.
    std::vector<std::string> codes = {v.unit};
    if (const auto byParameter = vx::parseUnit(v.unit)) {
      codes = {byParameter->code};
      for (const vx::UnitAlternative& a : byParameter->alternatives) codes.push_back(a.code);
    }
    for (const std::string& code : codes) {
      EXPECT_TRUE(vornax::sim::isUnitCode(code))
          << "type " << d.type << " " << v.name << ": unit code '" << code << "' of '" << v.unit
          << "' is not in the table of docs/units.md";
    }
  };
  for (int i = 0; i < catalogue->count; ++i) {
    const VornaxDescriptor& d = *catalogue->entries[i].descriptor;
    // Parameters, inputs and outputs share one interface layout: fixed variables first, then
    // groups of variables that repeat. Each group's variables are checked once, since the repeats
    // carry the same declaration.
    for (const VornaxInterface* interface : {&d.parameters, &d.inputs, &d.outputs}) {
      for (int k = 0; k < interface->fixedCount; ++k) check(d, interface->fixed[k]);
      for (int g = 0; g < interface->groupCount; ++g) {
        for (int k = 0; k < interface->groups[g].variableCount; ++k) {
          check(d, interface->groups[g].variables[k]);
        }
      }
    }
  }
  EXPECT_EQ(unitOfCode("TE1"), "°C");
  EXPECT_EQ(unitOfCode(""), "-");
}

class ShownUnits : public probes::SolverFolder {};

// copy: a = 100 °C, b = 250 kPa; ports: base 3600 kg/h plus one port of 3600 kg/h, over 2 h.
constexpr const char* kShownModel = R"y(
simulation: {stop: 2}
units:
  - {name: copy, type: 9002, inputs: [100, 250]}
  - {name: header, type: 9004, parameters: [1], inputs: [3600, 3600]}
outputs:
  record:
    - {output: copy.a_out, unit: K}
    - {output: copy.b_out, unit: bar}
    - {output: header.total, unit: kg/s}
    - {name: pressure_drop, expression: "copy.b_out - 50", computed_in: PR2, unit: MPa}
summary:
  - {name: mass, expression: integral(header.total), unit: t}
  - {name: mean_temperature, expression: mean(copy.a_out), unit: °F}
  - {name: mean_temperature_plain, expression: mean(copy.a_out)}
  - {name: scaled, expression: integral(header.total) / 1000, unit: t}
)y";

// Conversion happens only on the way out. The expression for pressure_drop reads copy.b_out as 250
// kPa although it is recorded in bar, so it gives 250 - 50 = 200 kPa, shown as 0.2 MPa. Had it
// read the shown 2.5, the result would be negative.
TEST_F(ShownUnits, ConvertResultsAndSummaryButNotTheValuesUsed) {
  vornax::sim::RunOptions options;
  options.resultsFile = path("results.csv");
  const auto result = run(kShownModel, options);
  ASSERT_TRUE(result.completed) << result.stopReason;
  const std::string csv = read("results.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "time [h],copy.a_out [K],copy.b_out [bar],header.total [kg/s],pressure_drop [MPa]");
  // The file ends in a newline, so the search starts one character before it and finds the newline
  // that ends the row before the last. What follows is the row at 2 h.
  EXPECT_EQ(csv.substr(csv.rfind('\n', csv.size() - 2) + 1), "2,373.15,2.5,2,0.2\n");
  EXPECT_EQ(result.at("header.total").statistics.integral, 4.0);  // kg/s · h, as shown
  ASSERT_EQ(result.summary.size(), 4u);
  EXPECT_EQ(result.summary[0].unit, "t");
  EXPECT_DOUBLE_EQ(result.summary[0].value, 14.4);  // 7200 kg/h for 2 h
  EXPECT_EQ(result.summary[1].unit, "°F");
  EXPECT_DOUBLE_EQ(result.summary[1].value, 212.0);
  EXPECT_EQ(result.summary[2].unit, "°C");  // the unit of the value, though none was asked
  EXPECT_EQ(result.summary[3].unit, "t");   // a label: the expression is no lone statistic
  // The expression has already divided 14400 by 1000. Converting from kg to t on top of that would
  // give 0.0144.
  EXPECT_DOUBLE_EQ(result.summary[3].value, 14.4);
}

// The summary table integrates rates only: 7200 kg/h for 2 h shown in kg/s is 14,400 kg; the
// integral of a temperature or a pressure means nothing and is left out.
TEST_F(ShownUnits, IntegrateOnlyRatesInTheSummaryTable) {
  const auto result = run(kShownModel);
  ASSERT_TRUE(result.completed) << result.stopReason;
  const std::string table = vornax::sim::formatSummary(result, parse(kShownModel));
  // Cuts out the table line from the given header to its end. A header that is not in the table
  // gives an empty string, so the ends_with checks fail instead of reading another row.
  const auto row = [&table](const std::string& header) {
    const std::size_t at = table.find(header);
    return at == std::string::npos ? "" : table.substr(at, table.find('\n', at) - at);
  };
  EXPECT_TRUE(row("header.total [kg/s]").ends_with(" 14400 kg")) << table;
  // The leading blank in the expected ending makes sure the whole number is matched and not just
  // the tail of a longer one.
  EXPECT_TRUE(row("copy.a_out [K]").ends_with(" 373.15")) << table;  // the mean ends the row
  EXPECT_TRUE(row("copy.b_out [bar]").ends_with(" 2.5")) << table;
}

TEST_F(ShownUnits, ThatDoNotFitAreCheckErrorsAtTheirLine) {
  const auto check = vornax::sim::checkModel(parse(R"y(
simulation: {stop: 2}
units:
  - {name: copy, type: 9002, inputs: [100, 250]}
outputs:
  record:
    - {output: copy.a_out, unit: bar}
summary:
  - {name: mean_b, expression: mean(copy.b_out), unit: MWh}
)y"));
  ASSERT_EQ(check.errors.size(), 2u);
  EXPECT_EQ(check.errors[0].where.line, 7);
  // The column points at the value `bar` itself, not at the start of the record.
  EXPECT_EQ(check.errors[0].format(),
            path("model.yaml") +
                ":7:34: record copy.a_out: 'bar' is a unit of pressure, but the values are a "
                "temperature in °C; fix: use a unit of temperature: °C, K, °F");
  EXPECT_EQ(check.errors[1].where.line, 9);
  EXPECT_NE(check.errors[1].fix.find("kPa, Pa, bar, MPa, atm, psi"), std::string::npos);
}

// Here the refusal comes from parse, as a ModelError. `computed_in` takes a unit such as kPa as
// well as a code, and the unit shown must be of the same quantity.
TEST_F(ShownUnits, OfAnExpressionNeedTheUnitItIsComputedIn) {
  try {
    parse(R"y(
simulation: {stop: 2}
units:
  - {name: copy, type: 9002, inputs: [100, 250]}
outputs:
  record:
    - {name: x, expression: "copy.b_out", computed_in: kPa, unit: kg}
    - {name: y, expression: "copy.b_out", computed_in: furlongs, unit: kg}
)y");
    FAIL() << "accepted";
  } catch (const vornax::sim::ModelError& e) {
    // One problem for each expression: where `computed_in` is not understood, the `unit` beside it
    // is not reported as well, since there is nothing to compare it with.
    ASSERT_EQ(e.problems().size(), 2u) << e.what();
    EXPECT_EQ(e.problems()[0].where.line, 7);
    EXPECT_NE(e.problems()[0].message.find("'kg' is a unit of mass"), std::string::npos);
    EXPECT_EQ(e.problems()[1].where.line, 8);
    EXPECT_NE(e.problems()[1].message.find("'furlongs' is neither a unit code"), std::string::npos);
  }
}

}  // namespace
