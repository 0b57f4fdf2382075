// One computing call of each liquid component through the kernel. The set-point exchanger is
// timed at the operating points that cost its search most: a bypass that opens over many steps,
// a load flow found near full reduction, large lifts where both fractions step, a set point at
// the plateau of the load outlet, and no solution; each with repeated and with new inputs.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/computing_call.h"

namespace {

// The unit is told it has as many inputs as the case gives.
void computingCall(benchmark::State& state, vornax::bench::Inputs mode, int type,
                   const std::vector<double>& parameters, const std::vector<double>& inputs) {
  vornax::testing::ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int unit = kernel.addUnit(type, parameters, static_cast<int>(inputs.size()));
  kernel.initialize(unit, inputs);
  vornax::bench::timeComputingCalls(state, kernel, unit, mode);
}

struct SetPointCase {
  const char* name;
  std::vector<double> parameters;  // effectiveness, c_s, c_L, m_L,max
  std::vector<double> inputs;      // T_si, m_s, T_li, m_L, T_set
};

const SetPointCase kSetPointCases[] = {
    {"Type627/BypassOpens", {0.8, 4.19, 4.19, 1000}, {90, 2000, 20, 0, 60}},
    {"Type627/LoadFlowFalls", {0.8, 4.19, 4.19, 1000}, {90, 500, 20, 0, 60}},
    {"Type627/LargeLift", {0.95, 2.1, 3.6, 5000}, {250, 900, 15, 0, 230}},
    {"Type627/NearFullReduction", {0.9, 4.19, 4.19, 10000}, {200, 150, 10, 0, 190}},
    {"Type627/PlateauAtSetPoint", {0.5, 4.19, 4.19, 2000}, {80, 1000, 20, 0, 50}},
    {"Type627/NoSolution", {0.0, 4.19, 4.19, 1000}, {90, 2000, 20, 0, 60}},
    // The costliest inputs of a sweep of 400 000 random cases (in evaluations of the exchanger):
    // near-resonant, the literal stepping takes some 10^8 points for them.
    {"Type627/ResonantLargeLift",
     {0.98235254237571923, 1.661449720668303, 2.6953228302997014, 1011.5502404983937},
     {297.62942409989512, 46.692380804547177, 56.608725464277697, 0, 211.55686764750811}},
    {"Type627/ResonantSmallSource",
     {0.93164902823224049, 3.942228277740953, 2.4754588939672706, 66.472400937960359},
     {172.41643319838391, 0.044888038268641205, 40.437136801716207, 0, 151.89625506290002}},
};

void registerCases() {
  using vornax::bench::Inputs;
  for (const SetPointCase& c : kSetPointCases) {
    vornax::bench::registerBothInputs(c.name, [c](benchmark::State& s, Inputs mode) {
      computingCall(s, mode, 627, c.parameters, c.inputs);
    });
  }
  vornax::bench::registerBothInputs("Type626/BothLimits", [](benchmark::State& s, Inputs mode) {
    computingCall(s, mode, 626, {0.6, 4.19, 4.19}, {80, 1000, 20, 1000, 50, 56});
  });
  vornax::bench::registerBothInputs("Type682/FiveInputs", [](benchmark::State& s, Inputs mode) {
    computingCall(s, mode, 682, {4.19}, {20, 2000, 40000, 0, 25});
  });
}

const int kRegistered = (registerCases(), 0);

}  // namespace
