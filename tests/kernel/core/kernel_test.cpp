// The kernel core seen from a component: call kinds, per-unit storage, the re-read answer, the
// report log, and kernel errors for every misuse (indices outside the declaration, negative
// counts, calls outside any unit's call) instead of crashes.
#include "kernel/kernel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "framework/kernel_api.h"

namespace vornax {
namespace {

// A probe component: what it does is chosen by the test through this variable.
std::function<void()> gProbe;
// The kernel takes a plain function as an entry point, which can carry no state, so the probe
// reaches the test's lambda through the global. With gProbe unset the call does nothing.
void probeEntry() {
  if (gProbe) gProbe();
}
// Same body as probeEntry but a distinct function, so a test can give a second unit its own entry
// point and still observe both through one gProbe.
void otherEntry() {
  if (gProbe) gProbe();
}

// GoogleTest builds a new fixture for each test, so each starts with an empty kernel and its first
// unit gets number 1, which the expected values rely on.
class KernelCore : public ::testing::Test {
 protected:
  // The lambdas in gProbe mostly capture locals of the test body by reference. Those are gone when
  // the test ends, while the global lives on, so it must be emptied here.
  void TearDown() override { gProbe = nullptr; }
  // Tests hold the returned reference while they add further units, so addUnit must leave existing
  // units where they are.
  Unit& addProbe(std::vector<double> parameters = {}) {
    return kernel.addUnit(9001, &probeEntry, std::move(parameters), "probe");
  }
  // Makes the three declarations from inside a FirstCall, as they are refused outside a unit's
  // call. The lambda refers to this function's parameters, so gProbe must be replaced before the
  // next kernel.call once declare has returned.
  void declare(Unit& unit, int inputs, int outputs, int statics) {
    gProbe = [&] {
      SETNUMBEROFINPUTS(&inputs);
      SETNUMBEROFOUTPUTS(&outputs);
      const int dynamic = 0;
      SETNUMBERSTOREDVARIABLES(&statics, &dynamic);
    };
    kernel.call(unit, CallKind::FirstCall);
  }
  Kernel kernel;
};

TEST_F(KernelCore, CallKindsAreAnsweredOneAtATime) {
  Unit& unit = addProbe();
  // One row per call, its columns in the order of the five queries below; a braced list is
  // evaluated left to right.
  std::vector<std::array<int, 5>> seen;
  gProbe = [&] {
    seen.push_back({GETISVERSIONSIGNINGTIME(), GETISFIRSTCALLOFSIMULATION(), GETISSTARTTIME(),
                    GETISENDOFTIMESTEP(), GETISLASTCALLOFSIMULATION()});
  };
  for (CallKind kind : {CallKind::VersionSigning, CallKind::FirstCall, CallKind::StartTime,
                        CallKind::Iteration, CallKind::EndOfStep, CallKind::LastCall}) {
    kernel.call(unit, kind);
  }
  // Asserted, not expected, because the rows below are indexed without a further check.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], (std::array<int, 5>{1, 0, 0, 0, 0}));
  EXPECT_EQ(seen[1], (std::array<int, 5>{0, 1, 0, 0, 0}));
  EXPECT_EQ(seen[2], (std::array<int, 5>{0, 0, 1, 0, 0}));
  // An iteration has no query of its own among the five: a component recognises it by all of them
  // answering 0.
  EXPECT_EQ(seen[3], (std::array<int, 5>{0, 0, 0, 0, 0}));
  EXPECT_EQ(seen[4], (std::array<int, 5>{0, 0, 0, 1, 0}));
  EXPECT_EQ(seen[5], (std::array<int, 5>{0, 0, 0, 0, 1}));
}

TEST_F(KernelCore, IdentityTimeAndToleranceOfTheCurrentCall) {
  Unit& first = addProbe();
  Unit& second = kernel.addUnit(9002, &otherEntry, {}, "other");
  kernel.time = 7.5;
  kernel.timeStep = 0.25;
  // Negative on purpose: the tolerance must reach the component with its sign intact.
  kernel.tolerance = -0.01;
  std::vector<std::tuple<int, int, double, double, double>> seen;
  gProbe = [&] {
    seen.emplace_back(GETCURRENTUNIT(), GETCURRENTTYPE(), GETSIMULATIONTIME(),
                      GETSIMULATIONTIMESTEP(), GETCONVERGENCETOLERANCE());
  };
  kernel.call(first, CallKind::Iteration);
  kernel.call(second, CallKind::Iteration);
  // Units are numbered from 1 in the order they were added, while the type is the number given to
  // addUnit.
  EXPECT_EQ(seen[0], std::make_tuple(1, 9001, 7.5, 0.25, -0.01));
  EXPECT_EQ(seen[1], std::make_tuple(2, 9002, 7.5, 0.25, -0.01));
}

// Two units share one entry point here, so anything that leaked between them would have to come
// from storage not kept per unit.
TEST_F(KernelCore, StorageStartsAtZeroAndPersistsPerUnit) {
  Unit& a = addProbe({1.5, 2.5});
  Unit& b = addProbe({9.0});
  declare(a, 2, 3, 1);
  declare(b, 1, 1, 1);
  EXPECT_EQ(a.outputs, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(a.statics, (std::vector<double>{0}));
  // Stands in for values arriving from connected units; the two entries match the two declared
  // inputs.
  a.inputs = {4.0, 5.0};
  double read = 0;
  // Indices in the call interface start at 1 and are passed by address, so index 2 means parameter
  // 2.5 and input 5.0, giving 7.5, and the output lands in outputs[1].
  gProbe = [&] {
    const int one = 1, two = 2;
    read = GETPARAMETERVALUE(&two) + GETINPUTVALUE(&two);
    const double x = 42.0;
    SETOUTPUTVALUE(&two, &x);
    SETSTATICARRAYVALUE(&one, &x);
  };
  kernel.call(a, CallKind::Iteration);
  EXPECT_DOUBLE_EQ(read, 2.5 + 5.0);
  EXPECT_DOUBLE_EQ(a.outputs[1], 42.0);
  EXPECT_DOUBLE_EQ(a.statics[0], 42.0);
  // Only unit a was called with the writing probe, so b must still hold its initial zero.
  EXPECT_DOUBLE_EQ(b.statics[0], 0.0);
  // A later call of another kind reads back what the iteration stored: 42 + 42 = 84. It would give
  // less if either array were reset between calls.
  gProbe = [&] {
    const int two = 2, one = 1;
    read = GETOUTPUTVALUE(&two) + GETSTATICARRAYVALUE(&one);
  };
  kernel.call(a, CallKind::EndOfStep);
  EXPECT_DOUBLE_EQ(read, 84.0);
  EXPECT_FALSE(kernel.errorFound());
}

TEST_F(KernelCore, RereadIsTrueWhenTheEntryPointLastServedAnotherUnit) {
  Unit& a = addProbe();
  Unit& b = addProbe();
  std::vector<int> answers;
  gProbe = [&] { answers.push_back(GETISREREADPARAMETERS()); };
  kernel.call(a, CallKind::StartTime);  // first use of the entry point: true
  kernel.call(a, CallKind::Iteration);  // same unit: false
  kernel.call(b, CallKind::Iteration);  // other unit: true
  kernel.call(b, CallKind::Iteration);  // false
  kernel.call(a, CallKind::EndOfStep);  // true (any kind of call counts)
  kernel.call(a, CallKind::Iteration);  // false
  EXPECT_EQ(answers, (std::vector<int>{1, 0, 1, 0, 1, 0}));
}

TEST_F(KernelCore, ReportsKeepTheirTextsAndSetTheErrorFlagAsSeverityDemands) {
  Unit& unit = addProbe();
  kernel.time = 3.0;
  // 15 characters of text and 785 blanks make an 800-character field, like a fixed-length string
  // padded with blanks. The double blank inside checks that only the end is trimmed.
  const std::string field = std::string("Counted  twice.") + std::string(785, ' ');
  gProbe = [&] {
    const int n = -1, unitNumber = 1, type = 9001;
    // The two trailing numbers are the lengths of the text and the severity, in that order. They
    // must match the literals exactly: 14 for the notice and 6 for NOTICE.
    MESSAGES(&n, "Just a notice.", "NOTICE", &unitNumber, &type, 14, 6);
    MESSAGES(&n, field.data(), "WARNING", &unitNumber, &type, field.size(), 7);
    MESSAGES(&n, "Warned.", "Warning", &unitNumber, &type, 7, 7);
  };
  kernel.call(unit, CallKind::Iteration);
  // Notices and warnings, in either spelling of the severity, leave the flag down; only the fatal
  // message below raises it.
  EXPECT_FALSE(kernel.errorFound());
  gProbe = [&] {
    const int n = -1, unitNumber = 1, type = 9001;
    MESSAGES(&n, "It broke.", "FATAL", &unitNumber, &type, 9, 5);
  };
  kernel.call(unit, CallKind::Iteration);
  EXPECT_TRUE(kernel.errorFound());
  // Three reports from the first call and one from the second: notices are logged too, and the
  // order of arrival is kept, so index 1 is the padded warning.
  ASSERT_EQ(kernel.reports().size(), 4u);
  const Report& warning = kernel.reports()[1];
  EXPECT_EQ(warning.text, "Counted  twice.");  // trailing blanks trimmed, inner ones kept
  EXPECT_EQ(warning.severity, "WARNING");
  EXPECT_EQ(warning.unit, 1);
  EXPECT_EQ(warning.type, 9001);
  EXPECT_EQ(warning.index, -1);
  EXPECT_DOUBLE_EQ(warning.time, 3.0);

  // Lowers the flag so that the check below proves the bad input raised it by itself. The log is
  // kept, which is why the new report is looked up with back().
  kernel.clearError();
  gProbe = [&] {
    const int index = 4;
    // Here the severity comes before the text, the reverse of MESSAGES, and the lengths follow
    // suit: 5, then 17.
    FOUNDBADINPUT(&index, "Fatal", "The input is bad.", 5, 17);
  };
  kernel.call(unit, CallKind::Iteration);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(kernel.reports().back().kind, Report::Kind::BadInput);
  EXPECT_EQ(kernel.reports().back().index, 4);
}

// One row of the misuse table: a body to run inside a unit's call and a fragment that the
// resulting error text must contain.
struct Misuse {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters and
  // digits.
  const char* name;
  std::function<void()> call;
  const char* expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the name in place of
// the raw bytes of the struct.
void PrintTo(const Misuse& misuse, std::ostream* os) {
  *os << misuse.name;
}

class KernelMisuse : public KernelCore, public ::testing::WithParamInterface<Misuse> {};

TEST_P(KernelMisuse, IsAKernelErrorNamingTheUnit) {
  Unit& unit = addProbe({1.0});
  // The table depends on these counts: 1 parameter, 2 inputs, 9 outputs and 2 static values.
  // Change one and the indices and texts of its rows must change too.
  declare(unit, 2, 9, 2);
  // The misuse runs in an iteration, after a valid declaration, so the error comes from the misuse
  // and not from a unit that declared nothing.
  gProbe = GetParam().call;
  kernel.call(unit, CallKind::Iteration);
  EXPECT_TRUE(kernel.errorFound());
  // Calling back() on an empty log would be undefined, so the test stops here if nothing was
  // reported.
  ASSERT_FALSE(kernel.reports().empty());
  const Report& r = kernel.reports().back();
  EXPECT_EQ(r.kind, Report::Kind::KernelError);
  EXPECT_NE(r.text.find("unit 1 'probe' (type 9001)"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find(GetParam().expected), std::string::npos) << r.text;
}

// The rows are built before any fixture exists, so their lambdas capture nothing and find the
// kernel only through the call in progress.
INSTANTIATE_TEST_SUITE_P(
    Indices, KernelMisuse,
    ::testing::Values(Misuse{"Input0",
                             [] {
                               // Zero is the nearest index below the range, since counting starts
                               // at 1.
                               const int i = 0;
                               GETINPUTVALUE(&i);
                             },
                             "input 0 does not exist"},
                      Misuse{"Input3of2",
                             [] {
                               const int i = 3;
                               GETINPUTVALUE(&i);
                             },
                             "input 3 does not exist; the unit has 2"},
                      Misuse{"Output10of9",
                             [] {
                               const int i = 10;
                               const double x = 1;
                               SETOUTPUTVALUE(&i, &x);
                             },
                             "output 10 does not exist; the unit has 9"},
                      Misuse{"ReadOutput10of9",
                             [] {
                               // Reading an output is checked against the declared count just as
                               // writing one is.
                               const int i = 10;
                               GETOUTPUTVALUE(&i);
                             },
                             "output 10"},
                      Misuse{"Static3of2",
                             [] {
                               const int i = 3;
                               GETSTATICARRAYVALUE(&i);
                             },
                             "static stored value 3 does not exist"},
                      Misuse{"Parameter2of1",
                             [] {
                               const int i = 2;
                               GETPARAMETERVALUE(&i);
                             },
                             "parameter 2 does not exist"},
                      Misuse{"NegativeInputs",
                             [] {
                               const int n = -3;
                               SETNUMBEROFINPUTS(&n);
                             },
                             "declared -3 inputs"},
                      Misuse{"HugeOutputs",
                             [] {
                               // 1 << 30 is 1073741824, positive but above the upper limit. The
                               // expected text stops before that limit, so the limit may change
                               // without breaking this row.
                               const int n = 1 << 30;
                               SETNUMBEROFOUTPUTS(&n);
                             },
                             "outputs; a count must be between 0"},
                      Misuse{"InputUnitOutside",
                             [] {
                               const int i = 5;
                               SETINPUTUNITS(&i, "TE1", 3);
                             },
                             "input 5 does not exist"},
                      Misuse{"SteamUnitSystem",
                             [] {
                               double v[7] = {};
                               const int f = 23;
                               int s = 0;
                               STEAM_PROPERTIES("EN", v, &f, &s, 2);
                             },
                             "unit system 'EN'"},
                      Misuse{"NoDataFile",
                             [] {
                               // This fixture assigns no data file, so the lookup of logical unit
                               // 12 fails before any interpolation.
                               const int lu = 12, nind = 1, nx = 2, ny = 1;
                               double x = 0, y = 0;
                               INTERPOLATEDATA(&lu, &nind, &nx, &ny, &x, &y);
                             },
                             "no performance-data file is listed for logical unit 12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KernelCore, ANegativeCountDeclaresNothing) {
  Unit& unit = addProbe();
  declare(unit, -4, -1, -2);
  EXPECT_TRUE(unit.inputs.empty());
  EXPECT_TRUE(unit.outputs.empty());
  EXPECT_TRUE(unit.statics.empty());
  // The recorded count is -1, not the -4 asked for, so the rejected number was not stored.
  EXPECT_EQ(unit.declared.inputs, -1);
}

// Uses TEST without the fixture, so no kernel is serving a call. Reads must answer 0 and the write
// must do nothing, yet the error query answers 1 so that a component does not carry on with those
// zeros.
TEST(KernelOutsideACall, OperationsAnswerSafely) {
  const int one = 1;
  const double x = 2.0;
  EXPECT_EQ(GETINPUTVALUE(&one), 0.0);
  SETOUTPUTVALUE(&one, &x);
  EXPECT_EQ(GETISSTARTTIME(), 0);
  EXPECT_EQ(GETCURRENTUNIT(), 0);
  EXPECT_EQ(ERRORFOUND(), 1);  // nothing can be computed without a kernel
}

TEST_F(KernelCore, InjectedServiceFailureIsAKernelErrorAndLeavesTheVectorAlone) {
  Unit& unit = addProbe();
  kernel.failService(Service::Steam);
  // Distinct values, so that any overwritten slot would show; the checks look at the first and the
  // last.
  double v[7] = {1, 2, 3, 4, 5, 6, 7};
  gProbe = [&] {
    const int flag = 23;
    int status = 0;
    STEAM_PROPERTIES("SI", v, &flag, &status, 2);
  };
  kernel.call(unit, CallKind::Iteration);
  EXPECT_TRUE(kernel.errorFound());
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[6], 7);
  // The call is counted although it was made to fail.
  EXPECT_EQ(kernel.serviceCalls(Service::Steam), 1);
}

}  // namespace
}  // namespace vornax
