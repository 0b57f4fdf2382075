// IAPWS-IF97 region 3: φ(δ, τ) = n₁ ln δ + Σ nᵢ δ^Iᵢ τ^Jᵢ with δ = ρ/322 kg/m³ and τ = 647.096 K/T
// (Eq. 28). Pressure, enthalpy and entropy follow from φ_δ and φ_τ; their partial derivatives in
// ρ and T from the second derivatives.
#include "kernel/steam/region3.h"

#include <cmath>

#include "kernel/steam/powers.h"

namespace vornax::steam::detail {
namespace {

// IAPWS-IF97, Table 30: n₁ of the logarithmic term, then nᵢ, Iᵢ, Jᵢ of i = 2 to 40.
constexpr double kLogCoefficient = 0.10658070028513e1;
// The row at index k holds i = k + 2; i = 1 is the logarithm, which is no power of δ, so both
// functions below add its share by hand. The seven rows with I = 0 drop out of the pressure and
// act only through φ and its τ derivatives.
constexpr Term kRegion3[] = {
    {0, 0, -0.15732845290239e2},   {0, 1, 0.20944396974307e2},    {0, 2, -0.76867707878716e1},
    {0, 7, 0.26185947787954e1},    {0, 10, -0.28080781148620e1},  {0, 12, 0.12053369696517e1},
    {0, 23, -0.84566812812502e-2}, {1, 2, -0.12654315477714e1},   {1, 6, -0.11524407806681e1},
    {1, 15, 0.88521043984318},     {1, 17, -0.64207765181607},    {2, 0, 0.38493460186671},
    {2, 2, -0.85214708824206},     {2, 6, 0.48972281541877e1},    {2, 7, -0.30502617256965e1},
    {2, 22, 0.39420536879154e-1},  {2, 26, 0.12558408424308},     {3, 0, -0.27999329698710},
    {3, 2, 0.13899799569460e1},    {3, 4, -0.20189915023570e1},   {3, 16, -0.82147637173963e-2},
    {3, 26, -0.47596035734923},    {4, 0, 0.43984074473500e-1},   {4, 2, -0.44476435428739},
    {4, 4, 0.90572070719733},      {4, 26, 0.70522450087967},     {5, 1, 0.10770512626332},
    {5, 3, -0.32913623258954},     {5, 26, -0.50871062041158},    {6, 0, -0.22175400873096e-1},
    {6, 2, 0.94260751665092e-1},   {6, 26, 0.16436278447961},     {7, 2, -0.13503372241348e-1},
    {8, 26, -0.14834345352472e-1}, {9, 2, 0.57922953628084e-3},   {9, 26, 0.32308904703711e-2},
    {10, 0, 0.80964802996215e-4},  {10, 1, -0.16557679795037e-3}, {11, 26, -0.44923899061815e-4},
};

using DeltaPowers = PowersI<kRegion3>;
using TauPowers = PowersJ<kRegion3>;

}  // namespace

// Needs ρ > 0 and T > 0: ρ goes into the logarithm and, like T, into a divisor, and neither is
// checked here. The Newton loops in states.cpp test ρ after each step for this reason.
Region3State region3(double rho, double T_K) noexcept {
  return region3(rho, T_K, std::log(rho / kRhoc));
}

// logDelta must belong to this same ρ. It enters φ alone and so only s; an error in the carried
// logarithm leaves p, h and all six slopes untouched.
Region3State region3(double rho, double T_K, double logDelta) noexcept {
  const double delta = rho / kRhoc;
  const double tau = kTc_K / T_K;
  const TermSums f = termSums<kRegion3, kSum | kSumI | kSumII | kSumJ | kSumJJ | kSumIJ>(
      DeltaPowers(delta), TauPowers(tau, T_K / kTc_K));
  const double n1 = kLogCoefficient;
  // Dimensionless groups: δφ_δ, δ²φ_δδ, τφ_τ, τ²φ_ττ, δτφ_δτ.
  const double deltaPhiDelta = n1 + f.sumI;
  // The second derivative of n₁ ln δ is −n₁/δ², hence the minus sign. In dpdrho the logarithm thus
  // leaves 2·1.0658 − 1.0658 = 1.0658, and in dhdrho it cancels.
  const double delta2PhiDeltaDelta = -n1 + f.sumII;
  const double tauPhiTau = f.sumJ;
  const double tau2PhiTauTau = f.sumJJ;
  const double deltaTauPhiDeltaTau = f.sumIJ;
  const double phi = n1 * logDelta + f.sum;
  const double RT = kR * T_K;
  const double inverseRho = 1.0 / rho;
  Region3State state;
  // ρRT is in kJ/m³, which is kPa; 1e-3 turns it into MPa, here and in both pressure slopes.
  state.p = rho * RT * deltaPhiDelta * 1e-3;
  state.h = RT * (tauPhiTau + deltaPhiDelta);
  state.s = kR * (tauPhiTau - phi);
  state.dpdrho = RT * (2.0 * deltaPhiDelta + delta2PhiDeltaDelta) * 1e-3;
  // The minus sign comes from dτ/dT = −τ/T.
  state.dpdT = rho * kR * (deltaPhiDelta - deltaTauPhiDeltaTau) * 1e-3;
  state.dhdrho = RT * (deltaTauPhiDeltaTau + deltaPhiDelta + delta2PhiDeltaDelta) * inverseRho;
  state.dhdT = kR * (deltaPhiDelta - tau2PhiTauTau - deltaTauPhiDeltaTau);
  state.dsdrho = kR * (deltaTauPhiDeltaTau - deltaPhiDelta) * inverseRho;
  state.dsdT = -kR * tau2PhiTauTau / T_K;
  return state;
}

// Keep these formulas equal to those of region3: the density iteration switches from this function
// to that one as it closes in. A slope that is not positive tells it that ρ has left its branch.
Region3Pressure region3Pressure(double rho, double T_K) noexcept {
  const double delta = rho / kRhoc;
  const double tau = kTc_K / T_K;
  const TermSums f =
      termSums<kRegion3, kSumI | kSumII>(DeltaPowers(delta), TauPowers(tau, T_K / kTc_K));
  const double deltaPhiDelta = kLogCoefficient + f.sumI;
  const double delta2PhiDeltaDelta = -kLogCoefficient + f.sumII;
  const double RT = kR * T_K;
  return {rho * RT * deltaPhiDelta * 1e-3, RT * (2.0 * deltaPhiDelta + delta2PhiDeltaDelta) * 1e-3};
}

}  // namespace vornax::steam::detail
