// Stream energy and exergy, and the plant's exergy account step by step.
#include "kernel/sim/exergy.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "kernel/sim/results.h"
#include "kernel/steam/steam.h"

namespace vornax::sim {

namespace {

// Values the streams of a plant as energy and exergy rates relative to a dead state and adds them
// up into an exergy account. streamRates picks the formula for the kind of stream and reads the
// slots by position. ExergyAccount::add takes the exergies of one step, balances every unit and
// the plant, and integrates from the step before, so steps must come in time order, step_h apart.
// take hands the result over at the end, and formatExergySummary turns it into text.
constexpr double kKelvin = 273.15;
constexpr double kAtmosphere_kPa = 101.325;
// Moist air as an ideal-gas mixture per kg of dry air (ASHRAE Fundamentals, psychrometrics).
constexpr double kDryAirSpecificHeat = 1.006;  // kJ/(kg K)
constexpr double kVapourSpecificHeat = 1.86;   // kJ/(kg K)
constexpr double kDryAirGasConstant = 0.287055;
// Turns a humidity ratio by mass into moles of vapour per mole of dry air.
constexpr double kVapourToAirMolarRatio = 1.6078;  // M_a / M_v
constexpr double kWaterSpecificHeat = 4.19;        // a liquid stream that names none
// Marks a rate that cannot be computed. It carries through sums, so the totals it enters become
// NaN too.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// h and s of water/steam at (p, h) or (T, p); false outside the property range.
bool steamEntropy(double p_kPa, double h_kJkg, double& s) {
  // The slots take pressure in MPa, hence the division by 1000.
  double slots[7] = {0.0, p_kPa / 1000.0, h_kJkg, 0.0, 0.0, 0.0, 0.0};
  // On failure s is left as it was, so callers must test the result first.
  if (steam::evaluate(23, slots) != steam::Status::Ok) return false;
  s = slots[3];
  return true;
}

// Water at the dead state, kept for the last dead state asked for: every stream of every step
// needs it.
bool deadWater(const DeadState& dead, double& h0, double& s0) {
  struct Kept {
    double temperature_C = std::numeric_limits<double>::quiet_NaN();
    double pressure_kPa = std::numeric_limits<double>::quiet_NaN();
    double h0 = 0.0, s0 = 0.0;
    bool ok = false;
  };
  // One copy per thread, so threads need no lock and cannot see each other's dead state.
  thread_local Kept kept;
  // The initial NaN differs from everything, which forces the first calculation.
  if (kept.temperature_C != dead.temperature_C || kept.pressure_kPa != dead.pressure_kPa) {
    double slots[7] = {dead.temperature_C, dead.pressure_kPa / 1000.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    kept.ok = steam::evaluate(12, slots) == steam::Status::Ok;
    // A failure is kept as well, so a dead state outside the property range is not evaluated again
    // for each stream.
    kept = {dead.temperature_C, dead.pressure_kPa, slots[2], slots[3], kept.ok};
  }
  h0 = kept.h0;
  s0 = kept.s0;
  return kept.ok;
}

// T - T0 - T0 ln(T/T0), the thermal exergy of a unit heat capacity.
double thermal(double t_C, double t0_K) {
  // Both temperatures must be above 0 K. The result is zero at T0 and positive on either side: 60
  // °C against 298.15 K gives 35 - 298.15 · ln(333.15 / 298.15), about 1.91 K.
  const double t_K = t_C + kKelvin;
  return t_K - t0_K - t0_K * std::log(t_K / t0_K);
}

// A missing pressure (NaN) becomes the dead state's, so the logarithm in moistAir is zero and the
// pressure adds nothing. Codes other than PR4 are taken as kPa.
double pressure_kPa(double value, const std::string& code, const DeadState& dead) {
  if (std::isnan(value)) return dead.pressure_kPa;
  return code == "PR4" ? value * kAtmosphere_kPa : value;
}

// Reads pressure in kPa from slot 1, enthalpy from slot 2 and flow from slot 3.
StreamRates waterSteam(const std::array<double, VORNAX_STREAM_SLOTS>& v, const DeadState& dead) {
  const double flow = v[3];
  // Returns before any property call, so a state out of range in a stream without flow does not
  // yield NaN.
  if (flow == 0.0) return {};
  double h0 = 0.0, s0 = 0.0, s = 0.0;
  if (!deadWater(dead, h0, s0) || !steamEntropy(v[1], v[2], s)) return {kNaN, kNaN};
  const double t0_K = dead.temperature_C + kKelvin;
  // With 100 kg/h, h - h0 = 2000, s - s0 = 5 and T0 = 298.15 K, the energy is 200000 kJ/h and the
  // exergy 100 · (2000 - 1490.75) = 50925 kJ/h.
  return {flow * (v[2] - h0), flow * ((v[2] - h0) - t0_K * (s - s0))};
}

StreamRates moistAir(const std::array<double, VORNAX_STREAM_SLOTS>& v,
                     const std::array<std::string, VORNAX_STREAM_SLOTS>& codes,
                     const DeadState& dead) {
  const double flow = v[2];
  if (flow == 0.0) return {};
  // A missing humidity ratio counts as dry air, and a negative one is raised to zero.
  const double w = std::isnan(v[1]) ? 0.0 : std::max(v[1], 0.0);
  const double t0_K = dead.temperature_C + kKelvin;
  const double cp = kDryAirSpecificHeat + w * kVapourSpecificHeat;
  const double p = pressure_kPa(v[3], codes[3], dead);
  // The work of bringing the gas from p to the dead pressure at T0; it is negative when p is below
  // the dead pressure.
  const double mechanical = (1.0 + kVapourToAirMolarRatio * w) * kDryAirGasConstant * t0_K *
                            std::log(p / dead.pressure_kPa);
  return {flow * cp * (v[0] - dead.temperature_C), flow * (cp * thermal(v[0], t0_K) + mechanical)};
}

StreamRates liquid(const std::array<double, VORNAX_STREAM_SLOTS>& v, const DeadState& dead) {
  const double flow = v[1];
  if (flow == 0.0) return {};
  const double cp = std::isnan(v[2]) ? kWaterSpecificHeat : v[2];
  const double t0_K = dead.temperature_C + kKelvin;
  // Below T0 the energy is negative but the exergy positive. 100 kg/h of water at 60 °C with T0 at
  // 25 °C carries 14665 kJ/h of energy and about 799 kJ/h of exergy.
  return {flow * cp * (v[0] - dead.temperature_C), flow * cp * thermal(v[0], t0_K)};
}

StreamRates heat(const std::array<double, VORNAX_STREAM_SLOTS>& v, const DeadState& dead) {
  if (std::isnan(v[1])) return {v[0], 0.0};  // given to or taken from the surroundings
  const double t0_K = dead.temperature_C + kKelvin;
  // The Carnot factor: 1000 kJ/h at 100 °C with T0 at 25 °C is worth 1000 · (1 - 298.15 / 373.15),
  // about 201 kJ/h. Below T0 the factor turns negative.
  return {v[0], v[0] * (1.0 - t0_K / (v[1] + kKelvin))};
}

}  // namespace

StreamRates streamRates(StreamKind kind, const std::array<double, VORNAX_STREAM_SLOTS>& slots,
                        const std::array<std::string, VORNAX_STREAM_SLOTS>& codes,
                        const DeadState& dead) {
  switch (kind) {
    case StreamKind::WaterSteam:
      return waterSteam(slots, dead);
    case StreamKind::MoistAir:
      return moistAir(slots, codes, dead);
    case StreamKind::Liquid:
      return liquid(slots, dead);
    case StreamKind::Heat:
      return heat(slots, dead);
    case StreamKind::Power:
    case StreamKind::Fuel:
      // Counted in full as exergy, whatever the dead state.
      return {slots[0], slots[0]};
  }
  return {kNaN, kNaN};
}

double ExergyResult::efficiency() const {
  // Products are net of bought power, so the ratio can be negative; without fuel it is NaN.
  return fuelTotal != 0.0 ? productsTotal / fuelTotal : kNaN;
}

ExergyAccount::ExergyAccount(const Model& model, const std::vector<PlantStream>& streams,
                             double step_h, bool keepSteps)
    : model_(model), streams_(streams), step_h_(step_h), keep_(keepSteps) {
  result_.computed = true;
  result_.deadState = model.simulation.deadState.value_or(DeadState{});
  for (const UnitModel& unit : model.units) result_.units.push_back(unit.name);
  result_.destructionTotal.assign(model.units.size(), 0.0);
  warned_.assign(model.units.size(), 0);
  lastDestruction_.assign(model.units.size(), 0.0);
}

// exergy[i] belongs to streams_[i], so both must have the same order and length. A unit's
// destruction is what enters it minus what leaves it.
void ExergyAccount::add(double time_h, const std::vector<double>& exergy) {
  std::vector<double> destruction(model_.units.size(), 0.0);
  std::vector<double> throughput(model_.units.size(), 0.0);
  double fuel = 0.0, products = 0.0, losses = 0.0, boughtPower = 0.0;
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    const PlantStream& s = streams_[i];
    const auto u = static_cast<std::size_t>(s.unit);
    if (s.inlet) {
      destruction[u] += exergy[i];
      throughput[u] += std::fabs(exergy[i]);
      // The same amount is added to one unit and taken from the other, so connections cancel in
      // the plant's sum. An outlet that feeds several inlets is charged once for each.
      if (s.feed >= 0) {
        // The connection, valued at this inlet, leaves the unit that feeds it.
        destruction[static_cast<std::size_t>(streams_[static_cast<std::size_t>(s.feed)].unit)] -=
            exergy[i];
      } else if (s.kind == StreamKind::Power) {
        boughtPower += exergy[i];
      } else {
        fuel += exergy[i];
      }
    } else if (s.feeds == 0) {
      // Outlets that feed other units were already subtracted from the inlet side; counting them
      // here would subtract them twice.
      destruction[u] -= exergy[i];
      (s.product() ? products : losses) += exergy[i];
    }
  }
  // Power the plant's own units draw is taken off its products: the account of net output.
  products -= boughtPower;
  double destroyed = 0.0;
  for (std::size_t u = 0; u < destruction.size(); ++u) {
    destroyed += destruction[u];
    // The allowance grows with what enters the unit: at a tolerance of 0.001 and 1e6 kJ/h of inlet
    // exergy, down to about -1000 kJ/h passes. Without inlets it is zero.
    const double rounding = (1e-9 + model_.simulation.tolerance) * throughput[u];
    if (destruction[u] < -rounding && !warned_[u]) {
      // One warning per unit for the whole run, and the name is recorded even when no callback is
      // set.
      warned_[u] = 1;
      result_.negativeUnits.push_back(model_.units[u].name);
      if (onWarning) {
        onWarning(fmt::format(
            "unit {} '{}' (type {}): the exergy destroyed is negative, {} kJ/h at t = {} h, "
            "beyond rounding: the unit creates exergy, which no real equipment does. Check its "
            "efficiencies, the temperatures of its heat streams and that its inlets are "
            "connected to the streams it is given",
            u + 1, model_.units[u].name, model_.units[u].type, readableNumber(destruction[u]),
            readableNumber(time_h)));
      }
    }
  }
  if (fuel != 0.0) {
    // Near zero when the books agree: fuel 100, bought power 5, gross products 60 and losses 10
    // give 35 destroyed and net products 55, and 100 - 55 - 10 - 35 = 0.
    const double imbalance = std::fabs(fuel - products - losses - destroyed) / std::fabs(fuel);
    // Comparisons with NaN are false, so it is tested for by name; once stored, it stays.
    if (imbalance > result_.largestImbalance || std::isnan(imbalance)) {
      result_.largestImbalance = imbalance;
    }
  }
  // Time integrals by the trapezoidal rule, as the statistics of recorded values.
  if (steps_ > 0) {
    // The first step only sets the starting values. Later, 3000 then 3600 kJ/h over 0.5 h add 0.25
    // · 6600 = 1650 kJ.
    const double half = 0.5 * step_h_;
    result_.fuelTotal += half * (lastFuel_ + fuel);
    result_.productsTotal += half * (lastProducts_ + products);
    result_.lossesTotal += half * (lastLosses_ + losses);
    for (std::size_t u = 0; u < destruction.size(); ++u) {
      result_.destructionTotal[u] += half * (lastDestruction_[u] + destruction[u]);
    }
  }
  ++steps_;
  lastFuel_ = fuel, lastProducts_ = products, lastLosses_ = losses;
  // Must be copied before the vector is moved into the kept series below.
  lastDestruction_ = destruction;
  if (keep_) {
    result_.times.push_back(time_h);
    result_.fuel.push_back(fuel);
    result_.products.push_back(products);
    result_.losses.push_back(losses);
    result_.destruction.push_back(std::move(destruction));
  }
}

// Moves the result out, so call it once, after the last add.
ExergyResult ExergyAccount::take() {
  return std::move(result_);
}

std::string formatExergySummary(const ExergyResult& e) {
  if (!e.computed) return "";
  std::string text = fmt::format(
      "exergy (dead state {} °C, {} kPa), over the run in kWh:\n  fuel {}, products {}, losses "
      "{}, exergy efficiency {}\n",
      readableNumber(e.deadState.temperature_C), readableNumber(e.deadState.pressure_kPa),
      readableNumber(e.fuelTotal / 3600.0), readableNumber(e.productsTotal / 3600.0),
      readableNumber(e.lossesTotal / 3600.0), readableNumber(e.efficiency()));
  text += "  destroyed:";
  for (std::size_t u = 0; u < e.units.size(); ++u) {
    // Units whose total is exactly zero are left out of the list.
    if (e.destructionTotal[u] == 0.0) continue;
    text += fmt::format(" {} {}", e.units[u], readableNumber(e.destructionTotal[u] / 3600.0));
  }
  text += "\n";
  if (!e.negativeUnits.empty()) {
    text += fmt::format("  negative destruction (second-law warning): {}\n",
                        fmt::join(e.negativeUnits, ", "));
  }
  return text;
}

}  // namespace vornax::sim
