// The property calculators for people: `vornax steam` (water and steam after IAPWS-IF97),
// `vornax air` (moist air after ASHRAE) and `vornax data` (checks a performance-data file). They
// call the same services the components use, in component units (°C, kPa, kJ/kg).
#include "cli/property_commands.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kernel/air/psychrometrics.h"
#include "kernel/data/performance_data.h"
#include "kernel/steam/steam.h"

namespace vornax::cli {

namespace {

// Used here as the number of kilopascals in a megapascal: the steam service works in MPa, so 1000
// kPa is divided down to 1.0 on the way in and multiplied back on the way out.
constexpr double kPascalPerKilopascal = 1000.0;
// The air service takes its pressure in atmospheres: 95 kPa goes in as about 0.9376.
constexpr double kKilopascalPerAtmosphere = 101.325;

// A number for JSON: finite values as they are, anything else as null.
std::string jsonNumber(double value) {
  // JSON has no notation for NaN or infinity, and printing either would make the whole object
  // unreadable to a parser. Finite values keep enough digits to read back as the same double.
  return std::isfinite(value) ? fmt::format("{}", value) : "null";
}

// Optional values tell "not given" from a given 0, which is a meaningful temperature or quality.
struct SteamRequest {
  std::optional<double> temperature_C, pressure_kPa, enthalpy, entropy, quality;
  bool json = false;
};

// The flag of the given pair, or 0 when the pair is not one the service knows.
int steamFlagOf(const SteamRequest& r) {
  const bool t = r.temperature_C.has_value(), p = r.pressure_kPa.has_value(),
             h = r.enthalpy.has_value(), s = r.entropy.has_value(), x = r.quality.has_value();
  // Each flag counts as 0 or 1, so the sum is the number of values given. One value or three are
  // refused here, before the pairs are looked at.
  const int given = t + p + h + s + x;
  if (given != 2) return 0;
  // The two digits are the places, counted from 1, of the given values in the array that runSteam
  // fills: temperature 1, pressure 2, enthalpy 3, entropy 4, quality 5. Pressure with enthalpy is
  // therefore 23.
  if (t && p) return 12;
  if (t && x) return 15;
  if (p && h) return 23;
  if (p && s) return 24;
  if (p && x) return 25;
  if (h && x) return 35;
  // Two values that form no supported pair, such as temperature with enthalpy, end here and get
  // the same message as a wrong count.
  return 0;
}

// On the saturation line the phase is saturated liquid or vapour rather than wet steam.
const char* phaseText(steam::Phase phase, double quality) {
  // The comparison is exact, so the saturated names appear for a quality of precisely 0 or 1;
  // 0.999999 is still named as the service names wet steam.
  if (phase == steam::Phase::WetSteam && quality == 0.0) return "saturated liquid";
  if (phase == steam::Phase::WetSteam && quality == 1.0) return "saturated vapour";
  return steam::phaseName(phase);
}

// Outside the wet region the service gives an extended quality (below 0 for liquid, above 1 for
// vapour) and 2 above the critical point: said so, that nobody reads it as a vapour fraction.
std::string qualityNote(steam::Phase phase, double quality) {
  // Must come before the range test: the quality of 2 reported above the critical point would
  // otherwise be taken for an extended one.
  if (phase == steam::Phase::Supercritical) return "  (no quality above the critical point)";
  if (quality < 0.0 || quality > 1.0) return "  (extended quality: the state is not wet)";
  return "";
}

void runSteam(const SteamRequest& r) {
  const int flag = steamFlagOf(r);
  if (flag == 0) {
    throw std::runtime_error(
        "give exactly one supported pair: -T -p, -T -x, -p -h, -p -s, -p -x or -h -x "
        "(for example: vornax steam -p 1000 -h 2800)");
  }
  // One array carries the request in and the whole state out. For "-p 1000 -h 2800" the flag is
  // 23, v[1] is 1.0 and v[2] is 2800; the places not given start at 0, and the flag tells the
  // service which two to read. After the call v[5] holds the volume.
  double v[7] = {r.temperature_C.value_or(0.0),
                 r.pressure_kPa.value_or(0.0) / kPascalPerKilopascal,
                 r.enthalpy.value_or(0.0),
                 r.entropy.value_or(0.0),
                 r.quality.value_or(0.0),
                 0.0,
                 0.0};
  const steam::Status status = steam::evaluate(flag, v);
  if (status != steam::Status::Ok) {
    // Repeats the values in the user's own units, so the message can be compared with the command
    // line rather than with the converted array.
    std::string given;
    if (r.temperature_C) given += fmt::format(" temperature {} °C", *r.temperature_C);
    if (r.pressure_kPa) given += fmt::format(" pressure {} kPa", *r.pressure_kPa);
    if (r.enthalpy) given += fmt::format(" enthalpy {} kJ/kg", *r.enthalpy);
    if (r.entropy) given += fmt::format(" entropy {} kJ/(kg·K)", *r.entropy);
    if (r.quality) given += fmt::format(" quality {}", *r.quality);
    // The range is stated in the service's MPa; -p takes kPa.
    const bool mentionsPressure = r.pressure_kPa.has_value() || flag == 15 || flag == 35;
    throw std::runtime_error(fmt::format("no water or steam state for{}: valid: {}{}", given,
                                         steam::describeRange(flag),
                                         mentionsPressure ? " (1 MPa = 1000 kPa)" : ""));
  }
  // Taken from the array and not from the request, because a pair such as -T -x gives no pressure
  // and it is the service that supplies it.
  const double pressure_kPa = v[1] * kPascalPerKilopascal;
  const steam::Phase phaseKind = steam::phaseOf(v[0], v[1], v[4]);
  const char* phase = phaseText(phaseKind, v[4]);
  // The JSON form prints the numbers unrounded and leaves out the quality note; a reader has to
  // use the phase to know whether the quality is a vapour fraction.
  if (r.json) {
    fmt::print(
        "{{\"temperature\": {}, \"pressure\": {}, \"enthalpy\": {}, \"entropy\": {}, "
        "\"quality\": {}, \"volume\": {}, \"phase\": \"{}\"}}\n",
        jsonNumber(v[0]), jsonNumber(pressure_kPa), jsonNumber(v[2]), jsonNumber(v[3]),
        jsonNumber(v[4]), jsonNumber(v[5]), phase);
    return;
  }
  fmt::print("temperature  {:>14.6f}  °C\n", v[0]);
  fmt::print("pressure     {:>14.6f}  kPa\n", pressure_kPa);
  fmt::print("enthalpy     {:>14.6f}  kJ/kg\n", v[2]);
  fmt::print("entropy      {:>14.8f}  kJ/(kg·K)\n", v[3]);
  fmt::print("quality      {:>14.8f}{}\n", v[4], qualityNote(phaseKind, v[4]));
  fmt::print("volume       {:>14.10f}  m³/kg\n", v[5]);
  fmt::print("phase        {}\n", phase);
}

// The pressure is a plain number with standard atmospheric pressure as its default, so it goes
// with any pair and does not count as one of the two values.
struct AirRequest {
  std::optional<double> dryBulb_C, wetBulb_C, relativeHumidity_percent, humidityRatio, enthalpy;
  double pressure_kPa = kKilopascalPerAtmosphere;
  bool json = false;
};

// Needs exactly two of the five values and returns the service's mode for them, or 0. Unlike the
// steam flags, the modes do not spell out array places. Dry bulb with enthalpy is two values but
// no supported pair, so it gives 0.
int airModeOf(const AirRequest& r) {
  const bool tdb = r.dryBulb_C.has_value(), twb = r.wetBulb_C.has_value(),
             rh = r.relativeHumidity_percent.has_value(), w = r.humidityRatio.has_value(),
             h = r.enthalpy.has_value();
  if (tdb + twb + rh + w + h != 2) return 0;
  if (tdb && twb) return 1;
  if (tdb && rh) return 2;
  if (tdb && w) return 4;
  if (w && h) return 7;
  return 0;
}

// The service's ranges in the command's units: kPa and percent.
std::string airRange(int mode) {
  // The limits come from the service's own constants, so the text follows if they change. Just the
  // pressure needs converting, from atmospheres.
  std::string text =
      fmt::format("valid: pressure above 0 and at most {} kPa; temperatures from {} to {} °C",
                  air::kMaxPressure_atm * kKilopascalPerAtmosphere, air::kMinTemperature_C,
                  air::kMaxTemperature_C);
  switch (mode) {
    case 1:
      return text +
             "; a wet bulb whose saturation pressure is below the pressure and that is not "
             "below the wet bulb of dry air at that dry bulb";
    case 2:
      return text +
             "; relative humidity from 0 to 100 %, with a vapour pressure below the "
             "pressure";
    case 4:
      return text + "; humidity ratio 0 or above";
    // Serves mode 7, humidity ratio with enthalpy, the one mode airModeOf can return that has no
    // case above.
    default:
      return text +
             "; humidity ratio 0 or above and an enthalpy that puts the dry bulb in that "
             "range";
  }
}

// The given value that lies outside the range, when one does; else the range.
std::string airFault(const AirRequest& r, int mode) {
  // Called after the service has refused, to find a reason the user can act on. The values are
  // tried one by one and the first bad one is named: "--tdb 30 --rh 120" is told that 120 % lies
  // outside 0 to 100 %.
  const double maxPressure_kPa = air::kMaxPressure_atm * kKilopascalPerAtmosphere;
  if (!(r.pressure_kPa > 0.0 && r.pressure_kPa <= maxPressure_kPa)) {
    return fmt::format("the pressure {} kPa is not above 0 and at most {} kPa", r.pressure_kPa,
                       maxPressure_kPa);
  }
  const auto outside = [](double t) {
    // Written as the negation of "inside" so that NaN, for which every comparison is false, counts
    // as outside. The other tests here are built the same way.
    return !(t >= air::kMinTemperature_C && t <= air::kMaxTemperature_C);
  };
  const auto temperature = [](const char* what, double t) {
    return fmt::format("the {} {} °C lies outside {} to {} °C", what, t, air::kMinTemperature_C,
                       air::kMaxTemperature_C);
  };
  if (r.dryBulb_C && outside(*r.dryBulb_C)) return temperature("dry bulb", *r.dryBulb_C);
  if (r.wetBulb_C && outside(*r.wetBulb_C)) return temperature("wet bulb", *r.wetBulb_C);
  if (r.relativeHumidity_percent &&
      !(*r.relativeHumidity_percent >= 0.0 && *r.relativeHumidity_percent <= 100.0)) {
    return fmt::format("the relative humidity {} % lies outside 0 to 100 %",
                       *r.relativeHumidity_percent);
  }
  if (r.humidityRatio && !(*r.humidityRatio >= 0.0)) {
    return fmt::format("the humidity ratio {} is below 0", *r.humidityRatio);
  }
  // Each value may be acceptable alone and the pair still impossible; the full range is then the
  // best explanation. A bad enthalpy ends here too, as its limits depend on the humidity ratio.
  return airRange(mode);
}

void runAir(const AirRequest& r) {
  const int mode = airModeOf(r);
  if (mode == 0) {
    throw std::runtime_error(
        "give exactly one supported pair: --tdb --twb, --tdb --rh, --tdb --w or --w --h "
        "(for example: vornax air --tdb 30 --rh 50)");
  }
  // Places in order: pressure in atmospheres, dry bulb, wet bulb, relative humidity as a fraction,
  // dew point, humidity ratio, enthalpy. "--tdb 30 --rh 50" sets w[1] to 30 and w[3] to 0.5 with
  // w[0] at 1. The dew point is a result and cannot be given.
  double w[9] = {r.pressure_kPa / kKilopascalPerAtmosphere,
                 r.dryBulb_C.value_or(0.0),
                 r.wetBulb_C.value_or(0.0),
                 r.relativeHumidity_percent.value_or(0.0) / 100.0,
                 0.0,
                 r.humidityRatio.value_or(0.0),
                 r.enthalpy.value_or(0.0),
                 0.0,
                 0.0};
  const air::Status status = air::evaluate(mode, w);
  if (status != air::Status::Ok) {
    throw std::runtime_error(fmt::format("no moist-air state at {} kPa for the given pair: {}",
                                         r.pressure_kPa, airFault(r, mode)));
  }
  const double pressure_kPa = w[0] * kKilopascalPerAtmosphere;
  // Both forms turn the humidity fraction back into percent, so the printed figure can be given to
  // --rh again.
  if (r.json) {
    fmt::print(
        "{{\"pressure\": {}, \"dry_bulb\": {}, \"wet_bulb\": {}, \"relative_humidity\": {}, "
        "\"dew_point\": {}, \"humidity_ratio\": {}, \"enthalpy\": {}}}\n",
        jsonNumber(pressure_kPa), jsonNumber(w[1]), jsonNumber(w[2]), jsonNumber(w[3] * 100.0),
        jsonNumber(w[4]), jsonNumber(w[5]), jsonNumber(w[6]));
    return;
  }
  fmt::print("pressure           {:>12.4f}  kPa\n", pressure_kPa);
  fmt::print("dry bulb           {:>12.4f}  °C\n", w[1]);
  fmt::print("wet bulb           {:>12.4f}  °C\n", w[2]);
  fmt::print("relative humidity  {:>12.4f}  %\n", w[3] * 100.0);
  fmt::print("dew point          {:>12.4f}  °C\n", w[4]);
  fmt::print("humidity ratio     {:>12.7f}  kg/kg dry air\n", w[5]);
  fmt::print("enthalpy           {:>12.4f}  kJ/kg dry air\n", w[6]);
}

// Loading is the check: a failure thrown there passes up to main as the reason, and nothing has
// been printed by then.
void runData(const std::string& path) {
  const data::Table table = data::Table::load(path);
  // The grid is the full combination of the variables' values, so the count is a product and has
  // to start at 1: grids of 3, 4 and 5 values make 60 points.
  long points = 1;
  for (int k = 0; k < table.independentCount(); ++k) {
    points *= static_cast<long>(table.gridValues(k).size());
  }
  fmt::print("{}: {} independent variable{}, {} dependent value{}, {} grid point{}\n", path,
             table.independentCount(), table.independentCount() == 1 ? "" : "s",
             table.dependentCount(), table.dependentCount() == 1 ? "" : "s", points,
             points == 1 ? "" : "s");
  for (int k = 0; k < table.independentCount(); ++k) {
    const auto& grid = table.gridValues(k);
    // The range is read from the ends of the grid, which relies on the values being in order and
    // on there being at least one.
    fmt::print("  variable {}: {} value{} from {} to {}\n", k + 1, grid.size(),
               grid.size() == 1 ? "" : "s", grid.front(), grid.back());
  }
}

}  // namespace

// The requests are shared with the callbacks because the parser writes into them, and the
// callbacks read them, after this function has returned. No library path is taken: these commands
// load no components.
void addPropertyCommands(CLI::App& app) {
  auto steamRequest = std::make_shared<SteamRequest>();
  CLI::App* steam = app.add_subcommand(
      "steam", "Water and steam properties (IAPWS-IF97) from any supported pair");
  steam->footer(
      "Examples:\n  vornax steam -p 1000 -h 2800\n  vornax steam -T 100 -x 1\n"
      "  vornax steam -T 250 -p 1000 --json");
  // -h is the enthalpy here, as in the other property pairs; help is --help only.
  steam->set_help_flag("--help", "Print this help message and exit");
  steam->add_option("-T,--temperature", steamRequest->temperature_C, "temperature, °C");
  steam->add_option("-p,--pressure", steamRequest->pressure_kPa, "pressure, kPa");
  steam->add_option("-H,-h,--enthalpy", steamRequest->enthalpy, "specific enthalpy, kJ/kg");
  steam->add_option("-s,--entropy", steamRequest->entropy, "specific entropy, kJ/(kg·K)");
  steam->add_option("-x,--quality", steamRequest->quality, "vapour quality, 0 to 1");
  steam->add_flag("--json", steamRequest->json, "print one JSON object");
  steam->callback([steamRequest] { runSteam(*steamRequest); });

  auto airRequest = std::make_shared<AirRequest>();
  CLI::App* air =
      app.add_subcommand("air", "Moist-air (psychrometric) properties from any supported pair");
  air->footer(
      "Examples:\n  vornax air --tdb 30 --rh 50\n  vornax air --tdb 35 --twb 24 --p 95\n"
      "  vornax air --w 0.01 --h 50 --json");
  air->add_option("--tdb", airRequest->dryBulb_C, "dry-bulb temperature, °C");
  air->add_option("--twb", airRequest->wetBulb_C, "wet-bulb temperature, °C");
  air->add_option("--rh", airRequest->relativeHumidity_percent, "relative humidity, percent");
  air->add_option("--w", airRequest->humidityRatio, "humidity ratio, kg/kg dry air");
  // Here -h stays the short form of help, unlike in the steam command, so the enthalpy has the
  // long spelling --h.
  air->add_option("--h", airRequest->enthalpy, "enthalpy, kJ/kg dry air");
  // Leaving the option out keeps the default already stored in the request.
  air->add_option("--p", airRequest->pressure_kPa, "pressure, kPa (default 101.325)");
  air->add_flag("--json", airRequest->json, "print one JSON object");
  air->callback([airRequest] { runAir(*airRequest); });

  auto dataPath = std::make_shared<std::string>();
  CLI::App* data = app.add_subcommand(
      "data", "Check a performance-data file and print its variables, ranges and counts");
  data->footer("Example:\n  vornax data examples/chiller/capacity.dat");
  // The parser does not check that the file exists, so a wrong path is left for the loading in
  // runData to report.
  data->add_option("FILE", *dataPath, "performance-data file")->required();
  data->callback([dataPath] { runData(*dataPath); });
}

}  // namespace vornax::cli
