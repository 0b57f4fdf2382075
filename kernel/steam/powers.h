// Building blocks shared by every IAPWS-IF97 equation: the term type of the polynomial sums
// Σ nᵢ·aᴵⁱ·bᴶⁱ, tables of the integer powers of a variable built on the stack, and the sums with
// the factors of their first and second derivatives. Powers are formed by repeated multiplication
// with short dependency chains instead of std::pow, since these sums are the hot path of every
// property call; nothing here keeps state between calls.
#pragma once

#include <cstddef>
#include <utility>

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
#pragma GCC unroll 128
      for (int k = 2; k <= Hi; ++k) zero[k] = zero[k / 2] * zero[k - k / 2];
    }
    if constexpr (Lo <= -1) {
      zero[-1] = 1.0 / x;
#pragma GCC unroll 128
      for (int k = 2; k <= -Lo; ++k) zero[-k] = zero[-(k / 2)] * zero[-(k - k / 2)];
    }
  }
  double operator[](int k) const noexcept {
    return values_[k - Lo];
  }

 private:
  double values_[Hi - Lo + 1];
};

// The powers x^k that a term table actually uses, each formed by one multiplication of two powers
// formed before it (an addition chain worked out at compile time), so that a table whose exponents
// run from −41 to 17 costs some 25 multiplications instead of 58. Negative exponents chain on 1/x.
// Entries for exponents the table does not use stay unset and are never read.
struct ChainStep {
  int target;
  int left;
  int right;
};

struct PowerChain {
  int lo = 0;
  int hi = 0;
  int count = 0;
  ChainStep steps[128] = {};
};

namespace powers_detail {

// Appends the steps that form |e| (sign `sign`) from the magnitudes already formed. A product of
// two formed powers is taken when one keeps the chain of dependent multiplications short (the
// depth matters more than the count: the multiplications of one depth run in parallel); otherwise
// |e| is halved, as in a table of all powers.
constexpr void formMagnitude(PowerChain& chain, int (&depth)[129], int e, int sign) {
  if (depth[e] >= 0) return;
  int halving = 0;
  for (int k = e; k > 1; k = (k + 1) / 2) ++halving;
  int best = 0;
  int bestDepth = 1 << 20;
  for (int a = 1; 2 * a <= e; ++a) {
    if (depth[a] < 0 || depth[e - a] < 0) continue;
    const int d = (depth[a] > depth[e - a] ? depth[a] : depth[e - a]) + 1;
    if (d < bestDepth) {
      best = a;
      bestDepth = d;
    }
  }
  if (best == 0 || bestDepth > halving + 1) {
    best = e / 2;
    formMagnitude(chain, depth, best, sign);
    formMagnitude(chain, depth, e - best, sign);
    bestDepth = (depth[best] > depth[e - best] ? depth[best] : depth[e - best]) + 1;
  }
  chain.steps[chain.count++] = {sign * e, sign * best, sign * (e - best)};
  depth[e] = bestDepth;
}

template <std::size_t N>
constexpr PowerChain buildChain(const Term (&terms)[N], bool exponentI) {
  PowerChain chain;
  bool usedPositive[129] = {};
  bool usedNegative[129] = {};
  for (const Term& term : terms) {
    const int e = exponentI ? term.i : term.j;
    chain.lo = e < chain.lo ? e : chain.lo;
    chain.hi = e > chain.hi ? e : chain.hi;
    (e >= 0 ? usedPositive[e] : usedNegative[-e]) = true;
  }
  int depthPositive[129] = {};
  int depthNegative[129] = {};
  for (int e = 2; e <= 128; ++e) depthPositive[e] = depthNegative[e] = -1;
  for (int e = 2; e <= 128; ++e) {
    if (usedPositive[e]) formMagnitude(chain, depthPositive, e, 1);
    if (usedNegative[e]) formMagnitude(chain, depthNegative, e, -1);
  }
  return chain;
}

}  // namespace powers_detail

