// IAPWS-IF97 region 2 (steam, 273.15 K ≤ T ≤ 623.15 K up to p_s(T), 623.15 K < T ≤ 863.15 K up to
// the B23 line, 863.15 K < T ≤ 1073.15 K up to 100 MPa): the basic equation for the Gibbs free
// energy, Eqs. (15) to (17). Flag 15 also evaluates it a little below 273.15 K on the saturation
// line of supercooled water.
#pragma once

#include <cstddef>

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {

// Instantiated for kEnthalpy, kProperties, kEnthalpy | kHeatCapacity,
// kEntropy | kHeatCapacity and kAllOutputs.
template <unsigned Outputs = kAllOutputs>
IsobaricState region2(double T_K, double p_MPa) noexcept;

// Region 2 at one pressure: the factors of the residual part, Eq. (17), that depend on the pressure
// alone, formed once for several temperatures (a state and the saturated vapour of one call, the
// steps of a Newton iteration). at<Outputs>(T) is bit for bit region2<Outputs>(T, p), with the same
// instantiations.
class Region2AtPressure {
 public:
  static constexpr std::size_t kResidualTerms = 43;  // IAPWS-IF97, Table 11

  explicit Region2AtPressure(double p_MPa) noexcept;
  // With ln π formed once as well, for a pressure whose entropy is asked at several temperatures
  // (otherwise each evaluation of s forms it).
  struct WithLogarithm {};
  Region2AtPressure(double p_MPa, WithLogarithm) noexcept;
  template <unsigned Outputs = kAllOutputs>
  IsobaricState at(double T_K) const noexcept;

 private:
  double p_MPa_;
  double inverseP_;
  double logP_ = 0.0;
  bool logFormed_ = false;
  FirstFactors<kResidualTerms> factors_;
};

}  // namespace vornax::steam::detail
