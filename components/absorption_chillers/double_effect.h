// What the two double-effect chillers share (Type615 and Type717): a full-load capacity file
// against the steam gauge pressure (parameters 3 and 4), a nominal capacity file against the
// cooling-water temperature and the set point (parameters 5 to 7) and a condensate file, all read
// at the input pressure before the steam inlet state; specific heats that may be 0; the off state
// with a condensate at 100 °C and a steam quality of 1; the double-effect wet-steam warning. The
// machines differ in where the energy-input fraction comes from and in some check texts.
#pragma once

#include "components/absorption_chillers/absorption_chiller.h"

namespace vx::components::chillers {

// Check texts of the capacity files' parameters, which the two machines word differently.
struct CapacityFileTexts {
  const char* fullLoadUnit;
  const char* fullLoadCount;
  const char* nominalUnit;
  const char* nominalCoolingCount;
  const char* nominalSetPointCount;
};

// Check texts of the condensate file's unit, the specific heats (0 is accepted) and the auxiliary
// power.
struct CondensateAndDesignTexts {
  const char* condensateUnit;
  const char* chilledSpecificHeat;
  const char* coolingSpecificHeat;
  const char* auxiliary;
};

struct DoubleEffectChiller {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  Design design;
  OneVariableFile fullLoadFile;
  TwoVariableFile nominalFile;
  OneVariableFile condensateFile;
  ChillerInputs in;
  double steam[7] = {};
  double fractions[3] = {};  // full-load capacity, nominal capacity, energy input
  MessageField field;

  // The capacity files' parameters, and the condensate file's unit and count from parameter
  // `condensateUnitParameter` on, followed by the two specific heats and the auxiliary power.
  void readSharedParameters(int condensateUnitParameter);
  // Parameters 1 to 7 in order.
  void checkCapacityParameters(const CapacityFileTexts& texts) const;
  // The condensate file's two parameters and the three design parameters that follow, in order.
  void checkCondensateAndDesign(const CondensateAndDesignTexts& texts,
                                int condensateUnitParameter) const;

  void readInputs() { in.read(); }
  void checkInputs() const { in.check(); }

  // A running call's first reads: the full-load capacity fraction, then `nominalValues` values of
  // the nominal file (the nominal capacity fraction, and for Type717 the energy-input fraction).
  bool readCapacityFiles(int nominalValues);
  // The end of a running call, once fractions[2] holds the energy-input fraction: the condensate
  // file, the steam and condensate states, the energy balance and every output.
  void finishRunning(double load_kJh);
  void writeOffState() const;
  void endOfStep() { warnOnWetSteam(call, field, kSplitMapLayout, kDoubleEffectWetSteam); }
};

}  // namespace vx::components::chillers
