// Steam-fired absorption chiller with two performance files and a given condensate temperature.
// File S1 gives the capacity fraction and the energy-input fraction against the cooling-water
// inlet temperature and the chilled-water set point, file S2 a factor on the energy input against
// the steam gauge pressure; the condensate leaves as saturated liquid at the temperature of
// input 12. It gives no wet-steam warning. Off, its steam-quality output keeps the unit's own
// last value.
#include "components/absorption_chillers/given_condensate.h"

namespace vx::components {

using namespace chillers;

namespace {
constexpr VornaxVariable kParameters[] = {
    kDesignCapacityParameter,
    kDesignCopParameter,
    kS1S2Parameters[0],
    kS1S2Parameters[1],
    kS1S2Parameters[2],
    kS1S2Parameters[3],
    kS1S2Parameters[4],
    kChilledSpecificHeatParameter,
    kCoolingSpecificHeatParameter,
    kAuxiliaryPowerParameter,
};

constexpr S1S2CountTexts kCountTexts = {
    "The number of inlet cooling water temperatures in the S1 data file cannot be less than 2.",
    "The number of chilled water set point temperatures in the S1 data file cannot be less than 2.",
    "The number of full load fractions in the S2 data file cannot be less than 2."};
}  // namespace

extern const VornaxDescriptor kType718 = {
    718,
    "absorption_chillers",
    "Absorption chiller with two performance files and given condensate temperature",
    "Steam-fired absorption chiller whose capacity and energy input come from a file against "
    "cooling-water temperature and set point, corrected for the steam pressure by a second file; "
    "the condensate temperature is an input.",
    fixed(kParameters),
    fixedArray(kInputsWithCondensateTemperature),
    fixedArray(kSingleMapOutputs),
    0};

namespace {

struct Type718 : GivenCondensateChiller {
  void declare() { vx::declare(kType718); }

  void readParameters() {
    design.read(8, 9, 10);
    readS1S2Parameters();
  }

  void startTime() {
    readParameters();
    checkS1S2Parameters(kCountTexts, 2);
    checkDesignParameters(8);
    setStartOutputsWithWater(kSingleMapLayout);
  }

  void compute() {
    // Off, the quality output keeps this unit's own last value (0 before it first ran).
    if (!in.running()) {
      return writeOff(in, in.tCondensate_C, kSingleMapLayout, output(kSingleMapLayout.quality()));
    }
    Operation run;
    if (!startRunning(run) || !readS1S2()) return;
    run.available_kJh = design.capacity_kJh * s1Values[0];
    finishRunning(run, kSingleMapLayout, s1Values);
  }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(718, vx::components::Type718)
