// Tests of performance-data files: multilinear interpolation in 1 to 6 variables against functions
// it must reproduce exactly and against hand-worked values, the edge hold outside a variable's
// range, constant single-value variables, the messages for malformed files, and the registry that
// maps logical units to files read once.
#include "kernel/data/performance_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Counts heap allocations, to show that interpolation makes none. The replacements pair malloc
// with free; kept out of line so the compiler does not see a new/free pair at each inlined call.
namespace {
// Both counters have constant initial values, so they are ready before any dynamic initialisation
// runs. That matters because operator new below may already be called while other static objects
// are being built.
std::atomic<long> allocations{0};
// Holds the size of the biggest single request since the last reset, not a running total. A test
// sets it to 0 just before the code it wants to measure.
std::atomic<std::size_t> largestAllocation{0};
}  // namespace

// Replaces the global allocation function for the whole test program, so allocations by the
// library, the standard containers and the test framework are counted too. A test must therefore
// compare counts taken immediately around the calls it measures.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  // Raises the maximum without a lock. When the exchange fails, it reloads `seen` with the current
  // maximum, so the loop ends either by storing `size` or by finding that another thread has
  // stored something at least as large.
  for (std::size_t seen = largestAllocation; size > seen;) {
    if (largestAllocation.compare_exchange_weak(seen, size)) break;
  }
  // malloc(0) may return null, which would look like exhausted memory here, while operator new
  // must return a non-null pointer even for size 0. Asking for one byte keeps the two cases apart.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwards to the scalar form, so an array allocation is counted once and its size reaches the
