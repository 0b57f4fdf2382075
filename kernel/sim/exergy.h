// Energy and exergy of streams, and the exergy account of a plant at every step: the exergy each
// unit destroys (what enters it less what leaves it, power and heat included, heat valued at the
// temperature at which it crosses the unit's boundary) and the plant's balance of fuel, products,
// losses and destruction. Exergy is thermomechanical, measured from the dead state (T0, p0):
//   water/steam  m [(h - h0) - T0 (s - s0)]                  (IAPWS-IF97)
//   moist air    m (c_pa + w c_pv) [T - T0 - T0 ln(T/T0)] + m (1 + 1.608 w) R_a T0 ln(p/p0)
//   liquid       m c_p [T - T0 - T0 ln(T/T0)]
//   power        W;   fuel  its energy rate;   heat  Q (1 - T0/T_boundary), 0 at the surroundings
// Each connection is valued once, at the inlet it feeds, so the units' destructions add up to the
// plant's fuel less its products and losses exactly.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "kernel/sim/streams.h"

namespace vornax::sim {

struct StreamRates {
  double energy = 0.0;  // kJ/h, relative to the dead state
  double exergy = 0.0;  // kJ/h
};
// The energy and exergy rates of a stream with the given slot values; NaN when a water/steam state
// lies outside the property range.
StreamRates streamRates(StreamKind kind, const std::array<double, VORNAX_STREAM_SLOTS>& slots,
                        const std::array<std::string, VORNAX_STREAM_SLOTS>& codes,
                        const DeadState& dead);

// The exergy account of a run: per step the plant's fuel, products, losses and each unit's
// destruction (kJ/h), with their time integrals (kJ) over the run.
struct ExergyResult {
  bool computed = false;
  DeadState deadState;
  std::vector<std::string> units;  // every unit, in model order
  std::vector<double> times;       // the steps kept
  std::vector<double> fuel, products, losses;
  std::vector<std::vector<double>> destruction;  // per step, per unit
  double fuelTotal = 0.0, productsTotal = 0.0, lossesTotal = 0.0;
  std::vector<double> destructionTotal;  // per unit
  // The largest |fuel - products - losses - Σ destruction| / fuel over the steps.
  double largestImbalance = 0.0;
  std::vector<std::string> negativeUnits;  // units that destroyed a negative exergy at some step
  // Products over fuel over the run.
  double efficiency() const;
};

// Keeps the account step by step.
class ExergyAccount {
 public:
  ExergyAccount(const Model& model, const std::vector<PlantStream>& streams, double step_h,
                bool keepSteps);
  // Called with the text of a warning when a unit is first found creating exergy.
  std::function<void(const std::string&)> onWarning;
  void add(double time_h, const std::vector<double>& streamExergy);
  ExergyResult take();

 private:
  const Model& model_;
  const std::vector<PlantStream>& streams_;
  double step_h_;
  bool keep_;
  ExergyResult result_;
  std::vector<char> warned_;
  std::vector<double> lastDestruction_;
  double lastFuel_ = 0.0, lastProducts_ = 0.0, lastLosses_ = 0.0;
  long steps_ = 0;
};

// The account's lines of the summary printed after a run; "" without a dead state.
std::string formatExergySummary(const ExergyResult& exergy);

}  // namespace vornax::sim
