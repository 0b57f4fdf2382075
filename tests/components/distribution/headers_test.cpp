// Steam headers: the distributing header (594) and the collecting header (595). Expected states are
// IAPWS-IF97 values from python3-iapws 1.5.2 (IAPWS97(P=, T=) and IAPWS97(P=, h=)).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/testing/scripted_kernel.h"
#include "support/expect.h"
#include "support/reports.h"

namespace {

using vornax::CallKind;
using vornax::Report;
using vornax::testing::expectFatalReports;
using vornax::testing::ScriptedKernel;

using vornax::testing::kTolRelative;
// Absolute tolerance in kg/h for flows that come from multiplying or subtracting fractions. At
// 1000 kg/h the rounding error of a double is around 1e-13, so 1e-9 leaves ample room while still
// catching a wrong share.
constexpr double kTolFlow_kgh = 1e-9;

using vornax::testing::expectClose;

// python3-iapws: h(1 MPa, 250 °C); T(1 MPa, 2825 kJ/kg); T(1.2 MPa, 2900 kJ/kg).
constexpr double kH_1MPa_250C = 2943.2221652336634;
// This enthalpy is the mixed value the type 595 tests are built to reach, so their port states and
// this constant must change together.
constexpr double kT_1MPa_2825 = 198.6576898674628;
constexpr double kT_1200kPa_2900 = 234.48289415638328;

// Slot order of one steam stream: temperature, mass flow, pressure, enthalpy. Stream k fills slots
// 4k-3 to 4k, which is where the index arithmetic in the tests below comes from: the flow of port
// 3 is output 4*3-2 = 10.
const std::vector<std::string> kStreamUnits = {"TE1", "MF1", "PR2", "SE1"};

// Lays the same unit codes end to end, once per port. A count of zero or less gives an empty list.
std::vector<std::string> repeated(const std::vector<std::string>& block, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), block.begin(), block.end());
  return all;
}

// --- both headers: the port count --------------------------------------------------------------

struct PortCountCase {
  // Also becomes the end of the generated test name, so it may hold only letters, digits and
  // underscores and must be unique within the table.
  const char* name;
  // The count as the unit receives it, a real number that is rounded to the nearest integer before
  // it is checked.
  double parameter;
  bool accepted;
  int portsDeclared;  // at most 100, none for a negative count
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const PortCountCase& c, std::ostream* os) {
  *os << c.name;
}

const PortCountCase kPortCountCases[] = {
    {"HalfRoundsUpToOne", 0.5, true, 1},
    {"HundredIsTheMaximum", 100.4, true, 100},
    {"ZeroPorts", 0.4, false, 0},
    {"AboveTheMaximum", 100.5, false, 100},
    {"NegativeDeclaresNoPort", -3.0, false, 0},
};

class HeaderPortCount : public ::testing::TestWithParam<std::tuple<int, PortCountCase>> {};

// Runs once for each pairing of header type and port count, with a fresh kernel each time, so a
// fatal report from one case cannot reach the next.
TEST_P(HeaderPortCount, IsCheckedAtTheFirstCallAndBoundsTheInterface) {
  const auto& [type, c] = GetParam();
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = kernel.addUnit(type, {c.parameter});
  // The calls are made one by one instead of through initialize, so that the reports read below
  // are those present right after the first call.
  kernel.signVersion(header);
  kernel.firstCall(header);
  const auto reports = kernel.reports(header);
  if (c.accepted) {
    EXPECT_TRUE(reports.empty());
  } else {
    // An ASSERT and not an EXPECT: the lines below index reports[0], which does not exist if
    // nothing was reported.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, Report::Kind::BadParameter);
    EXPECT_EQ(reports[0].call, CallKind::FirstCall);
    EXPECT_EQ(reports[0].index, 1);
    EXPECT_EQ(reports[0].severity, "Fatal");
    EXPECT_EQ(reports[0].text, "The number of ports must be between 1 and the maximum allowed.");
  }
  const auto& d = kernel.declarations(header);
  EXPECT_EQ(d.parameters, 1);
  const int n = c.portsDeclared;
  // Type 594 has one inlet stream of four values plus a fraction per port; type 595 has a full
  // stream per port. For 100 ports that is 104 inputs against 400. With no ports, 594 still
  // declares its four inlet values and 595 none.
  EXPECT_EQ(d.inputs, type == 594 ? 4 + n : 4 * n);
  // The mirror image of the inputs: 594 gives a stream per port, 595 a single outlet stream
  // whatever the port count, even for a refused one.
  EXPECT_EQ(d.outputs, type == 594 ? 4 * n : 4);
}

