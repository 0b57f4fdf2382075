// What the distributing and collecting steam headers (TYPE594, TYPE595) share: the port count of
// parameter 1, which sizes their interface, and the texts of their reports.
#pragma once

#include <algorithm>

#include "framework/conversions.h"
#include "framework/kernel.h"

namespace vx::components::steam_header {

inline constexpr int kMaxPorts = 100;

inline constexpr const char* kBadPortCount =
    "The number of ports must be between 1 and the maximum allowed.";
inline constexpr const char* kNegativeFlow = "The inlet flow rate of the steam is negative.";
inline constexpr const char* kBadPressure =
    "The inlet pressure of the steam must be greater than 0.";
inline constexpr const char* kBadEnthalpy = "The inlet steam enthalpy must be greater than 0.";

// Parameter 1 as read (rounded), and the count the loops use: within 0 to kMaxPorts whatever was
// read, so that no loop leaves a port table.
struct PortCount {
  int asRead = 0;
  int ports = 0;

  void read() {
    asRead = truncatePlusHalf(parameter(1));
    ports = std::clamp(asRead, 0, kMaxPorts);
  }
  // At the first call, before the ports are declared.
  void check() const {
    if (asRead < 1 || asRead > kMaxPorts) badParameter(1, kBadPortCount);
  }
};

}  // namespace vx::components::steam_header
