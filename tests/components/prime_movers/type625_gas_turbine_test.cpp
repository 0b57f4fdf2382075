// Gas turbine with performance data. The maps are written by the test from functions linear in
// each variable (exact under multilinear interpolation), with the capacity in kW, the heat rate in
// kJ/kWh and the fuel energy in GJ/h; the expected outputs are those functions at the points the
// turbine must look up (the capacity at half load, then the operating point), scaled by hand:
// powers x 3600 into kJ/h, the heat rate / 3600, the fuel energy x 1e6, and the air flow the
// exhaust less fuel and injected water.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "components/prime_movers/map_files.h"
#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace {

using vornax::Report;
using vornax::Service;
using vornax::testing::ExpectedReports;
using vornax::testing::expectFatalReports;
using vornax::testing::Grid;
using vornax::testing::MapFolder;
using vornax::testing::MapFunction;
using vornax::testing::ScriptedKernel;

constexpr double kTol = 1e-9;
constexpr int kMapUnit = 12;
const std::vector<double> kPartLoads = {0.0, 0.5, 1.0};
const std::vector<double> kWaterRatios = {0.0, 0.5, 1.0};
const std::vector<double> kAmbients_C = {-5.0, 15.0, 35.0};

const std::string kNotice =
    "The user-supplied load on the gas turbine has exceeded the capacity of the turbine.  The "
    "machine is operating at its full-load condition and the ouput power has been limited.";

// A 7.5 MW machine at 15 °C whose capacity falls 40 kW per kelvin; `capacityPerLoad` makes the
// map's capacity column depend on the part-load coordinate, to show where it is read.
std::vector<double> turbine(double plr, double w, double t_C, double capacityPerLoad = 0.0) {
  const double dT = t_C - 15.0;
  return {7500.0 - 40.0 * dT + capacityPerLoad * (plr - 0.5),
          400.0 + 1400.0 * plr - 2.0 * dT + 100.0 * w,
          20000.0 - 8000.0 * plr,
          80000.0 + 20000.0 * plr + 5000.0 * w,
          450.0 + 50.0 * plr + dT - 20.0 * w,
          20.0 + 60.0 * plr,
          2000.0 * w + 1000.0 * plr * w};
}

struct Machine {
  int unit = 0;
  bool water = false;
};

class Type625Test : public ::testing::Test {
 protected:
  // Writes the map with or without the water-injection variable.
  void useMap(bool water, double capacityPerLoad = 0.0) {
    if (water) {
      maps.write(
          kernel, kMapUnit, {kPartLoads, kWaterRatios, kAmbients_C}, 7,
          [=](const std::vector<double>& x) { return turbine(x[0], x[1], x[2], capacityPerLoad); });
    } else {
      maps.write(kernel, kMapUnit, {kPartLoads, kAmbients_C}, 6, [=](const std::vector<double>& x) {
        std::vector<double> v = turbine(x[0], 0.0, x[1], capacityPerLoad);
        v.pop_back();
        return v;
      });
    }
  }
  void useMapFunction(const Grid& grid, int values, const MapFunction& f) {
    maps.write(kernel, kMapUnit, grid, values, f);
  }

  Machine addTurbine(bool water, std::vector<double> parameters = {}) {
    if (parameters.empty()) parameters = {kMapUnit, 3, water ? 3.0 : 0.0, 3};
    Machine m{kernel.addUnit(625, parameters), water};
    kernel.initialize(m.unit, inputs(m, 0.0, 15.0, 0.0));
    return m;
  }
  static std::vector<double> inputs(const Machine& m, double control, double t_C, double load_kJh,
                                    double w = 0.0) {
    std::vector<double> in = {control, t_C, load_kJh};
    if (m.water) in.push_back(w);
    return in;
  }

  // The outputs of a running turbine at this load (kJ/h), water ratio and ambient temperature.
  void expectRunning(const Machine& m, double load_kJh, double w, double t_C,
                     double capacityPerLoad = 0.0) {
    const double capacity = turbine(0.5, w, t_C, capacityPerLoad)[0];
    const double plr = std::min(1.0, load_kJh / 3600.0 / capacity);
    const std::vector<double> v = turbine(plr, w, t_C, capacityPerLoad);
    const double injected = w > 0.0 ? v[6] : 0.0;
    const std::vector<double> expected = {v[4],
                                          v[3],
                                          std::min(load_kJh / 3600.0, capacity) * 3600.0,
                                          v[0] * 3600.0,
                                          v[2] / 3600.0,
                                          v[5] * 1.0e6,
                                          v[1],
                                          v[3] - v[1] - injected,
                                          injected};
    for (int i = 1; i <= 9; ++i) {
      EXPECT_NEAR(kernel.output(m.unit, i), expected[i - 1],
                  kTol * std::fabs(expected[i - 1]) + kTol)
          << "output " << i;
    }
  }