// Two types times five port counts give ten tests, with names such as Type594_ZeroPorts.
INSTANTIATE_TEST_SUITE_P(Headers, HeaderPortCount,
                         ::testing::Combine(::testing::Values(594, 595),
                                            ::testing::ValuesIn(kPortCountCases)),
                         [](const auto& info) {
                           return "Type" + std::to_string(std::get<0>(info.param)) + "_" +
                                  std::get<1>(info.param).name;
                         });

// --- 594, distributing header ------------------------------------------------------------------

std::vector<double> distributorInputs(double flow, double pressure, double enthalpy,
                                      const std::vector<double>& fractions) {
  // Input 1 is fixed at 250 °C, which fits the enthalpy only when that is kH_1MPa_250C at 1000
  // kPa. The port fractions follow the four inlet values, so port k reads input 4 + k.
  std::vector<double> inputs = {250.0, flow, pressure, enthalpy};
  inputs.insert(inputs.end(), fractions.begin(), fractions.end());
  return inputs;
}

int addDistributor(ScriptedKernel& kernel, int ports) {
  const int header = kernel.addUnit(594, {static_cast<double>(ports)});
  // The parentheses in the vector make one zero fraction per port, so the input list is as long as
  // the parameter promises. The start values are 1000 kg/h at 1000 kPa.
  kernel.initialize(header,
                    distributorInputs(1000.0, 1000.0, kH_1MPa_250C, std::vector<double>(ports)));
  return header;
}

TEST(Type594, DeclaresAFractionAndAStreamPerPortAndStartsWithNoFlow) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addDistributor(kernel, 3);
  const auto& d = kernel.declarations(header);
  EXPECT_EQ(d.derivatives, 0);
  EXPECT_EQ(d.iterationMode, 1);
  EXPECT_EQ(d.staticValues, 0);
  EXPECT_EQ(d.inputUnits,
            (std::vector<std::string>{"TE1", "MF1", "PR2", "SE1", "DM1", "DM1", "DM1"}));
  EXPECT_EQ(d.outputUnits, repeated(kStreamUnits, 3));
  // The inlet state is copied to each port, but the flows are 0 even though the inlet is given
  // 1000 kg/h.
  EXPECT_EQ(kernel.outputs(header),
            (std::vector<double>{250.0, 0.0, 1000.0, kH_1MPa_250C, 250.0, 0.0, 1000.0, kH_1MPa_250C,
                                 250.0, 0.0, 1000.0, kH_1MPa_250C}));
}

// The distributing header declares the codes of its inlet first, then per port the code of its
// fraction input together with the codes of its four outputs.
TEST(Type594, DeclaresTheFractionOfEachPortTogetherWithItsOutputs) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addDistributor(kernel, 2);
  // The whole log is compared, counts included: 4 + 2 = 6 inputs and 4 * 2 = 8 outputs. Input 6
  // standing after output 4 is what shows the port-by-port order.
  const std::vector<std::string> expected = {"type version 17",
                                             "parameters 1",
                                             "inputs 6",
                                             "derivatives 0",
                                             "outputs 8",
                                             "iteration mode 1",
                                             "static stored values 0",
                                             "dynamic stored values 0",
                                             "input 1 TE1",
                                             "input 2 MF1",
                                             "input 3 PR2",
                                             "input 4 SE1",
                                             "input 5 DM1",
                                             "output 1 TE1",
                                             "output 2 MF1",
                                             "output 3 PR2",
                                             "output 4 SE1",
                                             "input 6 DM1",
                                             "output 5 TE1",
                                             "output 6 MF1",
                                             "output 7 PR2",
                                             "output 8 SE1"};
  EXPECT_EQ(kernel.declarationOrder(header), expected);
}