// maximum as well.
[[gnu::noinline]] void* operator new[](std::size_t size) {
  return operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
  std::free(p);
}
// The sized forms ignore the size, since free needs just the pointer. They are defined so that
// whichever form the compiler picks, memory from malloc goes back through free.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace vornax::data {
namespace {

// Used below as kTolExact_rel * (1 + |expected|): a relative bound for large values that turns
// into an absolute one near zero, where a purely relative bound would reject ordinary rounding.
constexpr double kTolExact_rel = 1e-12;

// Writes a table in the file format, with the dependent values of `f` at every grid point
// (variable 1 varying fastest).
template <class F>
std::string tableText(const std::vector<std::vector<double>>& grid, int dependents, F f) {
  std::ostringstream out;
  // Seventeen significant digits are enough for any double to be read back unchanged. With fewer,
  // the bit-for-bit comparison in ExactAtGridPoints would fail.
  out.precision(17);
  out << "# generated\nvariables " << grid.size() << "\ndependents " << dependents << "\n";
  std::size_t points = 1;
  for (std::size_t k = 0; k < grid.size(); ++k) {
    out << "x" << k + 1 << ":";
    for (double v : grid[k]) out << " " << v;
    out << "\n";
    points *= grid[k].size();
  }
  // `y` gets its size here and `f` fills it in place; `multilinear` takes the number of dependent
  // values from that size.
  std::vector<double> x(grid.size()), y(static_cast<std::size_t>(dependents));
  for (std::size_t row = 0; row < points; ++row) {
    // Splits the row number into one index per variable, like digits with a different base for
    // each place. With grid sizes 3 and 2, row 4 gives 4 % 3 = 1 for x1, leaves 4 / 3 = 1, and
    // gives 1 % 2 = 1 for x2.
    std::size_t rest = row;
    for (std::size_t k = 0; k < grid.size(); ++k) {
      x[k] = grid[k][rest % grid[k].size()];
      rest /= grid[k].size();
    }
    f(x, y);
    for (double v : y) out << v << " ";
    out << "\n";
  }
  return out.str();
}

// A function that is linear in each variable separately: multilinear interpolation on any grid
// reproduces it exactly, up to rounding.
void multilinear(const std::vector<double>& x, std::vector<double>& y) {
  // The coefficients depend on both j and k, so swapped variables or swapped dependent values
  // change the result. For one variable with x = 2 and j = 0, the product is 0.3 - 0.14 = 0.16 and
  // the sum is 1.5 * 2 = 3, giving 3.16.
  for (std::size_t j = 0; j < y.size(); ++j) {
    double product = 1.0, sum = 0.5 * static_cast<double>(j);
    for (std::size_t k = 0; k < x.size(); ++k) {
      // Each variable enters the product through a single linear factor. A second factor in the
      // same x[k] would make the function quadratic in it, and interpolation would no longer be
      // exact.
      product *= 0.3 + 0.1 * static_cast<double>(j + k) - 0.07 * x[k];
      sum += (1.5 - static_cast<double>(k)) * x[k];
    }
    y[j] = product + sum;
  }
}

// Unevenly spaced grid values for variable k, n of them.
std::vector<double> unevenGrid(std::size_t k, std::size_t n) {
  std::vector<double> g;
  double v = -2.0 + static_cast<double>(k);
  for (std::size_t i = 0; i < n; ++i) {
    g.push_back(v);
    // The step is at least 0.5, so the values are strictly ascending, as the parser demands. For k
    // = 0 and n = 5 the steps 0.5, 2.5, 4.5 and 1.5 give -2, -1.5, 1, 5.5, 7.
    v += 0.5 + static_cast<double>((i * 7 + k) % 5);
  }
  return g;
}

TEST(Interpolation, ReproducesMultilinearFunctionsInOneToSixVariables) {
  // The fixed seed gives the same sequence of random numbers on each run, so a failure can be
  // repeated.
  std::mt19937 random(42);
  for (std::size_t variables = 1; variables <= 6; ++variables) {
    std::vector<std::vector<double>> grid;
    for (std::size_t k = 0; k < variables; ++k)
      grid.push_back(unevenGrid(k, variables <= 3 ? 5 : 3));
    // Six variables are paired with ten dependent values, the largest counts the format accepts.
    // With three values per variable that makes 3^6 = 729 rows, which stays quick to generate and
    // parse.
    const int dependents = variables == 6 ? 10 : static_cast<int>(variables) + 1;
    const Table table = Table::parse(tableText(grid, dependents, multilinear), "generated");
    ASSERT_EQ(table.independentCount(), static_cast<int>(variables));
    ASSERT_EQ(table.dependentCount(), dependents);

    std::vector<double> x(variables), expected(static_cast<std::size_t>(dependents));
    double y[kMaxDependentValues];
    bool clamped[kMaxIndependentVariables];
    for (int trial = 0; trial < 200; ++trial) {
      for (std::size_t k = 0; k < variables; ++k) {
        // Points are drawn between the first and last grid value of each variable, so no edge is
        // held and the clamped flags checked below must all be false.
        std::uniform_real_distribution<double> inside(grid[k].front(), grid[k].back());
        x[k] = inside(random);
      }
      multilinear(x, expected);
      table.interpolate(x.data(), y, clamped);
      for (int j = 0; j < dependents; ++j) {
        ASSERT_NEAR(y[j], expected[static_cast<std::size_t>(j)],
                    kTolExact_rel * (1 + std::fabs(expected[static_cast<std::size_t>(j)])))
            << variables << " variables, value " << j + 1;
      }
      for (std::size_t k = 0; k < variables; ++k) ASSERT_FALSE(clamped[k]);
    }
  }
}

// At a grid point the file's own value comes back bit for bit, including the last grid value of
// each variable.
TEST(Interpolation, ExactAtGridPoints) {
  // The three variables have 3, 2 and 4 values. Unequal sizes make an index computed with the
  // wrong variable's size land on a different row.
  const std::vector<std::vector<double>> grid = {
      {0.1, 0.7, 2.3}, {-1.0, 3.3}, {5.0, 6.1, 9.9, 12.0}};
  // Neither output is multilinear, so agreement at a grid point has to come from the stored value
  // itself and not from a formula that happens to fit between points.
  auto odd = [](const std::vector<double>& x, std::vector<double>& y) {
    y[0] = std::sin(x[0]) * std::exp(x[1] / 7) + x[2] / 3;
    y[1] = 1.0 / (1 + x[0] * x[0] + x[2]);
  };
  const Table table = Table::parse(tableText(grid, 2, odd), "points");
  std::vector<double> x(3), expected(2);
  double y[2];
  for (double a : grid[0]) {
    for (double b : grid[1]) {
      for (double c : grid[2]) {
        x = {a, b, c};
        odd(x, expected);
        // The file holds the values printed to 17 digits, which read back as the same doubles.
        table.interpolate(x.data(), y, nullptr);
        // Exact comparison is intended. Any leftover weight on a neighbouring point would show
        // here, where a tolerance would hide it.
        EXPECT_EQ(y[0], expected[0]) << a << " " << b << " " << c;
        EXPECT_EQ(y[1], expected[1]) << a << " " << b << " " << c;
      }
    }
  }
}

// Hand-worked values of a function that is not multilinear, so the cell and the weights must be
// the right ones.
TEST(Interpolation, MatchesHandWorkedValues) {
  // 1 variable, y = x²: between 1 and 3, x = 2 is half-way: (1 + 9) / 2 = 5.
  const Table square = Table::parse("variables 1\ndependents 1\nx1: 0 1 3\n0\n1\n9\n", "square");
  double y[1];
  const double x1[] = {2.0};
  square.interpolate(x1, y, nullptr);
  EXPECT_DOUBLE_EQ(y[0], 5.0);

  // 2 variables, corner values f(0,0) = 1, f(2,0) = 3, f(0,10) = 5, f(2,10) = 11. At (0.5, 2.5):
  // along x1 at x2 = 0: 1 + 0.25 * 2 = 1.5; at x2 = 10: 5 + 0.25 * 6 = 6.5; along x2:
  // 1.5 + 0.25 * 5 = 2.75.
  const Table plane =
      Table::parse("variables 2\ndependents 1\nx1: 0 2\nx2: 0 10\n1\n3\n5\n11\n", "p");
  const double x2[] = {0.5, 2.5};
  plane.interpolate(x2, y, nullptr);
  EXPECT_DOUBLE_EQ(y[0], 2.75);
}

// Outside a variable's range its edge value is held, per variable, and reported; exactly at the
// edge nothing is reported.
TEST(Interpolation, HoldsEdgeValuesOutsideTheRange) {
  // The rows follow y1 = x1 + x2 - 1 and y2 = x1 + 100 * x2, so each expected value below is the
  // formula applied to the held inputs. For (25, 1.5), x1 is held at 20, which gives 20.5 and 170.
  const Table table = Table::parse(
      "variables 2\ndependents 2\nx1: 0 10 20\nx2: 1 2\n"
      "0 100\n10 110\n20 120\n1 200\n11 210\n21 220\n",
      "edges");
  struct Case {
    double x1, x2;
    double y1, y2;
    bool clamped1, clamped2;
  };
  // NaN compares false with everything, so a range check has to deal with it deliberately. The
  // last case expects it to act as the lower edge and to be reported: x1 counts as 0, giving 0 and
  // 100.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {-5, 1.5, 0.5, 150, true, false},    {25, 1.5, 20.5, 170, true, false},
      {5, 0.0, 5, 105, false, true},       {5, 7.0, 6, 205, false, true},
      {-1e300, 1e300, 1, 200, true, true}, {20, 2, 21, 220, false, false},
      {0, 1, 0, 100, false, false},        {nan, 1, 0, 100, true, false},
  };
  for (const Case& c : cases) {
    const double x[] = {c.x1, c.x2};
    double y[2];
    bool clamped[2] = {false, false};
    table.interpolate(x, y, clamped);
    EXPECT_DOUBLE_EQ(y[0], c.y1) << c.x1 << ", " << c.x2;
    EXPECT_DOUBLE_EQ(y[1], c.y2) << c.x1 << ", " << c.x2;
    EXPECT_EQ(clamped[0], c.clamped1) << c.x1 << ", " << c.x2;
    EXPECT_EQ(clamped[1], c.clamped2) << c.x1 << ", " << c.x2;
  }
}

