// The design calculation on GSL's solvers. The varied values are scaled to [0, 1] over their
// bounds (an evaluation clamps them there) and the residuals are relative, so that a flow of
// 8.5e6 kg/h and a set point of 3400 kJ/kg weigh alike. Jacobians are forward differences; where
// a column comes out zero the step is widened, since a target that moves in steps is flat within
// one. A step's target that the root finders cannot meet is solved as an outer bracketing search
// along the varied value it depends on most, with the other targets solved inside each of its
// evaluations.
#include "kernel/sim/design_solver.h"

#include <fmt/format.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_multiroots.h>
#include <gsl/gsl_roots.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "kernel/sim/overrides.h"
#include "kernel/sim/results.h"

namespace vornax::sim {

namespace {

constexpr double kStepWidths[] = {1e-6, 1e-4, 1e-2};  // of the scaled range, for the Jacobian
// A bracket this narrow (relative) that still holds no root holds a step.
constexpr double kBracketWidth = 1e-10;

double relativeResidual(double value, double target) {
  const double scale = target != 0.0 ? std::fabs(target) : 1.0;
  return (value - target) / scale;
}

// A run of the design step with given varied values.
struct Point {
  std::vector<double> x;
  std::vector<double> values;
  std::vector<double> residuals;
  bool ok = false;
  std::string failure;
};

class Evaluator {
 public:
  Evaluator(const Model& model, const RunOptions& options) : design_(*model.design) {
    prepared_ = model;
    prepared_.design.reset();
    const double at = design_.designHour(model.simulation);
    prepared_.simulation.start_h = prepared_.simulation.stop_h = at;
    prepared_.resultsFile.clear();
    prepared_.logFile.clear();
    for (const DesignTarget& t : design_.meet) {
      if (t.record) prepared_.records.push_back(*t.record);
    }
    options_.steamPropertyCache = options.steamPropertyCache;
    options_.steamPressureMemo = options.steamPressureMemo;
    options_.interrupt = options.interrupt;
  }

  const DesignSpec& design() const { return design_; }
  int evaluations() const { return evaluations_; }
  const Point& best() const { return best_; }
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  void fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
  }
  bool exhausted() const { return evaluations_ >= design_.maxEvaluations; }

  // The largest residual over the targets, in multiples of each target's tolerance.
  double badness(const Point& p) const {
    double worst = 0.0;
    for (std::size_t i = 0; i < p.residuals.size(); ++i) {
      worst = std::max(worst, std::fabs(p.residuals[i]) / design_.toleranceOf(design_.meet[i]));
    }
    return worst;
  }
  bool met(const Point& p, std::size_t target) const {
    return std::fabs(p.residuals[target]) <= design_.toleranceOf(design_.meet[target]);
  }

  Point evaluate(const std::vector<double>& x) {
    // The solvers ask again for the point they stand on (a Jacobian starts there).
    if (latest_.ok && latest_.x == x) return latest_;
    Point p;
    p.x = x;
    if (failed()) return p;
    if (exhausted()) {
      fail(
          fmt::format("the design took its {} evaluations (max_evaluations) without meeting "
                      "every target",
                      design_.maxEvaluations));
      return p;
    }
    ++evaluations_;
    Model m = prepared_;
    try {
      for (std::size_t j = 0; j < x.size(); ++j) {
        applyOverride(m, design_.vary[j].name, fmt::format("{:.17g}", x[j]));
      }
      const RunResult result = run(m, options_);
      read(result, p);
    } catch (const std::exception& e) {
      p.failure = e.what();
    }
    if (!p.ok) {
      fail(fmt::format("at {}: {}", describePoint(x), p.failure));
      return p;
    }
    if (best_.residuals.empty() || badness(p) < badness(best_)) best_ = p;
    latest_ = p;
    return p;
  }

  std::string describePoint(const std::vector<double>& x) const {
    std::string text;
    for (std::size_t j = 0; j < x.size(); ++j) {
      text += fmt::format("{}{} = {}", j > 0 ? ", " : "", design_.vary[j].name, formatNumber(x[j]));
    }
    return text;
  }

