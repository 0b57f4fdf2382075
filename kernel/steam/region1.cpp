// IAPWS-IF97 region 1: Gibbs free energy γ(π, τ) = Σ nᵢ (7.1 − π)^Iᵢ (τ − 1.222)^Jᵢ with π =
// p/16.53 MPa and τ = 1386 K/T (Eq. 7), and the properties from its derivatives.
#include "kernel/steam/region1.h"

#include "kernel/steam/powers.h"

namespace vornax::steam::detail {
namespace {

// IAPWS-IF97, Table 2.
constexpr Term kRegion1[] = {
    {0, -2, 0.14632971213167},        {0, -1, -0.84548187169114},
    {0, 0, -0.37563603672040e1},      {0, 1, 0.33855169168385e1},
    {0, 2, -0.95791963387872},        {0, 3, 0.15772038513228},
    {0, 4, -0.16616417199501e-1},     {0, 5, 0.81214629983568e-3},
    {1, -9, 0.28319080123804e-3},     {1, -7, -0.60706301565874e-3},
    {1, -1, -0.18990068218419e-1},    {1, 0, -0.32529748770505e-1},
    {1, 1, -0.21841717175414e-1},     {1, 3, -0.52838357969930e-4},
    {2, -3, -0.47184321073267e-3},    {2, 0, -0.30001780793026e-3},
    {2, 1, 0.47661393906987e-4},      {2, 3, -0.44141845330846e-5},
    {2, 17, -0.72694996297594e-15},   {3, -4, -0.31679644845054e-4},
    {3, 0, -0.28270797985312e-5},     {3, 6, -0.85205128120103e-9},
    {4, -5, -0.22425281908000e-5},    {4, -2, -0.65171222895601e-6},
    {4, 10, -0.14341729937924e-12},   {5, -8, -0.40516996860117e-6},
    {8, -11, -0.12734301741641e-8},   {8, -6, -0.17424871230634e-9},
    {21, -29, -0.68762131295531e-18}, {23, -31, 0.14478307828521e-19},
    {29, -38, 0.26335781662795e-22},  {30, -39, -0.11947622640071e-22},
    {31, -40, 0.18228094581404e-23},  {32, -41, -0.93537087292458e-25},
};

constexpr double kPressureScale_MPa = 16.53;
constexpr double kTemperatureScale_K = 1386.0;

using PiPowers = PowersI<kRegion1>;
using TauPowers = PowersJ<kRegion1>;

}  // namespace

static_assert(sizeof(kRegion1) / sizeof(kRegion1[0]) == Region1AtPressure::kTerms);

namespace {

// The properties from the factors of the pressure, n·aᴵ (formed before or on the fly), and 1/a.
template <unsigned Outputs, class Factors>
IsobaricState evaluate(const Factors& factors, double inverseA, double T_K) noexcept {
  const double tau = kTemperatureScale_K / T_K;
  const double b = tau - 1.222;
  // 1/b, which starts the negative powers of b, is T/(1386 K − 1.222·T): it waits for T but not
  // for τ, so the two divisions run side by side.
  const double inverseB = T_K / (kTemperatureScale_K - 1.222 * T_K);
  const TauPowers bPowers(b, inverseB);
  const TermSums g = factoredTermSums<kRegion1, sumsFor(Outputs)>(factors, bPowers);
  // d/dπ of a^I is −I·a^(I−1).
  const double gammaPi = -g.sumI * inverseA;
  const double gammaTau = g.sumJ * inverseB;
  const double RT = kR * T_K;
  constexpr double kVolumeFactor = 1.0 / (1000.0 * kPressureScale_MPa);
  IsobaricState state;
  if constexpr ((Outputs & kEnthalpy) != 0) state.h = RT * tau * gammaTau;
  if constexpr ((Outputs & kEntropy) != 0) state.s = kR * (tau * gammaTau - g.sum);
  if constexpr ((Outputs & kVolume) != 0) state.v = RT * gammaPi * kVolumeFactor;
  if constexpr ((Outputs & kHeatCapacity) != 0) {
    state.cp = -kR * tau * tau * g.sumJJ * (inverseB * inverseB);
  }
  if constexpr ((Outputs & kExpansion) != 0) {
    const double gammaPiTau = -g.sumIJ * (inverseA * inverseB);
    state.dvdT = kR * (gammaPi - tau * gammaPiTau) * kVolumeFactor;
  }
  return state;
}

double firstVariable(double p_MPa) noexcept {
  return 7.1 - p_MPa / kPressureScale_MPa;
}

}  // namespace

// 1/a waits only for p; the division runs while the factors are formed.
Region1AtPressure::Region1AtPressure(double p_MPa) noexcept
    : inverseA_(1.0 / firstVariable(p_MPa)),
      factors_(firstFactors<kRegion1>(PiPowers(firstVariable(p_MPa)))) {}

template <unsigned Outputs>
IsobaricState Region1AtPressure::at(double T_K) const noexcept {
  return evaluate<Outputs>(factors_, inverseA_, T_K);
}

// A single evaluation forms each factor where the sums need it, which keeps them out of memory.
template <unsigned Outputs>
IsobaricState region1(double T_K, double p_MPa) noexcept {
  const double a = firstVariable(p_MPa);
  const PiPowers aPowers(a);
  return evaluate<Outputs>(FactorsOnTheFly<kRegion1, PiPowers>{aPowers}, 1.0 / a, T_K);
}

template IsobaricState region1<kEnthalpy>(double, double) noexcept;
template IsobaricState region1<kProperties>(double, double) noexcept;
template IsobaricState region1<kEnthalpy | kHeatCapacity>(double, double) noexcept;
template IsobaricState region1<kEntropy | kHeatCapacity>(double, double) noexcept;
template IsobaricState region1<kAllOutputs>(double, double) noexcept;
template IsobaricState Region1AtPressure::at<kEnthalpy>(double) const noexcept;
template IsobaricState Region1AtPressure::at<kProperties>(double) const noexcept;
template IsobaricState Region1AtPressure::at<kEnthalpy | kHeatCapacity>(double) const noexcept;
template IsobaricState Region1AtPressure::at<kEntropy | kHeatCapacity>(double) const noexcept;
template IsobaricState Region1AtPressure::at<kAllOutputs>(double) const noexcept;

}  // namespace vornax::steam::detail