// A variable with one value is constant, wherever it sits in the order.
TEST(Interpolation, SingleValueVariableIsConstant) {
  // The single value of x2 adds no rows, leaving 2 * 1 * 2 = 4. At x1 = 0.5 and x3 = 1 both
  // weights are one half, so the result is the mean of 0, 1, 4 and 5, which is 2.5.
  const Table table = Table::parse(
      "variables 3\ndependents 1\nx1: 0 1\nx2 fixed speed: 1500\nx3: 0 2\n0\n1\n4\n5\n", "single");
  for (double speed : {1500.0, 0.0, 1e9, -3.0}) {
    const double x[] = {0.5, speed, 1.0};
    double y[1];
    // Left uninitialised on purpose of the check: interpolate has to write each flag, including
    // the false ones. Speeds far from 1500 must not be reported, because a constant variable has
    // no range to leave.
    bool clamped[3];
    table.interpolate(x, y, clamped);
    EXPECT_DOUBLE_EQ(y[0], 2.5) << speed;
    EXPECT_FALSE(clamped[0] || clamped[1] || clamped[2]) << speed;
  }
  // A table of single values only is a constant.
  const Table constant = Table::parse("variables 1\ndependents 2\nx1: 7\n3 4\n", "constant");
  const double x[] = {-100.0};
  double y[2];
  constant.interpolate(x, y, nullptr);
  EXPECT_EQ(y[0], 3.0);
  EXPECT_EQ(y[1], 4.0);
}

