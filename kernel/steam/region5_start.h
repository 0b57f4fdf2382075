// Where the Newton iterations of region 5 on T start for a given (p, h) or (p, s). Region 5 has no
// backward equations; its states are close to an ideal gas, so T is close to a polynomial in h,
// or in s + R ln π, whose coefficients vary slowly with p. The fits (scripts/fit-region5-start)
// are within 0.06 K of the equation over the whole region, close enough for the first Newton step
// to leave some 1e-7 K; the accuracy of an answer is that of the iteration, not of the fit.
#pragma once

namespace vornax::steam::detail {

double region5StartFromEnthalpy(double p_MPa, double h) noexcept;
double region5StartFromEntropy(double p_MPa, double s) noexcept;

}  // namespace vornax::steam::detail