 private:
  void read(const RunResult& result, Point& p) const {
    if (!result.completed) {
      std::string fatal;
      for (const LogEntry& e : result.log) {
        if (e.fatal) {
          fatal = e.format();
          break;
        }
      }
      const bool told = fatal.empty() || result.stopReason.find(fatal) != std::string::npos;
      p.failure = fmt::format("the design step failed: {}{}{}", result.stopReason, told ? "" : ": ",
                              told ? "" : fatal);
      return;
    }
    if (result.nonConvergedSteps > 0) {
      std::string warning;
      for (const LogEntry& e : result.log) {
        if (e.unit == 0 && e.text.find("did not converge") != std::string::npos) warning = e.text;
      }
      p.failure = fmt::format("the design step did not converge ({})", warning);
      return;
    }
    for (const DesignTarget& t : design_.meet) {
      const Series& s = result.at(t.series);
      const double v = s.values.empty() ? s.statistics.last : s.values.back();
      if (!std::isfinite(v)) {
        p.failure = fmt::format("the target '{}' is not a finite number ({})", t.value, v);
        return;
      }
      p.values.push_back(v);
      p.residuals.push_back(relativeResidual(v, t.equals));
    }
    p.ok = true;
  }

  const DesignSpec& design_;
  Model prepared_;
  RunOptions options_;
  int evaluations_ = 0;
  Point best_;
  Point latest_;
  std::string failure_;
};

// A part of the design: the varied values in `free` are solved for the targets in `targets`; the
// others stay at `fixed`.
struct Subproblem {
  std::vector<std::size_t> free;
  std::vector<std::size_t> targets;
  std::vector<double> fixed;  // every varied value; the free ones are starting values
};

class Solver;

// What GSL's callbacks of a design solve reach through their `params`: the solver and the part of
// the design it solves; the same for the root finder and the least-squares fit.
struct GslProblem {
  Solver* solver;
  Subproblem* s;
};
int gslResiduals(const gsl_vector* u, void* problem, gsl_vector* f);
int gslJacobian(const gsl_vector* u, void* problem, gsl_matrix* J);

class Solver {
 public:
  explicit Solver(Evaluator& evaluator) : e_(evaluator), design_(evaluator.design()) {}

  double toScaled(std::size_t j, double x) const {
    const DesignVariable& v = design_.vary[j];
    return (x - v.min) / (v.max - v.min);
  }
  double fromScaled(std::size_t j, double u) const {
    const DesignVariable& v = design_.vary[j];
    return v.min + std::clamp(u, 0.0, 1.0) * (v.max - v.min);
  }

  std::vector<double> pointOf(const Subproblem& s, const gsl_vector* u) const {
    std::vector<double> x = s.fixed;
    for (std::size_t k = 0; k < s.free.size(); ++k) {
      x[s.free[k]] = fromScaled(s.free[k], gsl_vector_get(u, k));
    }
    return x;
  }

  // Residuals of the subproblem's targets at scaled point u; false when the evaluation failed.
  bool residuals(const Subproblem& s, const gsl_vector* u, gsl_vector* f, Point* out = nullptr) {
    // A singular step of the solver gives no point; it is refused, not run.
    for (std::size_t k = 0; k < u->size; ++k) {
      if (!std::isfinite(gsl_vector_get(u, k))) return false;
    }
    const Point p = e_.evaluate(pointOf(s, u));
    if (!p.ok) return false;
    for (std::size_t i = 0; i < s.targets.size(); ++i) {
      gsl_vector_set(f, i, p.residuals[s.targets[i]]);
    }
    last_ = p;
    if (out) *out = p;
    return true;
  }