struct FractionCase {
  const char* name;
  // One fraction per port; the length of this list sets the port count of the test.
  std::vector<double> requested;
  // Expected part of the inlet flow at each port, as long as requested and adding up to 1.
  std::vector<double> shares;
};
void PrintTo(const FractionCase& c, std::ostream* os) {
  *os << c.name;
}

// Ports are served in order, each getting at most what the earlier ones left, and the last gets
// the remainder whatever it asks for. With 0.7, 0.6, 0.5 the first takes 0.7, the second is cut to
// 0.3 and nothing remains for the third. With 0.2 three times the last gets 1 - 0.4 = 0.6. A
// negative or NaN request counts as 0, so its share stays available to later ports.
const FractionCase kFractionCases[] = {
    {"SinglePortTakesEverything", {0.3}, {1.0}},
    {"PortLimitedToWhatIsLeft", {0.7, 0.6, 0.5}, {0.7, 0.3, 0.0}},
    {"LastPortTakesTheRest", {0.2, 0.2, 0.2}, {0.2, 0.2, 0.6}},
    {"NegativeFractionSendsNothing", {-0.5, 0.4, 0.9}, {0.0, 0.4, 0.6}},
    {"FirstPortAboveOne", {1.5, 0.2, 0.3}, {1.0, 0.0, 0.0}},
    {"NotANumberSendsNothing",
     {std::numeric_limits<double>::quiet_NaN(), 0.5, 0.0},
     {0.0, 0.5, 0.5}},
};

class Type594Fractions : public ::testing::TestWithParam<FractionCase> {};

TEST_P(Type594Fractions, AreLimitedAndAddUpToOne) {
  const FractionCase& c = GetParam();
  const int ports = static_cast<int>(c.requested.size());
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addDistributor(kernel, ports);
  kernel.compute(header, distributorInputs(1000.0, 1000.0, kH_1MPa_250C, c.requested));
  // Stops here on an error, since the outputs would then say nothing about the fractions.
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(header);
  double total = 0.0;
  for (int port = 1; port <= ports; ++port) {
    // Ports count from 1 and the flow is the second slot of each stream: outputs 2, 6, 10. The
    // shares vector counts from 0, hence port - 1 below.
    const double flow = kernel.output(header, 4 * port - 2);
    EXPECT_NEAR(flow, 1000.0 * c.shares[port - 1], kTolFlow_kgh) << "port " << port;
    total += flow;
  }
  // The sum is held to the same tolerance as a single port, so small errors of equal sign at
  // several ports cannot add up unnoticed.
  EXPECT_NEAR(total, 1000.0, kTolFlow_kgh) << "mass is conserved";
}

INSTANTIATE_TEST_SUITE_P(Type594, Type594Fractions, ::testing::ValuesIn(kFractionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Type594, EveryOneOfAHundredPortsCarriesTheInletState) {
  // 1 MPa and h(1 MPa, 250 °C): the pressure is scaled once, so each port shows 1000 kPa and
  // 250 °C (a second division would evaluate the state at 1 kPa).
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  // The largest count the header accepts, so the last stream ends at output 400.
  const int header = addDistributor(kernel, 100);
  kernel.compute(header,
                 distributorInputs(5000.0, 1000.0, kH_1MPa_250C, std::vector<double>(100, 0.01)));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(header);
  double total = 0.0;
  for (int port = 1; port <= 100; ++port) {
    const std::string at = "port " + std::to_string(port);
    expectClose(kernel.output(header, 4 * port - 3), 250.0, at);
    expectClose(kernel.output(header, 4 * port - 1), 1000.0, at);
    expectClose(kernel.output(header, 4 * port), kH_1MPa_250C, at);
    total += kernel.output(header, 4 * port - 2);
  }
  // Port 1 gets 5000 * 0.01 = 50 kg/h. The sum below also covers the last port, which takes the
  // remainder and with it the rounding left by the 99 ports before it.
  EXPECT_NEAR(kernel.output(header, 2), 50.0, kTolFlow_kgh);
  EXPECT_NEAR(total, 5000.0, kTolFlow_kgh);
}

// The outlet temperature is the property service's T(p, h), not input 1: here input 1 says 100 °C
// for steam at 250 °C.
TEST(Type594, OutletTemperatureComesFromPressureAndEnthalpyNotInput1) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addDistributor(kernel, 2);
  std::vector<double> inputs = distributorInputs(1000.0, 1000.0, kH_1MPa_250C, {0.5, 0.5});
  // Overwrites the helper's 250 °C, which equals the expected outlet temperature and would hide a
  // header that merely copied input 1.
  inputs[0] = 100.0;
  kernel.compute(header, inputs);
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(header);
  expectClose(kernel.output(header, 1), 250.0, "port 1 temperature");
  expectClose(kernel.output(header, 5), 250.0, "port 2 temperature");
}