template <const auto& Terms, bool ExponentI>
class ChainedPowers {
  static constexpr PowerChain kChain = powers_detail::buildChain(Terms, ExponentI);
  static_assert(kChain.lo >= -128 && kChain.hi <= 128, "exponents beyond ±128");

 public:
  explicit ChainedPowers(double x) noexcept : ChainedPowers(x, kChain.lo <= -1 ? 1.0 / x : 0.0) {}
  // With 1/x known to the caller (τ = T*/T gives 1/τ = T/T* without a division).
  ChainedPowers(double x, double inverse) noexcept {
    double* const zero = values_ - kChain.lo;
    zero[0] = 1.0;
    if constexpr (kChain.hi >= 1) zero[1] = x;
    if constexpr (kChain.lo <= -1) zero[-1] = inverse;
#pragma GCC unroll 128
    for (int k = 0; k < kChain.count; ++k) {
      const ChainStep& step = kChain.steps[k];
      zero[step.target] = zero[step.left] * zero[step.right];
    }
  }
  double operator[](int k) const noexcept {
    return values_[k - kChain.lo];
  }

 private:
  double values_[kChain.hi - kChain.lo + 1];
};

// The powers of the first variable (exponents I) and of the second (exponents J) of a table.
template <const auto& Terms>
using PowersI = ChainedPowers<Terms, true>;
template <const auto& Terms>
using PowersJ = ChainedPowers<Terms, false>;

// The sum S = Σ nᵢ·aᴵⁱ·bᴶⁱ and the sums weighted with the exponents, from which the derivatives
// follow: a·∂S/∂a = sumI, a²·∂²S/∂a² = sumII, b·∂S/∂b = sumJ, b²·∂²S/∂b² = sumJJ,
// a·b·∂²S/∂a∂b = sumIJ. `Need` selects which of them are formed.
enum SumNeed : unsigned {
  kSum = 1u,
  kSumI = 2u,
  kSumII = 4u,
  kSumJ = 8u,
  kSumJJ = 16u,
  kSumIJ = 32u,
};

struct TermSums {
  double sum = 0.0;
  double sumI = 0.0;
  double sumII = 0.0;
  double sumJ = 0.0;
  double sumJJ = 0.0;
  double sumIJ = 0.0;
};

namespace powers_detail {

template <unsigned Need, int I, int J>
inline void addTerm(TermSums& sums, double value) noexcept {
  if constexpr ((Need & kSum) != 0) sums.sum += value;
  if constexpr ((Need & kSumI) != 0) sums.sumI += I * value;
  if constexpr ((Need & kSumII) != 0) sums.sumII += I * (I - 1) * value;
  if constexpr ((Need & kSumJ) != 0) sums.sumJ += J * value;
  if constexpr ((Need & kSumJJ) != 0) sums.sumJJ += J * (J - 1) * value;
  if constexpr ((Need & kSumIJ) != 0) sums.sumIJ += I * J * value;
}

// Two terms at a time in the two lanes of a 128-bit vector (SSE2 on x86-64, NEON on ARM; the
// compiler's generic vectors elsewhere), which halves the arithmetic of the sums.
typedef double Lanes __attribute__((vector_size(2 * sizeof(double))));

struct LaneSums {
  Lanes sum = {0.0, 0.0};
  Lanes sumI = {0.0, 0.0};
  Lanes sumII = {0.0, 0.0};
  Lanes sumJ = {0.0, 0.0};
  Lanes sumJJ = {0.0, 0.0};
  Lanes sumIJ = {0.0, 0.0};
};

template <unsigned Need, int I0, int J0, int I1, int J1>
inline void addPair(LaneSums& sums, Lanes value) noexcept {
  if constexpr ((Need & kSum) != 0) sums.sum += value;
  if constexpr ((Need & kSumI) != 0) sums.sumI += Lanes{I0 * 1.0, I1 * 1.0} * value;
  if constexpr ((Need & kSumII) != 0) {
    sums.sumII += Lanes{I0 * (I0 - 1) * 1.0, I1 * (I1 - 1) * 1.0} * value;
  }
  if constexpr ((Need & kSumJ) != 0) sums.sumJ += Lanes{J0 * 1.0, J1 * 1.0} * value;
  if constexpr ((Need & kSumJJ) != 0) {
    sums.sumJJ += Lanes{J0 * (J0 - 1) * 1.0, J1 * (J1 - 1) * 1.0} * value;
  }
  if constexpr ((Need & kSumIJ) != 0) sums.sumIJ += Lanes{I0 * J0 * 1.0, I1 * J1 * 1.0} * value;
}

// The factors n·aᴵ of the terms of a table for one value of a, formed as the sums go.
template <const auto& Terms, class PowersA>
struct FactorsOnTheFly {
  const PowersA& a;

