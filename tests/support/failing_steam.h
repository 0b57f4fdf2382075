// A steam property service that fails once, at a chosen call, and evaluates every other call: a
// test sets it on the scripted kernel to show that a component returns with its outputs (and
// stored values) untouched whichever of its property calls fails.
//
//   vornax::testing::FailingSteam failing(kernel.kernel(), 3);  // the fourth call from now fails
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/steam/steam.h"
#include "kernel/testing/scripted_kernel.h"

namespace vornax::testing {

namespace failing_steam_detail {
// The evaluator is a plain function, so the count lives outside any object.
inline long& callsUntilFailure() {
  static long calls = -1;
  return calls;
}
inline steam::Status evaluate(int flag, double slots[7]) noexcept {
  if (callsUntilFailure()-- == 0) return steam::Status::OutOfRange;
  return steam::evaluate(flag, slots);
}
}  // namespace failing_steam_detail

// From now on the kernel's steam property calls evaluate, but for the one after
// `callsBeforeFailure` others (0: the next), which fails with a range error.
inline void failSteamAfter(Kernel& kernel, long callsBeforeFailure) {
  failing_steam_detail::callsUntilFailure() = callsBeforeFailure;
  kernel.steamEvaluator = &failing_steam_detail::evaluate;
}

// failSteamAfter for the life of the object; the real evaluation afterwards.
class FailingSteam {
 public:
  FailingSteam(Kernel& kernel, long callsBeforeFailure) : kernel_(kernel) {
    failSteamAfter(kernel_, callsBeforeFailure);
  }
  ~FailingSteam() { kernel_.steamEvaluator = &steam::evaluate; }
  FailingSteam(const FailingSteam&) = delete;
  FailingSteam& operator=(const FailingSteam&) = delete;

 private:
  Kernel& kernel_;
};

// A computing call with `inputs` makes `calls` steam property calls. Whichever of them fails, the
// call returns without setting an output; when none fails, the outputs change. `makeUnit` adds
// the unit to the kernel and makes a first computing call, and returns the unit number.
template <class MakeUnit>
void expectEachFailedSteamCallKeepsTheOutputs(MakeUnit makeUnit, const std::vector<double>& inputs,
                                              int calls) {
  for (int failing = 1; failing <= calls + 1; ++failing) {
    SCOPED_TRACE(::testing::Message() << "failing call " << failing);
    ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
    const int unit = makeUnit(kernel);
    const std::vector<double> before = kernel.outputs(unit);
    const long made = kernel.serviceCalls(Service::Steam);
    failSteamAfter(kernel.kernel(), failing - 1);
    kernel.compute(unit, inputs);
    EXPECT_EQ(kernel.serviceCalls(Service::Steam) - made, std::min(failing, calls));
    EXPECT_EQ(kernel.errorFound(), failing <= calls);
    EXPECT_EQ(kernel.outputs(unit) == before, failing <= calls);
  }
}

}  // namespace vornax::testing
