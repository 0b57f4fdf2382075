// IAPWS-IF97 region 1: Gibbs free energy γ(π, τ) = Σ nᵢ (7.1 − π)^Iᵢ (τ − 1.222)^Jᵢ with π = p/16.53 MPa
// and τ = 1386 K/T (Eq. 7), and the properties from its derivatives (Table 3).
#include "kernel/steam/region1.h"

#include "kernel/steam/powers.h"

namespace vornax::steam::detail {
namespace {

// IAPWS-IF97, Table 2.
constexpr Term kRegion1[] = {
    {0, -2, 0.14632971213167},
    {0, -1, -0.84548187169114},
    {0, 0, -0.37563603672040e1},
    {0, 1, 0.33855169168385e1},
    {0, 2, -0.95791963387872},
    {0, 3, 0.15772038513228},
    {0, 4, -0.16616417199501e-1},
    {0, 5, 0.81214629983568e-3},
    {1, -9, 0.28319080123804e-3},
    {1, -7, -0.60706301565874e-3},
    {1, -1, -0.18990068218419e-1},
    {1, 0, -0.32529748770505e-1},
    {1, 1, -0.21841717175414e-1},
    {1, 3, -0.52838357969930e-4},
    {2, -3, -0.47184321073267e-3},
    {2, 0, -0.30001780793026e-3},
    {2, 1, 0.47661393906987e-4},
    {2, 3, -0.44141845330846e-5},
    {2, 17, -0.72694996297594e-15},
    {3, -4, -0.31679644845054e-4},
    {3, 0, -0.28270797985312e-5},
    {3, 6, -0.85205128120103e-9},
    {4, -5, -0.22425281908000e-5},
    {4, -2, -0.65171222895601e-6},
    {4, 10, -0.14341729937924e-12},
    {5, -8, -0.40516996860117e-6},
    {8, -11, -0.12734301741641e-8},
    {8, -6, -0.17424871230634e-9},
    {21, -29, -0.68762131295531e-18},
    {23, -31, 0.14478307828521e-19},
    {29, -38, 0.26335781662795e-22},
    {30, -39, -0.11947622640071e-22},
    {31, -40, 0.18228094581404e-23},
    {32, -41, -0.93537087292458e-25},
};

constexpr double kPressureScale_MPa = 16.53;
constexpr double kTemperatureScale_K = 1386.0;

using PiPowers = VORNAX_STEAM_POWERS_I(kRegion1);
using TauPowers = VORNAX_STEAM_POWERS_J(kRegion1);

}  // namespace

IsobaricState region1(double T_K, double p_MPa) noexcept {
  const double pi = p_MPa / kPressureScale_MPa;
  const double tau = kTemperatureScale_K / T_K;
  const double a = 7.1 - pi;
  const double b = tau - 1.222;
  const TermSums g = termSums(kRegion1, PiPowers(a), TauPowers(b));
  // d/dπ of a^I is −I·a^(I−1).
  const double gammaPi = -g.sumI / a;
  const double gammaTau = g.sumJ / b;
  const double gammaTauTau = g.sumJJ / (b * b);
  const double gammaPiTau = -g.sumIJ / (a * b);
  const double RT = kR * T_K;
  IsobaricState state;
  state.h = RT * tau * gammaTau;
  state.s = kR * (tau * gammaTau - g.sum);
  state.v = RT * gammaPi / (1000.0 * kPressureScale_MPa);
  state.cp = -kR * tau * tau * gammaTauTau;
  state.dvdT = kR * (gammaPi - tau * gammaPiTau) / (1000.0 * kPressureScale_MPa);
  return state;
}

double region1Enthalpy(double T_K, double p_MPa) noexcept {
  const double tau = kTemperatureScale_K / T_K;
  const double b = tau - 1.222;
  TauPowers tauPowers(b);
  double sumJ = 0.0;
  const PiPowers piPowers(7.1 - p_MPa / kPressureScale_MPa);
  for (const Term& term : kRegion1) sumJ += term.j * term.n * piPowers[term.i] * tauPowers[term.j];
  return kR * T_K * tau * sumJ / b;
}

}  // namespace vornax::steam::detail
