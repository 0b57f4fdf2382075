// Reading a model file: YAML to the Model of model.h, with every check that needs no call of a
// component. Problems are collected rather than thrown one at a time, so that a user sees all of
// them at once; each names the place in the file (yaml-cpp marks), the unit and the fix.
#include <fmt/format.h>
#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "kernel/data/number_text.h"
#include "kernel/data/performance_data.h"
#include "kernel/kernel.h"
#include "kernel/platform.h"
#include "kernel/sim/design_section.h"
#include "kernel/sim/display_units.h"
#include "kernel/sim/expression.h"
#include "kernel/sim/model.h"
#include "kernel/sim/model_size.h"
#include "kernel/sim/results.h"
#include "kernel/sim/simulation_checks.h"
#include "kernel/sim/weather_source.h"

namespace vornax::sim {

namespace fs = std::filesystem;

std::string Problem::format() const {
  std::string text = where.file;
  if (where.line > 0) text += fmt::format(":{}:{}", where.line, where.column);
  text += ": ";
  if (!unit.empty()) text += fmt::format("unit '{}': ", unit);
  text += message;
  if (!fix.empty()) text += "; fix: " + fix;
  return text;
}

namespace {

// A text with its control characters written as escapes (\n, \t, \x01), for messages.
std::string visibleText(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    // The byte is compared as unsigned because plain char may be signed: the bytes of UTF-8 text
    // from 0x80 up would then be negative and count as below 0x20. As written they pass through
    // unchanged, and only the ASCII control codes and 0x7f are escaped.
    const auto code = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (code < 0x20 || code == 0x7f) {
      shown += fmt::format("\\x{:02x}", code);
    } else {
      shown += c;
    }
  }
  return shown;
}
// One problem per line, in the order found, without a trailing line break. This text becomes
// what() of ModelError, so a caller that catches only std::exception still shows the whole list.
std::string joinProblems(const std::vector<Problem>& problems) {
  std::string text;
  for (const Problem& p : problems) {
    if (!text.empty()) text += '\n';
    text += p.format();
  }
  return text;
}
}  // namespace

// The base class is initialised before the member, so the text is joined from the list before the
// list is moved away. Swapping the roles of the two, or moving in the base initialiser, would give
// an empty message.
ModelError::ModelError(std::vector<Problem> problems)
    : std::runtime_error(joinProblems(problems)), problems_(std::move(problems)) {}

// The negated comparisons also catch NaN, which fails both tests and gives 0 steps. Rounding
// rather than truncating matters for steps that binary numbers cannot hold exactly: 0.3 h in steps
// of 0.1 h divides to just under 3, and truncation would lose the last step.
int SimulationSettings::stepCount() const {
  if (!(step_h > 0.0) || !(stop_h >= start_h)) return 0;
  return static_cast<int>(std::llround((stop_h - start_h) / step_h));
}