TEST(Interpolation, AllocatesNothing) {
  std::vector<std::vector<double>> grid;
  for (std::size_t k = 0; k < 6; ++k) grid.push_back(unevenGrid(k, 3));
  const Table table = Table::parse(tableText(grid, 10, multilinear), "alloc");
  // Mixes the paths through the lookup: the third value lies below its grid (0 to 7), the last
  // lies above its grid (3 to 6), and the other four lie inside. Holding an edge must not allocate
  // either.
  const double x[] = {0.3, 1.2, -7.0, 2.5, 4.0, 100.0};
  double y[10];
  bool clamped[6];
  // Read after the table and its text exist, since building them does allocate. Nothing but the
  // interpolation calls may come between this line and the comparison.
  const long before = allocations.load();
  for (int i = 0; i < 100; ++i) table.interpolate(x, y, clamped);
  EXPECT_EQ(allocations.load(), before);
}

// The format's comforts: comments at the end of any line, names, upper-case keywords, commas and
// tabs between values, Windows line ends and a byte-order mark.
TEST(Format, AcceptsCommentsNamesAndSpreadsheetText) {
  // Some details are easy to lose in the parser: a comma followed by a tab is one separator, the
  // colon after a keyword is optional, a value may follow the colon without a space, and numbers
  // may carry a leading plus sign or a capital E.
  const std::string text =
      "\xEF\xBB\xBF# Chiller map, catalogue page 12\r\n"
      "\r\n"
      "VARIABLES 2   # steam pressure, load\r\n"
      "Dependents: 2\r\n"
      "x1 steam gauge pressure [kPa]: 50,\t100, 150\r\n"
      "X2 load fraction:0.5 1.0\r\n"
      "# capacity fraction, input fraction\r\n"
      "0.8, 0.9\r\n"
      "0.9 1.0\r\n"
      "1.0\t1.1   # rated\r\n"
      "0.7 0.8\r\n"
      "0.8 0.9\r\n"
      "+9e-1 1E0\r\n";
  const Table table = Table::parse(text, "chiller.dat");
  ASSERT_EQ(table.independentCount(), 2);
  EXPECT_EQ(table.gridValues(0), (std::vector<double>{50, 100, 150}));
  EXPECT_EQ(table.gridValues(1), (std::vector<double>{0.5, 1.0}));
  // This point is the last value of both variables and so belongs to the last row. Reading it
  // correctly requires the rows before it to have been counted properly, with comment and blank
  // lines left out.
  const double x[] = {150, 1.0};
  double y[2];
  table.interpolate(x, y, nullptr);
  EXPECT_EQ(y[0], 0.9);
  EXPECT_EQ(y[1], 1.0);
}