  int notices(int unit) const {
    int n = 0;
    for (const Report& r : kernel.messages(unit)) {
      EXPECT_EQ(r.severity, "NOTICE");
      EXPECT_EQ(r.text, kNotice);
      ++n;
    }
    return n;
  }

  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
  MapFolder maps;
};

TEST_F(Type625Test, ParameterThreeDecidesTheInputsAtTheFirstCall) {
  useMap(false);
  const Machine dry = addTurbine(false);
  const auto& d = kernel.declarations(dry.unit);
  EXPECT_EQ(d.typeVersion, 17);
  EXPECT_EQ(d.parameters, 4);
  EXPECT_EQ(d.inputs, 3);
  EXPECT_EQ(d.outputs, 9);
  EXPECT_EQ(d.derivatives, 0);
  EXPECT_EQ(d.iterationMode, 1);
  EXPECT_EQ(d.inputUnits, (std::vector<std::string>{"CF1", "TE1", "PW1"}));
  EXPECT_EQ(d.outputUnits, (std::vector<std::string>{"TE1", "MF1", "PW1", "PW1", "DM1", "PW1",
                                                     "MF1", "MF1", "MF1"}));
  EXPECT_EQ(kernel.outputs(dry.unit), (std::vector<double>{15.0, 0, 0, 0, 0, 0, 0, 0, 0}));

  const Machine wet = addTurbine(true);
  EXPECT_EQ(kernel.declarations(wet.unit).inputs, 4);
  EXPECT_EQ(kernel.declarations(wet.unit).inputUnits,
            (std::vector<std::string>{"CF1", "TE1", "PW1", "DM1"}));
  // With water injection, input 4's unit code comes right after the count of inputs.
  const std::vector<std::string> wetOrder = {"type version 17",
                                             "parameters 4",
                                             "inputs 4",
                                             "input 4 DM1",
                                             "derivatives 0",
                                             "outputs 9",
                                             "iteration mode 1",
                                             "static stored values 0",
                                             "dynamic stored values 0",
                                             "input 1 CF1",
                                             "input 2 TE1",
                                             "input 3 PW1",
                                             "output 1 TE1",
                                             "output 2 MF1",
                                             "output 3 PW1",
                                             "output 4 PW1",
                                             "output 5 DM1",
                                             "output 6 PW1",
                                             "output 7 MF1",
                                             "output 8 MF1",
                                             "output 9 MF1"};
  EXPECT_EQ(kernel.declarationOrder(wet.unit), wetOrder);
  EXPECT_TRUE(kernel.reports(wet.unit).empty());

  // A negative count is reported at the first call (-0.95 + 0.1 truncates to 0, -1.05 to -0),
  // and the turbine declares three inputs.
  for (double count : {-0.95, -1.2}) {
    const int unit = kernel.addUnit(625, {kMapUnit, 3, count, 3}, 3);
    kernel.signVersion(unit);
    kernel.firstCall(unit);
    EXPECT_EQ(kernel.declarations(unit).inputs, 3);
    if (count < -1.0) {
      expectFatalReports(kernel.reports(unit), Report::Kind::BadParameter,
                         {{3, "The number of water injection ratios cannot be less than 0."}});
    } else {
      EXPECT_TRUE(kernel.reports(unit).empty());
    }
    kernel.clearErrors();
  }
}

