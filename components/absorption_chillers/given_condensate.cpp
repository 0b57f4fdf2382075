// The shared part of the chillers with a given condensate temperature: S1 and S2, their checks,
// and the start and end of a running call.
#include "components/absorption_chillers/given_condensate.h"

namespace vx::components::chillers {

void GivenCondensateChiller::checkS1S2Parameters(const S1S2CountTexts& texts,
                                                 int minimumCount) const {
  design.checkCapacityAndCop();
  if (s1File.unit < 10) badParameter(3, kS1FileUnit);
  if (s1File.counts[0] < minimumCount) badParameter(4, texts.coolingCount);
  if (s1File.counts[1] < minimumCount) badParameter(5, texts.setPointCount);
  if (s2File.unit < 10) badParameter(6, kS2FileUnit);
  if (s2File.count < minimumCount) badParameter(7, texts.s2Count);
}

void GivenCondensateChiller::checkDesignParameters(int cpChilledParameter) const {
  // Zero is refused here, unlike in the double-effect checks, while an auxiliary power of 0 is
  // allowed.
  if (design.cpChilled_kJkgK <= 0.0) badParameter(cpChilledParameter, kBadChilledSpecificHeat);
  if (design.cpCooling_kJkgK <= 0.0) badParameter(cpChilledParameter + 1, kBadCoolingSpecificHeat);
  if (design.auxiliary_kJh < 0.0) badParameter(cpChilledParameter + 2, kAuxiliaryNegative);
}

// This fills only the steam state and the load. The caller still has to set run.available_kJh
// before finishRunning(), because its default of 0 would mean no cooling.
bool GivenCondensateChiller::startRunning(Operation& run) {
  if (!steamInletState(steam, in, run.steam)) return false;
  run.load_kJh = in.load_kJh(design.cpChilled_kJkgK);
  return true;
}

bool GivenCondensateChiller::readS1S2() {
  // s1Values[1] and energyFactor are both needed by finishRunning(), so a false result must end
  // the running call.
  if (!s1File.lookupAtWaterTemperatures(in, s1Values, 2)) return false;
  return s2File.lookup(in.gaugePressure_kPa(), &energyFactor, 1);
}

void GivenCondensateChiller::finishRunning(Operation& run, OutputLayout layout,
                                           std::span<const double> fractions) {
  if (!saturatedCondensateAt(steam, in.tCondensate_C, run.condensate)) return;
  // The two factors scale the design heat input: 140000 kJ/h at a COP of 0.7 is 200000, and
  // factors of 0.9 and 1.1 make it 198000 kJ/h.
  run.heatInput_kJh = design.designHeatInput_kJh() * s1Values[1] * energyFactor;
  writeRunning(in, design, run, layout, fractions);
}

}  // namespace vx::components::chillers
