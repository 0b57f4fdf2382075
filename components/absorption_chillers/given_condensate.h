// What the two chillers with a given condensate temperature share (Type718 and Type719): the
// condensate temperature is input 12 and the condensate leaves as saturated liquid at it; the
// performance comes from a file S1 of the capacity and energy-input fractions against the
// cooling-water temperature and the set point (parameters 3 to 5) and a file S2 of an
// energy-input factor against the steam gauge pressure (parameters 6 and 7), read after the steam
// inlet state at the input pressure. The heat input is the design's times f_in times g.
#pragma once

#include "components/absorption_chillers/absorption_chiller.h"

namespace vx::components::chillers {

// Descriptor rows of S1's and S2's parameters (3 to 7); the smallest counts differ by machine.
inline constexpr VornaxVariable kS1S2Parameters[] = {
    {"s1_file_unit", "DM1",
     "Logical unit of S1 (capacity and energy-input fractions), at least 10"},
    {"s1_cooling_water_points", "DM1", "Number of cooling-water inlet temperatures in S1"},
    {"s1_set_point_points", "DM1", "Number of chilled-water set points in S1"},
    {"s2_file_unit", "DM1", "Logical unit of S2 (energy-input factor), at least 10"},
    {"s2_pressure_points", "DM1", "Number of steam gauge pressures in S2"},
};

// Check texts of S1's and S2's counts, which differ with the smallest count the machine accepts.
struct S1S2CountTexts {
  const char* coolingCount;
  const char* setPointCount;
  const char* s2Count;
};

struct GivenCondensateChiller {
  static constexpr bool kHasParameters = true;
  static constexpr bool kToleranceAtEveryCall = false;

  CallInfo call;
  Design design;
  TwoVariableFile s1File;
  OneVariableFile s2File;
  ChillerInputs in;
  double steam[7] = {};
  double s1Values[2] = {};  // capacity (or nominal capacity) fraction, energy-input fraction
  double energyFactor = 0.0;
  MessageField field;

  void readS1S2Parameters() {
    s1File.read(3, 4, 5);
    s2File.read(6, 7);
  }
  // Parameters 1 to 7 in order, with the smallest count the machine accepts.
  void checkS1S2Parameters(const S1S2CountTexts& texts, int minimumCount) const;
  // The specific heats and the auxiliary power, from `cpChilledParameter` on.
  void checkDesignParameters(int cpChilledParameter) const;

  void readInputs() { in.read(true); }
  void checkInputs() const { in.check(); }

  // A running call's start: the steam inlet state and the load.
  bool startRunning(Operation& run);
  // S1 at the water temperatures, then S2 at the steam gauge pressure.
  bool readS1S2();
  // The end of a running call: the condensate at input 12, the heat input from S1 and S2, the
  // energy balance and every output.
  void finishRunning(Operation& run, OutputLayout layout, std::span<const double> fractions);
};

}  // namespace vx::components::chillers
