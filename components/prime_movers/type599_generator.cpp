// Electrical generator: converts the shaft power it receives into electrical power,
// P_e = P_in * eta, with a conversion efficiency read from a performance-data file against the
// part-load ratio P_in / capacity (not limited to 1: beyond the curve the kernel holds its last
// value). The losses are taken from the electrical power, P_e (1 - eta).
#include "components/prime_movers/drive_train.h"
#include "framework/component.h"

namespace vx::components {

using namespace drive_train;

namespace {
constexpr VornaxVariable kParameters[] = {
    {"capacity", "PW1", "Electrical capacity of the generator"},
    {"data_file_unit", "DM1", "Logical unit of the efficiency curve, at least 10"},
    {"part_load_points", "DM1", "Number of part-load ratios in the curve, from 1 to 20"},
};
constexpr VornaxVariable kInputs[] = {
    {"shaft_power", "PW1", "Shaft power delivered to the generator"},
};
constexpr VornaxVariable kOutputs[] = {
    {"electrical_power", "PW1", "Electrical power: shaft power times the efficiency"},
    {"losses", "PW1", "Losses, taken from the electrical power: P_e (1 - efficiency)"},
    {"efficiency", "DM1", "Electrical conversion efficiency from the curve"},
    {"part_load_ratio", "DM1", "Shaft power over the capacity"},
};

constexpr const char* kBadCapacity =
    "The electrical capacity of the generator must be greater than 0.";
constexpr const char* kBadLogicalUnit =
    "The logical unit number of the data file must be greater than 10.";
constexpr const char* kBadPointCount =
    "The number of part-load ratio values for which electrical conversion efficiency data is "
    "provided must be at least 20.";
constexpr const char* kNegativeInputPower = "The input power to the generator is negative.";

// The curve needs one point at least; more than 20 are refused, as the generator always has.
constexpr int kMinimumPoints = 1;
constexpr int kMaximumPoints = 20;
}  // namespace

extern const VornaxDescriptor kType599 = {
    599,
    "prime_movers",
    "Generator",
    "Generator converting shaft power into electrical power with an efficiency read from a curve "
    "against the part-load ratio.",
    fixed(kParameters),
    fixed(kInputs),
    fixed(kOutputs),
    0};

namespace {

struct Type599 {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  double capacity_kJh = 0.0;
  EfficiencyCurve curve;
  double shaft_kJh = 0.0;

  void declare() { vx::declare(kType599); }

  void readParameters() {
    capacity_kJh = parameter(1);
    curve.logicalUnit = truncatePlusTenth(parameter(2));
    curve.points = truncatePlusTenth(parameter(3));
  }

  void startTime() {
    readParameters();
    if (capacity_kJh <= 0.0) badParameter(1, kBadCapacity);
    if (curve.logicalUnit < 10) badParameter(2, kBadLogicalUnit);
    if (curve.points < kMinimumPoints || curve.points > kMaximumPoints) {
      badParameter(3, kBadPointCount);
    }
    writeAllZero(4);
  }

  void readInputs() { shaft_kJh = input(1); }

  void checkInputs() const {
    if (shaft_kJh < 0.0) badInput(1, kNegativeInputPower);
  }

  void compute() {
    if (!(shaft_kJh > 0.0)) return writeAllZero(4);
    const double partLoad = shaft_kJh / capacity_kJh;
    if (!curve.readAt(partLoad)) return;
    const double electrical_kJh = shaft_kJh * curve.efficiency;
    setOutput(1, electrical_kJh);
    setOutput(2, electrical_kJh * (1.0 - curve.efficiency));
    setOutput(3, curve.efficiency);
    setOutput(4, partLoad);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(599, vx::components::Type599)