  // Forward differences, widened for a column that comes out flat.
  bool jacobian(const Subproblem& s, const gsl_vector* u, gsl_matrix* J, bool widen = true) {
    const std::size_t n = s.targets.size();
    std::unique_ptr<gsl_vector, void (*)(gsl_vector*)> f0(gsl_vector_alloc(n), gsl_vector_free),
        f1(gsl_vector_alloc(n), gsl_vector_free),
        shifted(gsl_vector_alloc(u->size), gsl_vector_free);
    if (!residuals(s, u, f0.get())) return false;
    const Point atU = last_;  // the point the differences are taken at stays the latest
    for (std::size_t k = 0; k < s.free.size(); ++k) {
      bool moved = false;
      for (double width : kStepWidths) {
        gsl_vector_memcpy(shifted.get(), u);
        const double uk = gsl_vector_get(u, k);
        const double h = uk + width > 1.0 ? -width : width;  // stay inside the bounds
        gsl_vector_set(shifted.get(), k, uk + h);
        if (!residuals(s, shifted.get(), f1.get())) return false;
        moved = false;
        for (std::size_t i = 0; i < n; ++i) {
          const double d = (gsl_vector_get(f1.get(), i) - gsl_vector_get(f0.get(), i)) / h;
          gsl_matrix_set(J, i, k, d);
          moved |= d != 0.0;
        }
        if (moved || !widen) break;
      }
    }
    last_ = atU;
    return true;
  }

  // The hybrid Powell method on a square subproblem; true when every target is met.
  bool hybrid(Subproblem& s) {
    const std::size_t n = s.free.size();
    GslProblem context{this, &s};
    gsl_multiroot_function_fdf fdf;
    fdf.f = gslResiduals;
    fdf.df = gslJacobian;
    fdf.fdf = [](const gsl_vector* u, void* c, gsl_vector* f, gsl_matrix* J) -> int {
      const int status = gslResiduals(u, c, f);
      return status == GSL_SUCCESS ? gslJacobian(u, c, J) : status;
    };
    fdf.n = n;
    fdf.params = &context;
    std::unique_ptr<gsl_vector, void (*)(gsl_vector*)> u(gsl_vector_alloc(n), gsl_vector_free);
    for (std::size_t k = 0; k < n; ++k) {
      gsl_vector_set(u.get(), k, toScaled(s.free[k], s.fixed[s.free[k]]));
    }
    // A warm start that already meets the targets needs no Jacobian (the inner solves of a
    // stepped target mostly start so).
    {
      std::unique_ptr<gsl_vector, void (*)(gsl_vector*)> f(gsl_vector_alloc(s.targets.size()),
                                                           gsl_vector_free);
      if (!residuals(s, u.get(), f.get())) return false;
      if (subproblemMet(s, last_)) return true;
    }
    std::unique_ptr<gsl_multiroot_fdfsolver, void (*)(gsl_multiroot_fdfsolver*)> solver(
        gsl_multiroot_fdfsolver_alloc(gsl_multiroot_fdfsolver_hybridsj, n),
        gsl_multiroot_fdfsolver_free);
    if (gsl_multiroot_fdfsolver_set(solver.get(), &fdf, u.get()) != GSL_SUCCESS) return false;
    Point best = last_;
    int stalled = 0;
    while (!e_.failed()) {
      if (subproblemMet(s, last_)) {
        best = last_;
        break;
      }
      if (gsl_multiroot_fdfsolver_iterate(solver.get()) != GSL_SUCCESS) break;
      if (subBadness(s, last_) < subBadness(s, best)) {
        best = last_;
        stalled = 0;
      } else if (++stalled > 8) {
        break;
      }
    }
    // Leave the subproblem at its best point.
    for (std::size_t k = 0; k < n; ++k) s.fixed[s.free[k]] = best.x[s.free[k]];
    last_ = best;
    return best.ok && subproblemMet(s, best);
  }

  bool subproblemMet(const Subproblem& s, const Point& p) const {
    if (!p.ok) return false;
    return std::all_of(s.targets.begin(), s.targets.end(),
                       [&](std::size_t i) { return e_.met(p, i); });
  }
  double subBadness(const Subproblem& s, const Point& p) const {
    if (!p.ok) return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (std::size_t i : s.targets) {
      worst = std::max(worst, std::fabs(p.residuals[i]) / design_.toleranceOf(design_.meet[i]));
    }
    return worst;
  }

