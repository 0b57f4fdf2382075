// Building blocks shared by every IAPWS-IF97 equation: the term type of the polynomial sums
// Σ nᵢ·aᴵⁱ·bᴶⁱ, tables of the integer powers of a variable built on the stack, and the sums with the
// factors of their first and second derivatives. Powers are formed by repeated multiplication with
// short dependency chains instead of std::pow, since these sums are the hot path of every property
// call; nothing here keeps state between calls.
#pragma once

#include <cstddef>

namespace vornax::steam::detail {

// One term nᵢ·aᴵⁱ·bᴶⁱ of a polynomial equation, with the exponents as published.
struct Term {
  int i;
  int j;
  double n;
};

template <std::size_t N>
constexpr int minI(const Term (&terms)[N]) {
  int lowest = 0;
  for (const Term& term : terms) lowest = term.i < lowest ? term.i : lowest;
  return lowest;
}
template <std::size_t N>
constexpr int maxI(const Term (&terms)[N]) {
  int highest = 0;
  for (const Term& term : terms) highest = term.i > highest ? term.i : highest;
  return highest;
}
template <std::size_t N>
constexpr int minJ(const Term (&terms)[N]) {
  int lowest = 0;
  for (const Term& term : terms) lowest = term.j < lowest ? term.j : lowest;
  return lowest;
}
template <std::size_t N>
constexpr int maxJ(const Term (&terms)[N]) {
  int highest = 0;
  for (const Term& term : terms) highest = term.j > highest ? term.j : highest;
  return highest;
}

// x^k for every k in [Lo, Hi] (Lo ≤ 0 ≤ Hi). Each power is the product of two lower ones, so the
// longest chain of dependent multiplications is log2(k) long and the table fills in a few cycles.
template <int Lo, int Hi>
class PowerTable {
  static_assert(Lo <= 0 && Hi >= 0, "the table always holds x^0");

 public:
  explicit PowerTable(double x) noexcept {
    double* const zero = values_ - Lo;
    zero[0] = 1.0;
    if constexpr (Hi >= 1) {
      zero[1] = x;
      for (int k = 2; k <= Hi; ++k) zero[k] = zero[k / 2] * zero[k - k / 2];
    }
    if constexpr (Lo <= -1) {
      zero[-1] = 1.0 / x;
      for (int k = 2; k <= -Lo; ++k) zero[-k] = zero[-(k / 2)] * zero[-(k - k / 2)];
    }
  }
  double operator[](int k) const noexcept { return values_[k - Lo]; }

 private:
  double values_[Hi - Lo + 1];
};

// The power table fitting the exponents I (first) or J (second) of a term table.
#define VORNAX_STEAM_POWERS_I(table) \
  ::vornax::steam::detail::PowerTable<::vornax::steam::detail::minI(table), \
                                      ::vornax::steam::detail::maxI(table)>
#define VORNAX_STEAM_POWERS_J(table) \
  ::vornax::steam::detail::PowerTable<::vornax::steam::detail::minJ(table), \
                                      ::vornax::steam::detail::maxJ(table)>

// Σ nᵢ·aᴵⁱ·bᴶⁱ.
template <std::size_t N, class PowersA, class PowersB>
inline double termSum(const Term (&terms)[N], const PowersA& a, const PowersB& b) noexcept {
  double sum = 0.0;
  for (const Term& term : terms) sum += term.n * a[term.i] * b[term.j];
  return sum;
}

// The sum and the sums weighted with the exponents, from which the derivatives follow:
// a·∂S/∂a = sumI, a²·∂²S/∂a² = sumII, b·∂S/∂b = sumJ, b²·∂²S/∂b² = sumJJ, a·b·∂²S/∂a∂b = sumIJ.
struct TermSums {
  double sum = 0.0;
  double sumI = 0.0;
  double sumII = 0.0;
  double sumJ = 0.0;
  double sumJJ = 0.0;
  double sumIJ = 0.0;
};

template <std::size_t N, class PowersA, class PowersB>
inline TermSums termSums(const Term (&terms)[N], const PowersA& a, const PowersB& b) noexcept {
  TermSums sums;
  for (const Term& term : terms) {
    const double value = term.n * a[term.i] * b[term.j];
    const double i = term.i;
    const double j = term.j;
    sums.sum += value;
    sums.sumI += i * value;
    sums.sumII += i * (i - 1.0) * value;
    sums.sumJ += j * value;
    sums.sumJJ += j * (j - 1.0) * value;
    sums.sumIJ += i * j * value;
  }
  return sums;
}

}  // namespace vornax::steam::detail
