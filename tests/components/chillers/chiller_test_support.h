// What the absorption-chiller tests share: a scratch folder for the performance files a test
// writes, a writer of such files from a function of the grid point (variable 1 varying fastest),
// the inputs of a machine in a named form, and the steam states the tests use, from IAPWS-IF97 by
// python3-iapws. A test writes its files from functions that are linear in each variable
// separately, which multilinear interpolation reproduces exactly, so that the expected fractions
// are those functions at the point the machine must look up.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kernel/testing/scripted_kernel.h"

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

// A scripted kernel and a scratch folder for the files of one test.
class ChillerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/chiller_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Writes a file and lists it under `logicalUnit`.
  void useFile(int logicalUnit, const std::vector<Axis>& axes, int dependents,
               const PointValues& values) {
    const std::string path = folder + "/file" + std::to_string(++files) + ".dat";
    writeDataFile(path, axes, dependents, values);
    kernel.assignDataFile(logicalUnit, path);
  }

  // Every output of a unit against the expected values.
  void expectOutputs(int unit, const std::vector<double>& expected, double tolerance) {
    const std::vector<double>& actual = kernel.outputs(unit);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(actual[i], expected[i], tolerance) << "output " << i + 1;
    }
  }

  // Public, so that the table cases of a test can arrange a scenario on them.
 public:
  std::string folder;
  int files = 0;
  ScriptedKernel kernel{VORNAX_COMPONENT_LIBRARY};
};

}  // namespace vornax::testing::chillers