TEST_F(Type625Test, FollowsTheLoadWithTheMapsOperatingPoint) {
  struct Case {
    const char* name;
    bool water;
    double load_kJh, w, t_C;
  };
  // 25 °C: capacity 7100 kW.
  const Case cases[] = {
      {"dry, 60 % between grid temperatures", false, 0.6 * 7100.0 * 3600.0, 0.0, 25.0},
      {"dry, no load", false, 0.0, 0.0, 25.0},
      {"water ratio 0.25, 80 %", true, 0.8 * 7100.0 * 3600.0, 0.25, 25.0},
      // With the water variable but no water: no injected flow, air = exhaust - fuel.
      {"water variable, ratio 0", true, 0.8 * 7100.0 * 3600.0, 0.0, 25.0},
      {"exactly at the capacity", false, 7500.0 * 3600.0, 0.0, 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useMap(c.water);
    const Machine m = addTurbine(c.water);
    kernel.compute(m.unit, inputs(m, 1.0, c.t_C, c.load_kJh, c.w));
    ASSERT_FALSE(kernel.errorFound());
    expectRunning(m, c.load_kJh, c.w, c.t_C);
    EXPECT_EQ(notices(m.unit), 0);
  }
}

TEST_F(Type625Test, ALoadAboveTheCapacityIsLimitedWithANoticeAtEveryCall) {
  useMap(false);
  const Machine m = addTurbine(false);
  for (int call = 1; call <= 2; ++call) {
    kernel.compute(m.unit, inputs(m, 1.0, 15.0, 2.0 * 7500.0 * 3600.0));
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_NEAR(kernel.output(m.unit, 3), 7500.0 * 3600.0, kTol);
    expectRunning(m, 7500.0 * 3600.0, 0.0, 15.0);
    EXPECT_EQ(notices(m.unit), call);
  }
}

// The load is limited from the least amount above the capacity (7500 kW at 15 °C): a part load
// one ulp above 1, or 0.5 % above, gives the notice and the full-load point; the capacity itself
// does not (see FollowsTheLoadWithTheMapsOperatingPoint).
TEST_F(Type625Test, ALoadJustAboveTheCapacityIsLimited) {
  useMap(false);
  double justAbove_kJh = 7500.0 * 3600.0;
  while (!(justAbove_kJh / 3600.0 / 7500.0 > 1.0))
    justAbove_kJh = std::nextafter(justAbove_kJh, 1e300);
  ASSERT_EQ(justAbove_kJh / 3600.0 / 7500.0, std::nextafter(1.0, 2.0));
  for (const double load_kJh : {justAbove_kJh, 1.005 * 7500.0 * 3600.0}) {
    SCOPED_TRACE(load_kJh);
    const Machine m = addTurbine(false);
    kernel.compute(m.unit, inputs(m, 1.0, 15.0, load_kJh));
    ASSERT_FALSE(kernel.errorFound());
    EXPECT_EQ(notices(m.unit), 1);
    EXPECT_EQ(kernel.output(m.unit, 3), 7500.0 * 3600.0);
    expectRunning(m, 7500.0 * 3600.0, 0.0, 15.0);
  }
}

// Switched off after a call that injected water: no injected flow is left standing.
TEST_F(Type625Test, SwitchedOffAfterInjectingWaterEveryOutputButTheExhaustIsZero) {
  useMap(true);
  const Machine m = addTurbine(true);
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, 2.0e7, 0.5));
  ASSERT_GT(kernel.output(m.unit, 9), 0.0);
  kernel.compute(m.unit, inputs(m, 0.0, 21.0, 2.0e7, 0.5));
  EXPECT_EQ(kernel.outputs(m.unit), (std::vector<double>{21.0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Type625Test, TheCapacityIsReadAtHalfLoadAndReportedFromTheOperatingPoint) {
  // A capacity column that rises 1000 kW from no load to full load: 7500 kW at half load.
  useMap(false, 1000.0);
  const Machine m = addTurbine(false);
  const double load_kJh = 0.9 * 7500.0 * 3600.0;
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, load_kJh));
  ASSERT_FALSE(kernel.errorFound());
  expectRunning(m, load_kJh, 0.0, 15.0, 1000.0);
  EXPECT_NEAR(kernel.output(m.unit, 4), (7000.0 + 1000.0 * 0.9) * 3600.0, 1e-6);
}

