// What the absorption-chiller tests share: a scratch folder for the performance files a test
// writes, a writer of such files from a function of the grid point (variable 1 varying fastest),
// the inputs of a machine in a named form, and the steam states the tests use, from IAPWS-IF97 by
// python3-iapws. A test writes its files from functions that are linear in each variable
// separately, which multilinear interpolation reproduces exactly, so that the expected fractions
// are those functions at the point the machine must look up.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/reports.h"

namespace vornax::testing::chillers {

// python3-iapws, IAPWS97(P=0.2, T=423.15): steam at 200 kPa and 150 °C (superheated), and the
// saturation states at 200 kPa, IAPWS97(P=0.2, x=0) and (x=1).
constexpr double kH_200kPa_150C = 2769.088921307799;
constexpr double kHf_200kPa = 504.68384552926034;
constexpr double kHg_200kPa = 2706.241341374259;
// Steam of quality 0.95 at 200 kPa: h_f + 0.95 (h_g - h_f).
constexpr double kH_200kPa_x095 = 2596.163466582009;
// The quality the steam service gives a superheated state: (h - h_f) / (h_g - h_f).
constexpr double kQuality_200kPa_150C = (kH_200kPa_150C - kHf_200kPa) / (kHg_200kPa - kHf_200kPa);
// python3-iapws, IAPWS97(P=0.9, T=473.15): steam at 900 kPa and 200 °C.
constexpr double kH_900kPa_200C = 2834.099489569947;

constexpr double kAtmosphere_kPa = 101.325;

constexpr double kTolTemperature_C = 1e-9;
constexpr double kTolRate_kJh = 1e-6;
constexpr double kTolFraction = 1e-12;
constexpr double kTolFlow_kgh = 1e-8;
// Saturation states of the steam service against python3-iapws (backward equations refined).
constexpr double kTolSaturationPressure_kPa = 1e-6;
constexpr double kTolEnthalpy_kJkg = 1e-6;

struct Axis {
  std::string name;
  std::vector<double> values;
};
using PointValues = std::function<std::vector<double>(const std::vector<double>&)>;

// Writes a performance-data file with these axes: one row of `dependents` values per grid point,
// variable 1 varying fastest.
inline void writeDataFile(const std::string& path, const std::vector<Axis>& axes, int dependents,
                          const PointValues& values) {
  std::ofstream out(path);
  out.precision(17);
  out << "variables " << axes.size() << "\ndependents " << dependents << '\n';
  std::size_t points = 1;
  for (std::size_t k = 0; k < axes.size(); ++k) {
    out << 'x' << k + 1 << ' ' << axes[k].name << ':';
    for (double v : axes[k].values) out << ' ' << v;
    out << '\n';
    points *= axes[k].values.size();
  }
  std::vector<double> point(axes.size());
  for (std::size_t row = 0; row < points; ++row) {
    std::size_t rest = row;
    for (std::size_t k = 0; k < axes.size(); ++k) {
      point[k] = axes[k].values[rest % axes[k].values.size()];
      rest /= axes[k].values.size();
    }
    const std::vector<double> y = values(point);
    EXPECT_EQ(y.size(), static_cast<std::size_t>(dependents));
    for (double v : y) out << v << ' ';
    out << '\n';
  }
}

// The inputs of a machine, named; `values()` gives inputs 1 to 11, and 12 with the condensate
// temperature.
struct ChillerInputs {
  double tChilledIn_C = 12.0;
  double chilledFlow_kgh = 36000.0;
  double tCoolingIn_C = 29.0;
  double coolingFlow_kgh = 90000.0;
  double tSteam_C = 150.0;
  double steamFlow_kgh = 1000.0;
  double pSteam_kPa = 200.0;
  double hSteam_kJkg = kH_200kPa_150C;
  double tSetPoint_C = 7.0;
  double control = 1.0;
  double pAtmosphere_kPa = kAtmosphere_kPa;
  double tCondensate_C = 90.0;

  std::vector<double> values(bool withCondensateTemperature = false) const {
    std::vector<double> v = {tChilledIn_C, chilledFlow_kgh, tCoolingIn_C,   coolingFlow_kgh,
                             tSteam_C,     steamFlow_kgh,   pSteam_kPa,     hSteam_kJkg,
                             tSetPoint_C,  control,         pAtmosphere_kPa};
    if (withCondensateTemperature) v.push_back(tCondensate_C);
    return v;
  }
};

// The design figures of a machine under test.
struct DesignFigures {
  double capacity_kJh = 3.6e6;  // 1 MW
  double cop = 0.7;
  double cpChilled_kJkgK = 4.19;
  double cpCooling_kJkgK = 4.18;
  double auxiliary_kJh = 36000.0;  // 10 kW

