// Comparison with Debian's python3-iapws over some 40,000 property calls (about 13,000 states)
// spread over every region and every flag. make_reference.py writes the reference states at test
// time; the test fails, it does not skip, when the script or python3-iapws is missing. It prints
// the largest deviation per region and quantity.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "given_slots.h"
#include "kernel/steam/steam.h"

namespace vornax::steam {
namespace {

// Relative tolerance of every quantity; enthalpy and entropy near 0 (liquid near 0 °C) are
// compared relative to 1 kJ/kg and 0.01 kJ/(kg·K), the quality relative to 1.
constexpr double kTolerance = 1e-6;
constexpr double kEnthalpyFloor_kJkg = 1.0;
constexpr double kEntropyFloor = 0.01;
constexpr double kQualityFloor = 1.0;

struct ReferenceRow {
  int flag;
  std::string region;
  double values[6];  // T °C, p MPa, h, s, x, v
};

std::vector<ReferenceRow> readReference(const std::filesystem::path& path) {
  std::vector<ReferenceRow> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::stringstream fields(line);
    std::string field;
    ReferenceRow row{};
    std::getline(fields, field, ',');
    row.flag = std::stoi(field);
    std::getline(fields, row.region, ',');
    for (double& value : row.values) {
      std::getline(fields, field, ',');
      value = field == "nan" ? std::numeric_limits<double>::quiet_NaN() : std::stod(field);
    }
    rows.push_back(row);
  }
  return rows;
}

using vornax::steam::testing::givenSlots;

// Deviation of one slot, relative in the sense of the tolerances above.
double deviation(int slot, double actual, double expected) {
  switch (slot) {
    case 0:
      return std::fabs(actual - expected) / (expected + 273.15);  // relative in kelvin
    case 2:
      return std::fabs(actual - expected) / std::max(std::fabs(expected), kEnthalpyFloor_kJkg);
    case 3:
      return std::fabs(actual - expected) / std::max(std::fabs(expected), kEntropyFloor);
    case 4:
      return std::fabs(actual - expected) / std::max(std::fabs(expected), kQualityFloor);
    default:
      return std::fabs(actual - expected) / std::fabs(expected);
  }
}

TEST(SteamReference, AgreesWithIapwsOverEveryRegionAndFlag) {
  const std::filesystem::path csv = std::filesystem::temp_directory_path() /
                                    ("vornax_steam_reference_" + std::to_string(getpid()) + ".csv");
  const std::string command = std::string("/usr/bin/python3 '") + VORNAX_SOURCE_DIR +
                              "/tests/kernel/steam/make_reference.py' '" + csv.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0)
      << "make_reference.py failed; it needs /usr/bin/python3 with python3-iapws";
  const std::vector<ReferenceRow> rows = readReference(csv);
  std::filesystem::remove(csv);
  ASSERT_GE(rows.size(), 10000u);

  const char* const names[6] = {"T", "p", "h", "s", "x", "v"};
  std::map<std::string, std::map<std::string, double>> worst;  // region → quantity → deviation
  std::map<int, std::size_t> callsPerFlag;
  int failures = 0;
  for (const ReferenceRow& row : rows) {
    const auto [a, b] = givenSlots(row.flag);
    double slots[7];
    std::fill(slots, slots + 7, std::numeric_limits<double>::quiet_NaN());
    slots[a] = row.values[a];
    slots[b] = row.values[b];
    const Status status = evaluate(row.flag, slots);
    ++callsPerFlag[row.flag];
    if (status != Status::Ok) {
      if (++failures <= 20) {
        ADD_FAILURE() << "flag " << row.flag << " (" << row.region << ") at " << slots[a] << ", "
                      << slots[b] << ": status " << static_cast<int>(status);
      }
      continue;
    }
    for (int slot = 0; slot < 6; ++slot) {
      if (slot == a || slot == b || std::isnan(row.values[slot])) continue;
      const double d = deviation(slot, slots[slot], row.values[slot]);
      double& largest = worst[row.region][names[slot]];
      largest = std::max(largest, d);
      if (!(d <= kTolerance) && ++failures <= 20) {
        ADD_FAILURE() << "flag " << row.flag << " (" << row.region << ") at " << slots[a] << ", "
                      << slots[b] << ": " << names[slot] << " = " << slots[slot]
                      << ", python3-iapws " << row.values[slot] << " (deviation " << d << ")";
      }
    }
  }
  EXPECT_EQ(failures, 0);

  std::printf("steam reference: %zu calls (", rows.size());
  for (const auto& [flag, count] : callsPerFlag) std::printf(" flag %d: %zu", flag, count);
  std::printf(" ); largest deviation from python3-iapws per region:\n");
  for (const auto& [region, quantities] : worst) {
    std::printf("  %-24s", region.c_str());
    for (const auto& [quantity, d] : quantities) std::printf(" %s %.1e", quantity.c_str(), d);
    std::printf("\n");
  }
}

}  // namespace
}  // namespace vornax::steam
