// Each property function fills the service's vector from its two given values and reads one slot
// back. The functions reach their error slot through muParser's user data, so parsers in several
// threads do not share one.
#include "kernel/sim/property_functions.h"

#include <fmt/format.h>
#include <muParser.h>

#include <limits>

#include "kernel/air/psychrometrics.h"
#include "kernel/steam/steam.h"

namespace vornax::sim {

namespace {

// Bridges muParser to the steam and moist-air services. defineProperties registers the callbacks
// under their expression names, all with one PropertyFailure pointer as user data. A callback puts
// its arguments into a zeroed array, has the service complete that array in place and returns a
// single slot in model units. What differs between most callbacks sits in constexpr descriptors
// passed as template arguments. On a status other than Ok a callback records the failure and
// returns NaN; nothing here sets `failed` back to false.
constexpr double kKilopascalPerMegapascal = 1000.0;
// NaN spreads through ordinary arithmetic, but a comparison can turn it into a plain number, so
// PropertyFailure::failed is the dependable sign of an error.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Steam vector slots, from 0.
enum SteamSlot { kT = 0, kP = 1, kH = 2, kS = 3, kX = 4, kV = 5 };

// Tells steamOf which request to make. The slots in `first` and `second` must be the pair that
// `flag` names; nothing checks this, and a mismatch would compile.
struct SteamFunction {
  const char* name;
  steam::Flag flag;
  SteamSlot first, second;  // where the arguments go
  SteamSlot result;
  const char* firstWhat;  // "pressure 9000 kPa" ...
  const char* secondWhat;
};

// The arguments as a person wrote them, for the message.
std::string given(const char* what, double value) {
  return fmt::format("{} {}", what, value);
}

// Overwrites an earlier failure, so the slot holds the last one. Returning NaN lets a caller
// report and return in one statement.
double failSteam(PropertyFailure* failure, const char* name, int flag, const std::string& args) {
  failure->failed = true;
  failure->function = name;
  failure->message = fmt::format("{}({}): no water or steam state: valid: {} (1 MPa = 1000 kPa)",
                                 name, args, steam::describeRange(flag));
  return kNotANumber;
}

// Each descriptor yields its own plain function with the signature muParser expects for user data,
// which leaves no room for passing a descriptor at run time.
template <const SteamFunction& F>
double steamOf(void* data, double a, double b) {
  double slots[7] = {0, 0, 0, 0, 0, 0, 0};
  // The service takes pressure in MPa and the other arguments as given: T_ph(9000, 3000) puts 9 in
  // slot 1 and 3000 in slot 2.
  slots[F.first] = F.first == kP ? a / kKilopascalPerMegapascal : a;
  slots[F.second] = F.second == kP ? b / kKilopascalPerMegapascal : b;
  const int flag = static_cast<int>(F.flag);
  if (steam::evaluate(flag, slots) != steam::Status::Ok) {
    // Passes a and b, not the slots, so the message shows pressures in kPa as the expression gave
    // them.
    return failSteam(static_cast<PropertyFailure*>(data), F.name, flag,
                     given(F.firstWhat, a) + ", " + given(F.secondWhat, b));
  }
  return F.result == kP ? slots[kP] * kKilopascalPerMegapascal : slots[F.result];
}

constexpr SteamFunction kHpT{"h_pT", steam::Flag::TemperaturePressure, kP, kT, kH, "p =", "T ="};
constexpr SteamFunction kSpT{"s_pT", steam::Flag::TemperaturePressure, kP, kT, kS, "p =", "T ="};
constexpr SteamFunction kVpT{"v_pT", steam::Flag::TemperaturePressure, kP, kT, kV, "p =", "T ="};
constexpr SteamFunction kTph{"T_ph", steam::Flag::PressureEnthalpy, kP, kH, kT, "p =", "h ="};
constexpr SteamFunction kXph{"x_ph", steam::Flag::PressureEnthalpy, kP, kH, kX, "p =", "h ="};
constexpr SteamFunction kTps{"T_ps", steam::Flag::PressureEntropy, kP, kS, kT, "p =", "s ="};
constexpr SteamFunction kHps{"h_ps", steam::Flag::PressureEntropy, kP, kS, kH, "p =", "s ="};
constexpr SteamFunction kHpx{"h_px", steam::Flag::PressureQuality, kP, kX, kH, "p =", "x ="};
constexpr SteamFunction kHTx{"h_Tx", steam::Flag::TemperatureQuality, kT, kX, kH, "T =", "x ="};

double saturationTemperature(void* data, double p) {
  // One argument settles the state here: the quality slot stays 0, which asks for saturated liquid
  // at this pressure.
  double slots[7] = {0, p / kKilopascalPerMegapascal, 0, 0, 0, 0, 0};
  const int flag = static_cast<int>(steam::Flag::PressureQuality);
  if (steam::evaluate(flag, slots) != steam::Status::Ok) {
    return failSteam(static_cast<PropertyFailure*>(data), "Tsat_p", flag, given("p =", p));
  }
  return slots[kT];
}

double saturationPressure(void* data, double t) {
  double slots[7] = {t, 0, 0, 0, 0, 0, 0};
  const int flag = static_cast<int>(steam::Flag::TemperatureQuality);
  if (steam::evaluate(flag, slots) != steam::Status::Ok) {
    return failSteam(static_cast<PropertyFailure*>(data), "psat_T", flag, given("T =", t));
  }
  return slots[kP] * kKilopascalPerMegapascal;
}

// Moist-air vector slots, from 0.
enum AirSlot {
  kPressure = 0,
  kDryBulb = 1,
  kWetBulb = 2,
  kRh = 3,
  kDewPoint = 4,
  kW = 5,
  kEnth = 6
};

struct AirFunction {
  const char* name;
  air::Mode mode;
  AirSlot second;  // the dry bulb comes first
  AirSlot result;
  const char* secondWhat;
  double secondScale;  // relative humidity: percent in, fraction to the service
};

template <const AirFunction& F>
double airOf(void* data, double dryBulb, double second, double pressure_atm) {
  // The pressure is the last argument but the first slot.
  double slots[9] = {pressure_atm, dryBulb, 0, 0, 0, 0, 0, 0, 0};
  // w_TdbRh(25, 50, 1) stores 50 * 0.01 = 0.5 in slot 3; a humidity ratio has scale 1.0 and goes
  // in unchanged.
  slots[F.second] = second * F.secondScale;
  const int mode = static_cast<int>(F.mode);
  if (air::evaluate(mode, slots) != air::Status::Ok) {
    auto* failure = static_cast<PropertyFailure*>(data);
    failure->failed = true;
    failure->function = F.name;
    failure->message = fmt::format(
        "{}(Tdb = {}, {} {}, p = {} atm): no moist-air state: valid: {} (relative "
        "humidity in percent here, pressure in atm)",
        F.name, dryBulb, F.secondWhat, second, pressure_atm, air::describeRange(mode));
    return kNotANumber;
  }
  return slots[F.result];
}

constexpr AirFunction kWTdbRh{"w_TdbRh", air::Mode::DryBulbRelativeHumidity, kRh, kW, "RH =", 0.01};
constexpr AirFunction kTwbTdbRh{
    "Twb_TdbRh", air::Mode::DryBulbRelativeHumidity, kRh, kWetBulb, "RH =", 0.01};
constexpr AirFunction kHTdbW{"h_TdbW", air::Mode::DryBulbHumidityRatio, kW, kEnth, "W =", 1.0};
constexpr AirFunction kTdpTdbW{
    "Tdp_TdbW", air::Mode::DryBulbHumidityRatio, kW, kDewPoint, "W =", 1.0};

}  // namespace

// A new function needs an entry here and in propertyFunctionNames, and the name in its descriptor
// must match, since error messages use that one.
void defineProperties(mu::Parser& parser, PropertyFailure* failure) {
  // Not folded at compilation: a range error is then reported at every evaluation that has it.
  constexpr bool kFold = false;
  parser.DefineFunUserData("h_pT", steamOf<kHpT>, failure, kFold);
  parser.DefineFunUserData("s_pT", steamOf<kSpT>, failure, kFold);
  parser.DefineFunUserData("v_pT", steamOf<kVpT>, failure, kFold);
  parser.DefineFunUserData("T_ph", steamOf<kTph>, failure, kFold);
  parser.DefineFunUserData("x_ph", steamOf<kXph>, failure, kFold);
  parser.DefineFunUserData("T_ps", steamOf<kTps>, failure, kFold);
  parser.DefineFunUserData("h_ps", steamOf<kHps>, failure, kFold);
  parser.DefineFunUserData("h_px", steamOf<kHpx>, failure, kFold);
  parser.DefineFunUserData("h_Tx", steamOf<kHTx>, failure, kFold);
  parser.DefineFunUserData("Tsat_p", saturationTemperature, failure, kFold);
  parser.DefineFunUserData("psat_T", saturationPressure, failure, kFold);
  parser.DefineFunUserData("w_TdbRh", airOf<kWTdbRh>, failure, kFold);
  parser.DefineFunUserData("Twb_TdbRh", airOf<kTwbTdbRh>, failure, kFold);
  parser.DefineFunUserData("h_TdbW", airOf<kHTdbW>, failure, kFold);
  parser.DefineFunUserData("Tdp_TdbW", airOf<kTdpTdbW>, failure, kFold);
}

// Built once, on the first call, so callers can keep the reference. The list has to be kept in
// step with defineProperties.
const std::vector<std::string>& propertyFunctionNames() {
  static const std::vector<std::string> names = {
      "h_pT", "s_pT",   "v_pT",   "T_ph",    "x_ph",      "T_ps",   "h_ps",    "h_px",
      "h_Tx", "Tsat_p", "psat_T", "w_TdbRh", "Twb_TdbRh", "h_TdbW", "Tdp_TdbW"};
  return names;
}

}  // namespace vornax::sim
