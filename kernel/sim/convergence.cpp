// Residuals, the Wegstein step and the period-2 search of the solver.
#include "kernel/sim/convergence.h"

#include <algorithm>

namespace vornax::sim {

// Measures how far inputs are from what their sources hold, proposes the next value of a loop
// input from its last two passes, and keeps three passes of outputs to find those that flip
// between two values. The history needs reset before the first snapshot, and restart at each new
// step.
double relativeDifference(double used, double held) noexcept {
  if (used == held || (std::isnan(used) && std::isnan(held))) return 0.0;
  const double scale = std::fmax(std::fmax(std::fabs(used), std::fabs(held)), kRelativeFloor);
  const double difference = std::fabs(used - held) / scale;
  return std::isnan(difference) ? HUGE_VAL : difference;
}

double wegsteinStep(Secant& secant, double x, double g) noexcept {
  double next = g;
  if (secant.known && x != secant.x) {
    // With g(x) = 1 + 0.5x, the pairs (0, 1) and (1, 1.5) give slope 0.5, so q = -1 and next = -1
    // + 3 = 2, the fixed point.
    const double slope = (g - secant.g) / (x - secant.x);
    if (std::isfinite(slope) && slope != 1.0) {
      const double q = std::clamp(slope / (slope - 1.0), kWegsteinMin, kWegsteinMax);
      next = q * x + (1.0 - q) * g;
      if (!std::isfinite(next)) next = g;
    }
  }
  secant = {x, g, true};
  return next;
}

// Only pointers are kept, so the vectors must outlive the history and keep their sizes.
void OutputHistory::reset(const std::vector<const std::vector<double>*>& outputs) {
  outputs_ = outputs;
  std::size_t total = 0;
  for (const auto* o : outputs_) total += o->size();
  for (auto& pass : passes_) pass.assign(total, 0.0);
  taken_ = 0;
}

void OutputHistory::snapshot() {
  // The oldest pass moves to the end, where it is overwritten.
  std::rotate(std::begin(passes_), std::begin(passes_) + 1, std::end(passes_));
  std::vector<double>& last = passes_[2];
  std::size_t k = 0;
  for (const auto* o : outputs_) {
    std::copy(o->begin(), o->end(), last.begin() + static_cast<std::ptrdiff_t>(k));
    k += o->size();
  }
  taken_ = std::min(taken_ + 1, 3);
}

std::vector<OutputHistory::Alternation> OutputHistory::alternations(
    const ConvergenceTest& test) const {
  std::vector<Alternation> found;
  if (taken_ < 3) return found;
  std::size_t k = 0;
  for (std::size_t u = 0; u < outputs_.size(); ++u) {
    for (std::size_t o = 0; o < outputs_[u]->size(); ++o, ++k) {
      const double a = passes_[2][k], b = passes_[1][k], before = passes_[0][k];
      if (test.unchanged(before, a) && !test.unchanged(b, a)) found.push_back({u, o, a, b});
    }
  }
  return found;
}

}  // namespace vornax::sim
