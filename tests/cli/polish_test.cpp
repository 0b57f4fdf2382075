// The command's own wording: what was probably meant by a mistyped subcommand or option, the air
// command's ranges in its units (kPa, percent), and the steam command's names for states on and
// off the saturation line.
#include <gtest/gtest.h>

#include <string>

#include "cli/suggestions.h"
#include "run_vornax.h"

namespace {

using vornax::testing::Outcome;
using vornax::testing::vornax;

// Runs the command with mistyped or borderline arguments and compares the wording of its answers,
// for refusals mostly the last line of the output. The typo cases and the help cases are tables
// run by one test body each. The Suggestions test instead calls the matching function directly,
// without starting the command, to pin down when it must stay silent. Expected texts are literal,
// so a changed message has to be changed here too.
struct Typo {
  const char* name;
  const char* arguments;
  const char* hint;  // the last line
};

void PrintTo(const Typo& t, std::ostream* out) {
  *out << t.arguments;
}

class Typos : public ::testing::TestWithParam<Typo> {};

// Any non-zero status will do, but the last line must match in full, so a hint followed by further
// output fails.
TEST_P(Typos, AreAnsweredWithWhatWasProbablyMeant) {
  const Outcome out = vornax(GetParam().arguments);
  EXPECT_NE(out.status, 0);
  EXPECT_EQ(out.lastLine(), GetParam().hint) << out.output;
}

// AfterTheLibrary checks that the value of --library is not taken for the command. The two
// frobnicate cases resemble no command and so expect the full list; a new command must be added to
// both. OptionAfterValues puts the typo behind a file and an option with a value, which must not
// hide it.
INSTANTIATE_TEST_SUITE_P(
    Cli, Typos,
    ::testing::Values(
        Typo{"Subcommand", "rn model.yaml", "vornax: unknown command 'rn'; did you mean 'run'?"},
        Typo{"SwappedLetters", "cehck model.yaml",
             "vornax: unknown command 'cehck'; did you mean 'check'?"},
        Typo{"AfterTheLibrary", "--library lib.so lst",
             "vornax: unknown command 'lst'; did you mean 'list'?"},
        Typo{"Nothing", "frobnicate",
             "vornax: unknown command 'frobnicate'; the commands are run, check, describe, list, "
             "steam, air, data, sweep, optimize, weather, design, diagram"},
        Typo{"HelpOfAnUnknownCommand", "frobnicate --help",
             "vornax: unknown command 'frobnicate'; the commands are run, check, describe, list, "
             "steam, air, data, sweep, optimize, weather, design, diagram"},
        Typo{"HelpOfATypo", "--help rn", "vornax: unknown command 'rn'; did you mean 'run'?"},
        Typo{"Option", "describe 596 --markdwn",
             "vornax: unknown option '--markdwn'; did you mean '--markdown'?"},
        Typo{"OptionAfterValues",
             "run " VORNAX_SOURCE_DIR "/examples/valves/valves.yaml -o x.csv --sett a=1",
             "vornax: unknown option '--sett'; did you mean '--set'?"}),
    [](const auto& info) { return std::string(info.param.name); });

class SubcommandHelp : public ::testing::TestWithParam<const char*> {};

// Each subcommand's --help is its own (its usage line), not the main help.
TEST_P(SubcommandHelp, IsTheSubcommands) {
  const std::string command = GetParam();
  const Outcome out = vornax(command + " --help");
  EXPECT_EQ(out.status, 0) << out.output;
  EXPECT_NE(out.output.find("vornax " + command + " [OPTIONS]"), std::string::npos) << out.output;
  // This word must be absent, so that the main help cannot pass for the subcommand's own.
  EXPECT_EQ(out.output.find("SUBCOMMAND"), std::string::npos) << out.output;
}

INSTANTIATE_TEST_SUITE_P(Cli, SubcommandHelp,
                         ::testing::Values("run", "check", "describe", "list", "steam", "air",
                                           "data"));

TEST(Suggestions, KeepToNearNames) {
  const std::vector<std::string> names = {"run", "check", "describe"};
  // Four letters are missing, yet it matches, while a name with nothing in common gives an empty
  // string. An exact name gives an empty string too, so empty means that there is nothing to
  // suggest, not that the name is unknown.
  EXPECT_EQ(vornax::cli::nearest("desc", names), "describe");  // the start of a name
  EXPECT_EQ(vornax::cli::nearest("xyzzy", names), "");
  EXPECT_EQ(vornax::cli::nearest("run", names), "");  // nothing mistyped
}

TEST(AirCommand, StatesItsRangesInKilopascalAndPercent) {
  // Without --p the pressure is 101.325 kPa, as the expected message shows.
  const Outcome humid = vornax("air --tdb 30 --rh 150");
  EXPECT_EQ(humid.lastLine(),
            "vornax: no moist-air state at 101.325 kPa for the given pair: the relative humidity "
            "150 % lies outside 0 to 100 %");
  // The limit of 1013.25 kPa is ten standard atmospheres, 10 × 101.325, so 1100 kPa lies just
  // beyond it.
  const Outcome pressure = vornax("air --tdb 30 --rh 50 --p 1100");
  EXPECT_EQ(pressure.lastLine(),
            "vornax: no moist-air state at 1100 kPa for the given pair: the pressure 1100 kPa is "
            "not above 0 and at most 1013.25 kPa");
  const Outcome hot = vornax("air --tdb 250 --w 0.01");
  EXPECT_NE(hot.lastLine().find("the dry bulb 250 °C lies outside -100 to 200 °C"),
            std::string::npos);
  // Within the single ranges, the pair's own condition: the range of its mode, in kPa.
  const Outcome wet = vornax("air --tdb 30 --twb 35 --p 1");
  // Each value is acceptable alone, but a wet bulb of 35 °C above a dry bulb of 30 °C describes no
  // state, so the answer must come from the check of the pair.
  EXPECT_NE(wet.lastLine().find("valid: pressure above 0 and at most 1013.25 kPa"),
            std::string::npos)
      << wet.output;
  // Guards against a range given in atmospheres, a unit that the command does not take.
  EXPECT_EQ(wet.output.find("atm"), std::string::npos) << wet.output;
}

TEST(SteamCommand, NamesSaturatedStatesAndExtendedQualities) {
  EXPECT_NE(vornax("steam -T 100 -x 1").output.find("phase        saturated vapour\n"),
            std::string::npos);
  EXPECT_NE(vornax("steam -p 1000 -x 0").output.find("phase        saturated liquid\n"),
            std::string::npos);
  const Outcome wet = vornax("steam -p 1000 -x 0.5");
  EXPECT_NE(wet.output.find("phase        wet steam\n"), std::string::npos);
  EXPECT_EQ(wet.output.find("extended"), std::string::npos);
  // Saturated liquid at 1000 kPa has about 763 kJ/kg, so 500 kJ/kg is subcooled and its quality
  // comes out below 0. The note must say that such a number is no vapour fraction.
  EXPECT_NE(vornax("steam -p 1000 -h 500").output.find("(extended quality: the state is not wet)"),
            std::string::npos);
  // 30000 kPa is above the critical pressure of water, about 22064 kPa, where no saturation line
  // exists to measure a quality from.
  EXPECT_NE(vornax("steam -p 30000 -h 2000").output.find("no quality above the critical point"),
            std::string::npos);
}

}  // namespace