  const Point& last() const { return last_; }
  void setLast(Point p) { last_ = std::move(p); }

 private:
  Evaluator& e_;
  const DesignSpec& design_;
  Point last_;
};

int gslResiduals(const gsl_vector* u, void* problem, gsl_vector* f) {
  auto* x = static_cast<GslProblem*>(problem);
  return x->solver->residuals(*x->s, u, f) ? GSL_SUCCESS : GSL_EBADFUNC;
}

int gslJacobian(const gsl_vector* u, void* problem, gsl_matrix* J) {
  auto* x = static_cast<GslProblem*>(problem);
  return x->solver->jacobian(*x->s, u, J) ? GSL_SUCCESS : GSL_EBADFUNC;
}

// --- one varied value ---

// Brent's method on target `target` along varied value `j`, every other varied value given by
// `solveRest` (which solves the rest of the design at each trial, or does nothing). Fills `step`
// when the bracket closes on a step; returns the point chosen.
class Bracketing {
 public:
  using Inner = std::function<bool(std::vector<double>&, Point&)>;

  Bracketing(Evaluator& e, std::size_t j, std::size_t target, Inner solveRest)
      : e_(e), j_(j), target_(target), solveRest_(std::move(solveRest)) {}

  std::optional<TargetStep> step;
  std::string noRoot;  // why there is no root within the bounds, or ""

  Point solve(std::vector<double> x) {
    const DesignVariable& v = e_.design().vary[j_];
    Point start = at(x, x[j_]);
    if (!start.ok || e_.met(start, target_)) return start;
    const Point low = at(x, v.min);
    if (!low.ok) return low;
    if (e_.met(low, target_)) return low;
    const Point high = at(x, v.max);
    if (!high.ok) return high;
    if (e_.met(high, target_)) return high;
    const double r0 = start.residuals[target_], rl = low.residuals[target_],
                 rh = high.residuals[target_];
    if (std::signbit(rl) == std::signbit(rh)) {
      describeNoRoot(v, low, start, high);
      return bestOf({low, start, high});
    }
    // The half of the bounds in which the sign changes, from the initial value.
    const bool lowerHalf = std::signbit(rl) != std::signbit(r0);
    return brent(x, lowerHalf ? low : start, lowerHalf ? start : high);
  }

 private:
  Point at(std::vector<double> x, double value) {
    for (const Point& p : cache_) {
      if (p.x[j_] == value) return p;  // GSL evaluates the ends of a bracket again
    }
    x[j_] = value;
    Point p;
    if (!solveRest_(x, p)) return p;
    cache_.push_back(p);
    return p;
  }

  Point bestOf(std::initializer_list<Point> points) const {
    const Point* best = nullptr;
    for (const Point& p : points) {
      if (!best || std::fabs(p.residuals[target_]) < std::fabs(best->residuals[target_])) best = &p;
    }
    return *best;
  }

  void describeNoRoot(const DesignVariable& v, const Point& low, const Point& start,
                      const Point& high) {
    const DesignTarget& t = e_.design().meet[target_];
    const double vl = low.values[target_], v0 = start.values[target_], vh = high.values[target_];
    if (vl == v0 && v0 == vh) {
      noRoot = fmt::format(
          "the target '{}' is not moved by the varied value '{}': it stays {} from {} to {}",
          t.value, v.name, formatNumber(vl), formatNumber(v.min), formatNumber(v.max));
    } else {
      noRoot = fmt::format(
          "no value of '{}' within its bounds [{}, {}] brings '{}' to {}: it reaches {} at "
          "the lower bound, {} at {} and {} at the upper bound",
          v.name, formatNumber(v.min), formatNumber(v.max), t.value, formatNumber(t.equals),
          formatNumber(vl), formatNumber(v0), formatNumber(start.x[j_]), formatNumber(vh));
    }
  }

  const Point* cached(double x) const {
    const Point* nearest = nullptr;
    for (const Point& p : cache_) {
      if (!nearest || std::fabs(p.x[j_] - x) < std::fabs(nearest->x[j_] - x)) nearest = &p;
    }
    return nearest;
  }