// Two distributing headers with different port counts, called in turn: each keeps its own count
// (the kernel asks for a re-read whenever the other unit was called last).
// The inlet pressure is in kPa: at 1.2 MPa every port carries T(1.2 MPa, 2900 kJ/kg).
TEST(Type594, EveryPortCarriesTheInletStateAt1200kPa) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addDistributor(kernel, 2);
  // Input 1 still says 250 °C here while the expected outlet is about 234.5 °C, so a copied
  // temperature would fail in this test too.
  kernel.compute(header, distributorInputs(1000.0, 1200.0, 2900.0, {0.4, 0.6}));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(header);
  for (int port = 1; port <= 2; ++port) {
    expectClose(kernel.output(header, 4 * port - 3), kT_1200kPa_2900, "outlet temperature");
    expectClose(kernel.output(header, 4 * port - 1), 1200.0, "outlet pressure");
  }
}

TEST(Type594, TwoUnitsKeepTheirOwnPortCounts) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int two = addDistributor(kernel, 2);
  const int three = addDistributor(kernel, 3);
  // Each compute call follows a call to the other unit. A mixed-up count would show at port 2: the
  // two-port header treated as having three would send 300 kg/h there instead of the remaining
  // 700, and the three-port header treated as having two would send 480 instead of 120.
  for (int round = 0; round < 2; ++round) {
    kernel.compute(two, distributorInputs(1000.0, 1000.0, kH_1MPa_250C, {0.3, 0.3}));
    kernel.compute(three, distributorInputs(600.0, 1000.0, kH_1MPa_250C, {0.2, 0.2, 0.2}));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(two);
    EXPECT_NEAR(kernel.output(two, 2), 300.0, kTolFlow_kgh);
    EXPECT_NEAR(kernel.output(two, 6), 700.0, kTolFlow_kgh) << "the last of two ports";
    EXPECT_NEAR(kernel.output(three, 6), 120.0, kTolFlow_kgh);
    EXPECT_NEAR(kernel.output(three, 10), 360.0, kTolFlow_kgh) << "the last of three ports";
  }
}

TEST(Type594, BadInletValuesAreReportedAndNoOutputChanges) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addDistributor(kernel, 2);
  // A copy of the start outputs, so the comparison after the failed call is against the old
  // values.
  const auto before = kernel.outputs(header);
  kernel.compute(header, distributorInputs(-1.0, 0.0, 0.0, {0.5, 0.5}));
  EXPECT_EQ(kernel.outputs(header), before);
  // The index is the input number. One call reports all three faults, in input order, so a failed
  // check does not end the checking. Pressure and enthalpy are refused at exactly 0, whereas a
  // flow has to be negative.
  const vornax::testing::IndexedTexts expected = {
      {2, "The inlet flow rate of the steam is negative."},
      {3, "The inlet pressure of the steam must be greater than 0."},
      {4, "The inlet steam enthalpy must be greater than 0."}};
  expectFatalReports(kernel, header, Report::Kind::BadInput, expected);
}

// --- 595, collecting header --------------------------------------------------------------------

struct Inlet {
  // No temperature: collectorInputs supplies a fixed one.
  double flow, pressure, enthalpy;
};