  template <std::size_t K>
  Lanes pair() const noexcept {
    constexpr Term first = Terms[2 * K];
    constexpr Term second = Terms[2 * K + 1];
    return Lanes{first.n, second.n} * Lanes{a[first.i], a[second.i]};
  }
  double last() const noexcept {
    constexpr Term term = Terms[sizeof(Terms) / sizeof(Terms[0]) - 1];
    return term.n * a[term.i];
  }
};

template <const auto& Terms, std::size_t K, class Factors, class PowersB>
inline Lanes pairValue(const Factors& factors, const PowersB& b) noexcept {
  constexpr Term first = Terms[2 * K];
  constexpr Term second = Terms[2 * K + 1];
  return factors.template pair<K>() * Lanes{b[first.j], b[second.j]};
}

// The first pair of a chain sets its sums rather than adding to zero: x + 0 is not x for x = −0,
// so the compiler keeps such additions, and they sit on the critical path.
template <unsigned Need, int I0, int J0, int I1, int J1>
inline void setPair(LaneSums& sums, Lanes value) noexcept {
  if constexpr ((Need & kSum) != 0) sums.sum = value;
  if constexpr ((Need & kSumI) != 0) sums.sumI = Lanes{I0 * 1.0, I1 * 1.0} * value;
  if constexpr ((Need & kSumII) != 0) {
    sums.sumII = Lanes{I0 * (I0 - 1) * 1.0, I1 * (I1 - 1) * 1.0} * value;
  }
  if constexpr ((Need & kSumJ) != 0) sums.sumJ = Lanes{J0 * 1.0, J1 * 1.0} * value;
  if constexpr ((Need & kSumJJ) != 0) {
    sums.sumJJ = Lanes{J0 * (J0 - 1) * 1.0, J1 * (J1 - 1) * 1.0} * value;
  }
  if constexpr ((Need & kSumIJ) != 0) sums.sumIJ = Lanes{I0 * J0 * 1.0, I1 * J1 * 1.0} * value;
}

template <const auto& Terms, unsigned Need, std::size_t K, std::size_t Chains, class Factors,
          class PowersB>
inline void termPair(LaneSums (&parts)[Chains], const Factors& factors, const PowersB& b) noexcept {
  constexpr Term first = Terms[2 * K];
  constexpr Term second = Terms[2 * K + 1];
  const Lanes value = pairValue<Terms, K>(factors, b);
  if constexpr (K < Chains) {
    setPair<Need, first.i, first.j, second.i, second.j>(parts[K], value);
  } else {
    addPair<Need, first.i, first.j, second.i, second.j>(parts[K % Chains], value);
  }
}

template <std::size_t Chains>
inline double total(const LaneSums (&parts)[Chains], Lanes LaneSums::*field) noexcept {
  Lanes sum = parts[0].*field;
  if constexpr (Chains > 1) sum += parts[1].*field;
  if constexpr (Chains > 2) {
    Lanes other = parts[2].*field;
    if constexpr (Chains > 3) other += parts[3].*field;
    sum += other;
  }
  return sum[0] + sum[1];
}

// Every term is expanded at compile time, so its exponents are constants; pairs of terms share the
// vector operations, and an odd last term is added on its own. The pairs are spread over up to
// four sets of sums so that the additions form independent chains. The order of the additions of
// one sum does not depend on which other sums are formed: h from an enthalpy-only evaluation is
// bit for bit the h of a full one, which keeps the quality exactly 0 and 1 on the saturation lines.
template <const auto& Terms, unsigned Need, class Factors, class PowersB, std::size_t... K>
inline TermSums sums(const Factors& factors, const PowersB& b, std::index_sequence<K...>) noexcept {
  constexpr std::size_t kPairs = sizeof...(K);
  constexpr std::size_t kChains = kPairs < 4 ? kPairs : 4;
  TermSums result{};
  if constexpr (kPairs > 0) {
    LaneSums parts[kChains];
    (termPair<Terms, Need, K>(parts, factors, b), ...);
    result = {total(parts, &LaneSums::sum),   total(parts, &LaneSums::sumI),
              total(parts, &LaneSums::sumII), total(parts, &LaneSums::sumJ),
              total(parts, &LaneSums::sumJJ), total(parts, &LaneSums::sumIJ)};
  }
  constexpr std::size_t kCount = sizeof(Terms) / sizeof(Terms[0]);
  if constexpr (kCount % 2 == 1) {
    constexpr Term last = Terms[kCount - 1];
    addTerm<Need, last.i, last.j>(result, factors.last() * b[last.j]);
  }
  return result;
}

}  // namespace powers_detail

