// The backward equations of IAPWS-IF97 for regions 1 and 2: T(p, h) and T(p, s). They are
// consistent with the forward equations only to some millikelvin, so callers use them as the
// starting point of Newton steps on the forward equations (states.cpp), never as the answer.
#pragma once

namespace vornax::steam::detail {

double region1TemperatureFromEnthalpy(double p_MPa, double h) noexcept;
double region1TemperatureFromEntropy(double p_MPa, double s) noexcept;
// Pick the subregion 2a, 2b or 2c from p and h (or s) as the release prescribes.
double region2TemperatureFromEnthalpy(double p_MPa, double h) noexcept;
double region2TemperatureFromEntropy(double p_MPa, double s) noexcept;

// The subregion equations themselves, for the verification tests.
double region2aTemperatureFromEnthalpy(double p_MPa, double h) noexcept;
double region2bTemperatureFromEnthalpy(double p_MPa, double h) noexcept;
double region2cTemperatureFromEnthalpy(double p_MPa, double h) noexcept;
double region2aTemperatureFromEntropy(double p_MPa, double s) noexcept;
double region2bTemperatureFromEntropy(double p_MPa, double s) noexcept;
double region2cTemperatureFromEntropy(double p_MPa, double s) noexcept;

}  // namespace vornax::steam::detail
