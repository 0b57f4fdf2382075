// The size limits of a model file (see model_size.h).
#include "kernel/sim/model_size.h"

#include <fmt/format.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sim/model.h"

namespace vornax::sim {
namespace {

// An upper bound of the number of values in the text. Each value after the first follows a comma,
// a colon, a question mark (of a key), a dash, an opening bracket or a line break; a colon, a
// question mark, an opening brace and a comma (in a flow map, where a key may come without a
// colon) may each bring two, a key and its value. Quotes and comments are not told apart, which
// only raises the bound.
long separatorBound(const std::string& text) {
  long bound = 1;
  for (const char c : text) {
    switch (c) {
      case ':':
      case '?':
      case ',':
      case '{':
        bound += 2;
        break;
      case '-':
      case '[':
      case '\n':
        bound += 1;
        break;
      default:
        break;
    }
  }
  return bound;
}

// Where the text is refused, and why.
struct TooLarge {
  YAML::Mark mark;
  std::string message;
  std::string fix;
};

// Counts the values as the parser reports them and the entries of every open list and map.
class SizeCounter : public YAML::EventHandler {
 public:
  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t) override { value(mark, nullptr); }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t) override { value(mark, nullptr); }
  void OnScalar(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                const std::string& text) override {
    value(mark, &text);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {
    open(mark, false);
  }
  void OnSequenceEnd() override { open_.pop_back(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&, YAML::anchor_t,
                  YAML::EmitterStyle::value) override {
    open(mark, true);
  }
  void OnMapEnd() override { open_.pop_back(); }

 private:
  struct Container {
    YAML::Mark mark;
    bool map;
    bool unitList;  // the list of units, which may be longer than any other
    long entries = 0;
  };

  // One value; `text` is that of a scalar (for the keys of the top-level map).
  void value(const YAML::Mark& mark, const std::string* text) {
    if (++values_ > kMaxModelValues) {
      throw TooLarge{mark,
                     fmt::format("the model holds more than {} values (lists, maps, numbers and "
                                 "texts) by here, more than can be read into memory",
                                 kMaxModelValues),
                     "split the plant into smaller models"};
    }
    if (open_.empty()) return;
    Container& parent = open_.back();
    ++parent.entries;
    const long entries = parent.map ? (parent.entries + 1) / 2 : parent.entries;
    if (!parent.unitList && entries > kMaxDeclaredCount) {
      throw TooLarge{parent.mark,
                     fmt::format("this {} holds more than {} entries, more than a unit may declare "
                                 "parameters, inputs or outputs",
                                 parent.map ? "map" : "list", kMaxDeclaredCount),
                     "shorten the list"};
    }
    const bool keyOfTheModel = open_.size() == 1 && parent.map && parent.entries % 2 == 1;
    if (keyOfTheModel) lastModelKey_ = text ? *text : "";
  }

  void open(const YAML::Mark& mark, bool map) {
    value(mark, nullptr);
    const bool unitList = !map && open_.size() == 1 && open_.back().map &&
                          open_.back().entries % 2 == 0 && lastModelKey_ == "units";
    open_.push_back({mark, map, unitList});
  }

  long values_ = 0;
  std::vector<Container> open_;
  std::string lastModelKey_;
};

}  // namespace

void checkModelSize(const std::string& text, const std::string& path) {
  if (separatorBound(text) <= kMaxModelValues) return;
  std::istringstream in(text);
  try {
    YAML::Parser parser(in);
    SizeCounter counter;
    while (parser.HandleNextDocument(counter)) {
    }
  } catch (const TooLarge& refused) {
    Problem problem;
    problem.where = {path, refused.mark.line + 1, refused.mark.column + 1};
    problem.message = refused.message;
    problem.fix = refused.fix;
    throw ModelError({problem});
  } catch (const YAML::Exception&) {
    // The loader reports the syntax with its position.
  }
}

}  // namespace vornax::sim