// Messages are compared in full, so a change of wording in the parser has to be made here as well.
TEST(Format, MalformedFilesAreReportedWithLineAndExpectation) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"empty file", "# nothing here\n\n",
       "bad.dat, at the end of the file (line 2): expected 'variables N' with N from 1 to 6 (the "
       "number of independent variables)"},
      {"no header", "x1: 1 2\n",
       "bad.dat, line 1: expected 'variables N' with N from 1 to 6 (the number of independent "
       "variables), found 'x1: 1 2'"},
      {"more than 6 variables", "variables 7\n",
       "bad.dat, line 1: expected 'variables N' with N from 1 to 6 (the number of independent "
       "variables), found 'variables 7'"},
      {"no variables", "variables 0\n",
       "bad.dat, line 1: expected 'variables N' with N from 1 to 6 (the number of independent "
       "variables), found 'variables 0'"},
      {"count not an integer", "variables 2.5\n",
       "bad.dat, line 1: expected 'variables N' with N from 1 to 6 (the number of independent "
       "variables), found 'variables 2.5'"},
      {"more than 10 dependents", "variables 1\n# y\ndependents 11\n",
       "bad.dat, line 3: expected 'dependents N' with N from 1 to 10 (the number of dependent "
       "values per grid point), found 'dependents 11'"},
      {"variables out of order", "variables 2\ndependents 1\nx2: 1 2\n",
       "bad.dat, line 3: expected the values of independent variable 1 as 'x1 [name]: v1 v2 ...', "
       "found 'x2: 1 2'"},
      {"missing colon", "variables 1\ndependents 1\nx1 1 2 3\n",
       "bad.dat, line 3: expected the values of independent variable 1 as 'x1 [name]: v1 v2 ...', "
       "found 'x1 1 2 3'"},
      {"label run into the name", "variables 1\ndependents 1\nx1speed: 1 2\n",
       "bad.dat, line 3: expected the values of independent variable 1 as 'x1 [name]: v1 v2 ...', "
       "found 'x1speed: 1 2'"},
      {"missing variable line", "variables 2\ndependents 1\nx1: 1 2\n",
       "bad.dat, at the end of the file (line 3): expected the values of independent variable 2 "
       "as 'x2 [name]: v1 v2 ...'"},
      {"no grid values", "variables 1\ndependents 1\nx1 speed:   # none yet\n",
       "bad.dat, line 3: expected at least one value of x1, found none"},
      {"grid value not a number", "variables 1\ndependents 1\nx1: 1 2 three\n",
       "bad.dat, line 3: expected a number as x1, found 'three'"},
      {"NaN grid value", "variables 1\ndependents 1\nx1: 1 nan\n",
       "bad.dat, line 3: expected a number as x1, found 'nan'"},
      {"decimal comma", "variables 1\ndependents 1\nx1: 1 2,5 2\n",
       "bad.dat, line 3: the values of x1 must be strictly ascending, found 2 after 5"},
      {"grid not ascending", "variables 2\ndependents 1\nx1: 1 2\nx2: 10 30 20\n",
       "bad.dat, line 4: the values of x2 must be strictly ascending, found 20 after 30"},
      {"repeated grid value", "variables 1\ndependents 1\nx1: 1 1.0\n",
       "bad.dat, line 3: the values of x1 must be strictly ascending, found 1.0 after 1"},
      {"too few values in a row", "variables 2\ndependents 2\nx1: 1 2\nx2: 5 6\n1 2\n3\n",
       "bad.dat, line 6: expected 2 dependent values for row 2 of 4 (x1 = 2, x2 = 5), found 1"},
      {"too many values in a row", "variables 1\ndependents 1\nx1: 1 2\n1\n2 3\n",
       "bad.dat, line 5: expected 1 dependent value for row 2 of 2 (x1 = 2), found 2"},
      {"dependent value not a number", "variables 1\ndependents 2\nx1: 1\n1 1O\n",
       "bad.dat, line 4: expected a number as a dependent value, found '1O'"},
      {"infinite dependent value", "variables 1\ndependents 1\nx1: 1\ninf\n",
       "bad.dat, line 4: expected a number as a dependent value, found 'inf'"},
      {"overflowing grid value", "variables 1\ndependents 1\nx1: 1 1e999\n",
       "bad.dat, line 3: expected a number as x1: '1e999' is too large for a number (the largest "
       "is about 1.8e+308)"},
      {"subnormal dependent value", "variables 1\ndependents 1\nx1: 1\n1e-310\n",
       "bad.dat, line 4: expected a number as a dependent value: '1e-310' is below the smallest "
       "normal number (2.23e-308) and would lose its precision"},
      {"rows missing", "variables 2\ndependents 1\nx1: 1 2\nx2: 5 6 7\n1\n2\n3\n\n# more later\n",
       "bad.dat, at the end of the file (line 9): expected 6 rows of dependent values, one per "
       "grid point, found 3"},
      {"rows left over", "variables 1\ndependents 1\nx1: 1 2\n1\n2\n3\n",
       "bad.dat, line 6: expected the end of the file after 2 rows of dependent values, found '3'"},
  };
  for (const Case& c : cases) {
    try {
      Table::parse(c.text, "bad.dat");
      // Records the failure without leaving the loop, so one case that parses unexpectedly does
      // not keep the remaining cases from running.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const DataFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
  // 50^5 grid points are refused before any row is read.
  std::string huge = "variables 6\ndependents 1\n";
  for (int k = 1; k <= 5; ++k) {
    huge += "x" + std::to_string(k) + ":";
    for (int i = 1; i <= 50; ++i) huge += " " + std::to_string(i);
    huge += "\n";
  }
  EXPECT_THROW(
      {
        try {
          Table::parse(huge, "bad.dat");
        } catch (const DataFileError& e) {
          EXPECT_EQ(std::string(e.what()),
                    "bad.dat, line 7: the grid has more than 10000000 points");
          // Thrown again so that EXPECT_THROW sees it. The inner catch is there to compare the
          // message, and swallowing the exception would make the outer check fail.
          throw;
        }
      },
      DataFileError);
}

// A file that declares a grid of a million points with ten values each, but holds no rows, fails
// at its first missing row without reserving room for the 80 MB its header asks for.
TEST(Format, AGridLargerThanTheFileIsNotAllocated) {
  std::string text = "variables 3\ndependents 10\n";
  for (int k = 1; k <= 3; ++k) {
    text += "x" + std::to_string(k) + ":";
    for (int i = 1; i <= 100; ++i) text += " " + std::to_string(i);
    text += "\n";
  }
  text += "1 2 3 4 5 6 7 8 9 10\n";
  // Reset after the text has been built, so that the growth of the string is not measured.
  largestAllocation = 0;
  try {
    Table::parse(text, "short.dat");
    ADD_FAILURE() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "short.dat, at the end of the file (line 6): expected 1000000 rows of dependent "
              "values, one per grid point, found 1");
  }
  // The limit is 1 MiB for any single request, far below the 1,000,000 * 10 * 8 bytes of the full
  // table but roomy enough for the text, the grid values and the message.
  EXPECT_LT(largestAllocation.load(), std::size_t{1} << 20);
}

