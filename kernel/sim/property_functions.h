// Water, steam and moist-air properties as functions of model expressions, in the model's units:
// pressures of steam in kPa, temperatures in °C, enthalpies in kJ/kg, entropies in kJ/(kg·K),
// volumes in m³/kg, qualities from 0 to 1; moist air with its pressure in atm and relative humidity
// in percent, as the psychrometric inputs of components take them. They call the same services as
// the components.
//
//   steam:     h_pT(p, T)  s_pT(p, T)  v_pT(p, T)  T_ph(p, h)  x_ph(p, h)  T_ps(p, s)  h_ps(p, s)
//              Tsat_p(p)  psat_T(T)  h_px(p, x)  h_Tx(T, x)
//   moist air: w_TdbRh(Tdb, RH, p)  Twb_TdbRh(Tdb, RH, p)  h_TdbW(Tdb, W, p)  Tdp_TdbW(Tdb, W, p)
//
// A state outside a service's range gives not a number and leaves a message in the error slot
// the functions were defined with; the expression turns it into an error naming the function.
#pragma once

#include <string>
#include <vector>

namespace mu {
class Parser;
}

namespace vornax::sim {

// The error of the last property function that failed, with the function's name.
struct PropertyFailure {
  std::string function;  // "h_pT"
  std::string message;
  bool failed = false;
};

// Defines every property function in `parser`; failures are written to `*failure`, which must
// outlive the parser.
void defineProperties(mu::Parser& parser, PropertyFailure* failure);

// The names of the property functions, for messages and documentation.
const std::vector<std::string>& propertyFunctionNames();

}  // namespace vornax::sim