TEST_F(Type625Test, AControlSignalOfHalfIsOffAndTheMapIsNotRead) {
  useMap(false);
  const Machine m = addTurbine(false);
  kernel.compute(m.unit, inputs(m, std::nextafter(0.5, 1.0), 15.0, 0.5 * 7500.0 * 3600.0));
  ASSERT_GT(kernel.output(m.unit, 3), 0.0) << "just above 0.5 it runs";
  const long lookups = kernel.serviceCalls(Service::Interpolation);
  kernel.compute(m.unit, inputs(m, 0.5, 21.0, 0.5 * 7500.0 * 3600.0));
  EXPECT_EQ(kernel.outputs(m.unit), (std::vector<double>{21.0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), lookups);
}

TEST_F(Type625Test, AMapWithoutCapacityRunsAtFullOrNoLoadInsteadOfDividingByZero) {
  const auto noCapacity = [](const std::vector<double>& x) {
    return std::vector<double>{0.0, 100.0 + 100.0 * x[0], 1.0e4, 5.0e4, 300.0 + 100.0 * x[0], 1.0};
  };
  useMapFunction({kPartLoads, kAmbients_C}, 6, noCapacity);
  const Machine m = addTurbine(false);
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, 3600.0));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(notices(m.unit), 1);
  EXPECT_EQ(kernel.output(m.unit, 1), 400.0) << "full-load exhaust";
  EXPECT_EQ(kernel.output(m.unit, 3), 0.0);
  kernel.clearErrors();
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, 0.0));
  ASSERT_FALSE(kernel.errorFound());
  EXPECT_EQ(notices(m.unit), 0);
  EXPECT_EQ(kernel.output(m.unit, 1), 300.0) << "no-load exhaust";
  EXPECT_EQ(kernel.output(m.unit, 7), 100.0);
}

TEST_F(Type625Test, ChecksItsParametersAtStartTimeAndItsInputsAtEveryCall) {
  useMap(true);
  struct Case {
    std::vector<double> parameters;
    ExpectedReports expected;
  };
  const Case cases[] = {
      {{9.85, 0.85, 3, 0.85},
       {{1, "The data file logical unit number cannot be less than 10."},
        {2, "The number of part load ratios in the file cannot be less than 1."},
        {4, "The number of ambient temperatures in the file cannot be less than 1."}}},
      {{9.95, 0.95, 3, 0.95}, {}}};
  for (const Case& c : cases) {
    const Machine m = addTurbine(true, c.parameters);
    expectFatalReports(kernel.reports(m.unit), Report::Kind::BadParameter, c.expected);
    EXPECT_EQ(kernel.output(m.unit, 1), 15.0);
    kernel.clearErrors();
  }

  const Machine m = addTurbine(true);
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, 1.0e7, 0.5));
  const auto before = kernel.outputs(m.unit);
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, -1.0, -0.1));
  EXPECT_EQ(kernel.outputs(m.unit), before);
  expectFatalReports(
      kernel.reports(m.unit), Report::Kind::BadInput,
      {{3, "The turbine load is negative."}, {4, "The water injection ratio is negative."}});
}

TEST_F(Type625Test, TwoUnitsWithAndWithoutWaterEachUseTheirOwnMapShape) {
  // One file serves the wet machine; the dry one has its own on another unit number.
  useMap(true);
  maps.write(kernel, kMapUnit + 1, {kPartLoads, kAmbients_C}, 6, [](const std::vector<double>& x) {
    std::vector<double> v = turbine(x[0], 0.0, x[1]);
    v.pop_back();
    return v;
  });
  const Machine wet = addTurbine(true);
  const Machine dry = addTurbine(false, {kMapUnit + 1, 3, 0, 3});
  for (int round = 0; round < 2; ++round) {
    kernel.compute(wet.unit, inputs(wet, 1.0, 5.0, 2.0e7, 0.5));
    kernel.compute(dry.unit, inputs(dry, 1.0, 5.0, 2.0e7));
    ASSERT_FALSE(kernel.errorFound());
    expectRunning(wet, 2.0e7, 0.5, 5.0);
    expectRunning(dry, 2.0e7, 0.0, 5.0);
  }
}

TEST_F(Type625Test, AFailedLookupLeavesTheOutputs) {
  useMap(false);
  const Machine m = addTurbine(false);
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, 1.0e7));
  const auto before = kernel.outputs(m.unit);

  // The capacity lookup fails: the operating point is not looked up.
  kernel.failService(Service::Interpolation);
  const long lookups = kernel.serviceCalls(Service::Interpolation);
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, 2.0e7));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(m.unit), before);
  EXPECT_EQ(kernel.serviceCalls(Service::Interpolation), lookups + 1);
  kernel.clearErrors();

  // A load that is not a number passes its check and the capacity lookup, and the kernel refuses
  // the operating point it gives.
  kernel.compute(m.unit, inputs(m, 1.0, 15.0, std::nan("")));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.outputs(m.unit), before);
  EXPECT_EQ(notices(m.unit), 0);
}

}  // namespace
