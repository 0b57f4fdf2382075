// Gear box whose efficiency depends on how fast it turns: the gear box of Type603, with the
// efficiency read from a performance-data file against the ratio of the input speed to the rated
// speed. The interpolated efficiency is used as it comes; above 1 the output power exceeds the
// input and no losses are reported.
#include "components/prime_movers/drive_train.h"
#include "framework/component.h"

namespace vx::components {

using namespace drive_train;

namespace {
constexpr VornaxVariable kParameters[] = {
    {"rated_speed", "NAV", "Rated speed of the input shaft"},
    {"data_file_unit", "DM1", "Logical unit of the efficiency curve, at least 10"},
    {"speed_ratio_points", "DM1", "Number of speed ratios in the curve, at least 2"},
    {"gear_ratio", "DM1", "Gear ratio: input speed over output speed"},
};

constexpr const char* kBadRatedSpeed = "The rated speed of the gear box must be greater than 0.";
constexpr const char* kBadLogicalUnit =
    "The logical unit number of the data file cannot be less than 10.";
constexpr const char* kTooFewSpeedRatios =
    "The number of fractions of current speed to rated speed values in the data file cannot be "
    "less than 2.";
}  // namespace

extern const VornaxDescriptor kType602 = {
    602,
    "prime_movers",
    "Gear box with an efficiency curve",
    "Gear box that reduces the shaft speed by its gear ratio and passes on the input power times "
    "an efficiency read from a curve against the speed over the rated speed.",
    fixed(kParameters),
    fixed(kGearBoxInputs),
    fixed(kGearBoxOutputs),
    0};

namespace {

struct Type602 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double ratedSpeed = 0.0;
  double gearRatio = 0.0;
  EfficiencyCurve curve;
  GearBoxShafts shafts;

  void declare() { vx::declare(kType602); }

  void readParameters() {
    ratedSpeed = parameter(1);
    curve.logicalUnit = truncatePlusTenth(parameter(2));
    curve.points = truncatePlusTenth(parameter(3));
    gearRatio = parameter(4);
  }

  void startTime() {
    readParameters();
    if (ratedSpeed <= 0.0) badParameter(1, kBadRatedSpeed);
    if (curve.logicalUnit < 10) badParameter(2, kBadLogicalUnit);
    if (curve.points < 2) badParameter(3, kTooFewSpeedRatios);
    if (gearRatio <= 0.0) badParameter(4, kBadGearRatio);
    writeAllZero(4);
  }

  void readInputs() { shafts.read(); }
  void checkInputs() const { shafts.check(); }

  void compute() {
    if (!shafts.turning()) return writeAllZero(4);
    if (!curve.readAt(shafts.speed / ratedSpeed)) return;
    shafts.writeTransmitted(curve.efficiency, gearRatio);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(602, vx::components::Type602)
