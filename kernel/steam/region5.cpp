// IAPWS-IF97 region 5: γ = γ° + γʳ with γ° = ln π + Σ n°ᵢ τ^J°ᵢ (Eq. 33) and γʳ = Σ nᵢ π^Iᵢ τ^Jᵢ
// (Eq. 34), π = p/1 MPa, τ = 1000 K/T;
// properties from its derivatives as in region 2.
#include "kernel/steam/region5.h"

#include <cmath>

#include "kernel/steam/powers.h"

namespace vornax::steam::detail {
namespace {

// IAPWS-IF97, Table 37 (the exponent I is unused and 0).
constexpr Term kRegion5Ideal[] = {
    {0, 0, -0.13179983674201e2}, {0, 1, 0.68540841634434e1},   {0, -3, -0.24805148933466e-1},
    {0, -2, 0.36901534980333},   {0, -1, -0.31161318213925e1}, {0, 2, -0.32961626538917},
};

// IAPWS-IF97, Table 38.
constexpr Term kRegion5Residual[] = {
    {1, 1, 0.15736404855259e-2}, {1, 2, 0.90153761673944e-3},  {1, 3, -0.50270077677648e-2},
    {2, 3, 0.22440037409485e-5}, {2, 9, -0.41163275453471e-5}, {3, 7, 0.37919454822955e-7},
};

constexpr double kTemperatureScale_K = 1000.0;

using IdealTauPowers = PowersJ<kRegion5Ideal>;
using NoPowers = PowerTable<0, 0>;
using PiPowers = PowersI<kRegion5Residual>;
using TauPowers = PowersJ<kRegion5Residual>;

// The outputs asked for, from π, ln π (formed only when the entropy is asked for) and T.
template <unsigned Outputs, class LogPi>
IsobaricState evaluate(double pi, LogPi logOfPi, double T_K) noexcept {
  const double tau = kTemperatureScale_K / T_K;
  const double logPi = (Outputs & kEntropy) != 0 ? logOfPi() : 0.0;
  constexpr unsigned kSums = sumsFor(Outputs);
  const TermSums ideal = termSums<kRegion5Ideal, kSums&(kSum | kSumJ | kSumJJ)>(
      NoPowers(1.0), IdealTauPowers(tau, T_K / kTemperatureScale_K));
  const TermSums residual = termSums<kRegion5Residual, kSums>(PiPowers(pi), TauPowers(tau));
  const double tauGammaTau = ideal.sumJ + residual.sumJ;
  const double piGammaPi = 1.0 + residual.sumI;
  const double RT = kR * T_K;
  IsobaricState state;
  if constexpr ((Outputs & kEnthalpy) != 0) state.h = RT * tauGammaTau;
  if constexpr ((Outputs & kEntropy) != 0) {
    state.s = kR * (tauGammaTau - (logPi + ideal.sum + residual.sum));
  }
  if constexpr ((Outputs & kVolume) != 0) state.v = RT * piGammaPi / (1000.0 * pi);
  if constexpr ((Outputs & kHeatCapacity) != 0) state.cp = -kR * (ideal.sumJJ + residual.sumJJ);
  if constexpr ((Outputs & kExpansion) != 0) {
    state.dvdT = kR * (piGammaPi - residual.sumIJ) / (1000.0 * pi);
  }
  return state;
}

}  // namespace

IsobaricState region5(double T_K, double p_MPa) noexcept {
  return evaluate<kAllOutputs>(
      p_MPa, [p_MPa] { return std::log(p_MPa); }, T_K);
}

Region5AtPressure::Region5AtPressure(double p_MPa) noexcept
    : p_MPa_(p_MPa), logPi_(std::log(p_MPa)) {}

template <unsigned Outputs>
IsobaricState Region5AtPressure::at(double T_K) const noexcept {
  return evaluate<Outputs>(
      p_MPa_, [this] { return logPi_; }, T_K);
}

template IsobaricState Region5AtPressure::at<kEnthalpy | kHeatCapacity>(double) const noexcept;
template IsobaricState Region5AtPressure::at<kEntropy | kHeatCapacity>(double) const noexcept;
template IsobaricState Region5AtPressure::at<kAllOutputs>(double) const noexcept;

}  // namespace vornax::steam::detail