  double load_kJh(const ChillerInputs& in) const {
    return in.chilledFlow_kgh * cpChilled_kJkgK * (in.tChilledIn_C - in.tSetPoint_C);
  }
  double loadFraction(const ChillerInputs& in) const {
    return std::min(1.0, load_kJh(in) / capacity_kJh);
  }
};

struct CondensateState {
  double t_C, p_kPa, h_kJkg;
};

// The outputs of a running machine, worked from its equations: Q = min(Q_load, Q_available),
// T_chilled,out = T_in - Q / (m c), Q_rej = Q + Q_in + P_aux, T_cooling,out = T_in + Q_rej / (m c),
// steam flow Q_in / (h_steam - h_condensate), the fractions as read, COP = Q / (Q_in + P_aux), the
// quality. Two fractions give the 16 outputs of the one-map machines, three the 17 of the others.
inline std::vector<double> expectedRunning(const ChillerInputs& in, const DesignFigures& d,
                                           double available_kJh, double heatIn_kJh,
                                           const CondensateState& condensate,
                                           const std::vector<double>& fractions, double quality) {
  const double cooling = std::min(d.load_kJh(in), available_kJh);
  const double rejected = cooling + heatIn_kJh + d.auxiliary_kJh;
  std::vector<double> out = {in.tChilledIn_C - cooling / in.chilledFlow_kgh / d.cpChilled_kJkgK,
                             in.chilledFlow_kgh,
                             in.tCoolingIn_C + rejected / in.coolingFlow_kgh / d.cpCooling_kJkgK,
                             in.coolingFlow_kgh,
                             condensate.t_C,
                             heatIn_kJh / (in.hSteam_kJkg - condensate.h_kJkg),
                             condensate.p_kPa,
                             condensate.h_kJkg,
                             cooling,
                             rejected,
                             heatIn_kJh,
                             d.auxiliary_kJh};
  out.insert(out.end(), fractions.begin(), fractions.end());
  out.push_back(cooling / (heatIn_kJh + d.auxiliary_kJh));
  out.push_back(quality);
  return out;
}

// The off state: the water passes, the condensate outlet shows `tCondensate_C` with the steam
// inlet's pressure and enthalpy, every rate and fraction 0, and the quality output `quality`.
inline std::vector<double> expectedOff(const ChillerInputs& in, double tCondensate_C, int outputs,
                                       double quality) {
  std::vector<double> out = {in.tChilledIn_C,    in.chilledFlow_kgh, in.tCoolingIn_C,
                             in.coolingFlow_kgh, tCondensate_C,      0.0,
                             in.pSteam_kPa,      in.hSteam_kJkg};
  out.resize(static_cast<std::size_t>(outputs) - 1, 0.0);
  out.push_back(quality);
  return out;
}

// A scripted kernel and a scratch folder for the files of one test.
class ChillerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/chiller_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

 public:
  // Writes a file and lists it under `logicalUnit`.
  void useFile(int logicalUnit, const std::vector<Axis>& axes, int dependents,
               const PointValues& values) {
    const std::string path = folder + "/file" + std::to_string(++files) + ".dat";
    writeDataFile(path, axes, dependents, values);
    kernel.assignDataFile(logicalUnit, path);
  }

  // Every output of a unit against the expected values; a tolerance of 0 asks for equality, with
  // a value that is not a number matching one.
  void expectOutputs(int unit, const std::vector<double>& expected, double tolerance) {
    const std::vector<double>& actual = kernel.outputs(unit);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (std::isnan(expected[i])) {
        EXPECT_TRUE(std::isnan(actual[i])) << "output " << i + 1;
      } else if (tolerance == 0.0) {
        EXPECT_EQ(actual[i], expected[i]) << "output " << i + 1;
      } else {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "output " << i + 1;
      }
    }
  }

  // The declarations every machine makes: type version 17, no derivatives, iteration mode 1, no
  // stored values, the eleven inputs (twelve with the condensate temperature) and the outputs of
  // its layout, with their unit codes.
  void expectDeclarations(int unit, int parameters, int inputs, int outputs) {
    const auto& d = kernel.declarations(unit);
    EXPECT_EQ(d.typeVersion, 17);
    EXPECT_EQ(d.parameters, parameters);
    EXPECT_EQ(d.inputs, inputs);
    EXPECT_EQ(d.derivatives, 0);
    EXPECT_EQ(d.outputs, outputs);
    EXPECT_EQ(d.iterationMode, 1);
    EXPECT_EQ(d.staticValues, 0);
    std::vector<std::string> inputUnits = {"TE1", "MF1", "TE1", "MF1", "TE1", "MF1",
                                           "PR2", "SE1", "TE1", "CF1", "PR2"};
    if (inputs == 12) inputUnits.push_back("TE1");
    EXPECT_EQ(d.inputUnits, inputUnits);
    std::vector<std::string> outputUnits = {"TE1", "MF1", "TE1", "MF1", "TE1", "MF1",
                                            "PR2", "SE1", "PW1", "PW1", "PW1", "PW1"};
    outputUnits.resize(static_cast<std::size_t>(outputs), "DM1");
    EXPECT_EQ(d.outputUnits, outputUnits);
  }

  // Start-time parameter checks: a unit of `type` with each set of parameters, started with
  // `inputs`, reports exactly the expected failures in order.
  struct ParameterCase {
    std::vector<double> parameters;
    ExpectedReports expected;
  };
  void expectParameterChecks(int type, const std::vector<double>& inputs,
                             const std::vector<ParameterCase>& cases) {
    for (const ParameterCase& c : cases) {
      const int unit = kernel.addUnit(type, c.parameters);
      kernel.initialize(unit, inputs);
      expectFatalReports(kernel.reports(unit), Report::Kind::BadParameter, c.expected);
      kernel.clearErrors();
    }
  }

  // A computing call of a unit that has run, with `failing` failing once: an error, the outputs
  // as they were, and the steam and interpolation calls made, the failed one included.
  void expectFailedCall(int unit, const std::vector<double>& inputs, Service failing,
                        long steamCalls, long fileCalls) {
    const std::vector<double> before = kernel.outputs(unit);
    kernel.failService(failing);
    const long steamBefore = kernel.serviceCalls(Service::Steam);
    const long filesBefore = kernel.serviceCalls(Service::Interpolation);
    kernel.compute(unit, inputs);
    EXPECT_TRUE(kernel.errorFound());
    EXPECT_EQ(kernel.outputs(unit), before);
    EXPECT_EQ(kernel.serviceCalls(Service::Steam) - steamBefore, steamCalls);
    EXPECT_EQ(kernel.serviceCalls(Service::Interpolation) - filesBefore, fileCalls);
    kernel.clearErrors();
  }

  std::string folder;
  int files = 0;
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

}  // namespace vornax::testing::chillers
