// Two-inlet steam mixer with separator: merges two steam or water streams adiabatically,
// h = (m1·h1 + m2·h2) / (m1 + m2), at the lower of the two pressures, and separates the mixture
// into a vapour and a liquid outlet by its vapour quality, as the separating pressure drop does but
// without a pressure drop. When only one inlet flows the mixture leaves at inlet 1's pressure, even
// when inlet 2 is the one flowing. With no flow at all both outlets show the saturation states at
// the lower pressure.
#include <algorithm>

#include "components/distribution/separation.h"
#include "components/common/streams.h"

namespace vx::components {

namespace {
constexpr VornaxVariable kInputs[] = {
    {"inlet1_temperature", "TE1", "Inlet 1 temperature (start-time outputs only)"},
    {"inlet1_flow", "MF1", "Inlet 1 mass flow rate"},
    {"inlet1_pressure", "PR2", "Inlet 1 pressure"},
    {"inlet1_enthalpy", "SE1", "Inlet 1 specific enthalpy"},
    {"inlet2_temperature", "TE1", "Inlet 2 temperature (start-time outputs only)"},
    {"inlet2_flow", "MF1", "Inlet 2 mass flow rate"},
    {"inlet2_pressure", "PR2", "Inlet 2 pressure"},
    {"inlet2_enthalpy", "SE1", "Inlet 2 specific enthalpy"},
};

constexpr const char* kNegativeFlow1 = "The steam flow rate at inlet 1 is negative.";
constexpr const char* kBadPressure1 = "The steam pressure at inlet 1 must be greater than 0.";
constexpr const char* kBadEnthalpy1 = "The steam enthalpy at inlet 1 must be greater than 0.";
constexpr const char* kNegativeFlow2 = "The steam flow rate at inlet 2 is negative.";
constexpr const char* kBadPressure2 = "The steam pressure at inlet 2 must be greater than 0.";
constexpr const char* kBadEnthalpy2 = "The steam enthalpy at inlet 2 must be greater than 0.";
}  // namespace

extern const VornaxDescriptor kType614 = {
    614,
    "distribution",
    "Two-inlet steam mixer with separator",
    "Mixes two steam or water streams adiabatically at the lower pressure and separates the "
    "mixture into a vapour and a liquid outlet.",
    none(),
    fixed(kInputs),
    fixed(steam::kSeparatedOutputs),
    0};

namespace {

struct Type614 {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double flow1_kgh = 0.0;
  double p1_MPa = 0.0;
  double h1_kJkg = 0.0;
  double flow2_kgh = 0.0;
  double p2_MPa = 0.0;
  double h2_kJkg = 0.0;
  double properties[7] = {};
  steam::SeparatedOutlets outlets;

  void declare() { vx::declare(kType614); }

  void startTime() {
    steam::setInletStartOutputs(1, 1);
    steam::setInletStartOutputs(5, 5);
  }

  void readInputs() {
    flow1_kgh = input(2);
    p1_MPa = input(3) / 1000.0;
    h1_kJkg = input(4);
    flow2_kgh = input(6);
    p2_MPa = input(7) / 1000.0;
    h2_kJkg = input(8);
  }

  void checkInputs() {
    if (flow1_kgh < 0.0) badInput(2, kNegativeFlow1);
    if (p1_MPa <= 0.0) badInput(3, kBadPressure1);
    if (h1_kJkg <= 0.0) badInput(4, kBadEnthalpy1);
    if (flow2_kgh < 0.0) badInput(6, kNegativeFlow2);
    if (p2_MPa <= 0.0) badInput(7, kBadPressure2);
    if (h2_kJkg <= 0.0) badInput(8, kBadEnthalpy2);
  }

  void compute() {
    const double flow_kgh = flow1_kgh + flow2_kgh;
    if (flow_kgh > 0.0) {
      if (!mixAndSeparate(flow_kgh)) return;
    } else if (!showSaturationWithoutFlow()) {
      return;
    }
    steam::setSeparatedOutputs(outlets);
  }

  // The lower pressure only when both inlets flow; otherwise inlet 1's.
  double mixingPressure_MPa() const {
    return flow1_kgh > 0.0 && flow2_kgh > 0.0 ? std::min(p1_MPa, p2_MPa) : p1_MPa;
  }

  bool mixAndSeparate(double flow_kgh) {
    if (!steam::stateFromPressureEnthalpy(properties, mixingPressure_MPa(),
                                          (h1_kJkg * flow1_kgh + h2_kJkg * flow2_kgh) / flow_kgh))
      return false;
    const steam::Stream mixed = {properties[0], flow_kgh, properties[1], properties[2]};
    return steam::separate(properties, mixed, properties[4], mixed.pressure_MPa, outlets);
  }

  bool showSaturationWithoutFlow() {
    const double p_MPa = std::min(p1_MPa, p2_MPa);
    return steam::saturatedStream(properties, p_MPa, 1.0, 0.0, outlets.vapour) &&
           steam::saturatedStream(properties, p_MPa, 0.0, 0.0, outlets.liquid);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(614, vx::components::Type614)
