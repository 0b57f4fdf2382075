// The flow-balance watch: a component that receives a flow from one unit and hands one to another
// counts, at the end of each time step, the steps in which the two disagreed by more than the
// convergence tolerance, and reports the count once at the last call.
//
// The count lives with the kernel, in an output of the unit or in a static stored value, so that
// every unit keeps its own.
#pragma once

#include <string_view>

#include "framework/kernel.h"
#include "framework/message_field.h"

namespace vx {

enum class ToleranceForm {
  Relative,              // |D| > tol·F whatever the sign of tol
  AbsoluteWhenNegative,  // tol < 0: |D| > |tol|; otherwise |D| > tol·F
};

enum class CountStore { Output, StaticValue };

enum class CountConversion { Truncate, PlusHalf };

// Whether an imbalance D against reference flow F counts (strictly greater; equal does not).
bool imbalanceCounts(double imbalance, double referenceFlow, double tolerance, ToleranceForm form);

struct FlowBalanceWatch {
  ToleranceForm form;
  CountStore store;
  int index;  // output number or static value number
  CountConversion conversion;
  std::string_view prefix;
  std::string_view suffix;

  double count() const;
  void reset() const;  // start time: the count is 0
  // End of a time step: adds 1 when the imbalance counts.
  void endOfStep(double imbalance, double referenceFlow, double tolerance) const;
  // Last call: a "WARNING" with the count, when the count is above 0.
  void lastCall(const CallInfo& call, MessageField& field) const;
};

}  // namespace vx
