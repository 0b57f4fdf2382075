// Gear box with a constant efficiency between a driving and a driven shaft: the output shaft turns
// at the input speed over the gear ratio and carries the input power times the efficiency. Its
// sibling Type602 reads the efficiency from a curve against the speed ratio instead.
#include "components/prime_movers/drive_train.h"
#include "framework/component.h"

namespace vx::components {

using namespace drive_train;

namespace {
constexpr VornaxVariable kParameters[] = {
    {"efficiency", "DM1", "Efficiency of the gear box, from 0 to 1"},
    {"gear_ratio", "DM1", "Gear ratio: input speed over output speed"},
};

constexpr const char* kNegativeEfficiency = "The efficiency of the gear box cannot be less than 0.";
constexpr const char* kEfficiencyAboveOne =
    "The efficiency of the gear box cannot be greater than 1.";
}  // namespace

extern const VornaxDescriptor kType603 = {
    603,
    "prime_movers",
    "Gear box with constant efficiency",
    "Gear box that reduces the shaft speed by its gear ratio and passes on the input power times "
    "a constant efficiency.",
    fixed(kParameters),
    fixed(kGearBoxInputs),
    fixed(kGearBoxOutputs),
    0};

namespace {

struct Type603 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double efficiency = 0.0;
  double gearRatio = 0.0;
  GearBoxShafts shafts;

  void declare() { vx::declare(kType603); }

  void readParameters() {
    efficiency = parameter(1);
    gearRatio = parameter(2);
  }

  void startTime() {
    readParameters();
    if (efficiency < 0.0) badParameter(1, kNegativeEfficiency);
    if (efficiency > 1.0) badParameter(1, kEfficiencyAboveOne);
    if (gearRatio <= 0.0) badParameter(2, kBadGearRatio);
    writeAllZero(4);
  }

  void readInputs() { shafts.read(); }
  void checkInputs() const { shafts.check(); }

  void compute() {
    if (!shafts.turning()) return writeAllZero(4);
    shafts.writeTransmitted(efficiency, gearRatio);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(603, vx::components::Type603)
