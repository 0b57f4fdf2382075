// Tests of the moist-air property service: saturation values against the ASHRAE table of moist air
// at 101.325 kPa, every mode against the npm package psychrolib (SI) over 1,500 states each, the
// handling of supersaturated and dry states, the slots a call must leave alone, and the states it
// must refuse.
#include "kernel/air/psychrometrics.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/oracle.h"

namespace vornax::air {
namespace {

constexpr double kStandardPressure_Pa = 101325.0;

// psychrolib runs with its search tolerance tightened to 1e-9 K (see make_reference.js), so the
// two implementations of the same formulas should agree far inside the 1e-4 relative in humidity
// ratio and 0.01 K in wet bulb and dew point that the service promises; these tolerances are
// still loose enough for two independent 1e-9 K searches.
constexpr double kTolHumidityRatio_rel = 1e-8;
constexpr double kTolTemperature_K = 1e-6;
constexpr double kTolRelativeHumidity = 1e-8;
constexpr double kTolEnthalpy_kJkg = 1e-6;

// ASHRAE Handbook Fundamentals (2017), ch. 1, Table 3: saturation pressure of water vapour over ice
// (at 0 °C and below) and over liquid water. The table values come from the IAPWS formulations; the
// fits of eqs. 5 and 6 reproduce them to 3e-4 relative. The -60 °C entry has only 3 digits.
TEST(SaturationPressure, MatchesAshraeTable) {
  struct Row {
    double t_C, p_Pa, tolerance_rel;
  };
  const Row rows[] = {{-60, 1.08, 5e-3},     {-20, 103.24, 3e-4},  {-5, 401.74, 3e-4},
                      {5, 872.6, 3e-4},      {25, 3169.9, 3e-4},   {50, 12351.3, 3e-4},
                      {100, 101418.0, 3e-4}, {150, 476101.4, 3e-4}};
  for (const Row& row : rows) {
    EXPECT_NEAR(saturationPressure_Pa(row.t_C), row.p_Pa, row.tolerance_rel * row.p_Pa)
        << "at " << row.t_C << " \u00b0C";
  }
}

// ASHRAE Handbook Fundamentals (2017), ch. 1, Table 2 (moist air at 101.325 kPa): saturation
// humidity ratio W_s and enthalpy h_s. The table includes the enhancement factor f_s (about 1.004
// at 101.325 kPa) that the ideal-gas relations leave out; in W_s = 0.621945 f p_ws / (p - f p_ws)
// its effect grows with p_ws, hence the wider tolerance near the boiling point. The table's dry-air
// enthalpy is that of the real gas, while eq. 30 takes c_p = 1.006 kJ/(kg K): they part by up to
// 0.03 kJ/kg at -50 °C. So h_s is compared within the relative tolerance of its vapour part,
// W_s (2501 + 1.86 t), plus 5e-4 |t| + 0.01 kJ/kg.
TEST(SaturationState, MatchesAshraeMoistAirTable) {
  struct Row {
    double t_C, ws, hs_kJkg, tolerance_rel;
  };
  const Row rows[] = {{-50, 0.0000243, -50.222, 0.01}, {-20, 0.0006373, -18.542, 0.006},
                      {-5, 0.0024863, 1.164, 0.006},   {5, 0.005425, 18.639, 0.006},
                      {25, 0.020173, 76.504, 0.006},   {50, 0.086863, 275.353, 0.01},
                      {85, 0.838105, 2307.539, 0.015}};
  for (const Row& row : rows) {
    double slots[9] = {1.0, row.t_C, 0, 1.0, 0, 0, 0, 0, 0};
    ASSERT_EQ(evaluate(2, slots), Status::Ok) << row.t_C;
    EXPECT_NEAR(slots[5], row.ws, row.tolerance_rel * row.ws) << "W_s at " << row.t_C << " \u00b0C";
    const double vapourPart = row.ws * (2501.0 + 1.86 * row.t_C);
    EXPECT_NEAR(slots[6], row.hs_kJkg,
                row.tolerance_rel * vapourPart + 5e-4 * std::fabs(row.t_C) + 0.01)
        << "h_s at " << row.t_C << " \u00b0C";
  }
}

// One line of make_reference.js: the expected state of a case.
struct Reference {
  double pressure_atm, dryBulb, wetBulb, relativeHumidity, dewPoint, humidityRatio, enthalpy,
      volume;
  double givenHumidityRatio;  // cases 4s and 7s
};

std::string runNode(int& exitCode) {
  const std::string script = std::string(VORNAX_SOURCE_DIR) + "/tests/kernel/air/make_reference.js";
  const std::string command = "node '" + script + "' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    exitCode = -1;
    return "cannot start node";
  }
  std::array<char, 65536> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), n);
  const int status = pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

