/*
 * Turns one input's value and its InputSource into a phrase for a log entry that tells where the
 * number came from. describeInputValue picks the input by number and formats the value with its
 * unit, then sourceOf adds a clause chosen by the kind of source, and place ends that clause with
 * file and line. The model is only read.
 */
#include "kernel/sim/input_context.h"

#include <fmt/format.h>

#include "kernel/sim/display_units.h"
#include "kernel/sim/results.h"

namespace vornax::sim {

namespace {
std::string place(const SourcePosition& where) {
  if (where.line <= 0) return where.file;
  return fmt::format("{}:{}", where.file, where.line);
}

std::string sourceOf(const Model& model, const InputSource& in) {
  switch (in.kind) {
    case InputSource::Kind::Constant:
      return fmt::format("the constant given at {}", place(in.where));
    case InputSource::Kind::Connection:
      return fmt::format("connected to {} at {}", model.outputName(in.from), place(in.where));
    case InputSource::Kind::Expression:
      return fmt::format("computed by the expression '{}' at {}", in.expression, place(in.where));
    case InputSource::Kind::Series: {
      std::string text = fmt::format(
          "read from the time series '{}', column '{}'", in.series ? in.series->name() : "?",
          in.series ? in.series->columnNames()[static_cast<std::size_t>(in.valueColumn)] : "?");
      if (in.scale != 1.0) text += fmt::format(", times {}", formatNumber(in.scale));
      return text + fmt::format(", given at {}", place(in.where));
    }
  }
  return "";
}
}  // namespace

std::string describeInputValue(const Model& model, const UnitModel& unit, int number, double value,
                               const std::string& code) {
  // For number 0 the index wraps to a huge value, so number < 1 is tested before it is used. A
  // stored number of 0 marks a slot the model file did not fill.
  const auto index = static_cast<std::size_t>(number - 1);
  if (number < 1 || index >= unit.inputs.size() || unit.inputs[index].number == 0) return "";
  const std::string shown = unitOfCode(code);
  return fmt::format("input {} was {}{}, {}", number, formatNumber(value),
                     shown == "-" ? "" : " " + shown, sourceOf(model, unit.inputs[index]));
}

}  // namespace vornax::sim
