// Steam pressure drop with separation: imposes a given pressure drop on a steam or water stream
// and separates the vapour from the liquid. The split follows the vapour quality of the entering
// stream at its own pressure: superheated steam leaves whole through the vapour outlet, subcooled
// water whole through the liquid outlet, wet steam of quality x as x·m of saturated vapour and
// (1 − x)·m of saturated liquid at the outlet pressure. A single-phase outlet keeps the entering
// temperature and enthalpy.
#include "components/distribution/pressure_drop.h"
#include "components/distribution/separation.h"
#include "components/common/streams.h"

namespace vx::components {

extern const VornaxDescriptor kType612 = {
    612,
    "distribution",
    "Steam pressure drop with separator",
    "Imposes a given pressure drop on a steam or water stream and separates it into a vapour and "
    "a liquid outlet by the entering vapour quality.",
    none(),
    fixed(steam::kPressureDropInputs),
    fixed(steam::kSeparatedOutputs),
    0};

namespace {

struct Type612 {
  static constexpr bool kHasParameters = false;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double flow_kgh = 0.0;
  double pInlet_MPa = 0.0;
  double hInlet_kJkg = 0.0;
  double pressureDrop_MPa = 0.0;
  double properties[7] = {};
  steam::SeparatedOutlets outlets;

  void declare() { vx::declare(kType612); }

  void startTime() {
    steam::setInletStartOutputs(1);
    steam::setInletStartOutputs(5);
  }

  // The pressures are divided by 1000 as they are read and checked on that scale.
  void readInputs() {
    flow_kgh = input(2);
    pInlet_MPa = input(3) / 1000.0;
    hInlet_kJkg = input(4);
    pressureDrop_MPa = input(5) / 1000.0;
  }

  void checkInputs() {
    steam::checkPressureDropInputs(flow_kgh, pInlet_MPa, hInlet_kJkg, pressureDrop_MPa);
  }

  void compute() {
    if (!steam::stateFromPressureEnthalpy(properties, pInlet_MPa, hInlet_kJkg)) return;
    const steam::Stream entering = {properties[0], flow_kgh, properties[1], properties[2]};
    const double quality = properties[4];
    const double pOutlet_MPa = entering.pressure_MPa - pressureDrop_MPa;
    if (!steam::separate(properties, entering, quality, pOutlet_MPa, outlets)) return;
    steam::setSeparatedOutputs(outlets);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(612, vx::components::Type612)
