// What a run keeps of its streams and its exergy account, for Python, and the plant diagram of a
// model rendered by Graphviz.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>

#include "python/src/bindings.h"
#include "views/graphviz_render.h"
#include "views/plant_diagram.h"

namespace py = pybind11;

namespace vornax::python {

namespace {

// A slot that comes from none of the three sources gets an empty string, which is how Python can
// tell it is unused.
const char* slotSourceName(int from) {
  switch (from) {
    case VORNAX_SLOT_INPUT:
      return "input";
    case VORNAX_SLOT_OUTPUT:
      return "output";
    case VORNAX_SLOT_PARAMETER:
      return "parameter";
    default:
      return "";
  }
}

// The streams must come from this same model: s.unit indexes model.units without a bounds check.
py::list streamsOf(const sim::Model& model, const std::vector<sim::PlantStream>& streams) {
  py::list list;
  for (const sim::PlantStream& s : streams) {
    py::dict d;
    d["unit"] = model.units[static_cast<std::size_t>(s.unit)].name;
    d["type"] = model.units[static_cast<std::size_t>(s.unit)].type;
    d["name"] = s.name;
    d["label"] = s.label(model);
    d["kind"] = sim::streamKindName(s.kind);
    d["inlet"] = s.inlet;
    d["feed"] = s.feed;
    d["boundary"] = s.boundary();
    d["product"] = s.product();
    d["loss_role"] = s.role == VORNAX_ROLE_LOSS;
    py::list slots;
    // All slots are listed, used or not, so position k means the same slot in each stream of one
    // kind.
    for (int k = 0; k < VORNAX_STREAM_SLOTS; ++k) {
      const sim::StreamSlot& slot = s.slots[static_cast<std::size_t>(k)];
      slots.append(py::make_tuple(sim::slotRole(s.kind, k), slotSourceName(slot.from), slot.name,
                                  slot.unit));
    }
    d["slots"] = slots;
    list.append(d);
  }
  return list;
}

// Matches rows to streams by position. With count 3 and the rows [1.0, 2.0] and None, the first
// stream gets 1.0, 2.0 and NaN in its remaining places, and the other two get no values. Rows
// beyond count and numbers beyond the width of StreamValues are ignored.
std::vector<std::optional<views::StreamValues>> valuesFrom(const py::object& given,
                                                           std::size_t count) {
  std::vector<std::optional<views::StreamValues>> values(count);
  if (given.is_none()) return values;
  // Throws when the object is not a sequence of number sequences or None, before anything is
  // drawn.
  const auto rows = given.cast<std::vector<std::optional<std::vector<double>>>>();
  for (std::size_t i = 0; i < rows.size() && i < count; ++i) {
    if (!rows[i]) continue;
    views::StreamValues v{};
    for (std::size_t k = 0; k < v.size(); ++k) {
      v[k] = k < rows[i]->size() ? (*rows[i])[k] : std::nan("");
    }
    values[i] = v;
  }
  return values;
}

}  // namespace

py::dict streamsToPython(const sim::Model& model, const sim::StreamRecord& record) {
  py::dict d;
  d["streams"] = streamsOf(model, record.streams);
  d["times"] = record.times;
  const auto steps = static_cast<py::ssize_t>(record.times.size());
  const auto count = static_cast<py::ssize_t>(record.streams.size());
  // Shape (steps, streams, kWidth) in C order, matching the flat record: with 4 streams, the
  // values of stream 1 at step 2 start at (2 * 4 + 1) * kWidth. The copy below relies on the
  // record having exactly that many numbers.
  py::array_t<double> values({steps, count, static_cast<py::ssize_t>(sim::StreamRecord::kWidth)});
  if (!record.values.empty()) {
    std::copy(record.values.begin(), record.values.end(), values.mutable_data());
  }
  d["values"] = values;
  d["dead_state"] = py::make_tuple(record.deadState.temperature_C, record.deadState.pressure_kPa);
  return d;
}

py::object exergyToPython(const sim::ExergyResult& e) {
  // None tells Python that no account was made, which a dict full of zeros would not.
  if (!e.computed) return py::none();
  py::dict d;
  d["dead_state"] = py::make_tuple(e.deadState.temperature_C, e.deadState.pressure_kPa);
  d["units"] = e.units;
  d["times"] = e.times;
  d["fuel"] = e.fuel;
  d["products"] = e.products;
  d["losses"] = e.losses;
  d["destruction"] = e.destruction;
  d["fuel_total"] = e.fuelTotal;
  d["products_total"] = e.productsTotal;
  d["losses_total"] = e.lossesTotal;
  d["destruction_total"] = e.destructionTotal;
  d["largest_imbalance"] = e.largestImbalance;
  d["negative_units"] = e.negativeUnits;
  d["efficiency"] = e.efficiency();
  return d;
}

py::bytes diagramOf(const sim::Model& model, const py::object& values, const std::string& title,
                    const std::string& format) {
  // Taken once and used for both the values and the drawing, so row i and stream i belong
  // together. Callers order their rows by plantStreamsOf, which gets its list from the same
  // function.
  const std::vector<sim::PlantStream> streams = sim::plantStreams(model);
  views::DiagramContent content;
  content.title = title;
  content.values = valuesFrom(values, streams.size());
  const std::string dot = views::plantDot(model, streams, content);
  // The DOT source is returned before Graphviz is called, so this format does not depend on
  // rendering.
  if (format == "dot") return py::bytes(dot);
  try {
    // Bytes rather than str, because a rendered image need not be text.
    return py::bytes(views::renderDot(dot, format));
  } catch (const views::RenderError& e) {
    // Rethrown as a standard exception, which pybind11 turns into a RuntimeError with the
    // renderer's message.
    throw std::runtime_error(e.what());
  }
}

// Needs the model alone, so the streams can be listed before any run.
py::list plantStreamsOf(const sim::Model& model) {
  return streamsOf(model, sim::plantStreams(model));
}

}  // namespace vornax::python
