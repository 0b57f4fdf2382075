// The kernel's memo of the last pressure of flags 23 and 24 (see pressure_memo.h).
#include "kernel/steam/pressure_memo.h"

#include "kernel/steam/isobar.h"

namespace vornax::steam {

PressureMemo::PressureMemo() : isobar_(std::make_unique<detail::Isobar>(0.0)) {}

PressureMemo::~PressureMemo() = default;

Status PressureMemo::evaluate(int flag, double slots[7]) noexcept {
  const auto kind = static_cast<Flag>(flag);
  if (kind != Flag::PressureEnthalpy && kind != Flag::PressureEntropy) {
    return steam::evaluate(flag, slots);
  }
  ++requests_;
  // The pressure is slot 2 for both flags. (An isobar with nothing formed is as good as a fresh
  // one, whatever pressure it names; `holding_` only keeps the count honest.)
  if (holding_ && isobar_->holds(slots[1])) ++reuses_;
  holding_ = true;
  return detail::evaluateWith(flag, slots, isobar_.get());
}

void PressureMemo::clear() noexcept {
  isobar_->reset(0.0);
  holding_ = false;
}

}  // namespace vornax::steam