// Gives each test its own directory, made before the test body and removed after it with whatever
// the test left inside, including the pipe.
class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test name together keep tests apart when several run at the same
    // time, in one temporary directory.
    directory_ = std::filesystem::path(testing::TempDir()) /
                 ("vornax_data_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (directory_ / name).string();
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the path is returned. An existing file of that name is replaced,
    // which the registry test uses to change a file already read.
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path directory_;
};

TEST_F(DataFiles, UnreadableFilesNameThePath) {
  const std::string missing = (directory_ / "missing.dat").string();
  try {
    Table::load(missing);
    ADD_FAILURE() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_EQ(std::string(e.what()), missing + ": cannot read the data file: no such file");
  }
  try {
    Table::load(directory_.string());
    ADD_FAILURE() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              directory_.string() + ": cannot read the data file: it is a directory");
  }
  // Opening a pipe for reading normally blocks until something opens it for writing. The refusal
  // must therefore come before such an open, or the test would hang instead of failing.
  const std::string fifo = (directory_ / "pipe.dat").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  try {
    Table::load(fifo);  // would wait for a writer for ever
    ADD_FAILURE() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              fifo + ": cannot read the data file: it is not a regular file");
  }
  // Here the file can be read but its content is wrong. The path takes the place of the name given
  // to Table::parse, followed by the line number that the three cases above do not have.
  const std::string bad = write("bad.dat", "variables 1\ndependents 1\nx1: 2 1\n");
  try {
    Table::load(bad);
    ADD_FAILURE() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              bad + ", line 3: the values of x1 must be strictly ascending, found 1 after 2");
  }
}

