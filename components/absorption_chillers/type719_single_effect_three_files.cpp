// Single-effect, steam-fired absorption chiller with three performance files and a given
// condensate temperature: the machine of Type718 with a third file, S3, of a full-load capacity
// fraction against the steam gauge pressure. After the steam inlet state the files are read in
// the order S3, S1, S2; the available capacity is the design's times f_full times f_nom. Each of
// its counts needs only one value. Like Type616 it warns at the end of a time step whose inlet
// steam was wet; off, it shows the steam quality 1.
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
    {"s3_file_unit", "DM1", "Logical unit of S3 (full-load capacity fraction), at least 10"},
    {"s3_pressure_points", "DM1", "Number of steam gauge pressures in S3, at least 1"},
    kChilledSpecificHeatParameter,
    kCoolingSpecificHeatParameter,
    kAuxiliaryPowerParameter,
};

constexpr S1S2CountTexts kCountTexts = {
    "The number of inlet cooling water temperatures in the S1 data file cannot be less than 1.",
    "The number of chilled water set point temperatures in the S1 data file cannot be less than 1.",
    "The number of full load fractions in the S2 data file cannot be less than 1."};
constexpr const char* kS3FileUnit =
    "The logical unit number of the S3 data file cannot be less than 10.";
constexpr const char* kTooFewS3Pressures =
    "The number of steam pressures in the S3 data file cannot be less than 1.";
}  // namespace

extern const VornaxDescriptor kType719 = {
    719,
    "absorption_chillers",
    "Single-effect absorption chiller with three performance files and given condensate "
    "temperature",
    "Steam-fired single-effect absorption chiller with the two files of Type 718 and a third of "
    "the full-load capacity against the steam pressure; the condensate temperature is an input.",
    fixed(kParameters),
    fixedArray(kInputsWithCondensateTemperature),
    fixedArray(kSplitMapOutputs),
    0};

namespace {

struct Type719 : GivenCondensateChiller {
  OneVariableFile s3File;
  double fractions[3] = {};  // full-load capacity (S3), nominal capacity and energy input (S1)

  void declare() { vx::declare(kType719); }

  void readParameters() {
    design.read(10, 11, 12);
    readS1S2Parameters();
    s3File.read(8, 9);
  }

  void startTime() {
    readParameters();
    checkS1S2Parameters(kCountTexts, 1);
    if (s3File.unit < 10) badParameter(8, kS3FileUnit);
    if (s3File.count < 1) badParameter(9, kTooFewS3Pressures);
    checkDesignParameters(10);
    setStartOutputsWithWater(kSplitMapLayout);
  }

  void compute() {
    if (!in.running()) return writeOff(in, in.tCondensate_C, kSplitMapLayout, 1.0);
    Operation run;
    if (!startRunning(run)) return;
    if (!s3File.lookup(in.gaugePressure_kPa(), &fractions[0], 1) || !readS1S2()) return;
    fractions[1] = s1Values[0];
    fractions[2] = s1Values[1];
    run.available_kJh = design.capacity_kJh * fractions[0] * fractions[1];
    finishRunning(run, kSplitMapLayout, fractions);
  }

  void endOfStep() { warnOnWetSteam(call, field, kSplitMapLayout, kSingleEffectWetSteam); }
};

}  // namespace
}  // namespace vx::components

VORNAX_COMPONENT(719, vx::components::Type719)
