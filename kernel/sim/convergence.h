// The pieces of the solver that judge and speed up the successive substitution of a time step: the
// convergence test, the residual a step was accepted at, the bounded Wegstein acceleration of loop
// inputs, and the search for outputs that alternate between two values when a step does not
// converge.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace vornax::sim {

// Inputs whose magnitude is below this are compared with the tolerance times this value: a relative
// test cannot settle on values near zero.
inline constexpr double kRelativeFloor = 1e-3;

// Relative for a tolerance of 0 or above, absolute |tol| for a negative one: the convention the
// components are told through GETCONVERGENCETOLERANCE.
class ConvergenceTest {
 public:
  explicit ConvergenceTest(double tolerance)
      : relative_(tolerance >= 0.0), tolerance_(std::fabs(tolerance)) {}
  bool unchanged(double before, double now) const noexcept {
    if (before == now) return true;
    const double change = std::fabs(now - before);
    const double scale = std::fmax(std::fmax(std::fabs(before), std::fabs(now)), kRelativeFloor);
    const bool within = relative_ ? change <= tolerance_ * scale : change <= tolerance_;
    return within || (std::isnan(before) && std::isnan(now));
  }

 private:
  bool relative_;
  double tolerance_;
};

// |used − held| / max(|used|, |held|, kRelativeFloor); 0 when both are NaN, infinite when one is.
double relativeDifference(double used, double held) noexcept;

// Bounds of the Wegstein factor q in x ← q·x + (1 − q)·g(x): below 0 it accelerates a monotone
// loop, at 0 it is plain substitution. Factors that would damp (q > 0) or extrapolate far are cut.
inline constexpr double kWegsteinMin = -5.0;
inline constexpr double kWegsteinMax = 0.0;

// The secant state of one loop input within a time step.
struct Secant {
  double x = 0.0;  // the value used in the previous pass
  double g = 0.0;  // what the source held for it after that pass
  bool known = false;
};
// The next value of an input that was used at x and whose source now holds g: the Wegstein step
// from the previous pair, or g itself when there is none or the slope is useless.
double wegsteinStep(Secant& secant, double x, double g) noexcept;

// Outputs of all units over the last three passes of a step, to find the outputs that alternate
// between two values (a period-2 cycle) when a step does not converge.
class OutputHistory {
 public:
  // The outputs of every unit, one vector per unit.
  void reset(const std::vector<const std::vector<double>*>& outputs);
  void restart() { taken_ = 0; }  // a new step
  void snapshot();
  struct Alternation {
    std::size_t unit = 0;
    std::size_t output = 0;
    double a = 0.0;  // the value of the last pass and of the pass two before
    double b = 0.0;  // the value of the pass between
  };
  // Outputs that came back to the value of two passes before, having moved in between.
  std::vector<Alternation> alternations(const ConvergenceTest& test) const;

 private:
  std::vector<const std::vector<double>*> outputs_;
  std::vector<double> passes_[3];
  int taken_ = 0;
};

}  // namespace vornax::sim
