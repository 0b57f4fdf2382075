// Speed of one computing call of the feedwater heaters and steam heat exchangers (608, 609, 610,
// 621, 622, 635), through the kernel with the real property evaluation, for the cases that cost
// the most: the parallel-flow enthalpy search of the desuperheater, the closed heaters below and
// above the critical feedwater pressure, and the steam-to-steam exchanger accepting its request in
// one pass, searching the effectiveness grid (15 passes from 0.9 down to 0.654) and failing down
// to the floor; each with repeated and with new inputs. Each reports the steam property calls per
// call beside the time.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/computing_call.h"

namespace {

struct Case {
  const char* name;
  int type;
  std::vector<double> parameters;
  std::vector<double> inputs;
};

const Case kCases[] = {
    {"608/counterflow_limit",
     608,
     {10.0, 2.0, 4.19, 5.0, 1.0},
     {200.0, 5000.0, 60.0, 1000.0, 500.0, 251.55753600596503}},
    {"608/parallel_pinch",
     608,
     {10.0, 2.0, 4.19, 5.0, 2.0},
     {150.0, 5000.0, 60.0, 1000.0, 500.0, 251.55753600596503}},
    {"609/effectiveness",
     609,
     {2.0, 4.19, 5.0},
     {200.0, 1000.0, 0.0, 1000.0, 500.0, 251.55753600596503, 0.5}},
    {"610/counterflow",
     610,
     {10.0, 4.19, 5.0, 1.0},
     {20.0, 100.0, 0.0, 1000.0, 1000.0, 3051.703185584021}},
    {"610/parallel_search",
     610,
     {10.0, 4.19, 5.0, 2.0},
     {20.0, 300.0, 0.0, 1000.0, 1000.0, 3051.703185584021}},
    {"621/subcritical",
     621,
     {1e5},
     {0.0, 1500.0, 1000.0, 2943.2221652336634, 0.0, 10000.0, 5000.0, 422.78187511925773, 3.0}},
    {"621/supercritical_feedwater",
     621,
     {1e7},
     {0.0, 18000.0, 6000.0, 3043.85837984715, 0.0, 100000.0, 25000.0, 862.7339597283293, 2.0}},
    {"622/subcritical",
     622,
     {1e5},
     {0.0, 1300.0, 1000.0, 2943.2221652336634, 0.0, 10000.0, 5000.0, 422.78187511925773, 3.0,
      10.0}},
    {"622/supercritical_feedwater",
     622,
     {1e7},
     {0.0, 15000.0, 6000.0, 3043.85837984715, 0.0, 100000.0, 25000.0, 862.7339597283293, 2.0,
      10.0}},
    {"635/one_pass_six_checks",
     635,
     {74.483484, 1.0},
     {0.0, 1172.3565078924516, 2000.0, 3137.641214861265, 0.0, 1000.0, 100.0, 167.6231388238471,
      0.0, 0.0, 0.95}},
    {"635/grid_search_15_passes",
     635,
     {78.61899585501374, 1.0},
     {0.0, 3000.0, 2000.0, 3137.641214861265, 0.0, 1000.0, 100.0, 2716.6075398230178, 0.0, 0.0,
      0.9}},
    {"635/floor_10_passes",
     635,
     {159.9, 1.0},
     {0.0, 100000.0, 2000.0, 852.572483581938, 0.0, 1000.0, 100.0, 167.6231388238471, 0.0, 0.0,
      0.9}},
};

const bool kRegistered = [] {
  for (const Case& c : kCases) {
    vornax::bench::registerComputingCall(std::string("ComputingCall/") + c.name,
                                         {c.type, c.parameters, c.inputs});
  }
  return true;
}();

}  // namespace
