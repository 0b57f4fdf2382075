// The call skeleton that every component runs, in its fixed order:
//   1. identity and time saved (and the convergence tolerance, for components that ask every call);
//   2. version signing: type version 17, nothing else;
//   3. last call; 4. end of time step; 5. first call (declarations); 6. start time;
//   7. a computing call: parameters re-read when the kernel says they may belong to another unit,
//      inputs read, all input checks, one ERRORFOUND gate, then the computation.
//
// A component is a struct with private storage and these members:
//   static constexpr bool kHasParameters;        // asks GETISREREADPARAMETERS only if true
//   static constexpr bool kToleranceAtEveryCall; // GETCONVERGENCETOLERANCE in step 1
//   vx::CallInfo call;
//   void declare();  void startTime();  void readParameters();  void readInputs();
//   void checkInputs();  void compute();
//   optional: void endOfStep();  void lastCall();
// The computation returns after any failed service call before it sets an output.
//
// VORNAX_COMPONENT(596, Type596) defines the exported entry point TYPE596. One catch-all turns any
// C++ exception into a fatal kernel message naming the unit and type, so none crosses the C
// boundary.
#pragma once

#include <exception>

#include "framework/kernel.h"

namespace vx {

void reportInternalError(const CallInfo& call, const char* what) noexcept;

template <class Component>
void runCall(Component& c) {
  c.call.time = GETSIMULATIONTIME();
  c.call.timeStep = GETSIMULATIONTIMESTEP();
  c.call.unit = GETCURRENTUNIT();
  c.call.type = GETCURRENTTYPE();
  if constexpr (Component::kToleranceAtEveryCall) c.call.tolerance = GETCONVERGENCETOLERANCE();

  if (GETISVERSIONSIGNINGTIME()) {
    SETTYPEVERSION(&kTypeVersion);
    return;
  }
  if (GETISLASTCALLOFSIMULATION()) {
    if constexpr (requires { c.lastCall(); }) c.lastCall();
    return;
  }
  if (GETISENDOFTIMESTEP()) {
    if constexpr (requires { c.endOfStep(); }) c.endOfStep();
    return;
  }
  if (GETISFIRSTCALLOFSIMULATION()) {
    c.declare();
    return;
  }
  if (GETISSTARTTIME()) {
    c.startTime();
    return;
  }
  if constexpr (Component::kHasParameters) {
    if (GETISREREADPARAMETERS()) c.readParameters();
  }
  c.readInputs();
  c.checkInputs();
  if (errorFound()) return;
  c.compute();
}

template <class Component>
void runGuarded(Component& c) noexcept {
  try {
    runCall(c);
  } catch (const std::exception& e) {
    reportInternalError(c.call, e.what());
  } catch (...) {
    reportInternalError(c.call, "unknown exception");
  }
}

}  // namespace vx

#define VORNAX_COMPONENT(number, Component)                               \
  extern "C" __attribute__((visibility("default"))) void TYPE##number() { \
    static Component storage;                                             \
    ::vx::runGuarded(storage);                                            \
  }