class Psychrolib : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Not set up, which scripts/run-tests allows with VORNAX_SKIP_ORACLES=1.
    if (!vornax::testing::oracleInstalled()) {
      skipped_ = vornax::testing::kOracleMissing;
      return;
    }
    int exitCode = 0;
    const std::string output = runNode(exitCode);
    if (exitCode != 0) {
      failure_ = "the psychrolib reference could not be made (node exit code " +
                 std::to_string(exitCode) + "): " + output +
                 "\nInstall node (Debian package nodejs) and the oracle with "
                 "`npm install --prefix tests/oracles` in the source tree.";
      return;
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string kind;
      Reference r{};
      fields >> kind >> r.pressure_atm >> r.dryBulb >> r.wetBulb >> r.relativeHumidity >>
          r.dewPoint >> r.humidityRatio >> r.enthalpy >> r.volume;
      if (kind == "4s" || kind == "7s") fields >> r.givenHumidityRatio;
      if (!fields) {
        failure_ = "unreadable reference line: " + line;
        return;
      }
      references_[kind].push_back(r);
    }
  }

  void SetUp() override {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
  }

  const std::vector<Reference>& cases(const std::string& kind) {
    if (!failure_.empty()) ADD_FAILURE() << failure_;
    return references_[kind];
  }

  static inline std::map<std::string, std::vector<Reference>> references_;
  static inline std::string failure_;
  static inline std::string skipped_;
};

// Compares every computed slot with the reference and returns a description of the differences.
std::string compare(const double slots[9], const Reference& r) {
  std::ostringstream out;
  out.precision(12);
  auto check = [&](const char* name, double got, double want, double tolerance) {
    if (!(std::fabs(got - want) <= tolerance)) {
      out << name << " " << got << " != " << want << "; ";
    }
  };
  check("dry bulb", slots[1], r.dryBulb, kTolTemperature_K);
  check("wet bulb", slots[2], r.wetBulb, kTolTemperature_K);
  check("RH", slots[3], r.relativeHumidity, kTolRelativeHumidity);
  check("dew point", slots[4], r.dewPoint, kTolTemperature_K);
  check("W", slots[5], r.humidityRatio, kTolHumidityRatio_rel * r.humidityRatio + 1e-15);
  check("h", slots[6], r.enthalpy, kTolEnthalpy_kJkg);
  if (out.tellp() > 0) {
    out << "at p = " << r.pressure_atm << " atm, t_db " << r.dryBulb << ", t_wb " << r.wetBulb
        << ", RH " << r.relativeHumidity << ", W " << r.humidityRatio << ", h " << r.enthalpy;
  }
  return out.str();
}

// Evaluates each reference case from the slots that `fill` sets and reports the first failures.
template <class Fill>
void expectAll(int mode, const std::vector<Reference>& cases, Fill fill) {
  EXPECT_GE(cases.size(), 1000u);
  int failures = 0;
  for (const Reference& r : cases) {
    double slots[9] = {r.pressure_atm, 0, 0, 0, 0, 0, 0, 0, 0};
    fill(r, slots);
    const Status status = evaluate(mode, slots);
    if (status != Status::Ok) {
      ADD_FAILURE() << "status " << static_cast<int>(status) << " at t_db " << r.dryBulb;
    } else if (const std::string difference = compare(slots, r); !difference.empty()) {
      ADD_FAILURE() << difference;
    } else {
      continue;
    }
    if (++failures == 10) return;
  }
}