  Point brent(std::vector<double> x, const Point& low, const Point& high) {
    struct Context {
      Bracketing* self;
      std::vector<double>* x;
      bool failed = false;
    } context{this, &x};
    gsl_function f;
    f.function = [](double value, void* c) {
      auto* ctx = static_cast<Context*>(c);
      const Point p = ctx->self->at(*ctx->x, value);
      if (!p.ok) {
        ctx->failed = true;
        return 0.0;
      }
      return p.residuals[ctx->self->target_];
    };
    f.params = &context;
    std::unique_ptr<gsl_root_fsolver, void (*)(gsl_root_fsolver*)> solver(
        gsl_root_fsolver_alloc(gsl_root_fsolver_brent), gsl_root_fsolver_free);
    if (gsl_root_fsolver_set(solver.get(), &f, low.x[j_], high.x[j_]) != GSL_SUCCESS) return low;
    Point best = bestOf({low, high});
    while (!context.failed && !e_.failed()) {
      if (gsl_root_fsolver_iterate(solver.get()) != GSL_SUCCESS) break;
      if (context.failed) break;
      const Point& latest = cache_.back();
      if (std::fabs(latest.residuals[target_]) < std::fabs(best.residuals[target_])) best = latest;
      if (e_.met(best, target_)) return best;
      const double lo = gsl_root_fsolver_x_lower(solver.get());
      const double hi = gsl_root_fsolver_x_upper(solver.get());
      if (hi - lo <= kBracketWidth * std::max(std::fabs(lo), std::fabs(hi)) + 1e-300) {
        return onStep(*cached(lo), *cached(hi));
      }
    }
    if (context.failed) return cache_.back();
    return best;
  }

  // The bracket has closed on a step: the closest runs on either side of it.
  Point onStep(const Point& lo, const Point& hi) {
    TargetStep s;
    s.variable = e_.design().vary[j_].name;
    const bool rising = lo.values[target_] < hi.values[target_];
    const Point& below = rising ? lo : hi;
    const Point& above = rising ? hi : lo;
    s.below_x = below.x[j_];
    s.below_value = below.values[target_];
    s.above_x = above.x[j_];
    s.above_value = above.values[target_];
    step = s;
    return bestOf({lo, hi});
  }

