// The plant diagram's DOT text: units as nodes by family, streams as labelled edges.
#include "views/plant_diagram.h"

#include <fmt/format.h>

#include <cmath>
#include <set>
#include <utility>

#include "kernel/sim/display_units.h"

namespace vornax::views {

namespace {

using sim::PlantStream;
using sim::StreamKind;

// Holds bare pointers to string literals, so the table can be constexpr and a copy returned by
// value stays valid for the life of the process.
struct FamilyStyle {
  const char* family;
  const char* shape;
  const char* fill;
};

// A shape per family that recalls the equipment's symbol, and a pale fill to tell them apart.
constexpr FamilyStyle kFamilyStyles[] = {
    {"distribution", "box", "#e3eefa"},
    {"turbines", "trapezium", "#fde0cc"},
    {"steam_generation", "box3d", "#f9d0d0"},
    {"heat_exchangers", "ellipse", "#fff1b0"},
    {"liquid", "octagon", "#d3f0ee"},
    {"absorption_chillers", "component", "#ddd5f3"},
    {"prime_movers", "hexagon", "#d8ebd0"},
    {"compressors", "invtrapezium", "#e4e4e4"},
    {"air_treatment", "parallelogram", "#d2eedb"},
};

// Searches the table in order. A unit with no descriptor, no family or a family not listed falls
// through to a plain white box, so a new family still draws before it has a row.
FamilyStyle styleOf(const sim::UnitModel& unit) {
  const std::string family =
      unit.descriptor && unit.descriptor->family ? unit.descriptor->family : "";
  for (const FamilyStyle& style : kFamilyStyles) {
    if (family == style.family) return style;
  }
  return {"", "box", "#ffffff"};
}

// `color` serves both the line and its label text in plantDot; `width` becomes the edge's
// penwidth.
struct EdgeStyle {
  const char* color;
  const char* style;
  double width;
};

EdgeStyle edgeStyleOf(StreamKind kind) {
  switch (kind) {
    case StreamKind::WaterSteam:
      return {"#1f5fa8", "solid", 1.6};
    case StreamKind::MoistAir:
      return {"#2e8b57", "solid", 1.4};
    case StreamKind::Liquid:
      return {"#179c9c", "solid", 1.4};
    case StreamKind::Power:
      return {"#c0392b", "bold", 2.0};
    case StreamKind::Heat:
      return {"#e67e22", "dashed", 1.4};
    case StreamKind::Fuel:
      return {"#7f4f24", "bold", 2.0};
  }
  // Reached only by a kind that no case names; it is then drawn as a thin black line.
  return {"#000000", "solid", 1.0};
}

// Builds a DOT quoted string. Quotes and backslashes get a backslash in front, so a name can
// neither end the string early nor form a Graphviz escape; a real newline becomes backslash-n,
// which Graphviz shows as a line break. The two-line text of streamLabel depends on that.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Three or four significant figures, no exponent for the sizes a plant has.
std::string brief(double value) {
  const double size = std::fabs(value);
  // Zero is caught here because it would otherwise fall through to the exponent form. Examples of
  // the four branches: 520.4 gives 520, 12.34 gives 12.3, 0.0123 stays 0.0123 and 0.00123 gives
  // 1.23e-03.
  if (size >= 100.0 || size == 0.0) return fmt::format("{:.0f}", value);
  if (size >= 10.0) return fmt::format("{:.1f}", value);
  if (size >= 0.01) return fmt::format("{:.3g}", value);
  return fmt::format("{:.2e}", value);
}

// The output a slot shows, directly or through the connection that feeds an input.
std::optional<sim::OutputRef> outputOfSlot(const sim::Model& model, const PlantStream& stream,
                                           const sim::StreamSlot& slot) {
  // Slot indices count from 0 and output references from 1, so index 0 means output 1.
  if (slot.from == VORNAX_SLOT_OUTPUT) return sim::OutputRef{stream.unit, slot.index + 1};
  if (slot.from != VORNAX_SLOT_INPUT) return std::nullopt;
  const auto& inputs = model.units[static_cast<std::size_t>(stream.unit)].inputs;
  // The cast turns a negative index into a huge one, so the single bound check below rejects both
  // ends.
  const auto at = static_cast<std::size_t>(slot.index);
  if (at >= inputs.size() || inputs[at].kind != sim::InputSource::Kind::Connection) {
    return std::nullopt;
  }
  return inputs[at].from;
}

// The unit the model shows a variable in, where it records it with one; else one that suits the
// value's size.
std::string unitFor(const sim::Model& model, const PlantStream& stream, const sim::StreamSlot& slot,
                    double value) {
  if (const auto ref = outputOfSlot(model, stream, slot)) {
    // The first plain record of this output that names a display unit wins; expression records are
    // passed over.
    for (const sim::Record& r : model.records) {
      if (!r.isExpression && r.output == *ref && !r.displayUnit.empty()) return r.displayUnit;
    }
  }
  // The thresholds apply to the value in its code's own unit, before conversion, and to its
  // magnitude, so a negative flow gets the same unit as a positive one. Under MF1, 121000 selects
  // t/h and 800 selects kg/h.
  const double size = std::fabs(value);
  if (slot.unit == "PR2") return size >= 1000.0 ? "MPa" : "kPa";
  if (slot.unit == "MF1") return size >= 1000.0 ? "t/h" : "kg/h";
  if (slot.unit == "PW1") return size >= 3.6e6 ? "MW" : "kW";
  return "";
}

std::string shown(const sim::Model& model, const PlantStream& stream, int k, double value) {
  const sim::StreamSlot& slot = stream.slots[static_cast<std::size_t>(k)];
  // Both DM1 cases bypass the display units. This one must come first, since the next takes DM1
  // for every other kind; a moist air value of 0.0085 reads 8.5 g/kg.
  if (slot.unit == "DM1" && stream.kind == StreamKind::MoistAir) {
    return fmt::format("{} g/kg", brief(value * 1000.0));
  }
  if (slot.unit == "DM1") return fmt::format("c_p {}", brief(value));
  const sim::UnitChoice choice =
      sim::chooseDisplayUnit(slot.unit, unitFor(model, stream, slot, value));
  if (!choice.unit) return fmt::format("{} {}", brief(value), sim::unitOfCode(slot.unit));
  // Converts before rounding, so brief picks its digits from the size the reader sees.
  return fmt::format("{} {}", brief(choice.unit->conversion(value)), choice.unit->unit);
}

// Text inside a Graphviz HTML-like label: a unit's name is the model's to choose.
std::string htmlEscaped(const std::string& text) {
  std::string out;
  // Works in one pass over the input, so the ampersand of an entity just written is not escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The outer angle brackets make this an HTML-like label, so the result must go into the DOT text
// without quotes. Only the unit's name is escaped; the family goes in with its underscores turned
// into spaces.
std::string nodeLabel(const sim::UnitModel& unit) {
  const std::string family =
      unit.descriptor && unit.descriptor->family ? unit.descriptor->family : "";
  std::string readable = family;
  for (char& c : readable) {
    if (c == '_') c = ' ';
  }
  return fmt::format("<<b>{}</b><br/><font point-size=\"9\">type {}{}{}</font>>",
                     htmlEscaped(unit.name), unit.type, readable.empty() ? "" : " · ", readable);
}

// Heat given to or taken from the surroundings belongs to the account, not to the picture.
bool drawn(const PlantStream& s) {
  // All three conditions must hold to hide a stream: heat between two units, or heat with a value
  // source in slot 1, is still drawn.
  return !(s.kind == StreamKind::Heat && !s.slots[1].present() && s.boundary());
}

// Finds the links from the units' inputs rather than from the streams. The set reduces several
// connections between the same two units to one line and fixes the order of the output.
void addSignalEdges(const sim::Model& model, const std::set<std::pair<int, int>>& streamPairs,
                    std::string& dot) {
  std::set<std::pair<int, int>> signals;
  for (int b = 0; b < static_cast<int>(model.units.size()); ++b) {
    for (const sim::InputSource& in : model.units[static_cast<std::size_t>(b)].inputs) {
      // An expression can name outputs of several units, and each of them becomes a possible
      // source.
      std::vector<int> from;
      if (in.kind == sim::InputSource::Kind::Connection) from.push_back(in.from.unit);
      if (in.kind == sim::InputSource::Kind::Expression) {
        for (const sim::ExpressionName& n : in.names) from.push_back(n.output.unit);
      }
      for (int a : from) {
        // Pairs are directed: a stream from a to b suppresses the dotted line from a to b, but a
        // signal going back from b to a is still drawn.
        if (a >= 0 && a != b && !streamPairs.count({a, b})) signals.insert({a, b});
      }
    }
  }
  // With constraint=false these edges do not affect the ranks, so a feedback signal cannot
  // rearrange the flow layout.
  for (const auto& [a, b] : signals) {
    dot += fmt::format(
        "  u{} -> u{} [style=dotted, color=\"#9a9a9a\", arrowsize=0.5, constraint=false];\n", a, b);
  }
}

}  // namespace

std::string streamLabel(const sim::Model& model, const PlantStream& stream,
                        const StreamValues& values) {
  std::vector<std::string> parts;
  for (int k = 0; k < VORNAX_STREAM_SLOTS; ++k) {
    const sim::StreamSlot& slot = stream.slots[static_cast<std::size_t>(k)];
    if (!slot.present() || std::isnan(values[static_cast<std::size_t>(k)])) continue;
    // The boundary temperature of heat and the specific heat of a liquid are not news.
    if ((stream.kind == StreamKind::Heat && k == 1) ||
        (stream.kind == StreamKind::Liquid && k == 2))
      continue;
    parts.push_back(shown(model, stream, k, values[static_cast<std::size_t>(k)]));
  }
  // Joins the parts two to a line: part 1 follows two spaces, part 2 a newline, part 3 two spaces.
  // Counting parts rather than slots closes the gap a skipped slot leaves. With no parts the label
  // is empty and plantDot omits it.
  std::string label;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    label += (i == 0 ? "" : (i % 2 == 0 ? "\n" : "  ")) + parts[i];
  }
  return label;
}

std::vector<std::optional<StreamValues>> valuesAtStep(const sim::StreamRecord& record,
                                                      std::size_t step) {
  std::vector<std::optional<StreamValues>> values(record.streams.size());
  // A step past the end leaves every entry empty, though still one per stream, so the diagram
  // falls back to the topology.
  if (step >= record.times.size()) return values;
  for (std::size_t i = 0; i < record.streams.size(); ++i) {
    StreamValues v{};
    for (int k = 0; k < VORNAX_STREAM_SLOTS; ++k) {
      v[static_cast<std::size_t>(k)] = record.at(step, i, k);
    }
    values[i] = v;
  }
  return values;
}

// Writes nodes first, then stream edges, then signal edges. A node's id is the unit's position in
// `model.units`, so the unit numbers in streams and inputs must be indices into that list.
std::string plantDot(const sim::Model& model, const std::vector<PlantStream>& streams,
                     const DiagramContent& content) {
  std::string dot =
      "digraph plant {\n"
      "  graph [rankdir=TB, nodesep=0.45, ranksep=0.7, splines=true, fontname=\"Helvetica\", "
      "fontsize=14, labelloc=t, pad=0.3, bgcolor=\"white\"";
  if (!content.title.empty()) dot += ", label=" + quoted(content.title);
  dot +=
      "];\n"
      "  node [fontname=\"Helvetica\", fontsize=11, style=filled, color=\"#555555\", "
      "margin=\"0.15,0.06\"];\n"
      "  edge [fontname=\"Helvetica\", fontsize=8.5, arrowsize=0.7];\n";
  for (std::size_t u = 0; u < model.units.size(); ++u) {
    const FamilyStyle style = styleOf(model.units[u]);
    dot += fmt::format("  u{} [label={}, shape={}, fillcolor=\"{}\"];\n", u,
                       nodeLabel(model.units[u]), style.shape, style.fill);
  }
  std::set<std::pair<int, int>> streamPairs;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const PlantStream& s = streams[i];
    if (!drawn(s) || (!s.inlet && !s.boundary())) continue;  // an outlet is drawn at its inlet
    std::string tail, head;
    // `feed` is the index of the supplying stream in `streams`, not a unit number; the unit of
    // that stream is the edge's tail.
    if (s.inlet && s.feed >= 0) {
      const int feeder = streams[static_cast<std::size_t>(s.feed)].unit;
      tail = fmt::format("u{}", feeder);
      streamPairs.insert({feeder, s.unit});
    } else {
      // Named after the stream's index, so two boundary streams with the same name keep separate
      // end points. Stream 4 of unit 2 gives b4 -> u2 as an inlet and u2 -> b4 as an outlet.
      const std::string boundary = fmt::format("b{}", i);
      dot += fmt::format(
          "  {} [label={}, shape=plaintext, style=\"\", fontsize=9, fontcolor=\"#555555\"];\n",
          boundary, quoted(s.name));
      tail = s.inlet ? boundary : fmt::format("u{}", s.unit);
      head = s.inlet ? "" : boundary;
    }
    // An empty head means the edge enters the stream's own unit, which holds for every inlet, fed
    // or from the boundary.
    if (head.empty()) head = fmt::format("u{}", s.unit);
    const EdgeStyle style = edgeStyleOf(s.kind);
    std::string label;
    // Values are matched to streams by position, so `content.values` must follow the order of
    // `streams`; a shorter list or an empty entry leaves the edge unlabelled.
    if (i < content.values.size() && content.values[i]) {
      label = streamLabel(model, s, *content.values[i]);
    }
    dot += fmt::format("  {} -> {} [color=\"{}\", fontcolor=\"{}\", style={}, penwidth={}{}];\n",
                       tail, head, style.color, style.color, style.style, style.width,
                       label.empty() ? "" : ", label=" + quoted(label));
  }
  // Must follow the stream loop, which fills `streamPairs`; run earlier, it would add dotted lines
  // beside stream edges.
  addSignalEdges(model, streamPairs, dot);
  return dot + "}\n";
}

}  // namespace vornax::views
