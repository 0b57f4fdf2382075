// The vornax command: runs and checks plant models, describes the components of the library, and
// answers steam, air and data questions. Exit status 0 on success; otherwise 1 with a one-line
// reason on standard error (2 and more for a command line CLI11 cannot parse).
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cli/design_command.h"
#include "cli/diagram_command.h"
#include "cli/model_commands.h"
#include "cli/property_commands.h"
#include "cli/suggestions.h"
#include "cli/sweep_command.h"
#include "cli/weather_command.h"

namespace {
constexpr const char* kExamples = R"(
Examples:
  vornax run examples/valves/valves.yaml -o valves.csv --log valves.log
  vornax check examples/valves/valves.yaml
  vornax describe 596
  vornax list
  vornax --library build/lib/libsteamplant.so list
  vornax steam -p 1000 -h 2800
  vornax air --tdb 30 --rh 50
  vornax sweep examples/rankine/rankine.yaml cases.csv -j 4 -o sweep.csv
  vornax optimize plant.yaml --vary turbine.isentropic_efficiency=0.8:0.9 --maximize net_efficiency
  vornax weather examples/weather/synthetic_temperate.epw -o weather.csv
  vornax design examples/rankine/rankine-design.yaml -o rankine-sized.yaml
  vornax diagram examples/chp/chp.yaml -o chp.svg --at 12
)";
}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"vornax: steam plant and HVAC simulation"};
  app.footer(kExamples);
  app.set_version_flag("--version", std::string("vornax ") + VORNAX_VERSION);
  std::string library;
  app.add_option("--library", library,
                 "component library to load (default: libsteamplant.so installed with vornax)")
      ->type_name("PATH");
  app.require_subcommand(1);
  app.fallthrough();  // --library may also follow the subcommand
  vornax::cli::addModelCommands(app, library);
  vornax::cli::addPropertyCommands(app);
  vornax::cli::addSweepCommand(app, library);
  vornax::cli::addOptimizeCommand(app, library);
  vornax::cli::addWeatherCommand(app);
  vornax::cli::addDesignCommand(app, library);
  vornax::cli::addDiagramCommand(app, library);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (const std::string unknown = vornax::cli::helpOfUnknownCommand(app, arguments);
      !unknown.empty()) {
    std::fprintf(stderr, "vornax: %s\n", unknown.c_str());
    return static_cast<int>(CLI::ExitCodes::RequiredError);  // as for the command without --help
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e);
    if (status != 0) {
      const std::string hint = vornax::cli::didYouMean(app, arguments);
      if (!hint.empty()) std::fprintf(stderr, "vornax: %s\n", hint.c_str());
    }
    return status;
  } catch (const vornax::cli::Interrupted& e) {
    return e.status;
  } catch (const vornax::cli::CommandFailed& e) {
    std::fprintf(stderr, "vornax: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vornax: %s\n", e.what());
    return 1;
  }
  return 0;
}
