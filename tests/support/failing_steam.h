// A steam property service that fails once, at a chosen call, and evaluates every other call: a
// test sets it on the scripted kernel to show that a component returns with its outputs (and
// stored values) untouched whichever of its property calls fails.
//
//   vornax::testing::FailingSteam failing(kernel.kernel(), 3);  // the fourth call from now fails
#pragma once

#include "kernel/kernel.h"
#include "kernel/steam/steam.h"

namespace vornax::testing {

class FailingSteam {
 public:
  FailingSteam(Kernel& kernel, long callsBeforeFailure) : kernel_(kernel) {
    callsUntilFailure() = callsBeforeFailure;
    kernel_.steamEvaluator = &evaluate;
  }
  ~FailingSteam() { kernel_.steamEvaluator = &steam::evaluate; }
  FailingSteam(const FailingSteam&) = delete;
  FailingSteam& operator=(const FailingSteam&) = delete;

 private:
  // The evaluator is a plain function, so the count lives outside the object.
  static long& callsUntilFailure() {
    static long calls = -1;
    return calls;
  }
  static steam::Status evaluate(int flag, double slots[7]) noexcept {
    if (callsUntilFailure()-- == 0) return steam::Status::OutOfRange;
    return steam::evaluate(flag, slots);
  }
  Kernel& kernel_;
};

}  // namespace vornax::testing
