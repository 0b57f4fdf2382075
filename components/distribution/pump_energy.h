// The energy balance of the pumps (TYPE597, TYPE618): the hydraulic power m·v·Δp, the shaft power
// that over the pump's own efficiency (overall over drive efficiency), the electrical power the
// shaft power over the drive efficiency, and the heat the pump losses leave in the water,
// W_s·(1 − η_p); the drive's losses do not reach the water.
#pragma once

namespace vx::components::steam {

struct PumpEnergy {
  double hydraulic_kJh = 0.0;
  double shaft_kJh = 0.0;
  double electrical_kJh = 0.0;
  double fluidHeat_kJh = 0.0;
};

// Pressures on the scale of the property vector (MPa), so v·1000·Δp is in kJ/kg.
inline PumpEnergy pumpEnergy(double flow_kgh, double volume_m3kg, double pRise_MPa,
                             double overallEfficiency, double driveEfficiency) {
  PumpEnergy e;
  e.hydraulic_kJh = flow_kgh * volume_m3kg * 1000.0 * pRise_MPa;
  const double pumpEfficiency = overallEfficiency / driveEfficiency;
  e.shaft_kJh = e.hydraulic_kJh / pumpEfficiency;
  e.electrical_kJh = e.shaft_kJh / driveEfficiency;
  e.fluidHeat_kJh = e.shaft_kJh * (1.0 - pumpEfficiency);
  return e;
}

}  // namespace vx::components::steam
