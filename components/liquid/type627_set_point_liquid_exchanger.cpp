// Set-point liquid heat exchanger: a constant-effectiveness exchanger in which a hot source liquid
// heats a load liquid up to a set point. The exchanger chooses the load flow itself, up to a
// maximum, and sends part of the source around the exchanger when even the full load flow would
// be heated past the set point:
//   Q = ε · min(c_s m_s (1 − b), c_L m_L,max (1 − r)) · (T_si − T_li)
// with b the source bypass fraction and r the load-flow reduction. The operating point is the one
// that stepping r and b upward in increments of 0.0001 (by repeated addition, r restarting from 0
// at every step of b) first accepts: the load outlet at or above the set point, and no more than
// the tolerance d above it.
//
// Stepping literally visits up to about 10^8 points a call. The search below reaches the same
// point, bit for bit, in a few hundred evaluations: the fractions reached by repeated addition are
// tabulated once, and it bisects over that table wherever the stepping's test is monotone in the
// fraction (exactly so in floating point, since every rounding is monotone):
//   - for a fixed b, the load outlet rises with r as long as the source has the smaller capacity
//     rate; where the load has it, the outlet is T_li + ε (T_si − T_li) to within rounding, and
//     only when that value lies within rounding of the set point are those steps visited one by
//     one;
//   - for a fixed r, the load outlet falls as b rises, so the steps of b at which the stepping
//     moves on with the same r form one run, found by galloping and bisection.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "components/liquid/bypass_exchanger.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"effectiveness", "DM1", "Heat exchanger effectiveness, 0 to 1"},
    {"source_specific_heat", "DM1", "Specific heat of the source fluid (kJ/(kg K))"},
    {"load_specific_heat", "DM1", "Specific heat of the load fluid (kJ/(kg K))"},
    {"maximum_load_flow", "MF1", "Maximum load flow rate"},
};
constexpr VornaxVariable kInputs[] = {
    {"source_inlet_temperature", "TE1", "Source inlet temperature"},
    {"source_flow", "MF1", "Source flow rate"},
    {"load_inlet_temperature", "TE1", "Load inlet temperature"},
    {"load_flow", "MF1", "Load flow rate (checked only; the exchanger sets the load flow)"},
    {"set_point_temperature", "TE1", "Set-point temperature of the load outlet"},
};
constexpr const char* kBadMaximumFlow = "The maximum load flow rate must be greater than 0.";
}  // namespace

extern const VornaxDescriptor kType627 = {
    627,
    "liquid",
    "Set-point liquid heat exchanger",
    "Heats a load liquid to a set point from a hot source, choosing the load flow up to a maximum "
    "and bypassing source liquid when the full load flow would overshoot.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(liquid::kBypassExchangerOutputs),
    0};

namespace {

constexpr double kStep = 0.0001;
constexpr double kStepLimit = 0.9999;
// The single-precision value of 1.5E-4 in the tolerance on the set point.
constexpr double kToleranceFactor = 0.00014999999257270247;
constexpr double kMinimumTolerance = 0.01;

// Fractions reached by repeated addition of 0.0001, from 0. Entry 10000 is the first at or above
// 0.9999 (just below 1); entry 10001 is just above 1, which the bypass can reach only when the
// source flow is many orders of magnitude beyond the load's.
constexpr int kTableSize = 10002;
constexpr std::array<double, kTableSize> steppedFractions() {
  std::array<double, kTableSize> fractions{};
  double f = 0.0;
  for (int i = 0; i < kTableSize; ++i) {
    fractions[i] = f;
    f += kStep;
  }
  return fractions;
}
constexpr std::array<double, kTableSize> kFractions = steppedFractions();
// Steps of r: the stepping stops at the first r at or above 0.9999.
constexpr int kLastReduction = [] {
  int k = 0;
  while (kFractions[k] < kStepLimit) ++k;
  return k;
}();
static_assert(kLastReduction == 10000);

struct Pass {
  double sourceOutlet_C = 0.0;     // T_so
  double exchangerOutlet_C = 0.0;  // T_sx
  double loadOutlet_C = 0.0;       // T_lo
  double heat_kJh = 0.0;           // Q
  double tolerance_K = 0.0;        // d
};

struct Exchanger {
  double effectiveness = 0.0;
  double sourceHeat = 0.0;  // c_s
  double loadHeat = 0.0;    // c_L
  double loadFlowMax_kgh = 0.0;
  double sourceInlet_C = 0.0;
  double sourceFlow_kgh = 0.0;
  double loadInlet_C = 0.0;
  double setPoint_C = 0.0;

