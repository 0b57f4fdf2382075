// The component pages under docs/components/ against the library they document: every type of
// components/components.def has a page, is listed in the index under its family, and the page's
// generated part is what `vornax describe NNN --markdown` prints from the descriptor now, so a
// changed descriptor cannot leave its page behind. Also the Markdown layout itself: numbered rows
// and per-port groups shown by their '#' pattern and count parameter.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_vornax.h"

namespace {

namespace fs = std::filesystem;

struct Listed {
  int type;
  const char* family;
  const char* name;
};

const std::vector<Listed>& listedTypes() {
  static const std::vector<Listed> types = {
#define COMPONENT(number, family, name) {number, #family, #name},
#include "components/components.def"
#undef COMPONENT
  };
  return types;
}

// Names the case in failure reports instead of printing its bytes.
void PrintTo(const Listed& listed, std::ostream* out) {
  *out << "type " << listed.type << " (" << listed.family << ")";
}

using vornax::testing::Outcome;
using vornax::testing::vornax;

const fs::path kDocs = fs::path(VORNAX_SOURCE_DIR) / "docs" / "components";

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kRegenerate =
    "regenerate the pages with: scripts/update-component-docs " VORNAX_BINARY_DIR "/bin/vornax";

// The lines from "## Type NNN: " on: the title the generated part opens with.
std::string titleOf(const std::string& markdown, int type) {
  const std::string prefix = "## Type " + std::to_string(type) + ": ";
  if (markdown.rfind(prefix, 0) != 0) return "";
  return markdown.substr(prefix.size(), markdown.find('\n') - prefix.size());
}

class ComponentDocs : public ::testing::TestWithParam<Listed> {};

TEST_P(ComponentDocs, PageIsIndexedAndItsGeneratedPartIsCurrent) {
  const Listed& listed = GetParam();
  const std::string number = std::to_string(listed.type);
  const std::string pageName = "type" + number + ".md";
  const Outcome generated = vornax("describe " + number + " --markdown");
  ASSERT_EQ(generated.status, 0) << generated.output;
  const std::string title = titleOf(generated.output, listed.type);
  ASSERT_FALSE(title.empty()) << generated.output;

  ASSERT_TRUE(fs::exists(kDocs / pageName))
      << "docs/components/" << pageName << " is missing; " << kRegenerate
      << ", then write its 'What it models' section";
  const std::string page = readFile(kDocs / pageName);
  EXPECT_EQ(page.rfind("## What it models\n", 0), 0u)
      << pageName << " should open with its hand-written section";

  const std::string start = "<!-- generated: vornax describe " + number + " --markdown -->\n";
  const std::string end = "<!-- end generated -->\n";
  const auto from = page.find(start);
  const auto to = from == std::string::npos ? from : page.find(end, from);
  ASSERT_NE(to, std::string::npos) << pageName << " lacks the marker lines '" << start << "' and '"
                                   << end << "'; " << kRegenerate;
  EXPECT_EQ(page.substr(from + start.size(), to - from - start.size()),
            "\n" + generated.output + "\n")
      << pageName << " is behind the descriptor of type " << number << "; " << kRegenerate;

  // The index lists the page and the source in a table under the heading of its family; the
  // source is where the list says.
  const std::string source = "type" + number + "_" + listed.name + ".cpp";
  const std::string sourcePath = std::string("components/") + listed.family + "/" + source;
  EXPECT_TRUE(fs::exists(fs::path(VORNAX_SOURCE_DIR) / sourcePath))
      << "components/components.def places type " << number << " in " << sourcePath
      << ", which does not exist";
  const std::string index = readFile(kDocs / "README.md");
  const std::string row = "| " + number + " | " + listed.family + " | " + title + " | [" +
                          pageName + "](" + pageName + ") | [" + source + "](../../" + sourcePath +
                          ") |\n";
  const auto section = index.find(std::string("\n## ") + listed.family + "\n");
  ASSERT_NE(section, std::string::npos)
      << "docs/components/README.md has no section '## " << listed.family << "'";
  const auto next = index.find("\n## ", section + 1);
  const auto at = index.find(row, section);
  EXPECT_TRUE(at != std::string::npos && at < next)
      << "docs/components/README.md should list, under '## " << listed.family << "':\n"
      << row;
}

INSTANTIATE_TEST_SUITE_P(EveryListedType, ComponentDocs, ::testing::ValuesIn(listedTypes()),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

// Rows and group headings hand-checked against the descriptors of the pump (fixed variables, an
// optional parameter), the distributing header (groups only among the outputs) and the valve (no
// parameters).
TEST(DescribeMarkdown, TablesShowNumbersUnitsAndPortGroups) {
  const Outcome valve = vornax("describe 596 --markdown");
  ASSERT_EQ(valve.status, 0) << valve.output;
  EXPECT_NE(valve.output.find("### Parameters\n\nNone.\n"), std::string::npos) << valve.output;
  EXPECT_NE(valve.output.find("| no. | name | unit | code | meaning |\n|---:|---|---|---|---|\n"
                              "| 1 | `inlet_temperature` | °C | `TE1` | Inlet temperature "
                              "(start-time outputs only) |\n"),
            std::string::npos)
      << valve.output;
  EXPECT_NE(valve.output.find(
                "| 5 | `desired_outlet_pressure` | kPa | `PR2` | Desired outlet pressure |\n"),
            std::string::npos)
      << valve.output;

  const Outcome header = vornax("describe 594 --markdown");
  ASSERT_EQ(header.status, 0) << header.output;
  EXPECT_EQ(header.output.rfind("## Type 594: Distributing steam header\n\n"
                                "Type number 594, family `distribution`.\n\n"
                                "Divides one steam stream among up to 100 outlet ports",
                                0),
            0u)
      << header.output;
  EXPECT_NE(header.output.find(
                "### Outputs\n\nThen per port of `outlets` (count: parameter 1, at most 100; `#` "
                "in a name is the port number):\n\n| +n | name | unit | code | meaning |\n"
                "|---:|---|---|---|---|\n"
                "| +1 | `outlet#_temperature` | °C | `TE1` | Temperature at the outlet port |\n"),
            std::string::npos)
      << header.output;

  const Outcome unknown = vornax("describe 5960 --markdown");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.output.find("has no component of type 5960"), std::string::npos);
}

}  // namespace

namespace {

// The README's table of components against `vornax list` now: a component added to the library
// (or renamed) without the README regenerated fails here, whichever branch it came from.
TEST(ReadmeComponents, ListWhatTheLibraryHoldsToday) {
  const Outcome list = vornax("list");
  ASSERT_EQ(list.status, 0) << list.output;
  std::string expected = "| type | family | component |\n|---:|---|---|\n";
  std::istringstream lines(list.output);
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string type, family, title;
    fields >> type >> family;
    std::getline(fields >> std::ws, title);
    expected += "| [" + type + "](docs/components/type" + type + ".md) | " + family + " | " +
                title + " |\n";
    ++rows;
  }
  EXPECT_EQ(rows, static_cast<int>(listedTypes().size()));
  const std::string readme = readFile(fs::path(VORNAX_SOURCE_DIR) / "README.md");
  const std::string start = "<!-- generated: vornax list -->\n";
  const auto begin = readme.find(start);
  const auto end = readme.find("<!-- end generated -->");
  ASSERT_NE(begin, std::string::npos) << "README.md has no generated table of components";
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(readme.substr(begin + start.size(), end - begin - start.size()), expected)
      << kRegenerate;
}

}  // namespace
