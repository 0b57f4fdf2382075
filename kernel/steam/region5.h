// IAPWS-IF97 region 5 (high-temperature steam, 1073.15 K < T ≤ 2273.15 K, p ≤ 50 MPa): the basic
// equation for the Gibbs free energy, Eqs. (32) to (34), with the coefficients of the 2007
// revision.
#pragma once

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {

IsobaricState region5(double T_K, double p_MPa) noexcept;

// Region 5 at one pressure, for the Newton steps of a (p, h) or (p, s) request: ln π is formed
// once, and each evaluation forms only the sums its outputs need. The outputs are those of
// region5() bit for bit.
class Region5AtPressure {
 public:
  explicit Region5AtPressure(double p_MPa) noexcept;
  template <unsigned Outputs = kAllOutputs>
  IsobaricState at(double T_K) const noexcept;

 private:
  double p_MPa_;
  double logPi_;
};

}  // namespace vornax::steam::detail
