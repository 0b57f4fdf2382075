// The property and data operations as a component sees them: results in the component's vector,
// and every failure a kernel error naming the unit, the type, the request and the valid range, with
// ERRORFOUND true afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/kernel_api.h"
#include "kernel/kernel.h"

namespace vornax {
namespace {

std::function<void()> gProbe;
void probeEntry() {
  if (gProbe) gProbe();
}

// Each test gets its own kernel with one unit, number 1 of type 624, which the error texts are
// checked against.
class Services : public ::testing::Test {
 protected:
  void TearDown() override { gProbe = nullptr; }
  // Runs the body at once inside an iteration, so lambdas that capture the caller's locals by
  // reference are still valid when they are used.
  void callProbe(std::function<void()> body) {
    gProbe = std::move(body);
    kernel.call(unit, CallKind::Iteration);
  }
  // Gives an empty string when nothing was reported, so it can be streamed into any failure
  // message.
  std::string lastText() const {
    return kernel.reports().empty() ? std::string() : kernel.reports().back().text;
  }
  Kernel kernel;
  // Must stay below kernel: members are initialised in order of declaration, and this one calls
  // kernel.addUnit.
  Unit& unit = kernel.addUnit(624, &probeEntry, {}, "humidifier");
};

// Passes everything by address, as the interface demands. The status is dropped, because the tests
// judge failure by the kernel's error flag and reports.
void moistAir(int mode, double* w) {
  const int unitNumber = 1, type = 624, one = 1, a = 0, b = 1;
  int status = 0;
  MOISTAIRPROPERTIES(&unitNumber, &type, &one, &mode, &a, w, &b, &status);
}

TEST_F(Services, MoistAirFillsTheVectorFromTheGivenPair) {
  // Mode 2 takes the dry bulb in w[1] and the relative humidity in w[3], with the pressure of 1
  // atm in w[0]; the zeros are slots for the service to fill.
  double w[9] = {1.0, 30.0, 0, 0.5, 0, 0, 0, 0, 0};
  callProbe([&] { moistAir(2, w); });
  ASSERT_FALSE(kernel.errorFound()) << lastText();
  // The given values must come back exactly, hence no tolerance here.
  EXPECT_EQ(w[1], 30.0);
  EXPECT_EQ(w[3], 0.5);
  // 30 °C, 50 %, 1 atm: W = 0.01332 kg/kg, h = 64.2 kJ/kg, wet bulb 22.0 °C, dew point 18.4 °C
  // (ASHRAE psychrometric chart values).
  EXPECT_NEAR(w[5], 0.01332, 5e-5);
  EXPECT_NEAR(w[6], 64.2, 0.2);
  EXPECT_NEAR(w[2], 22.0, 0.1);
  EXPECT_NEAR(w[4], 18.4, 0.1);
  EXPECT_EQ(kernel.serviceCalls(Service::MoistAir), 1);
}

TEST_F(Services, MoistAirOutOfRangeIsAKernelErrorNamingTheRequest) {
  double w[9] = {1.0, 250.0, 0, 0.5, 0, 0, 0, 0, 0};
  callProbe([&] { moistAir(2, w); });
  EXPECT_TRUE(kernel.errorFound());
  const std::string text = lastText();
  EXPECT_NE(text.find("unit 1 'humidifier' (type 624)"), std::string::npos) << text;
  EXPECT_NE(text.find("mode 2"), std::string::npos) << text;
  EXPECT_NE(text.find("dry bulb = 250"), std::string::npos) << text;
  EXPECT_NE(text.find("valid"), std::string::npos) << text;
}

TEST_F(Services, ValuesThatAreNotNumbersAreErrorsNeverResults) {
  // Each comparison with NaN is false, so a plain test for below or above the limits would let it
  // through; it needs a check of its own.
  double w[9] = {1.0, std::nan(""), 0, 0.5, 0, 0, 0, 0, 0};
  callProbe([&] { moistAir(2, w); });
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_NE(lastText().find("not a number"), std::string::npos) << lastText();
}

class DataService : public Services {
 protected:
  void SetUp() override {
    // One file per test process: CTest runs the cases of this fixture at the same time.
    path = std::filesystem::path(::testing::TempDir()) /
           ("services_test_map_" + std::to_string(getpid()) + ".dat");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // kernel can read it. Its values 10 at x1 = 0 and 20 at x1 = 1 give y = 10 + 10x in between.
    std::ofstream(path) << "variables 1\ndependents 1\nx1 load: 0 1\n10\n20\n";
    kernel.dataFiles().assign(12, path.string());
  }
  void TearDown() override {
    // Removing a file that is already gone is no error, which the missing-file test relies on.
    std::filesystem::remove(path);
    Services::TearDown();
  }
  // The defaults match the file: 2 values of x1 and 1 dependent. The starting -1 lies outside the
  // file's 10 to 20, so a caller can tell an untouched result from an answer.
  double interpolateAt(double x, int counts = 2, int dependents = 1) {
    double y = -1.0;
    callProbe([&] {
      const int lu = 12, nind = 1;
      INTERPOLATEDATA(&lu, &nind, &counts, &dependents, &x, &y);
    });
    return y;
  }
  std::filesystem::path path;
};

TEST_F(DataService, InterpolatesAndHoldsTheEdgeWithOneWarningPerFileAndVariable) {
  // A quarter of the way from 10 to 20 is 12.5.
  EXPECT_DOUBLE_EQ(interpolateAt(0.25), 12.5);
  EXPECT_DOUBLE_EQ(interpolateAt(1.5), 20.0);
  EXPECT_DOUBLE_EQ(interpolateAt(2.5), 20.0);
  EXPECT_DOUBLE_EQ(interpolateAt(-1.0), 10.0);
  EXPECT_FALSE(kernel.errorFound());
  // Three points lay outside the range, two above and one below, yet there is one report: the
  // warning is not repeated for the other side either.
  ASSERT_EQ(kernel.reports().size(), 1u);
  EXPECT_EQ(kernel.reports()[0].severity, "WARNING");
  EXPECT_NE(kernel.reports()[0].text.find("edge value is held"), std::string::npos);
}

TEST_F(DataService, ACallThatDisagreesWithTheFileIsAnError) {
  interpolateAt(0.5, 3, 1);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_NE(lastText().find("the call asks for 3 values of x1, the file has 2"), std::string::npos)
      << lastText();
}

TEST_F(DataService, APointThatIsNotANumberIsAnError) {
  const double y = interpolateAt(std::nan(""));
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(y, -1.0);
  EXPECT_NE(lastText().find("not a number"), std::string::npos) << lastText();
}

TEST_F(DataService, AMissingFileIsAnErrorNamingIt) {
  std::filesystem::remove(path);
  // Assigned under a logical unit of its own, with a name at which no file was created, so the
  // error text can be checked for the ending.
  kernel.dataFiles().assign(13, (path.string() + ".missing"));
  double y = 0;
  callProbe([&] {
    const int lu = 13, nind = 1, counts = 2, ny = 1;
    const double x = 0.5;
    INTERPOLATEDATA(&lu, &nind, &counts, &ny, &x, &y);
  });
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_NE(lastText().find(".missing"), std::string::npos) << lastText();
}

}  // namespace
}  // namespace vornax
