// IAPWS-IF97 region 3 (near-critical fluid, 623.15 K < T ≤ 863.15 K above the B23 line): the basic
// equation for the Helmholtz free energy, Eq. (28), evaluated at a density and a temperature, with
// the partial derivatives that the Newton solvers for (p, T), (p, h) and (p, s) need.
#pragma once

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {

struct Region3State {
  double p;       // MPa
  double h;       // kJ/kg
  double s;       // kJ/(kg·K)
  double dpdrho;  // (∂p/∂ρ)_T, MPa·m³/kg
  double dpdT;    // (∂p/∂T)_ρ, MPa/K
  double dhdrho;  // (∂h/∂ρ)_T
  double dhdT;    // (∂h/∂T)_ρ
  double dsdrho;  // (∂s/∂ρ)_T
  double dsdT;    // (∂s/∂T)_ρ
};

Region3State region3(double rho, double T_K) noexcept;
// The same with ln(ρ/322 kg/m³) given: Newton steps that move ρ by little carry the logarithm
// along instead of forming it anew.
Region3State region3(double rho, double T_K, double logDelta) noexcept;

// Only p and (∂p/∂ρ)_T, all that the iteration for the density at given (T, p) needs.
struct Region3Pressure {
  double p;       // MPa
  double dpdrho;  // MPa·m³/kg
};
Region3Pressure region3Pressure(double rho, double T_K) noexcept;

}  // namespace vornax::steam::detail
