// The pieces of the Python extension vornax._core: the model and run bindings, the vectorised
// property calls and the exceptions they raise. Each area adds its functions to the module.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "kernel/sim/results.h"

namespace vornax::sim {
struct Model;
struct DesignResult;
}  // namespace vornax::sim

namespace vornax::python {

// ModelError (a model that does not load or whose declarations do not fit it) and
// OutputPathError, and their translation from the kernel's exceptions.
void addExceptions(pybind11::module_& module);
// ComponentLibrary, Model (load, check, run) and what a run returns.
void addModelBindings(pybind11::module_& module);
// A run's stream values ("streams", "times", "values": steps × streams × 6) and its exergy
// account (None without a dead state); the plant diagram of a model, with the given stream values
// (a list of 4 values or None per stream, or None for the topology) as "svg", "png" or "dot"
// bytes; the plant's streams.
pybind11::dict streamsToPython(const sim::Model& model, const sim::StreamRecord& record);
pybind11::object exergyToPython(const sim::ExergyResult& exergy);
pybind11::bytes diagramOf(const sim::Model& model, const pybind11::object& values,
                          const std::string& title, const std::string& format);
pybind11::list plantStreamsOf(const sim::Model& model);

// What a design calculation found, with the sized model's text (design_binding.cpp).
pybind11::dict designToPython(const sim::Model& model, const sim::DesignResult& result);
// steam_states and air_states over numpy arrays.
void addPropertyBindings(pybind11::module_& module);
// read_weather: an EPW file with its derived columns.
void addWeatherBindings(pybind11::module_& module);

}  // namespace vornax::python