std::vector<double> collectorInputs(const std::vector<Inlet>& inlets) {
  std::vector<double> inputs;
  for (const Inlet& inlet : inlets) {
    // Each port is given 300 °C whatever its pressure and enthalpy. That differs from the outlet
    // temperatures expected after a compute call, so a copied input cannot pass for a calculated
    // value.
    inputs.insert(inputs.end(), {300.0, inlet.flow, inlet.pressure, inlet.enthalpy});
  }
  return inputs;
}

int addCollector(ScriptedKernel& kernel, const std::vector<Inlet>& inlets) {
  // The port count is taken from the list itself, so the parameter and the number of inputs agree.
  const int header = kernel.addUnit(595, {static_cast<double>(inlets.size())});
  kernel.initialize(header, collectorInputs(inlets));
  return header;
}

TEST(Type595, DeclaresAStreamPerPortAndStartsAtThePort1State) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addCollector(kernel, {{10.0, 1200.0, 2900.0}, {20.0, 800.0, 2800.0}});
  const auto& d = kernel.declarations(header);
  EXPECT_EQ(d.inputUnits, repeated(kStreamUnits, 2));
  EXPECT_EQ(d.outputUnits, kStreamUnits);
  // At the start port 1 is shown as given, with its 300 °C not yet recalculated. The pressure is
  // port 1's 1200 kPa and not the lower 800, and the flow is 0 although the ports carry 10 and 20
  // kg/h.
  EXPECT_EQ(kernel.outputs(header), (std::vector<double>{300.0, 0.0, 1200.0, 2900.0}));
}

// The collecting header declares the four inputs of each port in turn, then its outputs.
TEST(Type595, DeclaresPortByPortThenTheOutlet) {
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addCollector(kernel, {{10.0, 1200.0, 2900.0}, {20.0, 800.0, 2800.0}});
  const std::vector<std::string>& order = kernel.declarationOrder(header);
  // Two ports of four inputs plus four outputs make the last 12 entries; the counts logged before
  // them are left out.
  const std::vector<std::string> codes(order.end() - 12, order.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"input 1 TE1", "input 2 MF1", "input 3 PR2",
                                             "input 4 SE1", "input 5 TE1", "input 6 MF1",
                                             "input 7 PR2", "input 8 SE1", "output 1 TE1",
                                             "output 2 MF1", "output 3 PR2", "output 4 SE1"}));
}

TEST(Type595, MixesAtTheLowestFlowingPressure) {
  // Port 3 has the lowest pressure but no flow, so the outlet is at port 2's 1 MPa with
  // h = (1000 * 2900 + 3000 * 2800) / 4000 = 2825 kJ/kg.
  const std::vector<Inlet> inlets = {
      {1000.0, 1200.0, 2900.0}, {3000.0, 1000.0, 2800.0}, {0.0, 500.0, 2700.0}};
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addCollector(kernel, inlets);
  kernel.compute(header, collectorInputs(inlets));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(header);
  expectClose(kernel.output(header, 1), kT_1MPa_2825, "outlet temperature");
  // An exact comparison works because these whole-number flows add up without rounding in a
  // double.
  EXPECT_EQ(kernel.output(header, 2), 4000.0);
  expectClose(kernel.output(header, 3), 1000.0, "outlet pressure");
  // Outlet enthalpy times outlet flow: 2825 * 4000 = 11,300,000 kJ/h, the same as the two flowing
  // ports bring in.
  expectClose(kernel.output(header, 4) * kernel.output(header, 2),
              1000.0 * 2900.0 + 3000.0 * 2800.0, "enthalpy flow is conserved");
}

// Two collecting headers with different port counts, called in turn: each mixes its own ports.
// A one-port header is a pipe: it starts at the port's state and passes it, here at 1.2 MPa.
TEST(Type595, AOnePortHeaderPassesItsInlet) {
  const std::vector<Inlet> inlets = {{2000.0, 1200.0, 2900.0}};
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addCollector(kernel, inlets);
  EXPECT_EQ(kernel.outputs(header), (std::vector<double>{300.0, 0.0, 1200.0, 2900.0}));
  kernel.compute(header, collectorInputs(inlets));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(header);
  // The calculated temperature, about 234.5 °C, replaces the 300 °C shown at the start: it follows
  // from pressure and enthalpy even with nothing to mix.
  expectClose(kernel.output(header, 1), kT_1200kPa_2900, "outlet temperature");
  EXPECT_EQ(kernel.output(header, 2), 2000.0);
  expectClose(kernel.output(header, 3), 1200.0, "outlet pressure");
  expectClose(kernel.output(header, 4), 2900.0, "outlet enthalpy");
}