// A linear search that gives the first unit of the name. The loader keeps a hash map for the same
// question while reading, because it asks once per reference and large models would make this
// search quadratic.
int Model::unitIndex(const std::string& name) const {
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (units[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// A unit index outside the model, such as the -1 of `time`, gives "time". An output number without
// a descriptor name falls back to the number, so output 6 of an undescribed unit `turbine` is
// "turbine.6", which splitReference reads back.
std::string Model::outputName(const OutputRef& ref) const {
  if (ref.unit < 0 || ref.unit >= static_cast<int>(units.size())) return "time";
  const UnitModel& unit = units[static_cast<std::size_t>(ref.unit)];
  // For output 0 the subtraction wraps to a huge index. The test of `ref.output >= 1` below keeps
  // that case apart, so output 0 ends in the numbered form.
  const auto at = static_cast<std::size_t>(ref.output - 1);
  if (ref.output >= 1 && at < unit.outputNames.size()) {
    return unit.name + "." + unit.outputNames[at].name;
  }
  return fmt::format("{}.{}", unit.name, ref.output);
}

namespace {

// Compared by character ranges rather than std::isalpha, so the result depends on neither the
// locale nor the sign of char. Accented letters are therefore refused in names on every machine.
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isNameCharacter(char c) {
  return isLetter(c) || isDigit(c) || c == '_';
}

// A unit name: a letter, then letters, digits and '_'.
bool isUnitName(std::string_view text) {
  return !text.empty() && isLetter(text.front()) &&
         std::all_of(text.begin(), text.end(), isNameCharacter);
}

// Tells numbered keys and outputs from named ones. A sign, a point or a space makes it false, so
// "-1" is looked up as a name and not parsed as a number. An empty text is not a number either.
bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// `unit.output` or `unit.6`: a reference to a unit's output, split at the dot.
bool splitReference(std::string_view text, std::string& unit, std::string& output) {
  // Only the first dot splits the text, and a second one fails the check of the tail, so `a.b.c`
  // is no reference. `a.x - b.y` fails too, since its tail `x - b.y` holds spaces, and is left to
  // be read as an expression.
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view head = text.substr(0, dot);
  const std::string_view tail = text.substr(dot + 1);
  if (!isUnitName(head) || tail.empty() || !std::all_of(tail.begin(), tail.end(), isNameCharacter))
    return false;
  // The two results are written only on success, so callers may try this test first and go on to
  // another reading of the text when it fails.
  unit = head;
  output = tail;
  return true;
}

// A statistic of a recorded value in a summary expression: `integral(turbine.power)`.
struct StatisticCall {
  std::size_t begin = 0;  // of the function name
  std::size_t end = 0;    // one past the closing parenthesis
  std::string function;
  std::string argument;
};

// The next statistic call at or after `from`, if any.
bool findStatistic(const std::string& text, std::size_t from, StatisticCall& call) {
  // These six names are what SummaryItem::Statistic::function can hold. min and max are also
  // ordinary functions of the expression parser, so a call counts as a statistic only when its
  // argument is a single reference or name.
  static constexpr std::string_view kFunctions[] = {"mean", "integral", "min",
                                                    "max",  "first",    "last"};
  for (std::size_t i = from; i < text.size(); ++i) {
    // A word starts only where the character before belongs to no name and is no dot. Without the
    // test for the dot, the output `max` in `turbine.max` would be taken for the start of a
    // function.
    if (!isLetter(text[i]) || (i > 0 && (isNameCharacter(text[i - 1]) || text[i - 1] == '.')))
      continue;
    std::size_t j = i;
    while (j < text.size() && isNameCharacter(text[j])) ++j;
    const std::string_view word(text.data() + i, j - i);
    if (std::find(std::begin(kFunctions), std::end(kFunctions), word) == std::end(kFunctions)) {
      // Skips the whole word. The loop then steps over the character at j as well, which is
      // harmless because that character ended the word and cannot start another.
      i = j;
      continue;
    }
    std::size_t k = j;
    while (k < text.size() && text[k] == ' ') ++k;
    if (k >= text.size() || text[k] != '(') continue;
    // The first closing parenthesis ends the argument, so nested calls sort themselves out. In
    // `max(mean(a.p), 5)` the argument of max is read as `mean(a.p`, which is neither a name nor a
    // reference, so the scan moves on and finds `mean(a.p)`; max stays for the parser.
    const std::size_t close = text.find(')', k);
    if (close == std::string::npos) continue;
    std::string argument = text.substr(k + 1, close - k - 1);
    // An argument of spaces only is emptied by the first erase, because a position of npos removes
    // everything. The second then gets npos + 1, which is 0, and the empty argument fails both
    // checks below.
    argument.erase(0, argument.find_first_not_of(' '));
    argument.erase(argument.find_last_not_of(' ') + 1);
    std::string unit, output;
    if (!isUnitName(argument) && !splitReference(argument, unit, output)) continue;
    call = {i, close + 1, std::string(word), argument};
    return true;
  }
  return false;
}

// Limits the names quoted in one message, since a type with counted ports may have a great many of
// them.
constexpr int kMaxNamesListed = 24;

using data::NumberFault;

// Input and output numbers in model files: digits only, from 1 to the largest count a unit may
// declare, so that a key never wraps around or sizes an allocation.
bool parseBoundedNumber(const std::string& text, int& value) {
  // from_chars takes no leading space or plus sign and reports overflow instead of wrapping.
  // Comparing ptr with the end refuses trailing characters, so "3x" fails although its first digit
  // parses.
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end && value >= 1 && value <= kMaxDeclaredCount;
}

// With 30 names this lists the first 24 and ends in " and 6 more", so the message stays readable
// and still tells the user where the full list is.
std::string listNames(const std::vector<NamedVariable>& variables) {
  std::string text;
  const int shown = std::min(static_cast<int>(variables.size()), kMaxNamesListed);
  for (int i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    text += variables[static_cast<std::size_t>(i)].name;
  }
  if (static_cast<int>(variables.size()) > shown) {
    text += fmt::format(" and {} more (see 'vornax describe')", variables.size() - shown);
  }
  return text;
}

std::string listKeys(const std::vector<std::string>& keys) {
  std::string text;
  for (const auto& key : keys) text += (text.empty() ? "" : ", ") + key;
  return text;
}

// Reads one model and is then spent: load() moves the model out. The readers put what they find in
// model_ and add to problems_ instead of throwing, then carry on with the next item, so they must
// leave model_ in a state that later readers can index. Messages about a consequence of a problem
// already reported are suppressed.
class Loader {
 public:
  Loader(std::string path, const ComponentSource& components)
      : path_(std::move(path)), components_(components) {
    model_.path = path_;
    // Made absolute first because a bare "model.yaml" has an empty parent path. Relative data
    // files are resolved against this directory later, independently of the current directory at
    // that time.
    const fs::path absolute = fs::absolute(fs::path(path_));
    model_.directory = absolute.parent_path().string();
  }

  Model load(const std::string& text) {
    // Looks at the raw text before the YAML parser builds a node for each value in it.
    checkModelSize(text, path_);
    YAML::Node root;
    try {
      root = YAML::Load(text);
    } catch (const YAML::DeepRecursion& e) {
      // yaml-cpp's DeepRecursion is itself a YAML::Exception, so it has to be caught ahead of the
      // general case or its own advice would never be shown. A syntax problem leaves no tree to go
      // on with, so both cases throw at once.
      problems_.push_back({at(e.mark), "", "the YAML is nested too deeply for its reader (by here)",
                           "a model needs only a few levels; look for unbalanced brackets or "
                           "indentation that runs away"});
      throw ModelError(problems_);
    } catch (const YAML::Exception& e) {
      problems_.push_back({at(e.mark), "", e.msg, "correct the YAML syntax"});
      throw ModelError(problems_);
    }
    // An empty file also ends here, because yaml-cpp loads it as a null node and not as a map.
    if (!root.IsMap()) {
      problems_.push_back({at(root.Mark()), "",
                           "a model file is a map with the sections simulation, units and outputs",
                           "start from the example in docs/model-format.md"});
      throw ModelError(problems_);
    }
    checkKeys(root,
              {"title", "description", "simulation", "data_files", "weather", "units", "outputs",
               "summary", "design"},
              "", "the model");
    // The order below matters. The weather and the time series are checked against the simulation
    // times, and units against the weather's name. Outputs need the units' names and ports. The
    // weather columns are recorded once the user's records are known, and the summary refers to
    // the records by index.
    readSimulation(root["simulation"], root);
    readDataFiles(root["data_files"]);
    readWeather(root["weather"]);
    readUnits(root["units"], root);
    readOutputs(root["outputs"]);
    recordWeather();
    readSummary(root["summary"]);
    // Read only from a model without problems, so the design section may rely on units, records
    // and settings that were all accepted. Its own problems go into the same list and are thrown
    // just below.
    if (problems_.empty()) readDesignSection(root["design"], model_, problems_);
    if (!problems_.empty()) throw ModelError(problems_);
    // model_ is a member, so without std::move the return would copy it, units, tables and all.
    // Nothing may use the loader's model afterwards.
    return std::move(model_);
  }

 private:
  // --- positions and problems ---
  SourcePosition at(const YAML::Mark& mark) const {
    if (mark.is_null()) return {path_, 0, 0};
    return {path_, mark.line + 1, mark.column + 1};
  }
  SourcePosition at(const YAML::Node& node) const { return at(node.Mark()); }

  // Records the problem and returns, so the caller has to leave the faulty item itself. The node
  // must exist: for an absent key, callers pass the section or item that should have held it.
  void error(const YAML::Node& node, const std::string& unit, std::string message,
             std::string fix) {
    problems_.push_back({at(node), unit, std::move(message), std::move(fix)});
  }
  void error(const SourcePosition& where, const std::string& unit, std::string message,
             std::string fix) {
    problems_.push_back({where, unit, std::move(message), std::move(fix)});
  }
  // A label goes into the header of the results file, the summary and the log: a control
  // character (a line break, a tab) would split or spoil the line it stands in.
  void refuseControlCharacters(const YAML::Node& node, const char* what) {
    // An absent optional key is accepted here, so callers can pass `item["unit"]` without testing
    // it first.
    if (!node || !node.IsScalar()) return;
    const std::string& text = node.Scalar();
    const auto bad = std::find_if(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (bad == text.end()) return;
    // The text is shown with escapes, or the message would be broken by the very character it
    // complains of. For "MW\n" it names code 10 at character 3, counting bytes from 1.
    error(node, "",
          fmt::format("{} '{}' holds a control character (code {}) at character {}", what,
                      visibleText(text), static_cast<int>(static_cast<unsigned char>(*bad)),
                      bad - text.begin() + 1),
          "write it on one line, without tabs or other control characters");
  }

  // Reports each unknown key at its own place and then looks for repeated ones. Reading goes on
  // afterwards, so a misspelt key is reported together with other problems of the same section.
  void checkKeys(const YAML::Node& map, const std::vector<std::string>& known,
                 const std::string& unit, const std::string& what) {
    for (auto it = map.begin(); it != map.end(); ++it) {
      const std::string key = it->first.Scalar();
      if (std::find(known.begin(), known.end(), key) == known.end()) {
        error(it->first, unit, fmt::format("'{}' is not a key of {}", key, what),
              fmt::format("use one of {}", listKeys(known)));
      }
    }
    checkDuplicateKeys(map, unit, what);
  }

  // yaml-cpp keeps both entries of a repeated key and a lookup returns just one of them, so the
  // other value would be dropped without a word. Keys are compared as written. data_files calls
  // this directly because its keys are numbers and have no fixed list.
  void checkDuplicateKeys(const YAML::Node& map, const std::string& unit, const std::string& what) {
    std::set<std::string> seen;
    for (auto it = map.begin(); it != map.end(); ++it) {
      if (!seen.insert(it->first.Scalar()).second) {
        error(it->first, unit, fmt::format("'{}' is given twice in {}", it->first.Scalar(), what),
              "keep one of them");
      }
    }
  }

  // Reads the scalar's text with the data module's own parser rather than yaml-cpp's conversion,
  // so that a fault can be told apart and described. On false the problem has been reported and
  // the caller adds nothing. A list or a map counts as not a number.
  bool number(const YAML::Node& node, const std::string& unit, const std::string& what,
              double& value) {
    const NumberFault fault =
        node.IsScalar() ? data::parseFiniteNumber(node.Scalar(), value) : NumberFault::NotANumber;
    if (fault == NumberFault::None) return true;
    numberError(node, unit, what, fault);
    return false;
  }

  void numberError(const YAML::Node& node, const std::string& unit, const std::string& what,
                   NumberFault fault) {
    if (fault == NumberFault::NotANumber) {
      // This branch is the one that can meet a list or a map, which has no text to quote, hence
      // the "?". The other faults arise only after a scalar has been parsed, so the call below can
      // take its text directly.
      error(
          node, unit,
          fmt::format("{} must be a number, not '{}'", what, node.IsScalar() ? node.Scalar() : "?"),
          "write a number such as 2.5");
      return;
    }
    error(node, unit, fmt::format("{}: {}", what, data::describeNumberFault(fault, node.Scalar())),
          fault == NumberFault::TooSmall ? "write 0 or a number of larger magnitude"
                                         : "write a finite number such as 2.5");
  }

  bool integer(const YAML::Node& node, const std::string& unit, const std::string& what,
               int& value) {
    double x = 0.0;
    if (!number(node, unit, what, x)) return false;
    // The check gets the text as well as the value, so its message can quote what was written. The
    // conversion to int follows only after the value has passed as a whole number.
    if (const auto problem = checkWholeNumber(what, x, node.Scalar())) {
      error(node, unit, problem->message, problem->fix);
      return false;
    }
    value = static_cast<int>(x);
    return true;
  }

  std::string absolutePath(const std::string& relative) const {
    // An absolute path is kept, a relative one starts in the model's folder: '../data/flow.csv' in
    // a model in /plants/a becomes /plants/data/flow.csv. Normalising is done on the text alone,
    // which also lets two spellings of one path share an entry in series_.
    const fs::path p(relative);
    return (p.is_absolute() ? p : fs::path(model_.directory) / p).lexically_normal().string();
  }

  // --- simulation ---
  void readSimulation(const YAML::Node& node, const YAML::Node& root) {
    // An absent section has no place in the file, so the problem is put at the root. The settings
    // then keep their defaults and the other sections are still read for their own problems.
    if (!node.IsDefined() || !node.IsMap()) {
      error(node.IsDefined() ? node : root, "", "the model needs a simulation section",
            "add 'simulation: {start: 0, stop: 24, step: 1}' (hours)");
      return;
    }
    checkKeys(node,
              {"start", "stop", "step", "tolerance", "max_iterations", "acceleration", "start_date",
               "period", "dead_state"},
              "", "the simulation section");
    readAcceleration(node["acceleration"]);
    readDeadState(node["dead_state"]);
    SimulationSettings& s = model_.simulation;
    if (node["start_date"]) report(setStartDate(s, node["start_date"].Scalar()), node);
    if (node["period"]) report(setPeriod(s, node["period"].Scalar()), node);
    // Comes after the date and the period have been stored, because it judges them together. It is
    // also told whether `period` was written, which the stored value cannot show since it has a
    // default.
    report(checkCalendar(s, node["period"].IsDefined()), node);
    // Gathers whether start, stop and step could all be read. The run times are compared with each
    // other only then, so one unreadable number does not lead to a second message about a default
    // value standing in for it.
    bool ok = true;
    if (node["start"]) ok &= number(node["start"], "", "the start time", s.start_h);
    if (!node["stop"]) {
      error(node, "", "the simulation section gives no stop time", "add 'stop:' in hours");
      ok = false;
    } else {
      ok &= number(node["stop"], "", "the stop time", s.stop_h);
    }
    if (node["step"]) ok &= number(node["step"], "", "the time step", s.step_h);
    if (node["tolerance"] && number(node["tolerance"], "", "the tolerance", s.tolerance)) {
      report(checkTolerance(s.tolerance), node);
    }
    if (node["max_iterations"] &&
        integer(node["max_iterations"], "", "max_iterations", s.maxIterations)) {
      report(checkMaxIterations(s.maxIterations), node);
    }
    if (ok) report(checkRunTimes(s), node);
  }

  // A problem of the simulation settings, at its key (or at the section when the key is absent).
  void report(const std::optional<SettingProblem>& problem, const YAML::Node& section) {
    if (!problem) return;
    // The problem names the key it belongs to, and the message is placed there when the key was
    // written. Otherwise it goes to the section, since the value at fault is then a default or a
    // missing entry.
    const YAML::Node key = section[problem->key];
    error(key ? key : section, "", problem->message, problem->fix);
  }

  // `dead_state: {temperature: 15, pressure: 101.325}` (°C, kPa): the surroundings of the exergy
  // account; either key may be left out.
  void readDeadState(const YAML::Node& node) {
    if (!node) return;
    if (!node.IsMap()) {
      error(node, "", "dead_state gives a temperature and a pressure", kDeadStateFix);
      return;
    }
    checkKeys(node, {"temperature", "pressure"}, "", "dead_state");
    // Read into a local value that starts from 15 °C and 101.325 kPa, so `dead_state:
    // {temperature: 25}` keeps the standard pressure. It reaches the settings only when both
    // values pass, because a filled deadState is what turns the exergy account on.
    DeadState dead;
    bool ok = true;
    if (node["temperature"]) {
      ok &= number(node["temperature"], "", "the dead-state temperature", dead.temperature_C);
    }
    if (node["pressure"]) {
      ok &= number(node["pressure"], "", "the dead-state pressure", dead.pressure_kPa);
    }
    if (!ok) return;
    if (const auto problem = checkDeadState(dead)) {
      error(node[problem->key] ? node[problem->key] : node, "", problem->message, problem->fix);
      return;
    }
    model_.simulation.deadState = dead;
  }

  void readAcceleration(const YAML::Node& node) {
    if (!node) return;
    // A list or a map becomes the empty text, which matches neither name and so gets the same
    // message as a wrong word.
    const std::string text = node.IsScalar() ? node.Scalar() : "";
    if (text == "none") {
      model_.simulation.acceleration = Acceleration::None;
    } else if (text == "wegstein") {
      model_.simulation.acceleration = Acceleration::Wegstein;
    } else {
      error(node, "", fmt::format("acceleration is none or wegstein, not '{}'", text),
            "write 'acceleration: wegstein' to speed up smooth loops, or leave it out");
    }
  }

  // --- data files ---
  void readDataFiles(const YAML::Node& node) {
    if (!node.IsDefined() || node.IsNull()) return;
    if (!node.IsMap()) {
      error(node, "", "data_files maps logical units to files",
            "write 'data_files: {10: boiler.dat}'");
      return;
    }
    // The keys here are free numbers, so only repetition is checked. Two files on one logical unit
    // would otherwise leave the run with whichever was read last.
    checkDuplicateKeys(node, "", "data_files");
    for (auto it = node.begin(); it != node.end(); ++it) {
      int lu = 0;
      // Each faulty entry is skipped with `continue`, so one wrong path does not hide the problems
      // of the files after it.
      if (!integer(it->first, "", "a logical unit", lu)) continue;
      if (lu < 1) {
        error(it->first, "", fmt::format("logical unit {} is not above 0", lu),
              "use the logical unit that the component's parameter gives (10 or more)");
        continue;
      }
      if (!it->second.IsScalar()) {
        error(it->second, "", fmt::format("logical unit {} needs a file path", lu),
              "write the path of the data file, relative to the model file");
        continue;
      }
      const std::string path = absolutePath(it->second.Scalar());
      // The overloads with an error code do not throw, so a path that cannot be examined becomes a
      // problem at its place in the file and does not end the loading.
      std::error_code ec;
      if (!fs::is_regular_file(path, ec)) {
        error(it->second, "",
              fmt::format("the data file '{}' for logical unit {} {}", path, lu,
                          fs::exists(path, ec) ? "is not a regular file" : "does not exist"),
              "correct the path (it is relative to the model file)");
        continue;
      }
      auto table = readDataFile(path, lu, it->second);
      if (!table) continue;
      // The path and its table are stored together and only after a successful read, so the two
      // maps hold the same logical units.
      model_.dataFiles[lu] = path;
      model_.dataTables[lu] = std::move(table);
    }
  }

  // A data file is read in full now, so that `vornax check` finds what the run would stop on, and
  // the run uses the table read here.
  std::shared_ptr<const data::Table> readDataFile(const std::string& path, int lu,
                                                  const YAML::Node& where) {
    try {
      // The table is const and shared, so the model and the run can hold the same data without
      // copying it and neither can change it for the other.
      return std::make_shared<const data::Table>(data::Table::load(path));
    } catch (const data::DataFileError& e) {
      error(where, "", fmt::format("the data file of logical unit {}: {}", lu, e.what()),
            "correct the data file (the format is in docs/data-files.md)");
      return nullptr;
    }
  }

  // --- units ---
  void readUnits(const YAML::Node& node, const YAML::Node& root) {
    if (!node.IsDefined() || !node.IsSequence() || node.size() == 0) {
      error(node.IsDefined() ? node : root, "", "the model needs a list of units",
            "add 'units:' with one entry (name, type, parameters, inputs) per unit");
      return;
    }
    // First the names, types and parameters of all units, so that inputs may refer to units
    // further down the list.
    std::vector<YAML::Node> inputNodes;
    for (const YAML::Node& item : node) {
      if (!item.IsMap()) {
        error(item, "", "a unit is a map with name, type, parameters and inputs",
              "write '- {name: valve1, type: 596, inputs: [...]}'");
        continue;
      }
      // One node is kept for each unit added, since readUnitHead adds a unit even when its name or
      // type is wrong. The second pass pairs them by index, and a head that returned without
      // adding a unit would shift the inputs of those after it.
      inputNodes.push_back(readUnitHead(item));
    }
    for (std::size_t i = 0; i < model_.units.size(); ++i) {
      readInputs(model_.units[i], inputNodes[i]);
    }
  }

  // Reads all of a unit except its inputs, which it returns unread. A bad name, type or parameter
  // is reported and the unit is added regardless, so that its place in the list and the checks of
  // the others stay right.
  YAML::Node readUnitHead(const YAML::Node& item) {
    UnitModel unit;
    unit.where = at(item);
    const YAML::Node nameNode = item["name"];
    if (!nameNode || !nameNode.IsScalar()) {
      error(item, "", "a unit has no name", "add 'name:' (letters, digits and '_')");
    } else {
      unit.name = nameNode.Scalar();
      if (!isUnitName(unit.name)) {
        error(nameNode, unit.name,
              "a unit name starts with a letter and holds only letters, digits and '_'",
              "rename the unit, e.g. 'hp_valve'");
      } else if (const int earlier = unitIndex(unit.name); earlier >= 0) {
        error(nameNode, unit.name,
              fmt::format("the name '{}' is taken by an earlier unit (line {})", unit.name,
                          model_.units[static_cast<std::size_t>(earlier)].where.line),
              "give every unit a name of its own");
      } else if (weatherGiven_ && unit.name == "weather") {
        error(nameNode, unit.name,
              "the name 'weather' is taken by the weather section: weather.NAME reads it",
              "rename the unit, e.g. 'weather_station'");
      } else {
        // The index is the place the unit is about to take, so nothing may be added to
        // model_.units between this line and the push_back below.
        unitIndex_.emplace(unit.name, static_cast<int>(model_.units.size()));
      }
    }
    checkKeys(item, {"name", "type", "parameters", "inputs"}, unit.name, "a unit");
    readType(item, unit);
    readParameters(item, unit);
    model_.units.push_back(std::move(unit));
    return item["inputs"];
  }

  void readType(const YAML::Node& item, UnitModel& unit) {
    const YAML::Node typeNode = item["type"];
    if (!typeNode) {
      error(item, unit.name, "the unit has no type", "add 'type:' with a type number");
      return;
    }
    // On failure entry stays null. That marks the unit as already reported: readInputs then skips
    // it and resolveOutput says nothing about its unknown output names.
    if (!integer(typeNode, unit.name, "the type", unit.type)) return;
    unit.entry = components_.entry(unit.type);
    if (!unit.entry) {
      error(typeNode, unit.name,
            fmt::format("unknown type {}: {} has no component TYPE{}", unit.type,
                        components_.describe(), unit.type),
            "use a type listed by 'vornax list', or load another library with --library");
      return;
    }
    // Asked for only once the type is known to exist. The descriptor may still be null, in which
    // case the unit's inputs and outputs can be given by number only.
    unit.descriptor = components_.descriptor(unit.type);
    unit.streams = components_.streams(unit.type);
  }

  void readParameters(const YAML::Node& item, UnitModel& unit) {
    const YAML::Node node = item["parameters"];
    // Kept for problems about parameters found after this point. Without a parameters key the unit
    // itself is the nearest place to show.
    unit.parametersWhere = at(node ? node : item);
    if (node && !node.IsNull()) {
      if (!node.IsSequence()) {
        error(node, unit.name, "parameters are a list of numbers", "write 'parameters: [1, 2.5]'");
      } else if (node.size() > static_cast<std::size_t>(kMaxDeclaredCount)) {
        error(node, unit.name,
              fmt::format("the unit is given {} parameters; a unit takes at most {}", node.size(),
                          kMaxDeclaredCount),
              fmt::format("give the parameters of type {} (see 'vornax describe {}')", unit.type,
                          unit.type));
      } else {
        for (const YAML::Node& p : node) {
          double value = 0.0;
          if (number(p, unit.name, fmt::format("parameter {}", unit.parameters.size() + 1),
                     value)) {
            unit.parameters.push_back(value);
          } else {
            // The 0 holds the place of the unreadable value, so the following parameters keep
            // their numbers. In [1, x, 3] the 3 is still parameter 3 in messages and in the port
            // counts. It never reaches a run, because the reported problem makes load() throw.
            unit.parameters.push_back(0.0);
          }
        }
      }
    }
    if (unit.descriptor) {
      // Must follow the reading of the parameters, as they decide how many ports the counted
      // groups have. The names are needed by readInputs and by references from other units, which
      // is why this belongs to the first pass.
      const ExpandedPorts& ports = expandedPorts(*unit.descriptor, unit.parameters);
      unit.inputNames = ports.inputs;
      unit.outputNames = ports.outputs;
      checkCountParameters(unit);
    }
  }

  // The named ports of a type for a set of parameters. Big models repeat a few types with the same
  // parameters many times over; naming their ports once per set saves a good part of loading them.
  struct ExpandedPorts {
    // Both lists are handles to shared storage, so copying them into a unit costs two reference
    // counts and not the names themselves.
    PortNames inputs, outputs;
  };
  const ExpandedPorts& expandedPorts(const VornaxDescriptor& descriptor,
                                     const std::vector<double>& parameters) {
    // The key pairs the descriptor's address with the parameter values: two valves of one type
    // with [1, 2.5] share an entry, a third with [1, 3] gets its own. The parameters have to be
    // ordinary numbers, because a NaN would break the ordering of the map.
    auto key = std::make_pair(&descriptor, parameters);
    auto found = expandedPorts_.find(key);
    if (found == expandedPorts_.end()) {
      ExpandedPorts ports{expandInterface(descriptor.inputs, parameters),
                          expandInterface(descriptor.outputs, parameters)};
      found = expandedPorts_.emplace(std::move(key), std::move(ports)).first;
    }
    // The reference stays valid when more entries are added, since std::map does not move its
    // elements.
    return found->second;
  }

  // A group of ports counted by a parameter the unit is not given: the component would ask for a
  // parameter that does not exist at its first call.
  void checkCountParameters(const UnitModel& unit) {
    const VornaxDescriptor& d = *unit.descriptor;
    for (const VornaxInterface* interface : {&d.parameters, &d.inputs, &d.outputs}) {
      for (int g = 0; g < interface->groupCount; ++g) {
        const VornaxGroup& group = interface->groups[g];
        const int needed = group.countParameter;
        // Parameters count from 1, so a group counted by parameter 3 passes when three or more are
        // given and is reported when there are two.
        if (needed <= static_cast<int>(unit.parameters.size())) continue;
        // Only the fixed parameters have a name at this index. One beyond them belongs to a
        // counted group and is called by its number, which also keeps the access inside the array.
        const std::string which =
            needed <= d.parameters.fixedCount
                ? fmt::format("parameter {} ({})", needed, d.parameters.fixed[needed - 1].name)
                : fmt::format("parameter {}", needed);
        error(unit.parametersWhere, unit.name,
              fmt::format("the unit is given {}, but {} needs at least {}: {} gives the number of "
                          "its ports ({})",
                          counted(static_cast<long>(unit.parameters.size()), "parameter"),
                          typeText(unit), needed, which, group.name),
              fmt::format("give the parameters (see 'vornax describe {}')", unit.type));
        // Stops at the first group that lacks its count. Others would give nearly the same
        // message, and the same fix covers them.
        return;
      }
    }
  }

  std::string typeText(const UnitModel& unit) const {
    if (unit.descriptor && unit.descriptor->title) {
      return fmt::format("type {} ({})", unit.type, unit.descriptor->title);
    }
    return fmt::format("type {}", unit.type);
  }

  void readInputs(UnitModel& unit, const YAML::Node& node) {
    if (!unit.entry) return;  // no type, or not a known one: already reported
    // The place for problems about the inputs as a whole; a unit without an inputs section points
    // to its own entry instead.
    unit.inputsWhere = node && !node.IsNull() ? at(node) : unit.where;
    if (!node || node.IsNull()) return;
    if (node.IsSequence()) {
      int number = 0;
      // In a list the position is the number, so nothing can be left out: an empty entry is a null
      // node and readInput reports it. A map is the way to give input 3 without input 2.
      for (const YAML::Node& item : node) readInput(unit, ++number, item);
      return;
    }
    if (!node.IsMap()) {
      error(node, unit.name, "inputs are a list in order or a map by name",
            "write 'inputs: [300, 1000]' or 'inputs: {inlet_flow: 1000}'");
      return;
    }
    // Holds input numbers and not key texts, because one input can be written in two ways. With
    // `inlet_flow` as input 2, the keys `2` and `inlet_flow` both come to 2 and the second is
    // reported.
    std::set<int> given;
    for (auto it = node.begin(); it != node.end(); ++it) {
      const int number = inputNumber(unit, it->first);
      if (number <= 0) continue;
      if (!given.insert(number).second) {
        error(it->first, unit.name, fmt::format("{} is given twice", inputLabel(unit, number)),
              "keep one of them");
        continue;
      }
      readInput(unit, number, it->second);
    }
  }

  // Returns the input's number from 1, or 0 after reporting a problem. A key of digits is taken as
  // a number before the names are searched, and its upper limit is the declared maximum, not the
  // count of named inputs, since a type without a descriptor has no names to count.
  int inputNumber(const UnitModel& unit, const YAML::Node& key) {
    const std::string text = key.Scalar();
    if (isDigits(text)) {
      int number = 0;
      if (!parseBoundedNumber(text, number)) {
        error(key, unit.name,
              fmt::format("input {} does not exist: inputs count from 1 to at most {}", text,
                          kMaxDeclaredCount),
              fmt::format("number the inputs from 1 (see 'vornax describe {}')", unit.type));
        return 0;
      }
      return number;
    }
    for (std::size_t i = 0; i < unit.inputNames.size(); ++i) {
      if (unit.inputNames[i].name == text) return static_cast<int>(i) + 1;
    }
    if (!unit.descriptor) {
      error(key, unit.name,
            fmt::format("input '{}': {} has no descriptor, so its inputs have no names", text,
                        typeText(unit)),
            "give the inputs by number or as a list in order");
    } else {
      error(key, unit.name, fmt::format("'{}' is not an input of {}", text, typeText(unit)),
            fmt::format("use one of {}", listNames(unit.inputNames)));
    }
    return 0;
  }

  // A number beyond the named inputs gives the plain "input 5", so this can be called for types
  // without a descriptor too.
  std::string inputLabel(const UnitModel& unit, int number) const {
    const auto at = static_cast<std::size_t>(number - 1);
    if (at < unit.inputNames.size()) {
      return fmt::format("input {} ({})", number, unit.inputNames[at].name);
    }
    return fmt::format("input {}", number);
  }

  void readInput(UnitModel& unit, int number, const YAML::Node& node) {
    InputSource input;
    input.number = number;
    input.where = at(node);
    const auto index = static_cast<std::size_t>(number - 1);
    if (index < unit.inputNames.size()) input.name = unit.inputNames[index].name;
    const std::string label = inputLabel(unit, number);
    if (node.IsScalar()) {
      readScalarInput(unit, label, node, input);
    } else if (node.IsMap()) {
      readMapInput(unit, label, node, input);
    } else {
      error(node, unit.name,
            fmt::format("{} must be a number, a connection, an expression or a map", label),
            "write e.g. 500, 'boiler.outlet_pressure', '2*time' or {file: load.csv, column: q}");
      return;
    }
    // Grows the list to reach this input and leaves the gaps as default sources. Those have number
    // 0, which is how an input not given is recognised: giving only input 3 yields three entries,
    // the first two with number 0.
    if (unit.inputs.size() < static_cast<std::size_t>(number)) unit.inputs.resize(number);
    unit.inputs[index] = std::move(input);
  }

  // Tries the readings from the narrowest to the widest: a number, then a single `unit.output`,
  // then an expression. `500` is a constant, `boiler.outlet_pressure` a connection and
  // `boiler.outlet_pressure - 10` an expression, as its spaces and sign rule out a reference.
  void readScalarInput(UnitModel& unit, const std::string& label, const YAML::Node& node,
                       InputSource& input) {
    const std::string text = node.Scalar();
    const NumberFault fault = data::parseFiniteNumber(text, input.constant);
    if (fault == NumberFault::None) {
      input.kind = InputSource::Kind::Constant;
      return;
    }
    // The text is a number but one that cannot be held. It is reported as such, because going on
    // would hand it to the expression reader and lose the exact reason.
    if (fault != NumberFault::NotANumber) {
      numberError(node, unit.name, label, fault);
      return;
    }
    std::string source, output;
    if (splitReference(text, source, output)) {
      if (isWeatherReference(source)) {
        weatherInput(output, node, unit.name, label, input);
        return;
      }
      input.kind = InputSource::Kind::Connection;
      // The result is not looked at because a failure has been reported, and load() will throw
      // before anyone uses the half-filled source.
      resolveOutput(source, output, node, unit.name, label, input.from);
      return;
    }
    input.kind = InputSource::Kind::Expression;
    input.expression = text;
    compileExpression(text, node, unit.name, label, input.names);
  }

  void readMapInput(UnitModel& unit, const std::string& label, const YAML::Node& node,
                    InputSource& input) {
    checkKeys(node,
              {"from", "expression", "value", "file", "column", "time_column", "scale", "initial",
               "allow_unit_mismatch"},
              unit.name, label);
    // Counts the keys that each name a source. None and more than one get the same message, so no
    // order of precedence between them has to be known, and the chain of branches below can rely
    // on exactly one being present.
    const int sources = (node["from"] ? 1 : 0) + (node["expression"] ? 1 : 0) +
                        (node["value"] ? 1 : 0) + (node["file"] ? 1 : 0);
    if (sources != 1) {
      error(node, unit.name,
            fmt::format("{} needs exactly one of from, expression, value and file", label),
            "write {from: unit.output}, {expression: ...}, {value: 1} or {file: f.csv, column: c}");
      return;
    }
    if (node["initial"]) {
      double value = 0.0;
      // Stored only when it parses, so that an empty `initial` goes on meaning that none was
      // given. A starting value of 0 is thereby different from no starting value.
      if (number(node["initial"], unit.name, fmt::format("the initial value of {}", label), value))
        input.initial = value;
    }
    if (node["allow_unit_mismatch"]) {
      if (!node["from"]) {
        error(node["allow_unit_mismatch"], unit.name,
              "allow_unit_mismatch applies to connections only", "remove it");
      }
      try {
        input.allowUnitMismatch = node["allow_unit_mismatch"].as<bool>();
      } catch (const YAML::Exception&) {
        error(node["allow_unit_mismatch"], unit.name, "allow_unit_mismatch is true or false",
              "write 'allow_unit_mismatch: true'");
      }
    }
    if (node["from"]) {
      const YAML::Node from = node["from"];
      std::string source, output;
      const std::string text = from.IsScalar() ? from.Scalar() : "";
      input.kind = InputSource::Kind::Connection;
      if (!splitReference(text, source, output)) {
        error(from, unit.name,
              fmt::format("{}: '{}' is not a connection of the form unit.output", label, text),
              "write the unit's name, a dot and the output's name or number");
        return;
      }
      // A weather column turns the input from a connection into a series: weatherInput overwrites
      // the kind set just above.
      if (isWeatherReference(source)) {
        weatherInput(output, from, unit.name, label, input);
      } else {
        resolveOutput(source, output, from, unit.name, label, input.from);
      }
    } else if (node["value"]) {
      // A map form of a plain number, useful because it can carry `initial` beside the value. Text
      // is not tried as an expression here, unlike a bare scalar.
      input.kind = InputSource::Kind::Constant;
      number(node["value"], unit.name, label, input.constant);
    } else if (node["expression"]) {
      input.kind = InputSource::Kind::Expression;
      const YAML::Node expression = node["expression"];
      input.expression = expression.IsScalar() ? expression.Scalar() : "";
      compileExpression(input.expression, expression, unit.name, label, input.names);
    } else {
      input.kind = InputSource::Kind::Series;
      readSeries(unit, label, node, input);
    }
    // Checked after the source itself has been read, so a stray `scale` on a connection is
    // reported in addition to a wrong unit name and not instead of it.
    if (!node["file"]) {
      for (const char* key : {"column", "time_column", "scale"}) {
        if (node[key]) {
          error(node[key], unit.name, fmt::format("'{}' applies to time-series inputs only", key),
                "remove it, or read the input from a file");
        }
      }
    }
  }

  void readSeries(UnitModel& unit, const std::string& label, const YAML::Node& node,
                  InputSource& input) {
    const YAML::Node fileNode = node["file"];
    if (!node["column"]) {
      error(node, unit.name, fmt::format("{}: the time series names no column", label),
            "add 'column:' with the name of a column of the CSV file");
      return;
    }
    if (node["scale"]) number(node["scale"], unit.name, "the scale", input.scale);
    const std::string path = absolutePath(fileNode.Scalar());
    // A null result means the file was reported, now or for an earlier input that reads the same
    // file, so the input is left without a message of its own.
    std::shared_ptr<const TimeSeries> series = loadSeries(path, fileNode, unit.name);
    if (!series) return;
    input.series = series;
    const std::string column = node["column"].Scalar();
    input.valueColumn = series->column(column);
    if (input.valueColumn < 0) {
      error(node["column"], unit.name,
            fmt::format("the time-series file '{}' has no column '{}'", path, column),
            fmt::format("use one of {}", listKeys(series->columnNames())));
      return;
    }
    // The first column is the time unless `time_column` names another.
    input.timeColumn = 0;
    if (node["time_column"]) {
      const std::string timeName = node["time_column"].Scalar();
      input.timeColumn = series->column(timeName);
      if (input.timeColumn < 0) {
        error(node["time_column"], unit.name,
              fmt::format("the time-series file '{}' has no column '{}'", path, timeName),
              fmt::format("use one of {}", listKeys(series->columnNames())));
        return;
      }
    }
    // Caught after both columns are settled, since either can cause it: `column` may name the
    // first column while `time_column` is left out.
    if (input.timeColumn == input.valueColumn) {
      error(node["column"], unit.name,
            fmt::format("{} reads the time column '{}' itself", label, column),
            "name a value column, or name the time column with 'time_column:'");
      return;
    }
    // Done per input and not per file, because inputs may take different columns of one file as
    // their time, and each of these has to rise.
    checkSeriesTimes(*series, input.timeColumn, fileNode, unit.name);
    checkScaledSeries(*series, input, node["scale"] ? node["scale"] : node["column"], unit.name);
  }

  // The values of a series are known now: one that the scale makes infinite is refused here.
  void checkScaledSeries(const TimeSeries& series, const InputSource& input,
                         const YAML::Node& where, const std::string& unit) {
    const std::vector<double>& times = series.values(input.timeColumn);
    const std::vector<double>& values = series.values(input.valueColumn);
    for (std::size_t row = 0; row < values.size(); ++row) {
      // Both factors can be finite and the product still overflow: 1e300 times a scale of 1e10 is
      // infinite. Only the first such row is reported, as a wrong scale would usually hit many
      // rows.
      if (std::isfinite(input.scale * values[row])) continue;
      error(where, unit,
            fmt::format(
                "the time series '{}', column '{}': the value {} at t = {} h times the "
                "scale {} is not a finite number",
                series.name(), series.columnNames()[static_cast<std::size_t>(input.valueColumn)],
                formatNumber(values[row]), formatNumber(times[row]), formatNumber(input.scale)),
            "give a smaller scale, or values in the unit the input takes");
      return;
    }
  }

  std::shared_ptr<const TimeSeries> loadSeries(const std::string& path, const YAML::Node& where,
                                               const std::string& unit) {
    // A file is read once however many inputs use it. The entry found may be null, which stands
    // for a file that failed earlier.
    if (auto found = series_.find(path); found != series_.end()) return found->second;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
      error(where, unit,
            fmt::format("the time-series file '{}' {}", path,
                        fs::exists(path, ec) ? "is not a regular file" : "does not exist"),
            "correct the path (it is relative to the model file)");
      // Remembering the failure keeps a missing file used by a hundred inputs from giving a
      // hundred equal messages.
      series_[path] = nullptr;
      return nullptr;
    }
    try {
      auto series = std::make_shared<const TimeSeries>(TimeSeries::load(path));
      series_[path] = series;
      return series;
    } catch (const TimeSeriesError& e) {
      error(where, unit, e.what(), "correct the CSV file");
      series_[path] = nullptr;
      return nullptr;
    }
  }

  void checkSeriesTimes(const TimeSeries& series, int timeColumn, const YAML::Node& where,
                        const std::string& unit) {
    try {
      // requireRising reports through an exception, which is turned into a problem here. The
      // coverage check comes second because it makes sense only for times in order.
      series.requireRising(timeColumn);
    } catch (const TimeSeriesError& e) {
      error(where, unit, e.what(), "sort the rows by time and remove repeated times");
      return;
    }
    if (const auto problem = checkSeriesCoverage(series, timeColumn, model_.simulation)) {
      error(where, unit, problem->message, problem->fix);
    }
  }

  // --- the weather ---
  void readWeather(const YAML::Node& node) {
    if (!node.IsDefined() || node.IsNull()) return;
    // The settings are handed over, so readSimulation must have run. Problems, warnings and
    // notices go to separate lists: only the first stops the loading, the others travel with the
    // model.
    model_.weather = readWeatherSection(node, path_, model_.directory, model_.simulation, problems_,
                                        model_.warnings, model_.notices);
    // Set even when the section could not be read. It then tells weatherName that the null weather
    // is an error already reported, not a missing section.
    weatherGiven_ = true;
  }

  // `weather.NAME` reads the weather unless a unit is called weather (then refused once the
  // model has a weather section).
  bool isWeatherReference(const std::string& source) const {
    // With neither a weather section nor a unit of that name the answer is still true, so that
    // weatherName can advise adding the section instead of saying that a unit is missing. The
    // units' names must be known before this is asked.
    return source == "weather" && (weatherGiven_ || unitIndex("weather") < 0);
  }

  bool weatherName(const std::string& name, const YAML::Node& where, const std::string& unit,
                   const std::string& context, ExpressionName& resolved) {
    if (!weatherGiven_) {
      error(where, unit,
            fmt::format("{}: 'weather.{}': the model has no weather section", context, name),
            "add 'weather: {file: site.epw}' (docs/weather.md), or name a unit of the model");
      return false;
    }
    if (!model_.weather) return false;  // the section's own problem is reported
    // The index found counts columns of the weather series, and the time column is asked for per
    // column, since different columns may go with different times. Both are written only on
    // success.
    const int column = model_.weather->valueColumn(name);
    if (column < 0) {
      error(where, unit, fmt::format("{}: '{}' is not a weather column", context, name),
            fmt::format("use one of {}", WeatherSeries::names()));
      return false;
    }
    resolved.weatherColumn = column;
    resolved.weatherTimeColumn = model_.weather->timeColumnFor(column);
    return true;
  }

  // A model with weather records the outdoor air (dry bulb, humidity ratio, pressure) unless it
  // does already, so that its results and report show the state its units met.
  void recordWeather() {
    if (!model_.weather) return;
    for (const char* name : {"dry_bulb", "humidity_ratio", "pressure"}) {
      const std::string recorded = fmt::format("weather.{}", name);
      // Compares with the names the user recorded, which carry the same `weather.` prefix. A model
      // that records weather.dry_bulb itself gets just the other two added. For this reason the
      // user's outputs have to be read first.
      if (std::any_of(model_.records.begin(), model_.records.end(),
                      [&](const Record& r) { return r.name == recorded; })) {
        continue;
      }
      Record record;
      record.name = recorded;
      record.isExpression = true;
      record.expression = recorded;
      record.unitLabel = weatherUnitLabel(name);
      record.where = model_.weather->where;
      record.unitWhere = record.where;
      // Filled in directly instead of being compiled, as the expression is a single known name.
      // The output keeps unit -1, the mark of a name that is not a unit's output.
      ExpressionName column{recorded, {}};
      column.weatherColumn = model_.weather->valueColumn(name);
      column.weatherTimeColumn = model_.weather->timeColumnFor(column.weatherColumn);
      record.names.push_back(column);
      model_.records.push_back(std::move(record));
    }
  }

  static std::string weatherUnitLabel(const std::string& name) {
    const int column = weather::columnIndex(name);
    // The "-" stands for values without a known unit, as for a recorded expression that gives
    // none.
    return column < 0 ? "-" : weather::columnUnit(column);
  }

  void weatherInput(const std::string& name, const YAML::Node& where, const std::string& unit,
                    const std::string& label, InputSource& input) {
    // A weather column is fed to the unit as a time series, so the run needs no separate kind of
    // input for it. The scale stays at its default of 1.
    input.kind = InputSource::Kind::Series;
    ExpressionName resolved;
    if (!weatherName(name, where, unit, label, resolved)) return;
    input.series = model_.weather->series;
    input.valueColumn = resolved.weatherColumn;
    input.timeColumn = resolved.weatherTimeColumn;
  }

  // --- references and expressions ---
  // The first unit of the name, as Model::unitIndex gives it, without a search of the list.
  int unitIndex(const std::string& name) const {
    const auto found = unitIndex_.find(name);
    return found == unitIndex_.end() ? -1 : found->second;
  }

  // Turns a unit and output name into indices. On false either a message was added here or the
  // unit's unknown type was reported before, so callers stay silent. `forUnit` is the unit that
  // makes the reference, not the one it points to.
  bool resolveOutput(const std::string& unitName, const std::string& output,
                     const YAML::Node& where, const std::string& forUnit,
                     const std::string& context, OutputRef& ref) {
    const int index = unitIndex(unitName);
    if (index < 0) {
      error(where, forUnit,
            fmt::format("{}: there is no unit '{}' in the model", context, unitName),
            "use the name of a unit in the units list");
      return false;
    }
    const UnitModel& source = model_.units[static_cast<std::size_t>(index)];
    ref.unit = index;
    if (isDigits(output)) {
      // A number is limited by the largest count a unit may declare and is not compared with the
      // source's named outputs. It is therefore accepted for types without a descriptor, whose
      // outputs have numbers alone.
      if (!parseBoundedNumber(output, ref.output)) {
        error(where, forUnit,
              fmt::format("{}: output {} does not exist: outputs count from 1 to at most {}",
                          context, output, kMaxDeclaredCount),
              fmt::format("number the outputs from 1 (see 'vornax describe {}')", source.type));
        return false;
      }
      return true;
    }
    for (std::size_t i = 0; i < source.outputNames.size(); ++i) {
      if (source.outputNames[i].name == output) {
        ref.output = static_cast<int>(i) + 1;
        return true;
      }
    }
    if (!source.entry) return false;  // its type was unknown: reported already
    if (!source.descriptor) {
      error(where, forUnit,
            fmt::format("{}: unit '{}' is of {}, which has no descriptor, so its outputs have no "
                        "names",
                        context, unitName, typeText(source)),
            fmt::format("refer to the output by number, e.g. {}.1", unitName));
    } else {
      error(where, forUnit,
            fmt::format("{}: '{}' is not an output of unit '{}' ({})", context, output, unitName,
                        typeText(source)),
            fmt::format("use one of {}, or a number from 1", listNames(source.outputNames)));
    }
    return false;
  }

  SourcePosition inExpression(const YAML::Node& node, int position) const {
    SourcePosition where = at(node);
    // For an unquoted `2*tme` at column 14, the name at position 2 gives column 16. Quoted, it
    // gives 17, because the mark points to the quote, and yaml-cpp gives quoted scalars the tag
    // "!".
    if (where.line > 0 && position >= 0) {
      // Parsers may point one past the end; the quote of a quoted scalar comes first.
      const int length = node.IsScalar() ? static_cast<int>(node.Scalar().size()) : position;
      where.column += std::min(position, length) + (node.Tag() == "!" ? 1 : 0);
    }
    return where;
  }

  // Compiles an expression of `time` and unit outputs and resolves its names; false on a problem.
  bool compileExpression(const std::string& text, const YAML::Node& node, const std::string& unit,
                         const std::string& context, std::vector<ExpressionName>& names) {
    if (text.empty()) {
      error(node, unit, fmt::format("{}: the expression is empty", context),
            "write an expression such as '1000 + 500*sin(2*pi*time/24)'");
      return false;
    }
    try {
      // Parsed here for its checks and its names and then dropped. The model keeps the text and
      // the resolved names, so whoever runs it builds and binds an expression of its own.
      Expression expression(text);
      bool ok = true;
      for (const std::string& name : expression.names()) {
        ExpressionName resolved{name, {}};
        std::string source, output;
        if (name == "time") {
          names.push_back(resolved);
        } else if (splitReference(name, source, output) && isWeatherReference(source)) {
          if (weatherName(output, node, unit, context, resolved)) {
            names.push_back(resolved);
          } else {
            ok = false;
          }
        } else if (splitReference(name, source, output)) {
          if (resolveOutput(source, output, node, unit,
                            fmt::format("{}, expression '{}'", context, text), resolved.output)) {
            names.push_back(resolved);
          } else {
            ok = false;
          }
        } else {
          // Each unknown name is reported and the loop goes on, so an expression with two misspelt
          // names shows both in one pass.
          error(inExpression(node, static_cast<int>(text.find(name))), unit,
                fmt::format("{}: unknown name '{}' in the expression '{}'", context, name, text),
                "an expression may use 'time' (hours), 'pi', unit outputs written "
                "unit.output and the property functions such as h_pT(p, T) "
                "(docs/model-format.md)");
          ok = false;
        }
      }
      // An expression that uses a name cannot be evaluated yet, since nothing is bound to it. One
      // with no names at all, such as `2*pi`, is complete; pi is a constant and does not count as
      // a name.
      if (ok && expression.names().empty()) ok = evaluatesAtLoad(expression, node, unit, context);
      return ok;
    } catch (const ExpressionError& e) {
      // A more specific explanation of the failed parse takes precedence over the parser's own
      // message, and it points to the place that it found itself.
      if (const auto withUnit = findNumberWithUnit(text)) {
        error(inExpression(node, withUnit->position), unit,
              fmt::format("{}: expression '{}': {}", context, text, withUnit->message),
              withUnit->fix);
        return false;
      }
      error(inExpression(node, e.position), unit,
            fmt::format("{}: bad expression '{}': {}", context, text, e.what()),
            "correct the expression (operators + - * / ^, functions such as sin, exp, min, max, "
            "and the condition a < b ? x : y)");
      return false;
    }
  }

  // An expression of constants only (`h_pT(9000, 520)`) is worked out now, so that a state
  // outside a property function's range is reported at its place before any run.
  bool evaluatesAtLoad(Expression& expression, const YAML::Node& node, const std::string& unit,
                       const std::string& context) {
    try {
      // muParser finishes its compilation at the first evaluation, so errors that the constructor
      // did not see can also surface here and land in the catch below.
      const double value = expression.evaluate();
      if (!std::isfinite(value)) {
        // A constant is the same at every step: refused now rather than warned of in the run.
        error(node, unit,
              fmt::format("{}: the expression '{}' gives {}", context, expression.text(),
                          std::isnan(value) ? "not a number" : "an infinite value"),
              "correct the expression so that it gives a finite number");
        return false;
      }
      return true;
    } catch (const ExpressionError& e) {
      error(inExpression(node, e.position), unit,
            fmt::format("{}: the expression '{}': {}", context, expression.text(), e.what()),
            "give values inside the range, in kPa, °C, kJ/kg and kJ/(kg·K) (moist air: atm and "
            "percent)");
      return false;
    }
  }

  // --- outputs ---
  void readOutputs(const YAML::Node& node) {
    // Tells an empty `record:` from an absent one. The empty key counts as given and records
    // nothing by default; without the key, every unit is recorded in full.
    bool recordGiven = false;
    if (node.IsDefined() && !node.IsNull()) {
      if (!node.IsMap()) {
        error(node, "", "outputs is a map with record, file and log",
              "write 'outputs: {record: [valve1.outlet_pressure], file: results.csv}'");
        return;
      }
      checkKeys(node, {"record", "file", "log", "residual"}, "", "the outputs section");
      if (const YAML::Node residual = node["residual"]) {
        try {
          model_.recordResidual = residual.as<bool>();
        } catch (const YAML::Exception&) {
          error(residual, "", "residual is true or false",
                "write 'residual: true' to record each step's accepted residual");
        }
      }
      if (node["file"]) model_.resultsFile = absolutePath(node["file"].Scalar());
      if (node["log"]) model_.logFile = absolutePath(node["log"].Scalar());
      if (const YAML::Node record = node["record"]) {
        recordGiven = true;
        if (!record.IsSequence() && !record.IsNull()) {
          error(record, "", "record is a list of unit outputs and named expressions",
                "write 'record: [valve1.outlet_pressure, {name: dp, expression: ...}]'");
        } else if (record.IsSequence()) {
          for (const YAML::Node& item : record) readRecord(item);
        }
      }
    }
    if (!recordGiven) {
      for (std::size_t u = 0; u < model_.units.size(); ++u) {
        Record all;
        all.name = model_.units[u].name + ".*";
        // Output 0 stands for all outputs of the unit. The default entries are added for units
        // without a descriptor too, whose outputs have no names at this point.
        all.output = {static_cast<int>(u), 0};
        all.where = model_.units[u].where;
        model_.records.push_back(all);
      }
    }
  }

  void readRecord(const YAML::Node& item) {
    Record record;
    record.where = at(item);
    record.unitWhere = record.where;
    if (item.IsScalar()) {
      const std::string text = item.Scalar();
      std::string source, output;
      // Handled apart from splitReference, which refuses the star because it is no name character.
      // The length test makes sure that at least one character stands before the ".*".
      if (text.size() > 2 && text.ends_with(".*") && isUnitName(text.substr(0, text.size() - 2))) {
        const int unit = unitIndex(text.substr(0, text.size() - 2));
        if (unit < 0) {
          error(item, "",
                fmt::format("record: there is no unit '{}'", text.substr(0, text.size() - 2)),
                "use the name of a unit in the units list");
          return;
        }
        record.name = text;
        record.output = {unit, 0};  // every output, known after the first call
      } else if (splitReference(text, source, output) && isWeatherReference(source)) {
        record.name = text;
        record.isExpression = true;
        record.expression = text;
        if (!compileExpression(text, item, "", "record", record.names)) return;
        record.unitLabel = model_.weather ? weatherUnitLabel(output) : "-";
      } else if (splitReference(text, source, output)) {
        if (!resolveOutput(source, output, item, "", "record", record.output)) return;
        // Replaces the name as written by the one from the descriptor. `valve.1` and
        // `valve.outlet_pressure` then come out alike when they are the same output, and the
        // search for duplicates below finds them.
        record.name = model_.outputName(record.output);
      } else {
        error(item, "", fmt::format("record: '{}' is neither unit.output nor unit.*", text),
              "record an expression as {name: ..., expression: ...}");
        return;
      }
    } else if (item.IsMap() && item["output"]) {
      if (!readOutputRecord(item, record)) return;
    } else if (item.IsMap()) {
      checkKeys(item, {"name", "expression", "unit", "computed_in"}, "", "a recorded expression");
      if (!item["name"] || !item["expression"]) {
        error(item, "", "a recorded expression needs a name and an expression",
              "write {name: net_power, expression: 'turbine.power - pump.power', unit: PW1}");
        return;
      }
      record.name = item["name"].Scalar();
      // Names of expressions follow the rule for units and so hold no dot. They cannot collide
      // with `unit.output` names, and statisticSource can tell the two kinds apart by the dot
      // alone.
      if (!isUnitName(record.name)) {
        error(item["name"], "",
              fmt::format("the name '{}' must start with a letter and hold only letters, digits "
                          "and '_'",
                          record.name),
              "rename it");
        return;
      }
      record.isExpression = true;
      record.expression = item["expression"].Scalar();
      // Read before the expression is compiled, so that a wrong unit and a wrong expression in one
      // record are both reported.
      readRecordUnits(item, record);
      if (!compileExpression(record.expression, item["expression"], "",
                             fmt::format("recorded value '{}'", record.name), record.names)) {
        return;
      }
    } else {
      error(item, "",
            "a recorded value is unit.output, unit.*, {output:, unit:} or {name:, expression:}",
            "see docs/model-format.md");
      return;
    }
    for (const Record& earlier : model_.records) {
      if (earlier.name == record.name) {
        error(item, "", fmt::format("'{}' is recorded twice", record.name), "record it once");
        return;
      }
    }
    model_.records.push_back(std::move(record));
  }

  // {output: turbine.power, unit: MW}: a unit output shown in a unit of its own.
  bool readOutputRecord(const YAML::Node& item, Record& record) {
    checkKeys(item, {"output", "unit"}, "", "a recorded output");
    const YAML::Node output = item["output"];
    const std::string text = output.IsScalar() ? output.Scalar() : "";
    std::string source, name;
    if (!splitReference(text, source, name)) {
      error(output, "", fmt::format("record: '{}' is not unit.output", text),
            "write {output: turbine.power, unit: MW}");
      return false;
    }
    // Only outputs of units are taken in this form. Its values come with the unit of the output's
    // code, so `unit:` says what to show them in and needs no `computed_in` beside it.
    if (!resolveOutput(source, name, output, "", "record", record.output)) return false;
    record.name = model_.outputName(record.output);
    if (const YAML::Node unit = item["unit"]) {
      refuseControlCharacters(unit, "unit:");
      record.displayUnit = unit.Scalar();
      record.unitWhere = at(unit);
    }
    return true;
  }

  // A recorded expression's `unit:` is the unit of its values, unless `computed_in:` gives that;
  // `unit:` is then the unit to show them in.
  void readRecordUnits(const YAML::Node& item, Record& record) {
    const YAML::Node unit = item["unit"];
    const YAML::Node computedIn = item["computed_in"];
    record.unitWhere = at(unit ? unit : item);
    refuseControlCharacters(unit, "unit:");
    refuseControlCharacters(computedIn, "computed_in:");
    // With `computed_in: kJ/h` and `unit: MW` the values are in kJ/h and shown in MW. With `unit:
    // MW` alone they are taken to be in MW already and nothing is converted.
    if (computedIn) {
      record.unitLabel = computedIn.Scalar();
      if (unit) record.displayUnit = unit.Scalar();
      if (!chooseDisplayUnit(record.unitLabel, "").unit->convertible) {
        error(computedIn, "",
              fmt::format("computed_in: '{}' is neither a unit code nor a unit vornax converts",
                          record.unitLabel),
              "give a unit code such as PW1 or a unit such as kJ/h (see docs/units.md)");
        return;
      }
    } else {
      record.unitLabel = unit ? unit.Scalar() : "-";
    }
    // Checks the pair at load, so a unit that cannot be converted is reported at its place and not
    // after a run. The record is kept despite the problem, which lets its expression be checked as
    // well.
    const UnitChoice choice = chooseDisplayUnit(record.unitLabel, record.displayUnit);
    if (!choice.unit) {
      error(record.unitWhere, "",
            fmt::format("recorded value '{}': {}", record.name, choice.message), choice.fix);
    }
  }

  // --- summary ---
  void readSummary(const YAML::Node& node) {
    if (!node.IsDefined() || node.IsNull()) return;
    if (node.IsMap()) {
      for (auto it = node.begin(); it != node.end(); ++it) {
        // The short form `name: expression` has no room for a unit, so the label is empty. Both
        // forms end in readSummaryItem and obey the same rules.
        readSummaryItem(it->first.Scalar(), it->second, "", it->first);
      }
      return;
    }
    if (!node.IsSequence()) {
      error(node, "", "summary is a list of named expressions",
            "write 'summary: [{name: efficiency, expression: ...}]'");
      return;
    }
    for (const YAML::Node& item : node) {
      if (!item.IsMap() || !item["name"] || !item["expression"]) {
        error(item, "", "a summary item needs a name and an expression",
              "write {name: efficiency, expression: 'integral(a.power) / integral(b.heat)'}");
        continue;
      }
      checkKeys(item, {"name", "expression", "unit", "computed_in"}, "", "a summary item");
      refuseControlCharacters(item["unit"], "unit:");
      refuseControlCharacters(item["computed_in"], "computed_in:");
      readSummaryItem(item["name"].Scalar(), item["expression"],
                      item["unit"] ? item["unit"].Scalar() : "", item["name"]);
      // readSummaryItem adds nothing when it finds a problem, so the last item may belong to an
      // earlier entry. Comparing the names keeps the unit's place and computed_in from going to
      // the wrong item in that case.
      if (!model_.summary.empty() && model_.summary.back().name == item["name"].Scalar()) {
        SummaryItem& added = model_.summary.back();
        if (item["unit"]) added.unitWhere = at(item["unit"]);
        if (item["computed_in"]) added.computedIn = item["computed_in"].Scalar();
      }
    }
  }

  // Splits an item into statistics and an expression over them: `integral(a.power) /
  // integral(b.heat)` becomes `_stat0 / _stat1` with two Statistic entries. After the run only the
  // statistics are needed, not the recorded series in the expression itself.
  void readSummaryItem(const std::string& name, const YAML::Node& expressionNode,
                       const std::string& unitLabel, const YAML::Node& nameNode) {
    refuseControlCharacters(nameNode, "the summary name");
    SummaryItem item;
    item.name = name;
    item.unitLabel = unitLabel;
    item.where = at(nameNode);
    item.unitWhere = item.where;
    item.expression = expressionNode.IsScalar() ? expressionNode.Scalar() : "";
    const std::string context = fmt::format("summary '{}'", name);
    // Done before any statistic is looked at, because resolving one may add a record to the model,
    // which a refused item should not do.
    for (const SummaryItem& earlier : model_.summary) {
      if (earlier.name == name) {
        error(nameNode, "", fmt::format("{} is given twice", context), "keep one of them");
        return;
      }
    }
    // Replace each statistic call by a variable of its own.
    std::string compiled;
    std::size_t copied = 0;
    bool ok = true;
    StatisticCall call;
    while (findStatistic(item.expression, copied, call)) {
      SummaryItem::Statistic statistic;
      statistic.function = call.function;
      statistic.variable = fmt::format("_stat{}", item.statistics.size());
      // A failure does not end the loop. The remaining calls are still replaced and checked, so
      // several wrong arguments in one expression are reported together.
      if (!statisticSource(call.argument, expressionNode, context, statistic)) ok = false;
      // Copies the text between the previous call and this one and then the variable in place of
      // the call. `copied` moves past the closing parenthesis, which also makes the next search
      // start there.
      compiled += item.expression.substr(copied, call.begin - copied);
      compiled += statistic.variable;
      copied = call.end;
      item.statistics.push_back(statistic);
    }
    compiled += item.expression.substr(copied);
    item.compiled = compiled;
    // With an unresolved statistic the problem is known, and compiling the rest could only add
    // messages that follow from it.
    if (!ok) return;
    try {
      Expression expression(compiled);
      for (const std::string& used : expression.names()) {
        // The `_stat` names are those made above. A unit or recorded expression cannot bear such a
        // name, since theirs begin with a letter. What is left is a plain `a.power`, which has a
        // value per step and none for the run.
        if (used == "duration" || used.starts_with("_stat")) continue;
        error(expressionNode, "",
              fmt::format("{}: '{}' must be taken through a statistic", context, used),
              fmt::format("write mean({0}), integral({0}), min({0}), max({0}), first({0}) or "
                          "last({0}); 'duration' is the length of the run in hours",
                          used));
        ok = false;
      }
    } catch (const ExpressionError& e) {
      // The message quotes the expression as written, and the place is that of the whole
      // expression: the parser's position counts in the compiled text, which is shorter or longer
      // once a call has been replaced.
      error(expressionNode, "",
            fmt::format("{}: bad expression '{}': {}", context, item.expression, e.what()),
            "correct the expression");
      ok = false;
    }
    if (ok && item.statistics.empty()) ok = constantSummaryIsFinite(item, expressionNode, context);
    if (ok) model_.summary.push_back(std::move(item));
  }

  // A summary of no statistic is a constant of the run's length at most.
  bool constantSummaryIsFinite(const SummaryItem& item, const YAML::Node& node,
                               const std::string& context) {
    Expression expression(item.compiled);
    // Binding is harmless when the expression does not use the name, so `3*4` and `100/duration`
    // take the same path. A run of length 0 makes the second infinite, and it is refused here.
    double duration = model_.simulation.stop_h - model_.simulation.start_h;
    expression.bind("duration", &duration);
    return evaluatesAtLoad(expression, node, "", context);
  }

  // A statistic's argument: a unit output (recorded automatically when not listed) or the name of
  // a recorded expression.
  bool statisticSource(const std::string& argument, const YAML::Node& where,
                       const std::string& context, SummaryItem::Statistic& statistic) {
    // The dot decides: `a.power` is looked up as an output, a name without a dot among the
    // recorded expressions. The latter must be listed under outputs, while an output is recorded
    // when needed.
    std::string source, output;
    if (splitReference(argument, source, output)) {
      OutputRef ref;
      if (!resolveOutput(source, output, where, "", context, ref)) return false;
      statistic.record = recordOf(ref);
      return true;
    }
    for (std::size_t i = 0; i < model_.records.size(); ++i) {
      if (model_.records[i].isExpression && model_.records[i].name == argument) {
        // Kept as an index into the records, so from here on records may be appended but neither
        // removed nor reordered.
        statistic.record = static_cast<int>(i);
        return true;
      }
    }
    error(
        where, "",
        fmt::format("{}: '{}' is neither unit.output nor a recorded expression", context, argument),
        "write unit.output, or record the expression under outputs: record");
    return false;
  }

  // Returns the record of an output and adds one when there is none, so two statistics of the same
  // output share a record. An added record appears with the others at the place of its unit, as no
  // line of the file lists it.
  int recordOf(const OutputRef& ref) {
    for (std::size_t i = 0; i < model_.records.size(); ++i) {
      const Record& r = model_.records[i];
      // A `unit.*` record has output 0 and so does not match a numbered output. A statistic of an
      // output covered by it alone gets a record of its own, with an index that is known before
      // the first call.
      if (!r.isExpression && r.output == ref) return static_cast<int>(i);
    }
    Record added;
    added.output = ref;
    added.name = model_.outputName(ref);
    added.where = model_.units[static_cast<std::size_t>(ref.unit)].where;
    model_.records.push_back(added);
    return static_cast<int>(model_.records.size()) - 1;
  }

  std::string path_;
  // A reference, so the source has to outlive the loader. It is asked for entry points,
  // descriptors and streams while the units are read.
  const ComponentSource& components_;
  Model model_;
  std::unordered_map<std::string, int> unitIndex_;  // unit names to their place in model_.units
  // Keyed by the parameters' values: -0 and 0 name the same ports (counts and unit codes read
  // parameters as numbers).
  std::map<std::pair<const VornaxDescriptor*, std::vector<double>>, ExpandedPorts> expandedPorts_;
  // In the order of reading, not of lines in the file: problems in inputs come after those in the
  // heads of all units.
  std::vector<Problem> problems_;
  // By absolute, normalised path. A null entry is a file that could not be read and has been
  // reported.
  std::map<std::string, std::shared_ptr<const TimeSeries>> series_;
  // Whether the file has a weather section, even a faulty one; model_.weather alone cannot tell a
  // missing section from one that failed.
  bool weatherGiven_ = false;
};

}  // namespace

Model parseModel(const std::string& text, const std::string& path,
                 const ComponentSource& components) {
  // A fresh loader for each text, as load() gives its model away. The path need not exist, since
  // it serves only for messages and as the start of relative paths.
  return Loader(path, components).load(text);
}

Model loadModel(const std::string& path, const ComponentSource& components) {
  std::error_code ec;
  // Tested before opening because opening a pipe can block and some systems open a folder as if it
  // were a file.
  const bool regular = fs::is_regular_file(path, ec);
  std::ifstream in;
  if (regular) in.open(path);
  if (!in.is_open() || !in) {
    std::vector<Problem> problems(1);
    problems[0].where.file = path;
    // A path that does not exist and a regular file that would not open share the first message.
    // The second is for something that exists but is of another kind.
    problems[0].message = regular || !fs::exists(path, ec)
                              ? "cannot read the model file"
                              : "the model path is not a regular file (a folder, a device or a "
                                "pipe), so it cannot be read as a model";
    problems[0].fix = "check the path";
    throw ModelError(std::move(problems));
  }
  std::ostringstream text;
  // Reads the whole file at once. An empty file inserts nothing and gives an empty text, which
  // load() then refuses because it is not a map.
  text << in.rdbuf();
  return parseModel(text.str(), path, components);
}

Model loadModel(const std::string& path, const ComponentLibrary& library) {
  // The adapter lives only until the call returns, while the model goes on holding the entry
  // points, descriptors and stream lists obtained through it. These must therefore belong to
  // something that lasts longer than the adapter.
  return loadModel(path, LibraryComponents(library));
}

}  // namespace vornax::sim
