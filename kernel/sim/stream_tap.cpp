// Reading each stream's slots from its unit's inputs, outputs and parameters after a step.
#include "kernel/sim/stream_tap.h"

#include <limits>

namespace vornax::sim {

namespace {

// Values are read by the slot's origin and zero-based index. An origin other than these three, a
// negative index or one past the end gives NaN, so a bad slot shows up in the results instead of
// reading out of bounds.
double slotValue(const StreamSlot& slot, const Unit& unit) {
  const std::vector<double>* values = slot.from == VORNAX_SLOT_INPUT       ? &unit.inputs
                                      : slot.from == VORNAX_SLOT_OUTPUT    ? &unit.outputs
                                      : slot.from == VORNAX_SLOT_PARAMETER ? &unit.parameters
                                                                           : nullptr;
  const auto at = static_cast<std::size_t>(slot.index);
  if (!values || slot.index < 0 || at >= values->size()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  return (*values)[at];
}

}  // namespace

StreamTap::StreamTap(const Model& model, bool keepValues) : keep_(keepValues) {
  record_.streams = plantStreams(model);
  // Without a dead state in the model the default one still goes to streamRates in sample(), but
  // no exergy account is made.
  record_.deadState = model.simulation.deadState.value_or(DeadState{});
  if (model.simulation.deadState) {
    account_ = std::make_unique<ExergyAccount>(model, record_.streams, model.simulation.step_h,
                                               keepValues);
  }
}

bool StreamTap::wanted(const Model& model, bool keepValues) {
  return keepValues || model.simulation.deadState.has_value();
}

// The units must stand in the same order as model.units, since each stream finds its unit by that
// number.
void StreamTap::sample(double time_h, const std::vector<Unit*>& units) {
  exergy_.resize(record_.streams.size());
  if (keep_) record_.times.push_back(time_h);
  for (std::size_t i = 0; i < record_.streams.size(); ++i) {
    const PlantStream& s = record_.streams[i];
    const Unit& unit = *units[static_cast<std::size_t>(s.unit)];
    std::array<double, VORNAX_STREAM_SLOTS> values{};
    std::array<std::string, VORNAX_STREAM_SLOTS> codes;
    for (std::size_t k = 0; k < values.size(); ++k) {
      values[k] = s.slots[k].present() ? slotValue(s.slots[k], unit)
                                       : std::numeric_limits<double>::quiet_NaN();
      codes[k] = s.slots[k].unit;
    }
    const StreamRates rates = streamRates(s.kind, values, codes, record_.deadState);
    exergy_[i] = rates.exergy;
    if (keep_) {
      // Each sample appends one row per stream, in stream order: the slot values, then energy,
      // then exergy. Stream i of a sample thus starts at i * (VORNAX_STREAM_SLOTS + 2) within it.
      record_.values.insert(record_.values.end(), values.begin(), values.end());
      record_.values.push_back(rates.energy);
      record_.values.push_back(rates.exergy);
    }
  }
  if (account_) account_->add(time_h, exergy_);
}

// Moves the record out, stream list included, so no sample() may follow.
StreamRecord StreamTap::takeRecord() {
  return std::move(record_);
}

ExergyResult StreamTap::takeExergy() {
  return account_ ? account_->take() : ExergyResult{};
}

}  // namespace vornax::sim
