// Descriptor tables built from pieces, for sibling components that share part of an interface: the
// shared variables followed by a component's own, as one constexpr table, and its interface.
#pragma once

#include <array>
#include <cstddef>

#include "framework/catalogue.h"

namespace vx::components {

template <std::size_t N, std::size_t M>
constexpr std::array<VornaxVariable, N + M> joined(const VornaxVariable (&shared)[N],
                                                   const VornaxVariable (&own)[M]) {
  std::array<VornaxVariable, N + M> all{};
  for (std::size_t i = 0; i < N; ++i) all[i] = shared[i];
  for (std::size_t i = 0; i < M; ++i) all[N + i] = own[i];
  return all;
}

template <std::size_t N>
constexpr VornaxInterface interfaceOf(const std::array<VornaxVariable, N>& variables) {
  return {variables.data(), static_cast<int>(N), nullptr, 0};
}

}  // namespace vx::components
