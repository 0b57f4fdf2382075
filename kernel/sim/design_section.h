// The `design:` section of a model file: the design point of a plant, the values a design
// calculation may vary (parameters or constant inputs, named as an override names them) and the
// targets it must meet there (recorded values, unit outputs or expressions). The loader reads and
// checks it with the rest of the file; design_solver.h finds the varied values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/sim/model.h"

namespace YAML {
class Node;
}

namespace vornax::sim {

// A value the design calculation varies within its bounds.
struct DesignVariable {
  std::string name;  // as an override names it: "condenser.cooling_flow", "boiler.parameter1"
  double initial = 0.0;
  double min = 0.0;
  double max = 0.0;
  SourcePosition where;
};

// A value the design point must reach: `value` = `equals`, to within the relative tolerance.
struct DesignTarget {
  std::string value;  // as written: a recorded name, unit.output or an expression
  double equals = 0.0;
  std::optional<double> tolerance;  // relative; the section's when not given
  // The recorded series the value is read from; `record` is added to the model for the design
  // calculation when the model does not record it already.
  std::string series;
  std::optional<Record> record;
  SourcePosition where;
};

struct DesignSpec {
  std::optional<double> at_h;  // the hour of the design point; the start time when not given
  std::vector<DesignVariable> vary;
  std::vector<DesignTarget> meet;
  double tolerance = 1e-8;
  bool leastSquares = false;
  int maxEvaluations = 400;
  SourcePosition where;

  double designHour(const SimulationSettings& s) const { return at_h ? *at_h : s.start_h; }
  double toleranceOf(const DesignTarget& t) const { return t.tolerance ? *t.tolerance : tolerance; }
};

// Reads the section into model.design when `node` is defined, adding a problem for everything
// that does not fit (names that do not exist, bounds out of order, too few targets). Called by the
// loader once the units and records are read.
void readDesignSection(const YAML::Node& node, Model& model, std::vector<Problem>& problems);

// Replaces the model's design section with `text`, the section written in YAML (or JSON) as in a
// model file; `where` names it in messages. Throws ModelError, leaving the model as it was.
void setDesignSection(Model& model, const std::string& text, const std::string& where);

// Sets what the target written `value` equals, for a sweep of design targets. Throws ModelError
// naming the targets when the model's design has no such target.
void setDesignTarget(Model& model, const std::string& value, double equals);

}  // namespace vornax::sim