TEST(Type595, TwoUnitsKeepTheirOwnPortCounts) {
  const std::vector<Inlet> two = {{1000.0, 1200.0, 2900.0}, {3000.0, 1000.0, 2800.0}};
  // The third port adds steam that already has the mixed state of the other two, so both headers
  // end at the same temperature. Only the total flow, 4000 against 8000 kg/h, tells the port
  // counts apart.
  const std::vector<Inlet> three = {
      {1000.0, 1200.0, 2900.0}, {3000.0, 1000.0, 2800.0}, {4000.0, 1000.0, 2825.0}};
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int first = addCollector(kernel, two);
  const int second = addCollector(kernel, three);
  for (int round = 0; round < 2; ++round) {
    kernel.compute(first, collectorInputs(two));
    kernel.compute(second, collectorInputs(three));
    ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(first);
    EXPECT_EQ(kernel.output(first, 2), 4000.0);
    EXPECT_EQ(kernel.output(second, 2), 8000.0);
    // h = (1000·2900 + 3000·2800 + 4000·2825)/8000 = 2825 kJ/kg at 1 MPa for both.
    expectClose(kernel.output(first, 1), kT_1MPa_2825, "first outlet temperature");
    expectClose(kernel.output(second, 1), kT_1MPa_2825, "second outlet temperature");
  }
}

TEST(Type595, WithNoFlowTheOutletShowsPort1) {
  // With a total flow of 0 a flow-weighted mean would be 0/0, so port 1 stands in for it. Its 1200
  // kPa is expected although port 2 is lower, and the temperature is still worked out from
  // pressure and enthalpy.
  const std::vector<Inlet> inlets = {{0.0, 1200.0, 2900.0}, {0.0, 500.0, 2800.0}};
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addCollector(kernel, inlets);
  kernel.compute(header, collectorInputs(inlets));
  ASSERT_FALSE(kernel.errorFound()) << kernel.firstText(header);
  expectClose(kernel.output(header, 1), kT_1200kPa_2900, "outlet temperature");
  EXPECT_EQ(kernel.output(header, 2), 0.0);
  expectClose(kernel.output(header, 3), 1200.0, "outlet pressure");
  expectClose(kernel.output(header, 4), 2900.0, "outlet enthalpy");
}

TEST(Type595, ChecksRunPortByPortAgainstEachPortsInputs) {
  // Valid values for the start only, so that the reports below stem from the compute call.
  const std::vector<Inlet> good = {
      {1.0, 1000.0, 2800.0}, {1.0, 1000.0, 2800.0}, {1.0, 1000.0, 2800.0}};
  ScriptedKernel kernel(VORNAX_COMPONENT_LIBRARY);
  const int header = addCollector(kernel, good);
  const auto before = kernel.outputs(header);
  // Each port breaks something different: port 1 its pressure, port 2 both flow and pressure, port
  // 3 its enthalpy.
  kernel.compute(header,
                 collectorInputs({{1.0, 0.0, 2800.0}, {-1.0, -5.0, 2800.0}, {1.0, 1000.0, 0.0}}));
  EXPECT_EQ(kernel.outputs(header), before);
  // The index is 4 * (port - 1) plus the slot in the stream, so the enthalpy of port 3 is 4 * 2 +
  // 4 = 12. A fault at port 1 does not keep the later ports from being checked, and the reports
  // come in port order.
  const vornax::testing::IndexedTexts expected = {
      {3, "The inlet pressure of the steam must be greater than 0."},
      {6, "The inlet flow rate of the steam is negative."},
      {7, "The inlet pressure of the steam must be greater than 0."},
      {12, "The inlet steam enthalpy must be greater than 0."}};
  expectFatalReports(kernel, header, Report::Kind::BadInput, expected);
}

}  // namespace