  Evaluator& e_;
  std::size_t j_;
  std::size_t target_;
  Inner solveRest_;
  std::vector<Point> cache_;
};

// --- the result ---

DesignResult resultOf(const Model& model, Evaluator& e, const Point& chosen,
                      const std::optional<TargetStep>& step, std::size_t stepTarget) {
  const DesignSpec& design = e.design();
  DesignResult r;
  r.at_h = design.designHour(model.simulation);
  for (const DesignVariable& v : design.vary) r.names.push_back(v.name);
  const Point& p = chosen.ok ? chosen : e.best();
  r.values = p.x;
  if (r.values.empty()) {
    for (const DesignVariable& v : design.vary) r.values.push_back(v.initial);
  }
  r.met = p.ok;
  for (std::size_t i = 0; i < design.meet.size(); ++i) {
    TargetResult t;
    t.value = design.meet[i].value;
    t.equals = design.meet[i].equals;
    t.tolerance = design.toleranceOf(design.meet[i]);
    if (p.ok) {
      t.reached = p.values[i];
      t.residual = p.residuals[i];
      if (e.met(p, i)) {
        t.status = TargetStatus::Met;
      } else if (step && i == stepTarget && step->below_value <= t.equals &&
                 t.equals <= step->above_value) {
        t.status = TargetStatus::MetWithinStep;
        t.step = step;
      }
    }
    if (t.status == TargetStatus::NotMet && !design.leastSquares) r.met = false;
    r.targets.push_back(t);
  }
  r.evaluations = e.evaluations();
  if (e.failed()) {
    r.met = false;
    r.failure = e.failure();
  }
  return r;
}

DesignResult solveOne(const Model& model, Evaluator& e) {
  std::vector<double> x{e.design().vary[0].initial};
  Bracketing b(e, 0, 0, [&e](std::vector<double>& at, Point& p) {
    p = e.evaluate(at);
    return p.ok;
  });
  const Point p = b.solve(x);
  DesignResult r = resultOf(model, e, p, b.step, 0);
  r.method = "Brent";
  if (!b.noRoot.empty()) r.failure = b.noRoot;
  return r;
}

std::vector<std::size_t> indices(std::size_t n) {
  std::vector<std::size_t> all(n);
  for (std::size_t i = 0; i < n; ++i) all[i] = i;
  return all;
}

// The target a step holds flat and the varied value it depends on most: a target unmet after
// the hybrid method whose derivative at the finest difference is zero for every varied value.
struct Diagnosis {
  std::optional<std::pair<std::size_t, std::size_t>> stepped;  // target, varied value
  std::string unmoved;  // a target that no varied value moves, in words, or ""
};

Diagnosis diagnose(Evaluator& e, Solver& solver, const Subproblem& s) {
  Diagnosis d;
  const std::size_t n = s.free.size();
  std::unique_ptr<gsl_vector, void (*)(gsl_vector*)> u(gsl_vector_alloc(n), gsl_vector_free);
  for (std::size_t k = 0; k < n; ++k) {
    gsl_vector_set(u.get(), k, solver.toScaled(s.free[k], s.fixed[s.free[k]]));
  }
  std::unique_ptr<gsl_matrix, void (*)(gsl_matrix*)> J(gsl_matrix_alloc(n, n), gsl_matrix_free),
      fine(gsl_matrix_alloc(n, n), gsl_matrix_free);
  if (!solver.jacobian(s, u.get(), fine.get(), false)) return d;
  if (!solver.jacobian(s, u.get(), J.get())) return d;
  const Point at = solver.last();
  const DesignSpec& design = e.design();
  for (std::size_t i = 0; i < n; ++i) {
    if (!at.ok || e.met(at, i)) continue;
    // A target on a step is flat at the finest difference for every varied value.
    bool flat = true;
    for (std::size_t k = 0; k < n; ++k) flat &= gsl_matrix_get(fine.get(), i, k) == 0.0;
    std::size_t strongest = 0;
    for (std::size_t k = 1; k < n; ++k) {
      if (std::fabs(gsl_matrix_get(J.get(), i, k)) >
          std::fabs(gsl_matrix_get(J.get(), i, strongest)))
        strongest = k;
    }
    if (gsl_matrix_get(J.get(), i, strongest) == 0.0) {
      std::string names;
      for (const DesignVariable& v : design.vary) names += (names.empty() ? "" : ", ") + v.name;
      d.unmoved = fmt::format(
          "the target '{}' is not moved by any varied value ({}): it stays {} around the best "
          "point; vary a value it depends on",
          design.meet[i].value, names, formatNumber(at.values[i]));
      return d;
    }
    if (flat && !d.stepped) d.stepped = std::make_pair(i, strongest);
  }
  return d;
}

DesignResult solveSquare(const Model& model, Evaluator& e) {
  const DesignSpec& design = e.design();
  Solver solver(e);
  Subproblem all{indices(design.vary.size()), indices(design.meet.size()), {}};
  for (const DesignVariable& v : design.vary) all.fixed.push_back(v.initial);
  if (solver.hybrid(all) || e.failed()) {
    DesignResult r = resultOf(model, e, solver.last(), std::nullopt, 0);
    r.method = "hybrid Powell";
    return r;
  }
  // A target held flat by a step: bracket it along its strongest varied value, solving the
  // others inside each trial.
  const Diagnosis diagnosis = diagnose(e, solver, all);
  DesignResult r;
  if (!diagnosis.unmoved.empty()) {
    r = resultOf(model, e, e.best(), std::nullopt, 0);
    r.failure = diagnosis.unmoved;
  } else if (diagnosis.stepped && !e.failed()) {
    // Plain names, not a structured binding: the lambda below captures them.
    const std::size_t target = diagnosis.stepped->first;
    const std::size_t variable = diagnosis.stepped->second;
    Subproblem rest;
    for (std::size_t j : all.free) {
      if (j != variable) rest.free.push_back(j);
    }
    for (std::size_t i : all.targets) {
      if (i != target) rest.targets.push_back(i);
    }
    rest.fixed = all.fixed;
    Bracketing b(e, variable, target, [&](std::vector<double>& x, Point& p) {
      rest.fixed[variable] = x[variable];
      const bool met = solver.hybrid(rest);
      p = solver.last();
      return p.ok && (met || !e.failed());
    });
    const Point p = b.solve(all.fixed);
    r = resultOf(model, e, p, b.step, target);
    if (!b.noRoot.empty() && r.failure.empty()) r.failure = b.noRoot;
  } else {
    r = resultOf(model, e, e.best(), std::nullopt, 0);
  }
  r.method = "hybrid Powell";
  if (!r.met && r.failure.empty()) {
    r.failure =
        "the hybrid method found no point within the bounds that meets every target; the "
        "best point is shown";
  }
  return r;
}

DesignResult solveLeastSquares(const Model& model, Evaluator& e) {
  const DesignSpec& design = e.design();
  Solver solver(e);
  Subproblem all{indices(design.vary.size()), indices(design.meet.size()), {}};
  for (const DesignVariable& v : design.vary) all.fixed.push_back(v.initial);
  GslProblem context{&solver, &all};
  gsl_multifit_nlinear_fdf fdf;
  fdf.f = gslResiduals;
  fdf.df = gslJacobian;
  fdf.fvv = nullptr;
  fdf.n = design.meet.size();
  fdf.p = design.vary.size();
  fdf.params = &context;
  gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
  std::unique_ptr<gsl_multifit_nlinear_workspace, void (*)(gsl_multifit_nlinear_workspace*)> w(
      gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, fdf.n, fdf.p),
      gsl_multifit_nlinear_free);
  std::unique_ptr<gsl_vector, void (*)(gsl_vector*)> u(gsl_vector_alloc(fdf.p), gsl_vector_free);
  for (std::size_t k = 0; k < fdf.p; ++k) {
    gsl_vector_set(u.get(), k, solver.toScaled(k, design.vary[k].initial));
  }
  int info = 0;
  const int status =
      gsl_multifit_nlinear_init(u.get(), &fdf, w.get()) != GSL_SUCCESS
          ? GSL_EBADFUNC
          : gsl_multifit_nlinear_driver(static_cast<std::size_t>(design.maxEvaluations), 1e-10,
                                        1e-10, 1e-12, nullptr, nullptr, &info, w.get());
  const gsl_vector* found = gsl_multifit_nlinear_position(w.get());
  Point p = e.failed() ? e.best() : e.evaluate(solver.pointOf(all, found));
  DesignResult r = resultOf(model, e, p, std::nullopt, 0);
  r.method = "least squares";
  if (status != GSL_SUCCESS && r.failure.empty()) {
    r.met = false;
    r.failure = fmt::format("the least-squares fit did not converge ({})", gsl_strerror(status));
  }
  return r;
}

}  // namespace

DesignResult solveDesign(const Model& model, const RunOptions& options) {
  if (!model.design) {
    throw ModelError({fileProblem(model.path, "the model has no design section",
                                  "add design: with vary and meet (docs/design.md)")});
  }
  const auto started = std::chrono::steady_clock::now();
  // GSL's default handler aborts the process; its errors come back as status codes instead.
  gsl_set_error_handler_off();
  Evaluator evaluator(model, options);
  DesignResult result = model.design->leastSquares       ? solveLeastSquares(model, evaluator)
                        : model.design->vary.size() == 1 ? solveOne(model, evaluator)
                                                         : solveSquare(model, evaluator);
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

Model sizedModel(const Model& model, const DesignResult& result) {
  Model sized = model;
  for (std::size_t j = 0; j < result.names.size(); ++j) {
    applyOverride(sized, result.names[j], fmt::format("{:.17g}", result.values[j]));
  }
  return sized;
}

}  // namespace vornax::sim
