// The plant as a diagram: one node per unit, shaped and coloured by its component's family, one
// edge per stream from the unit it leaves to the unit it enters (or from and to the plant's
// boundary), labelled with the stream's values at one hour in the units a person reads. Without
// values the diagram shows the topology. Connections that carry no stream (control signals, a back
// pressure passed upstream) are thin dotted lines. The text is Graphviz DOT; graphviz_render.h
// lays it out.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kernel/sim/model.h"
#include "kernel/sim/streams.h"

namespace vornax::views {

// The four slot values of a stream at the chosen hour, in the units of their codes (NaN where a
// slot has no value).
using StreamValues = std::array<double, VORNAX_STREAM_SLOTS>;

struct DiagramContent {
  std::string title;                                // above the diagram; "" for none
  std::vector<std::optional<StreamValues>> values;  // per stream; empty: the topology only
};

std::string plantDot(const sim::Model& model, const std::vector<sim::PlantStream>& streams,
                     const DiagramContent& content);

// The label of a stream's values, e.g. "520 °C  9 MPa\n3438 kJ/kg  121 t/h"; units chosen as the
// model's display units where it records the variable with one, else by the value's size.
std::string streamLabel(const sim::Model& model, const sim::PlantStream& stream,
                        const StreamValues& values);

// The values of every stream at step `step` of a run's stream record.
std::vector<std::optional<StreamValues>> valuesAtStep(const sim::StreamRecord& record,
                                                      std::size_t step);

}  // namespace vornax::views