  double sourceRate(double b) const { return sourceHeat * sourceFlow_kgh * (1.0 - b); }
  double loadRate(double r) const { return loadHeat * loadFlowMax_kgh * (1.0 - r); }

  // One pass of the stepping at bypass fraction b and load reduction r.
  Pass evaluate(double b, double r) const {
    const double smaller = std::min(sourceRate(b), loadRate(r));
    Pass p;
    p.heat_kJh = effectiveness * smaller * (sourceInlet_C - loadInlet_C);
    p.sourceOutlet_C = sourceInlet_C - p.heat_kJh / sourceHeat / sourceFlow_kgh;
    p.exchangerOutlet_C = sourceInlet_C - p.heat_kJh / sourceHeat / sourceFlow_kgh / (1.0 - b);
    p.loadOutlet_C = loadInlet_C + p.heat_kJh / loadHeat / loadFlowMax_kgh / (1.0 - r);
    p.tolerance_K =
        std::max(kMinimumTolerance, kToleranceFactor * p.heat_kJh / loadHeat / loadFlowMax_kgh);
    return p;
  }
  // Q / c_L / m_L,max where the source has the smaller rate: the load outlet's rise at full flow.
  double loadRise(double b) const {
    const double heat = effectiveness * sourceRate(b) * (sourceInlet_C - loadInlet_C);
    return heat / loadHeat / loadFlowMax_kgh;
  }
  double loadOutlet(int j, int k) const {
    return evaluate(kFractions[j], kFractions[k]).loadOutlet_C;
  }
  // The stepping moves on to the next b at (j, k) only above the set point by more than d.
  bool overshoots(int j, int k) const {
    const Pass p = evaluate(kFractions[j], kFractions[k]);
    return p.loadOutlet_C > setPoint_C + p.tolerance_K;
  }
};

// First index in [lo, hi) at which `holds` is true, for a predicate false then true over the
// range; hi when it holds nowhere.
template <class Predicate>
int firstTrue(int lo, int hi, Predicate holds) {
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (holds(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The step of r at which the stepping leaves the r loop for bypass step j: the first at which
// the load outlet is not below the set point, or the last step of r.
int reductionReached(const Exchanger& x, int j) {
  const double sourceRate = x.sourceRate(kFractions[j]);
  // Below `flat` the source has the smaller capacity rate and the outlet rises with r.
  const int flat =
      firstTrue(0, kLastReduction, [&](int k) { return x.loadRate(kFractions[k]) < sourceRate; });
  const int rising =
      firstTrue(0, flat, [&](int k) { return !(x.loadOutlet(j, k) < x.setPoint_C); });
  if (rising < flat || flat == kLastReduction) return rising;
  // The load has the smaller rate: the outlet is the same up to rounding at every r.
  const double plateau = x.loadInlet_C + x.effectiveness * (x.sourceInlet_C - x.loadInlet_C);
  const double rounding =
      1e-12 * (std::fabs(x.loadInlet_C) + std::fabs(plateau) + std::fabs(x.setPoint_C));
  if (plateau < x.setPoint_C - rounding) return kLastReduction;
  if (plateau > x.setPoint_C + rounding) return flat;
  int k = flat;
  while (k < kLastReduction && x.loadOutlet(j, k) < x.setPoint_C) ++k;
  return k;
}

// The first bypass step after j at which the stepping, holding r at step k, no longer moves on:
// galloping, then bisection over the bracket.
int endOfRun(const Exchanger& x, int j, int k) {
  int lo = j;  // overshoots here
  int stride = 1;
  int hi = j + stride;
  while (hi < kTableSize && x.overshoots(hi, k)) {
    lo = hi;
    stride *= 2;
    hi = j + stride;
  }
  hi = std::min(hi, kTableSize);
  return firstTrue(lo + 1, hi, [&](int i) { return !x.overshoots(i, k); });
}

struct Operating {
  double b = 0.0;
  double r = 0.0;
  Pass pass;
};

// The literal stepping from bypass fraction b (for the rare case that runs past the table).
Operating stepFrom(const Exchanger& x, double b) {
  double r = 0.0;
  for (;;) {
    const Pass p = x.evaluate(b, r);
    if (p.loadOutlet_C < x.setPoint_C && r < kStepLimit) {
      r += kStep;
    } else if (p.loadOutlet_C > x.setPoint_C + p.tolerance_K && r < kStepLimit) {
      r = 0.0;
      b += kStep;
    } else {
      return {b, r, p};
    }
  }
}

// Skipping runs. Where the source has the smaller capacity rate at the point reached, the load
// outlet is T_li + X (1 − b) / (1 − r), X fixed by the inlets. With J = 10000 − j and
// K = 10000 − k standing for 10⁴ (1 − b) and 10⁴ (1 − r), the step of r reached for bypass step j
// is the largest K ≤ c J, and the stepping stops there only if K ≥ a J, with c = X / (T_set − T_li)
// and a = X / (T_set − T_li + d). A stop thus needs an integer K in [a J, c J], an interval much
// narrower than 1 when d is small against the lift; when c lies close to a fraction of small
// denominator the runs pass it by for thousands of bypass steps. The scan below goes through the
// steps K of r instead (at most c J of them), each with the range of J that reaches it, and
// returns the first bypass step the model cannot rule out. c and a are widened by far more than
// the rounding of the model (the tabulated fractions lie within 1.1e-13 of multiples of 0.0001),
// so no stop is passed by; the step returned is then evaluated as the stepping does.
constexpr int kRunsBeforeSkipping = 4;
constexpr double kModelSlack = 1e-7;  // relative

int skipRuledOutSteps(const Exchanger& x, int j) {
  const double lift_K = x.setPoint_C - x.loadInlet_C;
  const Pass atFullFlow = x.evaluate(kFractions[j], 0.0);
  const double d = atFullFlow.tolerance_K;  // the largest d of every later bypass step
  const double plateau_C = x.loadInlet_C + x.effectiveness * (x.sourceInlet_C - x.loadInlet_C);
  // The model holds where the source has the smaller rate at every point near the set point.
  if (!(plateau_C > (x.setPoint_C + d) * (1.0 + 1e-9) + 1e-9)) return j;
  if (!(x.sourceRate(kFractions[j]) <= x.loadRate(0.0))) return j;
  // Rounding of the outlet temperature itself, relative to the lift.
  const double slack = kModelSlack + 8.0 * std::numeric_limits<double>::epsilon() *
                                         (std::fabs(x.loadInlet_C) + std::fabs(x.setPoint_C) + d) /
                                         lift_K;
  if (!(slack < 1e-4)) return j;
  const double perUnitBypass = x.loadRise(kFractions[j]) / (1.0 - kFractions[j]);
  const double c = perUnitBypass / lift_K * (1.0 + slack);
  const double a = perUnitBypass / (lift_K + d) * (1.0 - slack);
  const double stepsLeft = 10000.0 - j;  // J now
  const double topReduction = c * stepsLeft;
  if (!(topReduction < 9999.0)) return j;
  // Bypass steps left that reach step k of r: from ceil(k / c) to ceil((k + 1) / c) - 1. The
  // counts are positive and clamped far above 10000, so truncation serves for floor and ceil.
  const auto floorOf = [](double v) {
    return static_cast<double>(static_cast<int>(std::min(v, 1e6)));
  };
  const auto ceilOf = [&](double v) {
    const double f = floorOf(v);
    return f < v ? f + 1.0 : f;
  };
  const double perReductionStep = 1.0 / c;
  const double perStoppingStep = 1.0 / a;
  int k = static_cast<int>(topReduction);
  double fewestAbove = ceilOf((k + 1) * perReductionStep);
  for (; k >= 2; --k) {
    const double fewest = ceilOf(k * perReductionStep);
    const double most = std::min({fewestAbove - 1.0, floorOf(k * perStoppingStep), stepsLeft});
    if (fewest <= most) return 10000 - static_cast<int>(most);
    fewestAbove = fewest;
  }
  // Near the end of r the model is left to the stepping itself.
  return std::max(j, 10000 - static_cast<int>(std::ceil(2.0 / c)));
}

Operating search(const Exchanger& x) {
  int j = 0;
  for (int runs = 0;; ++runs) {
    const int k = reductionReached(x, j);
    if (k == kLastReduction || !x.overshoots(j, k)) {
      return {kFractions[j], kFractions[k], x.evaluate(kFractions[j], kFractions[k])};
    }
    j = endOfRun(x, j, k);
    if (j >= kTableSize) return stepFrom(x, kFractions[kTableSize - 1] + kStep);
    if (runs >= kRunsBeforeSkipping && j < kLastReduction) j = skipRuledOutSteps(x, j);
  }
}

struct Type627 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  Exchanger x;

  void declare() { vx::declare(kType627); }

  void readParameters() {
    x.effectiveness = parameter(1);
    x.sourceHeat = parameter(2);
    x.loadHeat = parameter(3);
    x.loadFlowMax_kgh = parameter(4);
  }

  void startTime() {
    readParameters();
    liquid::checkExchangerParameters(x.effectiveness, x.sourceHeat, x.loadHeat);
    if (x.loadFlowMax_kgh <= 0.0) badParameter(4, kBadMaximumFlow);
    liquid::setBypassStartOutputs();
  }

  void readInputs() {
    x.sourceInlet_C = input(1);
    x.sourceFlow_kgh = input(2);
    x.loadInlet_C = input(3);
    x.setPoint_C = input(5);
  }

  void checkInputs() { liquid::checkExchangerFlows(x.sourceFlow_kgh, input(4)); }

  void compute() { liquid::setBypassOutputs(operatingState()); }

  liquid::BypassState operatingState() const {
    if (!(x.sourceFlow_kgh > 0.0)) {
      return liquid::idleState(x.sourceInlet_C, 0.0, x.loadInlet_C, 0.0);
    }
    const bool heats = x.sourceInlet_C > x.loadInlet_C && x.loadInlet_C < x.setPoint_C &&
                       x.sourceInlet_C > x.setPoint_C;
    if (!heats) return liquid::idleState(x.sourceInlet_C, input(2), x.loadInlet_C, 0.0);
    Operating op = search(x);
    if (op.r > kStepLimit) {  // no load flow reaches the set point
      op.r = 1.0;
      op.b = 0.0;
      op.pass.sourceOutlet_C = x.sourceInlet_C;
      op.pass.loadOutlet_C = x.loadInlet_C;
      op.pass.heat_kJh = 0.0;
    }
    return {op.pass.sourceOutlet_C,
            x.sourceFlow_kgh,
            op.pass.loadOutlet_C,
            x.loadFlowMax_kgh * (1.0 - op.r),
            x.sourceInlet_C,
            op.pass.exchangerOutlet_C,
            op.b,
            op.pass.heat_kJh};
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(627, vx::components::Type627)
