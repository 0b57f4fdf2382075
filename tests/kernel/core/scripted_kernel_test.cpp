// What the scripted kernel offers the component tests beyond the kernel itself: the record of the
// order in which a unit made its declarations, and the first report of a unit for the message of
// a failed assertion, which must not crash when that unit made none.
#include "kernel/testing/scripted_kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vornax::testing::ScriptedKernel;

// The valve (596) declares in the fixed order of the call protocol.
TEST(ScriptedKernel, RecordsTheDeclarationsInTheOrderMade) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int valve = kernel.addUnit(596);
  kernel.signVersion(valve);
  EXPECT_EQ(kernel.declarationOrder(valve), std::vector<std::string>{"type version 17"});
  kernel.firstCall(valve);
  const std::vector<std::string> expected = {"type version 17",
                                             "parameters 0",
                                             "inputs 5",
                                             "derivatives 0",
                                             "outputs 4",
                                             "iteration mode 1",
                                             "static stored values 0",
                                             "dynamic stored values 0",
                                             "input 1 TE1",
                                             "input 2 MF1",
                                             "input 3 PR2",
                                             "input 4 SE1",
                                             "input 5 PR2",
                                             "output 1 TE1",
                                             "output 2 MF1",
                                             "output 3 PR2",
                                             "output 4 SE1"};
  EXPECT_EQ(kernel.declarationOrder(valve), expected);
}

TEST(ScriptedKernel, FirstTextOfAUnitWithoutReportsGivesTheOthers) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int quiet = kernel.addUnit(596, {}, std::nullopt, "quiet");
  const int faulty = kernel.addUnit(596, {}, std::nullopt, "faulty");
  kernel.initialize(quiet, {200.0, 1000.0, 1000.0, 2900.0, 500.0});
  kernel.initialize(faulty, {200.0, 1000.0, 1000.0, 2900.0, 500.0});
  kernel.compute(faulty, {200.0, -1.0, 1000.0, 2900.0, 500.0});
  ASSERT_TRUE(kernel.errorFound());
  const std::string text = kernel.firstText(quiet);
  EXPECT_NE(text.find("unit 1 made no report"), std::string::npos) << text;
  EXPECT_NE(text.find(kernel.firstText(faulty)), std::string::npos) << text;
  EXPECT_EQ(kernel.firstText(faulty), kernel.firstText(faulty));
}

}  // namespace
