// The design calculation for Python: what sim::solveDesign returns, as plain Python values that
// vornax.models wraps in its DesignResult, with the text of the sized model file when the design
// met its targets.
#include <pybind11/stl.h>

#include <fstream>
#include <sstream>

#include "kernel/sim/design_solver.h"
#include "python/src/bindings.h"

namespace py = pybind11;

namespace vornax::python {

namespace {

const char* statusName(sim::TargetStatus status) {
  switch (status) {
    case sim::TargetStatus::Met:
      return "met";
    case sim::TargetStatus::MetWithinStep:
      return "met within the step";
    case sim::TargetStatus::NotMet:
      break;
  }
  return "not met";
}

py::object stepOf(const std::optional<sim::TargetStep>& step) {
  if (!step) return py::none();
  py::dict d;
  d["variable"] = step->variable;
  d["below_x"] = step->below_x;
  d["below_value"] = step->below_value;
  d["above_x"] = step->above_x;
  d["above_value"] = step->above_value;
  d["width"] = step->width();
  return d;
}

// The sized file's text, or "" with the reason in `why`.
std::string sizedText(const sim::Model& model, const sim::DesignResult& r, std::string& why) {
  std::ifstream in(model.path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    why = model.path + ": cannot be read";
    return "";
  }
  try {
    return sim::sizedModelText(text.str(), model, r);
  } catch (const sim::ModelError& e) {
    why = e.problems().empty() ? e.what() : e.problems().front().format();
    return "";
  }
}

}  // namespace

py::dict designToPython(const sim::Model& model, const sim::DesignResult& r) {
  py::dict d;
  d["met"] = r.met;
  d["failure"] = r.failure;
  d["method"] = r.method;
  d["at"] = r.at_h;
  d["names"] = r.names;
  d["values"] = r.values;
  py::list targets;
  for (const sim::TargetResult& t : r.targets) {
    py::dict target;
    target["value"] = t.value;
    target["equals"] = t.equals;
    target["reached"] = t.reached;
    target["residual"] = t.residual;
    target["tolerance"] = t.tolerance;
    target["status"] = statusName(t.status);
    target["step"] = stepOf(t.step);
    targets.append(target);
  }
  d["targets"] = targets;
  d["evaluations"] = r.evaluations;
  d["seconds"] = r.seconds;
  d["table"] = sim::formatDesign(r);
  std::string why;
  d["sized_text"] = r.met ? sizedText(model, r, why) : std::string();
  d["sized_text_error"] = r.met ? why : std::string("the design did not meet its targets");
  return d;
}

}  // namespace vornax::python