TEST_F(Psychrolib, Mode1DryBulbWetBulb) {
  expectAll(1, cases("1"), [](const Reference& r, double* s) {
    s[1] = r.dryBulb;
    s[2] = r.wetBulb;
  });
}

TEST_F(Psychrolib, Mode2DryBulbRelativeHumidity) {
  expectAll(2, cases("2"), [](const Reference& r, double* s) {
    s[1] = r.dryBulb;
    s[3] = r.relativeHumidity;
  });
}

TEST_F(Psychrolib, Mode4DryBulbHumidityRatio) {
  expectAll(4, cases("4"), [](const Reference& r, double* s) {
    s[1] = r.dryBulb;
    s[5] = r.humidityRatio;
  });
}

TEST_F(Psychrolib, Mode7HumidityRatioEnthalpy) {
  expectAll(7, cases("7"), [](const Reference& r, double* s) {
    s[5] = r.humidityRatio;
    s[6] = r.enthalpy;
  });
}

TEST_F(Psychrolib, SpecificVolume) {
  for (const Reference& r : cases("4")) {
    const double v = moistAirSpecificVolume_m3kg(r.dryBulb, r.humidityRatio,
                                                 r.pressure_atm * kPascalPerAtmosphere);
    ASSERT_NEAR(v, r.volume, 1e-12 * r.volume) << "t_db " << r.dryBulb << ", W " << r.humidityRatio;
  }
}

