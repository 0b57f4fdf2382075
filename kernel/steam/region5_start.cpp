// The start temperatures of region 5 (see region5_start.h): least-squares fits to the region-5
// equation over 241 temperatures from 1073.15 to 2273.15 K and 139 pressures from the triple point
// to 50 MPa, printed by scripts/fit-region5-start.
#include "kernel/steam/region5_start.h"

#include <cmath>

#include "kernel/steam/if97.h"

namespace vornax::steam::detail {
namespace {

// T = Σⱼ πʲ Σᵢ c[j][i] xⁱ with x = (h − 5500 kJ/kg)/(2000 kJ/kg) or
// x = (s + R ln π − 9.5 kJ/(kg·K))/(1.5 kJ/(kg·K)).
// Enthalpy: largest deviation 0.059 K
constexpr double kEnthalpyStart[4][7] = {
    {1605.6920518813888, 748.86900702028709, -53.644626416195614, 19.521608515854634,
     -5.9654293297029231, 0.011868981370951838, 0.56541216557317109},
    {0.54526636872914347, -0.9348108304146574, 0.83241923019402819, -0.62750996293082417,
     0.55741295182638384, -0.56171499584348994, 0.26689072820868137},
    {-0.00097192569277027019, 0.0022037155569898381, -0.0030997456783135036, 0.0031580756012647981,
     -0.0049675183761919151, 0.0071082241982945993, -0.0037212899762204543},
    {-7.8914115420047892e-07, 2.8321679224063701e-07, 1.1184532695551752e-06,
     4.9836380355827714e-08, 9.3221884469585348e-06, -2.692841707485627e-05,
     1.7242744512202535e-05},
};
// Entropy: largest deviation 0.016 K
constexpr double kEntropyStart[4][7] = {
    {1596.866286153301, 898.41290974292644, 174.85772073850291, 22.794041461407161,
     7.075181280242723, -2.6620220660040315, -1.3853531841103841},
    {0.58476438083502968, -0.81592367438368751, 0.64882899107372827, -0.36638682375293485,
     0.11270096481372696, -0.089603352999859526, 0.12772044199958066},
    {-0.00077988854517485606, 0.001894356043986134, -0.0028957361490671296, 0.0017657525776846802,
     0.0015975965645365076, 0.0016711868301897276, -0.0054803821975056288},
    {-8.9438981376588345e-07, 1.4401933725594063e-06, 2.852890020221821e-06, 7.759051063871425e-06,
     -3.9838411140635799e-05, -8.1932955575680921e-06, 6.2327518177696106e-05},
};

template <int Rows, int Columns>
double fitted(const double (&c)[Rows][Columns], double pi, double x) noexcept {
  double T = 0.0;
  for (int j = Rows - 1; j >= 0; --j) {
    double row = 0.0;
    for (int i = Columns - 1; i >= 0; --i) row = row * x + c[j][i];
    T = T * pi + row;
  }
  return T;
}

}  // namespace

double region5StartFromEnthalpy(double p_MPa, double h) noexcept {
  return fitted(kEnthalpyStart, p_MPa, (h - 5500.0) / 2000.0);
}

double region5StartFromEntropy(double p_MPa, double s) noexcept {
  return fitted(kEntropyStart, p_MPa, (s + kR * std::log(p_MPa) - 9.5) / 1.5);
}

}  // namespace vornax::steam::detail
