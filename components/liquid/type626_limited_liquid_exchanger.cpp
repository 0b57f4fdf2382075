// Liquid heat exchanger with temperature limits: a constant-effectiveness exchanger between a hot
// source liquid and a load liquid whose flows are both given,
//   Q = ε · min(c_s m_s (1 − b), c_l m_l) · (T_si − T_li),
// that sends a fraction b of the source around the exchanger so that the load outlet does not
// exceed a maximum temperature and the source, after the bypass rejoins it, does not fall below a
// minimum. Each limit is met to within 0.01 K by bisection on b, the source limit never opening
// the bypass less than the load limit did. Both outlet temperatures are monotone in b, so the
// bisections converge; a pass limit stops them where the resolution of b cannot meet 0.01 K
// (flows many orders of magnitude apart), with a warning and the last estimate.
#include <algorithm>
#include <cmath>

#include "components/liquid/bypass_exchanger.h"
#include "framework/component.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kParameters[] = {
    {"effectiveness", "DM1", "Heat exchanger effectiveness, 0 to 1"},
    {"source_specific_heat", "DM1", "Specific heat of the source fluid (kJ/(kg K))"},
    {"load_specific_heat", "DM1", "Specific heat of the load fluid (kJ/(kg K))"},
};
constexpr VornaxVariable kInputs[] = {
    {"source_inlet_temperature", "TE1", "Source inlet temperature"},
    {"source_flow", "MF1", "Source flow rate"},
    {"load_inlet_temperature", "TE1", "Load inlet temperature"},
    {"load_flow", "MF1", "Load flow rate"},
    {"maximum_load_outlet_temperature", "TE1", "Highest allowed load outlet temperature"},
    {"minimum_source_outlet_temperature", "TE1",
     "Lowest allowed source outlet temperature, after the bypass rejoins"},
};
constexpr const char* kNoConvergence =
    "The liquid heat exchanger could not meet its temperature limit to within 0.01 degrees in 100 "
    "bisection steps of the bypass fraction; the last estimate is used.";

constexpr double kLimitTolerance_K = 0.01;
// Halving [0, 1] 100 times reaches the last representable fraction well before the end.
constexpr int kMaximumPasses = 100;
}  // namespace

extern const VornaxDescriptor kType626 = {
    626,
    "liquid",
    "Liquid heat exchanger with temperature limits",
    "Constant-effectiveness liquid-to-liquid exchanger that bypasses source liquid to keep the "
    "load "
    "outlet below a maximum and the mixed source outlet above a minimum.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(liquid::kBypassExchangerOutputs),
    0};

namespace {

struct Type626 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double effectiveness = 0.0;
  double sourceHeat = 0.0;
  double loadHeat = 0.0;
  double sourceInlet_C = 0.0;
  double sourceFlow_kgh = 0.0;
  double loadInlet_C = 0.0;
  double loadFlow_kgh = 0.0;
  double loadMax_C = 0.0;
  double sourceMin_C = 0.0;

  void declare() { vx::declare(kType626); }

  void readParameters() {
    effectiveness = parameter(1);
    sourceHeat = parameter(2);
    loadHeat = parameter(3);
  }

  void startTime() {
    readParameters();
    liquid::checkExchangerParameters(effectiveness, sourceHeat, loadHeat);
    liquid::setBypassStartOutputs();
  }

  void readInputs() {
    sourceInlet_C = input(1);
    sourceFlow_kgh = input(2);
    loadInlet_C = input(3);
    loadFlow_kgh = input(4);
    loadMax_C = input(5);
    sourceMin_C = input(6);
  }

  void checkInputs() { liquid::checkExchangerFlows(sourceFlow_kgh, loadFlow_kgh); }

  liquid::BypassState evaluate(double b) const {
    const double sourceRate = sourceHeat * sourceFlow_kgh * (1.0 - b);
    const double loadRate = loadHeat * loadFlow_kgh;
    liquid::BypassState s;
    s.sourceFlow_kgh = sourceFlow_kgh;
    s.loadFlow_kgh = loadFlow_kgh;
    s.sourceInlet_C = sourceInlet_C;
    s.bypassFraction = b;
    s.heat_kJh = effectiveness * std::min(sourceRate, loadRate) * (sourceInlet_C - loadInlet_C);
    // With the whole source bypassed nothing passes the exchanger and nothing is exchanged.
    s.exchangerOutlet_C =
        sourceRate > 0.0 ? sourceInlet_C - s.heat_kJh / sourceRate : sourceInlet_C;
    s.sourceOutlet_C = b * sourceInlet_C + (1.0 - b) * s.exchangerOutlet_C;
    s.loadOutlet_C = loadInlet_C + s.heat_kJh / loadRate;
    return s;
  }

  // Bisects b in [lo, 1] until |miss(state)| <= 0.01 K; a positive miss closes the bypass.
  template <class Miss>
  liquid::BypassState bisect(double lo, Miss miss) {
    double hi = 1.0;
    liquid::BypassState s;
    for (int pass = 1; pass <= kMaximumPasses; ++pass) {
      s = evaluate((lo + hi) / 2.0);
      const double m = miss(s);
      if (std::fabs(m) <= kLimitTolerance_K) return s;
      if (m > 0.0) {
        hi = s.bypassFraction;
      } else {
        lo = s.bypassFraction;
      }
    }
    message(call, kNoConvergence, kWarning);
    return s;
  }

  void compute() { liquid::setBypassOutputs(operatingState()); }

  liquid::BypassState operatingState() {
    if (!(sourceFlow_kgh > 0.0)) return idle(0.0, loadFlow_kgh);
    if (!(loadFlow_kgh > 0.0)) return idle(sourceFlow_kgh, 0.0);
    if (!(sourceInlet_C > loadInlet_C) || !(sourceInlet_C > sourceMin_C) ||
        !(loadInlet_C < loadMax_C)) {
      return idle(sourceFlow_kgh, loadFlow_kgh);
    }
    liquid::BypassState s = evaluate(0.0);
    if (s.loadOutlet_C > loadMax_C) {
      s = bisect(0.0, [&](const liquid::BypassState& t) { return loadMax_C - t.loadOutlet_C; });
    }
    if (s.sourceOutlet_C < sourceMin_C) {
      s = bisect(s.bypassFraction,
                 [&](const liquid::BypassState& t) { return t.sourceOutlet_C - sourceMin_C; });
    }
    return s;
  }

  liquid::BypassState idle(double sourceFlow, double loadFlow) const {
    return liquid::idleState(sourceInlet_C, sourceFlow, loadInlet_C, loadFlow);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(626, vx::components::Type626)
