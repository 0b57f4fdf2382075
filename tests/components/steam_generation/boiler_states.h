// Water and steam states shared by the tests of the fired steam boilers: IAPWS-IF97 enthalpies
// from python3-iapws, forward (p, T) evaluations, so that the outlet temperature a boiler reports
// can be checked against the temperature the enthalpy was taken at.
#pragma once

namespace vornax::testing::boiler_states {

// IAPWS97(P=1, T=...): h at 1 MPa and 100, 200 and 250 °C, kJ/kg.
inline constexpr double kH_1MPa_100C = 419.7741518509633;
inline constexpr double kH_1MPa_200C = 2828.2675375980625;
inline constexpr double kH_1MPa_250C = 2943.2221652336634;
// IAPWS97(P=4, T=...): h at 4 MPa and 105 and 400 °C, kJ/kg.
inline constexpr double kH_4MPa_105C = 443.084156131175;
inline constexpr double kH_4MPa_400C = 3214.3735088712324;

}  // namespace vornax::testing::boiler_states
