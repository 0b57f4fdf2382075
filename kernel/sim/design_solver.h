// The design calculation: finds the values of a model's `design:` section (design_section.h)
// that bring its targets to their values at the design hour. Every evaluation is a run of that
// one step from the units' start-time state, so parameters that units read at start time take
// effect. One varied value is found by bracketing (Brent's method), several by the hybrid Powell
// method, and `least_squares: true` minimises the residuals by a trust-region method (all from
// GSL). A target that moves in steps (a component that searches on a grid) is met within its
// step: the value on either side of the step and the step's width are reported instead.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kernel/sim/design_section.h"
#include "kernel/sim/model.h"
#include "kernel/sim/simulation.h"

namespace vornax::sim {

enum class TargetStatus { Met, MetWithinStep, NotMet };

// The closest points on either side of a step in a target's value.
struct TargetStep {
  std::string variable;  // the varied value the step lies along
  double below_x = 0.0, below_value = 0.0;
  double above_x = 0.0, above_value = 0.0;
  double width() const { return above_value - below_value; }
};

struct TargetResult {
  std::string value;  // as written in the section
  double equals = 0.0;
  double reached = 0.0;
  double residual = 0.0;  // relative: (reached - equals) / |equals|, or the difference at 0
  double tolerance = 0.0;
  TargetStatus status = TargetStatus::NotMet;
  std::optional<TargetStep> step;  // with MetWithinStep
};

struct DesignResult {
  bool met = false;     // every target met (within its tolerance or its step)
  std::string failure;  // why not, in plain words; "" when met
  std::string method;   // "Brent", "hybrid Powell", "least squares"
  double at_h = 0.0;
  std::vector<std::string> names;  // of the varied values, in the section's order
  std::vector<double> values;      // the best point found
  std::vector<TargetResult> targets;
  int evaluations = 0;  // runs of the design step
  double seconds = 0.0;
};

// Solves the design of `model` (which must have a design section). Throws ModelError when the
// model has none; every other failure is returned in the result with the best point found.
DesignResult solveDesign(const Model& model, const RunOptions& options = {});

// The model with the design values applied (as overrides) and its design section kept.
Model sizedModel(const Model& model, const DesignResult& result);

// The text of the model file with the varied values replaced where the file gives them and a
// comment block stating the design at its top; the rest of the text, comments and layout
// included, is unchanged. Throws ModelError naming a varied value the file does not give as a
// plain number.
std::string sizedModelText(const std::string& text, const Model& model, const DesignResult& result);

// The table printed by `vornax design`.
std::string formatDesign(const DesignResult& result);

}  // namespace vornax::sim