// Mode 1 with the dry bulb at or below the wet bulb: slots 3..7 describe the saturated state at the
// wet bulb, with RH exactly 1; the dry bulb stays as given.
TEST_F(Psychrolib, Mode1AtOrBelowWetBulbGivesSaturationAtWetBulb) {
  const std::vector<Reference>& all = cases("1s");
  EXPECT_GE(all.size(), 1000u);
  for (const Reference& r : all) {
    double slots[9] = {r.pressure_atm, r.dryBulb, r.wetBulb, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(evaluate(1, slots), Status::Ok);
    EXPECT_EQ(slots[3], 1.0);
    EXPECT_EQ(slots[4], r.wetBulb);
    ASSERT_EQ(compare(slots, r), "");
  }
}

// Mode 4 above saturation keeps the dry bulb and clamps W to W_s(t_db), RH exactly 1.
TEST_F(Psychrolib, Mode4SupersaturatedClampsToSaturation) {
  const std::vector<Reference>& all = cases("4s");
  EXPECT_GE(all.size(), 1000u);
  for (const Reference& r : all) {
    double slots[9] = {r.pressure_atm, r.dryBulb, 0, 0, 0, r.givenHumidityRatio, 0, 0, 0};
    ASSERT_EQ(evaluate(4, slots), Status::Ok);
    EXPECT_EQ(slots[3], 1.0);
    ASSERT_EQ(compare(slots, r), "") << "given W " << r.givenHumidityRatio;
  }
}

// Mode 7 above saturation keeps h and finds the saturated state of that enthalpy: the excess water
// falls out, so W comes back lower than given.
TEST_F(Psychrolib, Mode7SupersaturatedKeepsEnthalpy) {
  const std::vector<Reference>& all = cases("7s");
  EXPECT_GE(all.size(), 1000u);
  for (const Reference& r : all) {
    double slots[9] = {r.pressure_atm, 0, 0, 0, 0, r.givenHumidityRatio, r.enthalpy, 0, 0};
    ASSERT_EQ(evaluate(7, slots), Status::Ok);
    EXPECT_EQ(slots[3], 1.0);
    EXPECT_EQ(slots[6], r.enthalpy);
    EXPECT_LT(slots[5], r.givenHumidityRatio);
    ASSERT_EQ(compare(slots, r), "") << "given W " << r.givenHumidityRatio;
  }
}

// Dry air: W = 0 exactly, the dew point held at the lower bound -100 °C, and the wet bulb of
// eq. 33/35 with W = 0.
TEST_F(Psychrolib, Mode2DryAir) {
  const std::vector<Reference>& all = cases("2d");
  EXPECT_GE(all.size(), 1000u);
  for (const Reference& r : all) {
    double slots[9] = {r.pressure_atm, r.dryBulb, 0, 0.0, 0, 0, 0, 0, 0};
    ASSERT_EQ(evaluate(2, slots), Status::Ok);
    EXPECT_EQ(slots[5], 0.0);
    EXPECT_EQ(slots[4], -100.0);
    ASSERT_EQ(compare(slots, r), "");
  }
}

TEST(Saturation, Mode2AtFullHumidityIsExactlySaturated) {
  for (double t : {-40.0, -0.5, 0.0, 0.01, 0.02, 23.7, 60.0, 99.0}) {
    double slots[9] = {1.0, t, 0, 1.0, 0, 0, 0, 0, 0};
    ASSERT_EQ(evaluate(2, slots), Status::Ok) << t;
    EXPECT_EQ(slots[2], t);
    EXPECT_EQ(slots[3], 1.0);
    EXPECT_EQ(slots[4], t);
    // The same state from mode 4 at W_s is saturated too.
    double again[9] = {1.0, t, 0, 0, 0, slots[5], 0, 0, 0};
    ASSERT_EQ(evaluate(4, again), Status::Ok);
    EXPECT_EQ(again[3], 1.0) << t;
  }
}

// The humidifier steps the dry bulb down by 0.005 K at a fixed wet bulb (fed back from slot 3)
// until RH reaches the set point, which may be 1: RH must rise with every step and reach exactly 1
// once the dry bulb is at or below the wet bulb.
TEST(Saturation, StepDownAtFixedWetBulbReachesFullHumidity) {
  double slots[9] = {1.0, 30.0, 18.0, 0, 0, 0, 0, 0, 0};
  double previous = -1;
  int steps = 0;
  for (; steps < 10000; ++steps) {
    ASSERT_EQ(evaluate(1, slots), Status::Ok) << slots[1];
    EXPECT_EQ(slots[2], 18.0);
    ASSERT_GE(slots[3], previous) << "at t_db " << slots[1];
    previous = slots[3];
    if (slots[3] >= 1.0) break;
    slots[1] -= 0.005;
  }
  EXPECT_EQ(previous, 1.0);
  EXPECT_LE(slots[1], 18.0 + 1e-9);
  EXPECT_LT(steps, 2500);
}

// Given slots, the pressure and the unused slots 8 and 9 come back bit for bit, also with values
// that have no short decimal form.
TEST(Slots, GivenSlotsAreUnchanged) {
  struct Case {
    int mode, first, second;
    double a, b;
  };
  const Case cases[] = {{1, 1, 2, 0.1 + 0.2, 0.1 * 3 - 5},
                        {2, 1, 3, 25.0 / 3.0, 1.0 / 3.0},
                        {4, 1, 5, -7.0 / 3.0, 0.001 / 3.0},
                        {7, 5, 6, 0.01 / 3.0, 100.0 / 3.0}};
  for (const Case& c : cases) {
    double slots[9];
    for (int i = 0; i < 9; ++i) slots[i] = 1e300 * i;
    slots[0] = 0.97 / 3.0 * 3.0;
    slots[c.first] = c.a;
    slots[c.second] = c.b;
    double before[9];
    std::memcpy(before, slots, sizeof slots);
    ASSERT_EQ(evaluate(c.mode, slots), Status::Ok) << "mode " << c.mode;
    for (int i : {0, c.first, c.second, 7, 8}) {
      EXPECT_EQ(std::memcmp(&slots[i], &before[i], sizeof(double)), 0)
          << "mode " << c.mode << ", slot " << i + 1;
    }
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(std::isfinite(slots[i])) << c.mode << " " << i + 1;
  }
}

// Refused states leave every slot as it was.
TEST(Slots, RefusedStatesChangeNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int mode;
    double p, a, b;
    Status expected;
  };
  const Case cases[] = {
      {"unknown mode", 3, 1, 20, 10, Status::UnknownMode},
      {"NaN pressure", 2, nan, 20, 0.5, Status::NotANumber},
      {"NaN dry bulb", 4, 1, nan, 0.01, Status::NotANumber},
      {"infinite humidity ratio", 7, 1, inf, 50, Status::NotANumber},
      {"NaN enthalpy", 7, 1, 0.01, nan, Status::NotANumber},
      {"zero pressure", 2, 0, 20, 0.5, Status::OutOfRange},
      {"negative pressure", 4, -1, 20, 0.01, Status::OutOfRange},
      {"pressure in kPa instead of atm", 2, 101.325, 20, 0.5, Status::OutOfRange},
      {"dry bulb below -100", 2, 1, -100.001, 0.5, Status::OutOfRange},
      {"dry bulb above 200", 4, 1, 200.001, 0.01, Status::OutOfRange},
      {"wet bulb below -100", 1, 1, 20, -100.5, Status::OutOfRange},
      {"negative humidity ratio", 4, 1, 20, -1e-12, Status::OutOfRange},
      {"negative humidity ratio, mode 7", 7, 1, -0.001, 20, Status::OutOfRange},
      {"RH above 1", 2, 1, 20, 1.0000001, Status::OutOfRange},
      {"RH below 0", 2, 1, 20, -0.01, Status::OutOfRange},
      {"vapour pressure above total pressure", 2, 1, 150, 0.5, Status::OutOfRange},
      {"saturation at the wet bulb above total pressure", 1, 1, 120, 110, Status::OutOfRange},
      {"wet bulb below that of dry air", 1, 1, 50, 5, Status::OutOfRange},
      {"enthalpy too high", 7, 1, 0.0, 205, Status::OutOfRange},
      {"enthalpy too low", 7, 1, 0.0, -101, Status::OutOfRange},
  };
  for (const Case& c : cases) {
    const int first = c.mode == 7 ? 5 : 1;
    const int second = c.mode == 1 ? 2 : c.mode == 2 ? 3 : c.mode == 4 ? 5 : 6;
    double slots[9] = {c.p, 11, 12, 13, 14, 15, 16, 17, 18};
    slots[first] = c.a;
    if (c.mode != 3) slots[second] = c.b;
    double before[9];
    std::memcpy(before, slots, sizeof slots);
    EXPECT_EQ(evaluate(c.mode, slots), c.expected) << c.what;
    EXPECT_EQ(std::memcmp(slots, before, sizeof slots), 0) << c.what;
  }
  EXPECT_NE(describeRange(2).find("-100 to 200"), std::string::npos);
}

