// The flow-balance watch shared by the pumps, turbines, generators and feedwater heaters.
#include "framework/flow_balance.h"

#include <cmath>

#include "framework/conversions.h"

namespace vx {

// Keeps a running count of unbalanced steps in a kernel slot: reset clears it, endOfStep adds 1
// when imbalanceCounts finds the step out of tolerance, and lastCall turns the total into one
// warning. The watch itself holds only settings, so its methods are const.
bool imbalanceCounts(double imbalance, double referenceFlow, double tolerance, ToleranceForm form) {
  if (form == ToleranceForm::AbsoluteWhenNegative && tolerance < 0.0) {
    return std::fabs(imbalance) > std::fabs(tolerance);
  }
  // Tolerance 0.01 and flow 500 give a limit of 5, so an imbalance of 6 counts.
  return std::fabs(imbalance) > tolerance * referenceFlow;
}

double FlowBalanceWatch::count() const {
  return store == CountStore::Output ? output(index) : staticValue(index);
}

void FlowBalanceWatch::reset() const {
  if (store == CountStore::Output) {
    setOutput(index, 0.0);
  } else {
    setStaticValue(index, 0.0);
  }
}

void FlowBalanceWatch::endOfStep(double imbalance, double referenceFlow, double tolerance) const {
  if (!imbalanceCounts(imbalance, referenceFlow, tolerance, form)) return;
  const double counted = count() + 1.0;
  if (store == CountStore::Output) {
    setOutput(index, counted);
  } else {
    setStaticValue(index, counted);
  }
}

void FlowBalanceWatch::lastCall(const CallInfo& call, MessageField& field) const {
  const double value = count();
  // The count is stored as a double: 2.9 becomes 3 with PlusHalf and 2 with Truncate.
  const int steps =
      conversion == CountConversion::PlusHalf ? truncatePlusHalf(value) : truncateToInt(value);
  if (steps <= 0) return;
  field.setCount(prefix, steps, suffix);
  message(call, field.view(), kWarning);
}

}  // namespace vx