TEST_F(DataFiles, RegistryReadsEachFileOnceAndKeepsIt) {
  const std::string path = write("map.dat", "variables 1\ndependents 1\nx1: 0 1\n10\n20\n");
  Registry registry;
  registry.assign(12, path);
  EXPECT_TRUE(registry.has(12));
  EXPECT_FALSE(registry.has(13));
  const Table& first = registry.table(12);
  const double x[] = {0.5};
  double y[1];
  first.interpolate(x, y, nullptr);
  EXPECT_EQ(y[0], 15.0);

  // Changing the file during the run changes nothing: it was read at its first use.
  write("map.dat", "variables 1\ndependents 1\nx1: 0 1\n0\n0\n");
  // Comparing addresses shows that the registry hands out the same Table object again, not an
  // equal copy. The values are checked as well, since a second reading of the rewritten file would
  // give 0 instead of 15.
  EXPECT_EQ(&registry.table(12), &first);
  registry.table(12).interpolate(x, y, nullptr);
  EXPECT_EQ(y[0], 15.0);

  // The same path again keeps the table; a new path is read at its first use.
  registry.assign(12, path);
  EXPECT_EQ(&registry.table(12), &first);
  const std::string other = write("other.dat", "variables 1\ndependents 1\nx1: 0 1\n1\n3\n");
  // Replacing the path makes the next request read the new file: (1 + 3) / 2 = 2. The test does
  // not use `first` after this point, so it promises nothing about references kept across a change
  // of path.
  registry.assign(12, other);
  registry.table(12).interpolate(x, y, nullptr);
  EXPECT_EQ(y[0], 2.0);
  EXPECT_EQ(registry.path(12), other);
}

TEST_F(DataFiles, RegistryErrorsAndWarnings) {
  Registry registry;
  try {
    registry.table(30);
    ADD_FAILURE() << "no error";
  } catch (const DataFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "logical unit 30: no data file is listed for this logical unit in the model");
  }
  // Assigning a path that does not exist is accepted, because the file is not opened until the
  // table is asked for. An exception from this line would fail the test.
  registry.assign(31, (directory_ / "absent.dat").string());
  EXPECT_THROW(registry.table(31), DataFileError);

  // One "held at the edge" warning per unit and variable.
  EXPECT_TRUE(registry.firstClampWarning(31, 1));
  // The query also records that it was asked, so repeating it with the same pair gives false. Unit
  // and variable both count, and a unit needs no assigned file, as unit 32 shows.
  EXPECT_FALSE(registry.firstClampWarning(31, 1));
  EXPECT_TRUE(registry.firstClampWarning(31, 2));
  EXPECT_TRUE(registry.firstClampWarning(32, 1));
  // Clearing drops the assigned files and the record of warnings together, so the pair (31, 1)
  // counts as new again below.
  registry.clear();
  EXPECT_FALSE(registry.has(31));
  EXPECT_TRUE(registry.firstClampWarning(31, 1));
}

TEST(Shape, MismatchNamesTheFirstDifference) {
  // The six line breaks put blank lines between the header and the rows, which the parser skips.
  // Six rows follow, one for each of the 2 * 3 grid points.
  const Table table =
      Table::parse("variables 2\ndependents 3\nx1: 1 2\nx2: 1 2 3\n" + std::string(6, '\n') +
                       "1 2 3\n1 2 3\n1 2 3\n1 2 3\n1 2 3\n1 2 3\n",
                   "chiller.dat");
  const int right[] = {2, 3};
  const int wrong[] = {2, 4};
  EXPECT_EQ(table.shapeMismatch(2, right, 3), "");
  // `right` holds two sizes while the call claims three variables. The number of variables has to
  // be compared before the sizes are read, otherwise the check would run past the end of the
  // array.
  EXPECT_EQ(table.shapeMismatch(3, right, 3),
            "chiller.dat: the call asks for 3 independent variables, the file has 2");
  EXPECT_EQ(table.shapeMismatch(2, wrong, 3),
            "chiller.dat: the call asks for 4 values of x2, the file has 3");
  EXPECT_EQ(table.shapeMismatch(2, right, 2),
            "chiller.dat: the call asks for 2 dependent values, the file has 3");
}

}  // namespace
}  // namespace vornax::data
