// The shared part of the double-effect chillers: their capacity and condensate files, their
// parameter checks, off state and the end of a running call.
#include "components/absorption_chillers/double_effect.h"

namespace vx::components::chillers {

namespace {
// The fixed condensate temperature the double-effect machines report while off.
constexpr double kOffCondensateTemperature_C = 100.0;
}  // namespace

void DoubleEffectChiller::readSharedParameters(int condensateUnitParameter) {
  fullLoadFile.read(3, 4);
  nominalFile.read(5, 6, 7);
  // The remaining numbers follow from one start p: file unit p, count p + 1, the two specific
  // heats p + 2 and p + 3, auxiliary power p + 4. checkCondensateAndDesign() relies on the same
  // sequence.
  condensateFile.read(condensateUnitParameter, condensateUnitParameter + 1);
  const int cpChilledParameter = condensateUnitParameter + 2;
  design.read(cpChilledParameter, cpChilledParameter + 1, cpChilledParameter + 2);
}

void DoubleEffectChiller::checkCapacityParameters(const CapacityFileTexts& texts) const {
  design.checkCapacityAndCop();
  if (fullLoadFile.unit < 10) badParameter(3, texts.fullLoadUnit);
  if (fullLoadFile.count < 2) badParameter(4, texts.fullLoadCount);
  if (nominalFile.unit < 10) badParameter(5, texts.nominalUnit);
  if (nominalFile.counts[0] < 2) badParameter(6, texts.nominalCoolingCount);
  if (nominalFile.counts[1] < 2) badParameter(7, texts.nominalSetPointCount);
}

void DoubleEffectChiller::checkCondensateAndDesign(const CondensateAndDesignTexts& texts,
                                                   int condensateUnitParameter) const {
  const int p = condensateUnitParameter;
  if (condensateFile.unit < 10) badParameter(p, texts.condensateUnit);
  if (condensateFile.count < 2) badParameter(p + 1, kTooFewCondensatePressures);
  // Only negative values are refused, since the outlet temperature calculation handles 0 without
  // dividing by it.
  if (design.cpChilled_kJkgK < 0.0) badParameter(p + 2, texts.chilledSpecificHeat);
  if (design.cpCooling_kJkgK < 0.0) badParameter(p + 3, texts.coolingSpecificHeat);
  if (design.auxiliary_kJh < 0.0) badParameter(p + 4, texts.auxiliary);
}

bool DoubleEffectChiller::readCapacityFiles(int nominalValues) {
  if (!fullLoadFile.lookup(in.gaugePressure_kPa(), &fractions[0], 1)) return false;
  // Values are stored from fractions[1] on, so nominalValues may be at most 2. With 1, the caller
  // must fill fractions[2] itself before finishRunning().
  return nominalFile.lookupAtWaterTemperatures(in, &fractions[1], nominalValues);
}

void DoubleEffectChiller::finishRunning(double load_kJh) {
  Operation run;
  // On a failed file or property call, no output is written in this call.
  if (!steamAndCondensateFromFile(steam, in, condensateFile, run)) return;
  run.load_kJh = load_kJh;
  // The two corrections multiply: 0.9 for steam pressure and 0.8 for water temperatures leave 0.72
  // of the design capacity. The heat input has its own fraction and is not derived from the
  // cooling delivered.
  run.available_kJh = design.capacity_kJh * fractions[0] * fractions[1];
  run.heatInput_kJh = design.designHeatInput_kJh() * fractions[2];
  writeRunning(in, design, run, kSplitMapLayout, fractions);
}

void DoubleEffectChiller::writeOffState() const {
  // A quality of 1 is not below the warning limit, so an off machine raises no wet-steam warning
  // at the end of the step.
  writeOff(in, kOffCondensateTemperature_C, kSplitMapLayout, 1.0);
}

}  // namespace vx::components::chillers