template <const auto& Terms, unsigned Need, class PowersA, class PowersB>
inline TermSums termSums(const PowersA& a, const PowersB& b) noexcept {
  constexpr std::size_t kCount = sizeof(Terms) / sizeof(Terms[0]);
  const powers_detail::FactorsOnTheFly<Terms, PowersA> factors{a};
  return powers_detail::sums<Terms, Need>(factors, b, std::make_index_sequence<kCount / 2>{});
}

template <const auto& Terms, class PowersA>
using FactorsOnTheFly = powers_detail::FactorsOnTheFly<Terms, PowersA>;

// The factors n·aᴵ of every term of a table for one value of a, the part of the sums that waits
// only for a (in the region equations: for the pressure). Formed once, they serve several
// evaluations at that value (one pressure, several temperatures), and the sums come out bit for
// bit as they do with the factors formed on the fly.
template <std::size_t Count>
struct FirstFactors {
  powers_detail::Lanes pairs[Count / 2];
  double lastTerm = 0.0;  // the odd last term, if there is one

  template <std::size_t K>
  powers_detail::Lanes pair() const noexcept {
    return pairs[K];
  }
  double last() const noexcept { return lastTerm; }
};

template <const auto& Terms>
using FirstFactorsOf = FirstFactors<sizeof(Terms) / sizeof(Terms[0])>;

template <const auto& Terms, class PowersA>
inline FirstFactorsOf<Terms> firstFactors(const PowersA& a) noexcept {
  constexpr std::size_t kCount = sizeof(Terms) / sizeof(Terms[0]);
  const powers_detail::FactorsOnTheFly<Terms, PowersA> onTheFly{a};
  FirstFactorsOf<Terms> factors;
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((factors.pairs[K] = onTheFly.template pair<K>()), ...);
  }
  (std::make_index_sequence<kCount / 2>{});
  if constexpr (kCount % 2 == 1) factors.lastTerm = onTheFly.last();
  return factors;
}

// The sums from the factors of a (FirstFactors, or FactorsOnTheFly) and the powers of b.
template <const auto& Terms, unsigned Need, class Factors, class PowersB>
inline TermSums factoredTermSums(const Factors& factors, const PowersB& b) noexcept {
  constexpr std::size_t kCount = sizeof(Terms) / sizeof(Terms[0]);
  return powers_detail::sums<Terms, Need>(factors, b, std::make_index_sequence<kCount / 2>{});
}

// Σ nᵢ·aᴵⁱ·bᴶⁱ with power tables fitted to the table's exponents.
template <const auto& Terms>
inline double polynomial(double a, double b) noexcept {
  return termSums<Terms, kSum>(PowersI<Terms>(a), PowersJ<Terms>(b)).sum;
}

}  // namespace vornax::steam::detail
