// IAPWS-IF97 region 2: γ = γ° + γʳ with the ideal-gas part γ° = ln π + Σ n°ᵢ τ^J°ᵢ (Eq. 16) and the
// residual part γʳ = Σ nᵢ π^Iᵢ (τ − 0.5)^Jᵢ (Eq. 17), π = p/1 MPa, τ = 540 K/T;
// properties from its derivatives.
#include "kernel/steam/region2.h"

#include <cmath>

#include "kernel/steam/powers.h"

namespace vornax::steam::detail {
namespace {

// IAPWS-IF97, Table 10 (the exponent I is unused and 0).
constexpr Term kRegion2Ideal[] = {
    {0, 0, -0.96927686500217E+01},  {0, 1, 0.10086655968018E+02},   {0, -5, -0.56087911283020E-02},
    {0, -4, 0.71452738081455E-01},  {0, -3, -0.40710498223928E+00}, {0, -2, 0.14240819171444E+01},
    {0, -1, -0.43839511319450E+01}, {0, 2, -0.28408632460772E+00},  {0, 3, 0.21268463753307E-01},
};

// IAPWS-IF97, Table 11.
constexpr Term kRegion2Residual[] = {
    {1, 0, -0.0017731742473212999},    {1, 1, -0.017834862292357999},
    {1, 2, -0.045996013696365003},     {1, 3, -0.057581259083432},
    {1, 6, -0.050325278727930002},     {2, 1, -3.3032641670203e-05},
    {2, 2, -0.00018948987516315},      {2, 4, -0.0039392777243355001},
    {2, 7, -0.043797295650572998},     {2, 36, -2.6674547914087001e-05},
    {3, 0, 2.0481737692308999e-08},    {3, 1, 4.3870667284435001e-07},
    {3, 3, -3.2277677238570002e-05},   {3, 6, -0.0015033924542148},
    {3, 35, -0.040668253562648998},    {4, 1, -7.8847309559367001e-10},
    {4, 2, 1.2790717852285001e-08},    {4, 3, 4.8225372718507002e-07},
    {5, 7, 2.2922076337661001e-06},    {6, 3, -1.6714766451061001e-11},
    {6, 16, -0.0021171472321354998},   {6, 35, -23.895741934103999},
    {7, 0, -5.9059564324270004e-18},   {7, 11, -1.2621808899101e-06},
    {7, 25, -0.038946842435739003},    {8, 8, 1.1256211360459e-11},
    {8, 36, -8.2311340897998004},      {9, 13, 1.9809712802088e-08},
    {10, 4, 1.0406965210174e-19},      {10, 10, -1.0234747095929e-13},
    {10, 14, -1.0018179379511e-09},    {16, 29, -8.0882908646984998e-11},
    {16, 50, 0.10693031879409},        {18, 57, -0.33662250574170999},
    {20, 20, 8.9185845355420999e-25},  {20, 35, 3.0629316876231997e-13},
    {20, 48, -4.2002467698208001e-06}, {21, 21, -5.9056029685639003e-26},
    {22, 53, 3.7826947613457002e-06},  {23, 39, -1.2768608934681e-15},
    {24, 26, 7.3087610595061e-29},     {24, 40, 5.5414715350778001e-17},
    {24, 58, -9.4369707241209998e-07},
};

constexpr double kTemperatureScale_K = 540.0;

using IdealTauPowers = PowersJ<kRegion2Ideal>;
using NoPowers = PowerTable<0, 0>;
using PiPowers = PowersI<kRegion2Residual>;
using TauPowers = PowersJ<kRegion2Residual>;

}  // namespace

static_assert(sizeof(kRegion2Residual) / sizeof(kRegion2Residual[0]) ==
              Region2AtPressure::kResidualTerms);

namespace {

// The properties from the factors of the pressure, n·πᴵ of the residual part (formed before or
// on the fly), π and 1/π.
template <unsigned Outputs, class Factors, class LogPi>
IsobaricState evaluate(const Factors& factors, double inverseP, LogPi logOfPi,
                       double T_K) noexcept {
  const double tau = kTemperatureScale_K / T_K;
  const double b = tau - 0.5;
  // Divisions and the logarithm are slow; start them before the sums so they overlap. 1/b is
  // T/(540 K − 0.5·T), so that it waits for T but not for τ.
  const double inverseB = T_K / (kTemperatureScale_K - 0.5 * T_K);
  const double logPi = (Outputs & kEntropy) != 0 ? logOfPi() : 0.0;
  constexpr unsigned kSums = sumsFor(Outputs);
  const TermSums ideal = termSums<kRegion2Ideal, kSums&(kSum | kSumJ | kSumJJ)>(
      NoPowers(1.0), IdealTauPowers(tau, T_K * (1.0 / kTemperatureScale_K)));
  const TermSums residual = factoredTermSums<kRegion2Residual, kSums>(factors, TauPowers(b));
  const double tauGammaTau = ideal.sumJ + tau * residual.sumJ * inverseB;
  const double piGammaPi = 1.0 + residual.sumI;
  const double RT = kR * T_K;
  IsobaricState state;
  if constexpr ((Outputs & kEnthalpy) != 0) state.h = RT * tauGammaTau;
  if constexpr ((Outputs & kEntropy) != 0) {
    state.s = kR * (tauGammaTau - (logPi + ideal.sum + residual.sum));
  }
  if constexpr ((Outputs & kVolume) != 0) state.v = RT * piGammaPi * inverseP * 1e-3;
  if constexpr ((Outputs & kHeatCapacity) != 0) {
    state.cp = -kR * (ideal.sumJJ + tau * tau * residual.sumJJ * (inverseB * inverseB));
  }
  if constexpr ((Outputs & kExpansion) != 0) {
    const double piTauGammaPiTau = tau * residual.sumIJ * inverseB;
    state.dvdT = kR * (piGammaPi - piTauGammaPiTau) * inverseP * 1e-3;
  }
  return state;
}

}  // namespace

Region2AtPressure::Region2AtPressure(double p_MPa) noexcept
    : p_MPa_(p_MPa),
      inverseP_(1.0 / p_MPa),
      factors_(firstFactors<kRegion2Residual>(PiPowers(p_MPa))) {}

Region2AtPressure::Region2AtPressure(double p_MPa, WithLogarithm) noexcept
    : Region2AtPressure(p_MPa) {
  logP_ = std::log(p_MPa);
  logFormed_ = true;
}

// ln π is the same std::log(p) whether it was formed with the factors or is formed here.
template <unsigned Outputs>
IsobaricState Region2AtPressure::at(double T_K) const noexcept {
  return evaluate<Outputs>(
      factors_, inverseP_, [this] { return logFormed_ ? logP_ : std::log(p_MPa_); }, T_K);
}

// A single evaluation forms each factor where the sums need it, which keeps them out of memory.
template <unsigned Outputs>
IsobaricState region2(double T_K, double p_MPa) noexcept {
  const PiPowers piPowers(p_MPa);
  return evaluate<Outputs>(
      FactorsOnTheFly<kRegion2Residual, PiPowers>{piPowers}, 1.0 / p_MPa,
      [p_MPa] { return std::log(p_MPa); }, T_K);
}

template IsobaricState region2<kEnthalpy>(double, double) noexcept;
template IsobaricState region2<kProperties>(double, double) noexcept;
template IsobaricState region2<kEnthalpy | kHeatCapacity>(double, double) noexcept;
template IsobaricState region2<kEntropy | kHeatCapacity>(double, double) noexcept;
template IsobaricState region2<kAllOutputs>(double, double) noexcept;
template IsobaricState Region2AtPressure::at<kEnthalpy>(double) const noexcept;
template IsobaricState Region2AtPressure::at<kProperties>(double) const noexcept;
template IsobaricState Region2AtPressure::at<kEnthalpy | kHeatCapacity>(double) const noexcept;
template IsobaricState Region2AtPressure::at<kEntropy | kHeatCapacity>(double) const noexcept;
template IsobaricState Region2AtPressure::at<kAllOutputs>(double) const noexcept;

}  // namespace vornax::steam::detail