// States at the ends of the range and where air at the dry bulb can hold any amount of vapour
// (saturation pressure above the total pressure): all results are numbers and in order.
TEST(Range, EdgeStatesAreOrdered) {
  struct Case {
    int mode;
    double p, a, b;
  };
  const Case cases[] = {{4, 1, 200, 0.01},     {4, 1, 200, 5.0},       {4, 1, 150, 0.0},
                        {2, 1, 200, 0.05},     {4, 1, -100, 0.0},      {2, 1, -100, 0.5},
                        {2, 1, -100, 1.0},     {1, 1, -100, -100},     {1, 1, 200, 80},
                        {7, 1, 0.2, 700},      {4, 10, 25, 0.001},     {2, 0.05, 20, 0.9},
                        {7, 1, 1e-12, -100.0}, {4, 1, 0.01, 0.003789}, {4, 1, 0.0, 0.003789}};
  for (const Case& c : cases) {
    const int first = c.mode == 7 ? 5 : 1;
    const int second = c.mode == 1 ? 2 : c.mode == 2 ? 3 : c.mode == 4 ? 5 : 6;
    double slots[9] = {c.p, 0, 0, 0, 0, 0, 0, 0, 0};
    slots[first] = c.a;
    slots[second] = c.b;
    ASSERT_EQ(evaluate(c.mode, slots), Status::Ok) << c.mode << " " << c.a << " " << c.b;
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(std::isfinite(slots[i]));
    EXPECT_LE(slots[4], slots[2] + 1e-9) << "dew point above wet bulb, mode " << c.mode;
    EXPECT_LE(slots[2], slots[1] + 1e-9) << "wet bulb above dry bulb, mode " << c.mode;
    EXPECT_GE(slots[3], 0.0);
    EXPECT_LE(slots[3], 1.0);
  }
}

}  // namespace
}  // namespace vornax::air
