// The kernel operations called by the components (declared in framework/kernel_api.h). Each acts on
// the unit being called by the kernel active on this thread. A call made outside any unit's call,
// an index outside what the unit declared, or a negative declared count is a kernel error with a
// message naming the unit; none crashes. No C++ exception leaves these functions.
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "framework/kernel_api.h"
#include "kernel/air/psychrometrics.h"
#include "kernel/kernel.h"
#include "kernel/steam/steam.h"

using vornax::CallKind;
using vornax::Kernel;
using vornax::Report;
using vornax::Service;
using vornax::Unit;

namespace {

using vornax::kMaxDeclaredCount;

// Text arrives as a pointer and a length, often blank-padded and without a terminator. The result
// is a view into the caller's memory, so it must be copied to outlive the call. "SI  " with length
// 4 becomes "SI"; leading blanks stay, and null gives an empty view.
std::string_view trimmedText(const char* text, size_t length) {
  if (!text) return {};
  std::string_view view(text, length);
  while (!view.empty() && (view.back() == ' ' || view.back() == '\0')) view.remove_suffix(1);
  return view;
}

// With no kernel active on this thread there is nobody to record the error, so it goes to stderr.
// With a kernel active but no unit being called, the kernel records it.
[[gnu::noinline, gnu::cold]] void complainOutsideCall(const char* operation) {
  Kernel* kernel = Kernel::active();
  if (!kernel) {
    std::fprintf(stderr, "vornax: kernel error: %s was called outside any unit's call\n",
                 operation);
    return;
  }
  kernel->kernelError(fmt::format("{} was called outside any unit's call", operation));
}

// The unit being called, or nullptr (with the complaint made) outside any unit's call. Inline with
// the complaint apart: every kernel operation passes here, several times per component call.
inline Unit* currentUnit(const char* operation) {
  // A non-null result also proves that a kernel is active on this thread. Code that runs after
  // this check therefore dereferences Kernel::active() without testing it again.
  Kernel* kernel = Kernel::active();
  Unit* unit = kernel ? kernel->current() : nullptr;
  if (!unit) [[unlikely]]
    complainOutsideCall(operation);
  return unit;
}

// Unlike currentUnit, this makes no complaint outside a unit's call; the answer is simply false.
bool isCallKind(CallKind kind) {
  Kernel* kernel = Kernel::active();
  return kernel && kernel->current() && kernel->callKind() == kind;
}

// Call this only once currentUnit has returned a unit, because the active kernel is not tested
// here. `what` must be a singular noun, since the message adds the plural "s" itself.
[[gnu::noinline, gnu::cold]] void complainNoElement(std::size_t size, int index, const char* what,
                                                    const char* operation) {
  Kernel::active()->kernelError(fmt::format("{}: {} {} does not exist; the unit has {} {}s",
                                            operation, what, index, size, what));
}

// Element `index` (from 1) of a per-unit vector, or nullptr with a kernel error.
inline double* element(std::vector<double>& values, int index, const char* what,
                       const char* operation) {
  // The test for at least 1 comes before the cast, because a negative index would turn into a huge
  // size_t. With 3 values, index 3 gives values[2], while 0 and 4 go to the complaint.
  if (index >= 1 && static_cast<size_t>(index) <= values.size()) [[likely]] {
    // The pointer is good only until the vector is next resized, so callers use it at once and do
    // not keep it.
    return &values[static_cast<size_t>(index - 1)];
  }
  complainNoElement(values.size(), index, what, operation);
  return nullptr;
}

// Runs an operation's body and turns any exception into a kernel error plus the fallback value,
// since callers across the C interface cannot handle C++ exceptions. The body must return a value
// of the fallback's type, which is why operations with nothing to return end their lambda with
// `return 0`.
template <class Body>
auto guarded(const char* operation, Body body, decltype(body()) fallback) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    // Formatting or recording the message can itself throw, for instance when memory runs out. The
    // inner try swallows that, because an exception leaving this noexcept function would end the
    // process.
    if (Kernel* kernel = Kernel::active()) {
      try {
        kernel->kernelError(fmt::format("{} failed: {}", operation, e.what()));
      } catch (...) {
      }
    }
  } catch (...) {
  }
  return fallback;
}

// Keeps a declaration in the unit's record of their order.
void recordDeclaration(Unit& unit, std::string what) {
  unit.declared.order.push_back(std::move(what));
}

// Returns true only when the count was stored in `declared`, and callers size their vectors on
// that answer alone. A null count returns false with no record and no complaint. A refused count
// is still recorded in the order of declarations, but `declared` keeps its earlier value.
bool declareCount(const int* count, const char* what, const char* operation, Unit& unit,
                  int& declared) {
  if (!count) return false;
  recordDeclaration(unit, fmt::format("{}s {}", what, *count));
  // The range is checked before any caller casts the count to size_t, where -1 would ask for an
  // enormous vector.
  if (*count < 0 || *count > kMaxDeclaredCount) {
    Kernel::active()->kernelError(
        fmt::format("{}: the unit declared {} {}s; a count must be between 0 and {}", operation,
                    *count, what, kMaxDeclaredCount));
    return false;
  }
  declared = *count;
  return true;
}

// The `codes` vector gets its size when the count is declared, so the count has to come before the
// codes. After a count of 2, index 2 fills codes[1] and index 3 is reported. The attempt is
// recorded either way, with a null index shown as 0.
void setUnitCode(Unit& unit, std::vector<std::string>& codes, bool countRefused, const int* index,
                 const char* code, size_t length, const char* what, const char* operation) {
  recordDeclaration(unit,
                    fmt::format("{} {} {}", what, index ? *index : 0, trimmedText(code, length)));
  if (!index || *index < 1 || static_cast<size_t>(*index) > codes.size()) {
    if (countRefused) return;  // one report for the count, not one per code
    Kernel::active()->kernelError(fmt::format("{}: {} {} does not exist; the unit declared {} {}s",
                                              operation, what, index ? *index : 0, codes.size(),
                                              what));
    return;
  }
  // The copy is needed because the trimmed view still points into the component's own text.
  codes[static_cast<size_t>(*index - 1)] = std::string(trimmedText(code, length));
}

// Takes severity before text, whatever order the calling operation receives them in. Both are
// copied into strings before they are handed to the kernel, and a null index is passed on as 0.
void recordReport(Report::Kind kind, const int* index, const char* severity, size_t severityLength,
                  const char* text, size_t textLength, const char* operation) {
  if (!currentUnit(operation)) return;
  Kernel::active()->report(kind, index ? *index : 0,
                           std::string(trimmedText(severity, severityLength)),
                           std::string(trimmedText(text, textLength)));
}

// "pressure = 0.1 MPa, enthalpy = 2800 kJ/kg" for the given slots of a steam request.
std::string steamGivenValues(int flag, const double* v) {
  // Slots count from 1 and the arrays from 0. Each unit text carries its own leading blank, so
  // quality, which has no unit, prints without a trailing one.
  auto slot = [&](int i) {
    static const char* names[] = {"temperature", "pressure", "enthalpy", "entropy", "quality"};
    static const char* units[] = {" °C", " MPa", " kJ/kg", " kJ/(kg·K)", ""};
    return fmt::format("{} = {}{}", names[i - 1], v[i - 1], units[i - 1]);
  };
  // The digits of the flag name the two given slots; the temperature alone from (p, h) is given
  // as flag 23 is.
  using vornax::steam::Flag;
  const int pair = flag == static_cast<int>(Flag::TemperatureFromPressureEnthalpy)
                       ? static_cast<int>(Flag::PressureEnthalpy)
                       : flag;
  // Flag 23 splits into 2 and 3, so the text names pressure from v[1] and enthalpy from v[2].
  const int first = pair / 10;
  const int second = pair % 10;
  // This must come before slot() indexes its five-element arrays. Flag 7 gives a first digit of 0
  // and flag 60 a second digit of 0, and both end here, as do negative flags.
  if (first < 1 || first > 5 || second < 1 || second > 5) return "no known pair of given values";
  return slot(first) + ", " + slot(second);
}

// Names only the slots that the mode takes as given: mode 4, for example, reads w[1] and w[5].
// Pressure in w[0] belongs to each mode, and a mode not listed here gets the pressure alone.
std::string airGivenValues(int mode, const double* w) {
  std::string text = fmt::format("pressure = {} atm", w[0]);
  switch (mode) {
    case 1:
      return text + fmt::format(", dry bulb = {} °C, wet bulb = {} °C", w[1], w[2]);
    case 2:
      return text + fmt::format(", dry bulb = {} °C, relative humidity = {}", w[1], w[3]);
    case 4:
      return text + fmt::format(", dry bulb = {} °C, humidity ratio = {}", w[1], w[5]);
    case 7:
      return text + fmt::format(", humidity ratio = {}, enthalpy = {} kJ/kg", w[5], w[6]);
    default:
      return text;
  }
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// newly added status. The final return covers a value outside the enumeration.
const char* steamStatusText(vornax::steam::Status status) {
  using vornax::steam::Status;
  switch (status) {
    case Status::Ok:
      return "ok";
    case Status::UnknownFlag:
      return "unknown property flag";
    case Status::NotANumber:
      return "a given value is not a number";
    case Status::OutOfRange:
      return "the state lies outside the range of the property routine";
    case Status::NoConvergence:
      return "the property iteration did not converge";
  }
  return "failed";
}

// Built like steamStatusText, with wording for the psychrometric routine; keep the two in step
// when a status is added to both enumerations.
const char* airStatusText(vornax::air::Status status) {
  using vornax::air::Status;
  switch (status) {
    case Status::Ok:
      return "ok";
    case Status::UnknownMode:
      return "unknown mode";
    case Status::NotANumber:
      return "a given value is not a number";
    case Status::OutOfRange:
      return "the state lies outside the range of the psychrometric routine";
    case Status::NoConvergence:
      return "the psychrometric iteration did not converge";
  }
  return "failed";
}

// Runs inside the guarded body of INTERPOLATEDATA, which has already checked that a unit is being
// called and that no pointer is null. Each failed check makes one kernel error and returns before
// the table is evaluated, so `results` is not written by this function in that case.
void interpolate(const int* logicalUnit, const int* independentCount, const int* valueCounts,
                 const int* dependentCount, const double* point, double* results) {
  Kernel& kernel = *Kernel::active();
  // Counted before the checks, so requests that are refused or fail count as well.
  kernel.countServiceCall(Service::Interpolation);
  const int lu = *logicalUnit;
  if (kernel.takeInjectedFailure(Service::Interpolation)) {
    kernel.kernelError(
        fmt::format("interpolation on logical unit {}: injected service failure", lu));
    return;
  }
  auto& files = kernel.dataFiles();
  // Asked before the table is fetched, so that an unlisted logical unit gets a message telling the
  // user how to list it.
  if (!files.has(lu)) {
    kernel.kernelError(fmt::format(
        "no performance-data file is listed for logical unit {}; list it under data_files in the "
        "model ({}: path/to/file.dat)",
        lu, lu));
    return;
  }
  const vornax::data::Table* table = nullptr;
  try {
    // Caught here rather than left to guarded(), which would put "INTERPOLATEDATA failed:" in
    // front of a message that already stands on its own.
    table = &files.table(lu);
  } catch (const vornax::data::DataFileError& e) {
    kernel.kernelError(e.what());
    return;
  }
  const int nind = *independentCount;
  // The count comes from the component and later bounds the reads of `point` and `clamped`, so it
  // is compared with the table before either loop. An empty string means the shapes agree.
  if (const std::string mismatch = table->shapeMismatch(nind, valueCounts, *dependentCount);
      !mismatch.empty()) {
    kernel.kernelError(
        fmt::format("performance data (logical unit {}): {}; the component's "
                    "parameters must give the counts of the file",
                    lu, mismatch));
    return;
  }
  for (int k = 0; k < nind; ++k) {
    // A NaN compares false with every grid value and so has no place in the table; it is refused
    // before the lookup. Messages number variables from 1, hence k + 1.
    if (std::isnan(point[k])) {
      kernel.kernelError(
          fmt::format("interpolation in '{}' (logical unit {}): variable {} is not a number",
                      files.path(lu), lu, k + 1));
      return;
    }
  }
  // Filled by the table: an entry becomes true when that variable lay outside its grid and the
  // edge value was used.
  bool clamped[vornax::data::kMaxIndependentVariables] = {};
  table->interpolate(point, results, clamped);
  for (int k = 0; k < nind; ++k) {
    // The clamp mark is tested first, so firstClampWarning is asked only about a variable that
    // really was held at an edge. Its answer limits the warning to one per file and variable.
    if (!clamped[k] || !files.firstClampWarning(lu, k + 1)) continue;
    const auto& grid = table->gridValues(k);
    // Reported as a warning message and not as a kernel error, because the results have been
    // computed and the component can go on with them.
    kernel.report(Report::Kind::Message, -1, "WARNING",
                  fmt::format("{}: performance-data file '{}': variable {} = {} lies outside the "
                              "table's range {} to {}; the edge value is held (said once per file "
                              "and variable)",
                              kernel.describeCurrentUnit(), files.path(lu), k + 1, point[k],
                              grid.front(), grid.back()));
  }
}

}  // namespace

extern "C" {

// This query and the four after it compare the kernel's single current call kind with one value
// each, so a component tests them in turn to learn which phase it is in. All of them answer 0
// outside a unit's call.
int GETISVERSIONSIGNINGTIME(void) {
  return isCallKind(CallKind::VersionSigning);
}
int GETISLASTCALLOFSIMULATION(void) {
  return isCallKind(CallKind::LastCall);
}
int GETISENDOFTIMESTEP(void) {
  return isCallKind(CallKind::EndOfStep);
}
int GETISFIRSTCALLOFSIMULATION(void) {
  return isCallKind(CallKind::FirstCall);
}
int GETISSTARTTIME(void) {
  return isCallKind(CallKind::StartTime);
}

// This is a flag of its own in the kernel and not a call kind, so the answer does not depend on
// callKind().
int GETISREREADPARAMETERS(void) {
  Kernel* kernel = Kernel::active();
  return kernel && kernel->current() && kernel->rereadParameters();
}

// Without an active kernel the answer is 1, so a component that checks for errors before computing
// stops instead of carrying on.
int ERRORFOUND(void) {
  Kernel* kernel = Kernel::active();
  return kernel ? kernel->errorFound() : 1;
}

// Answers 0 outside a unit's call and, unlike the phase queries, also makes a complaint.
int GETCURRENTUNIT(void) {
  Unit* unit = currentUnit("GETCURRENTUNIT");
  return unit ? unit->number : 0;
}

int GETCURRENTTYPE(void) {
  Unit* unit = currentUnit("GETCURRENTTYPE");
  return unit ? unit->type : 0;
}

double GETSIMULATIONTIME(void) {
  Kernel* kernel = Kernel::active();
  return kernel ? kernel->time : 0.0;
}

double GETSIMULATIONTIMESTEP(void) {
  Kernel* kernel = Kernel::active();
  return kernel ? kernel->timeStep : 0.0;
}

double GETCONVERGENCETOLERANCE(void) {
  Kernel* kernel = Kernel::active();
  return kernel ? kernel->tolerance : 0.0;
}

// The version is stored outside guarded() because a plain assignment cannot throw. Only the record
// of the declaration builds a string, so if that fails the version is still set.
void SETTYPEVERSION(const int* version) {
  if (Unit* unit = currentUnit("SETTYPEVERSION"); unit && version) {
    unit->declared.typeVersion = *version;
    guarded(
        "SETTYPEVERSION",
        [&] {
          recordDeclaration(*unit, fmt::format("type version {}", *version));
          return 0;
        },
        0);
  }
}

// Only the declared count is stored. The unit's parameter vector is left alone, and
// GETNUMBEROFPARAMETERS reports the size of that vector, not this count.
void SETNUMBEROFPARAMETERS(const int* count) {
  guarded(
      "SETNUMBEROFPARAMETERS",
      [&] {
        if (Unit* unit = currentUnit("SETNUMBEROFPARAMETERS")) {
          declareCount(count, "parameter", "SETNUMBEROFPARAMETERS", *unit,
                       unit->declared.parameters);
        }
        return 0;
      },
      0);
}

void SETNUMBEROFINPUTS(const int* count) {
  guarded(
      "SETNUMBEROFINPUTS",
      [&] {
        Unit* unit = currentUnit("SETNUMBEROFINPUTS");
        if (!unit) return 0;
        // Remembered so that setUnitCode can stay silent about each input code that follows a
        // refused count. A null count is treated as refused too.
        unit->declared.inputCountRefused =
            !declareCount(count, "input", "SETNUMBEROFINPUTS", *unit, unit->declared.inputs);
        if (!unit->declared.inputCountRefused) {
          // A repeated declaration keeps the values already there but clears all unit codes: going
          // from 3 inputs to 5 keeps three values, adds two zeros and leaves five empty codes.
          unit->inputs.resize(static_cast<size_t>(*count), 0.0);
          unit->declared.inputUnits.assign(static_cast<size_t>(*count), std::string());
        }
        return 0;
      },
      0);
}

void SETNUMBEROFDERIVATIVES(const int* count) {
  guarded(
      "SETNUMBEROFDERIVATIVES",
      [&] {
        if (Unit* unit = currentUnit("SETNUMBEROFDERIVATIVES")) {
          declareCount(count, "derivative", "SETNUMBEROFDERIVATIVES", *unit,
                       unit->declared.derivatives);
        }
        return 0;
      },
      0);
}

// Follows the same steps as SETNUMBEROFINPUTS. SETOUTPUTVALUE relies on the size set here, as an
// index beyond it is an error.
void SETNUMBEROFOUTPUTS(const int* count) {
  guarded(
      "SETNUMBEROFOUTPUTS",
      [&] {
        Unit* unit = currentUnit("SETNUMBEROFOUTPUTS");
        if (!unit) return 0;
        unit->declared.outputCountRefused =
            !declareCount(count, "output", "SETNUMBEROFOUTPUTS", *unit, unit->declared.outputs);
        if (!unit->declared.outputCountRefused) {
          unit->outputs.resize(static_cast<size_t>(*count), 0.0);
          unit->declared.outputUnits.assign(static_cast<size_t>(*count), std::string());
        }
        return 0;
      },
      0);
}

void SETITERATIONMODE(const int* mode) {
  if (Unit* unit = currentUnit("SETITERATIONMODE"); unit && mode) {
    unit->declared.iterationMode = *mode;
    guarded(
        "SETITERATIONMODE",
        [&] {
          recordDeclaration(*unit, fmt::format("iteration mode {}", *mode));
          return 0;
        },
        0);
  }
}

// The two counts are judged separately, so a refused static count does not stop the dynamic one
// from being taken. Static values get their storage here, while the dynamic count is only noted.
void SETNUMBERSTOREDVARIABLES(const int* staticCount, const int* dynamicCount) {
  guarded(
      "SETNUMBERSTOREDVARIABLES",
      [&] {
        Unit* unit = currentUnit("SETNUMBERSTOREDVARIABLES");
        if (!unit) return 0;
        if (declareCount(staticCount, "static stored value", "SETNUMBERSTOREDVARIABLES", *unit,
                         unit->declared.staticValues)) {
          unit->statics.resize(static_cast<size_t>(*staticCount), 0.0);
        }
        declareCount(dynamicCount, "dynamic stored value", "SETNUMBERSTOREDVARIABLES", *unit,
                     unit->declared.dynamicValues);
        return 0;
      },
      0);
}

// The text length comes by value after the other arguments, as Fortran compilers commonly pass it
// for character arguments. The order of parameters is therefore part of the binary interface.
void SETINPUTUNITS(const int* index, const char* code, size_t codeLength) {
  guarded(
      "SETINPUTUNITS",
      [&] {
        if (Unit* unit = currentUnit("SETINPUTUNITS")) {
          setUnitCode(*unit, unit->declared.inputUnits, unit->declared.inputCountRefused, index,
                      code, codeLength, "input", "SETINPUTUNITS");
        }
        return 0;
      },
      0);
}

void SETOUTPUTUNITS(const int* index, const char* code, size_t codeLength) {
  guarded(
      "SETOUTPUTUNITS",
      [&] {
        if (Unit* unit = currentUnit("SETOUTPUTUNITS")) {
          setUnitCode(*unit, unit->declared.outputUnits, unit->declared.outputCountRefused, index,
                      code, codeLength, "output", "SETOUTPUTUNITS");
        }
        return 0;
      },
      0);
}

int GETNUMBEROFPARAMETERS(void) {
  Unit* unit = currentUnit("GETNUMBEROFPARAMETERS");
  return unit ? static_cast<int>(unit->parameters.size()) : 0;
}

// A supplied count of zero or more wins over the declared one. A negative supplied count falls
// back to the declaration, and a negative declaration gives 0.
int GETNUMBEROFINPUTS(void) {
  Unit* unit = currentUnit("GETNUMBEROFINPUTS");
  if (!unit) return 0;
  if (unit->suppliedInputs >= 0) return unit->suppliedInputs;
  return unit->declared.inputs > 0 ? unit->declared.inputs : 0;
}

// A null index quietly gives 0.0, while an index outside the parameters gives 0.0 with a kernel
// error. The lambda's return type is deduced, so each return in it must be a double: 0.0, not 0.
double GETPARAMETERVALUE(const int* index) {
  return guarded(
      "GETPARAMETERVALUE",
      [&] {
        Unit* unit = currentUnit("GETPARAMETERVALUE");
        if (!unit || !index) return 0.0;
        const double* value = element(unit->parameters, *index, "parameter", "GETPARAMETERVALUE");
        return value ? *value : 0.0;
      },
      0.0);
}

double GETINPUTVALUE(const int* index) {
  return guarded(
      "GETINPUTVALUE",
      [&] {
        Unit* unit = currentUnit("GETINPUTVALUE");
        if (!unit || !index) return 0.0;
        const double* value = element(unit->inputs, *index, "input", "GETINPUTVALUE");
        return value ? *value : 0.0;
      },
      0.0);
}

// Reads the same vector that SETOUTPUTVALUE writes, so a component can read back an output it has
// set. Slots added by the count declaration start at 0.0.
double GETOUTPUTVALUE(const int* index) {
  return guarded(
      "GETOUTPUTVALUE",
      [&] {
        Unit* unit = currentUnit("GETOUTPUTVALUE");
        if (!unit || !index) return 0.0;
        const double* value = element(unit->outputs, *index, "output", "GETOUTPUTVALUE");
        return value ? *value : 0.0;
      },
      0.0);
}

void SETOUTPUTVALUE(const int* index, const double* value) {
  guarded(
      "SETOUTPUTVALUE",
      [&] {
        Unit* unit = currentUnit("SETOUTPUTVALUE");
        if (!unit || !index || !value) return 0;
        // With a bad index element() has already complained, and no output is changed.
        if (double* slot = element(unit->outputs, *index, "output", "SETOUTPUTVALUE"))
          *slot = *value;
        return 0;
      },
      0);
}

// The slots exist only once SETNUMBERSTOREDVARIABLES has accepted a static count; before that, an
// index into an empty vector is a kernel error.
double GETSTATICARRAYVALUE(const int* index) {
  return guarded(
      "GETSTATICARRAYVALUE",
      [&] {
        Unit* unit = currentUnit("GETSTATICARRAYVALUE");
        if (!unit || !index) return 0.0;
        const double* value =
            element(unit->statics, *index, "static stored value", "GETSTATICARRAYVALUE");
        return value ? *value : 0.0;
      },
      0.0);
}

void SETSTATICARRAYVALUE(const int* index, const double* value) {
  guarded(
      "SETSTATICARRAYVALUE",
      [&] {
        Unit* unit = currentUnit("SETSTATICARRAYVALUE");
        if (!unit || !index || !value) return 0;
        if (double* slot =
                element(unit->statics, *index, "static stored value", "SETSTATICARRAYVALUE")) {
          *slot = *value;
        }
        return 0;
      },
      0);
}

// Both lengths stand at the end, in the order of the texts they belong to: severity first, then
// text.
void FOUNDBADPARAMETER(const int* index, const char* severity, const char* text,
                       size_t severityLength, size_t textLength) {
  guarded(
      "FOUNDBADPARAMETER",
      [&] {
        recordReport(Report::Kind::BadParameter, index, severity, severityLength, text, textLength,
                     "FOUNDBADPARAMETER");
        return 0;
      },
      0);
}

void FOUNDBADINPUT(const int* index, const char* severity, const char* text, size_t severityLength,
                   size_t textLength) {
  guarded(
      "FOUNDBADINPUT",
      [&] {
        recordReport(Report::Kind::BadInput, index, severity, severityLength, text, textLength,
                     "FOUNDBADINPUT");
        return 0;
      },
      0);
}

// Here the text comes before the severity, and so do their lengths, the reverse of
// FOUNDBADPARAMETER. The call below swaps them back into the order recordReport takes.
void MESSAGES(const int* errorNumber, const char* text, const char* severity, const int* /*unit*/,
              const int* /*type*/, size_t textLength, size_t severityLength) {
  guarded(
      "MESSAGES",
      [&] {
        recordReport(Report::Kind::Message, errorNumber, severity, severityLength, text, textLength,
                     "MESSAGES");
        return 0;
      },
      0);
}

void STEAM_PROPERTIES(const char* unitSystem, double* properties, const int* flag, int* status,
                      size_t unitSystemLength) {
  guarded(
      "STEAM_PROPERTIES",
      [&] {
        if (!currentUnit("STEAM_PROPERTIES") || !properties || !flag) return 0;
        Kernel& kernel = *Kernel::active();
        kernel.countServiceCall(Service::Steam);
        // Trailing blanks are cut before comparing, so a padded "SI" passes. The comparison is
        // case-sensitive, so "si" is refused.
        if (trimmedText(unitSystem, unitSystemLength) != "SI") {
          kernel.kernelError(
              fmt::format("steam properties: unit system '{}' is not supported; use \"SI\"",
                          trimmedText(unitSystem, unitSystemLength)));
          return 0;
        }
        if (kernel.takeInjectedFailure(Service::Steam)) {
          kernel.kernelError(
              fmt::format("steam properties (flag {}): injected service failure", *flag));
          if (status) *status = 1;
          return 0;
        }
        const auto result = kernel.evaluateSteam(*flag, properties);
        // `status` is optional. With a null pointer the component gets no code, but a failure
        // still reaches the kernel as an error below.
        if (status) *status = static_cast<int>(result);
        if (result != vornax::steam::Status::Ok) {
          kernel.kernelError(fmt::format("steam properties (flag {}) with {}: {}; valid: {}", *flag,
                                         steamGivenValues(*flag, properties),
                                         steamStatusText(result),
                                         vornax::steam::describeRange(*flag)));
        }
        return 0;
      },
      0);
}

void MOISTAIRPROPERTIES(const int* /*unit*/, const int* /*type*/, const int* /*unitSystem*/,
                        const int* mode, const int* /*switchA*/, double* properties,
                        const int* /*switchB*/, int* status) {
  // The switches are accepted and recorded by nobody: the service computes the same state
  // whatever they say.
  guarded(
      "MOISTAIRPROPERTIES",
      [&] {
        if (!currentUnit("MOISTAIRPROPERTIES") || !properties || !mode) return 0;
        Kernel& kernel = *Kernel::active();
        kernel.countServiceCall(Service::MoistAir);
        if (kernel.takeInjectedFailure(Service::MoistAir)) {
          kernel.kernelError(
              fmt::format("moist-air properties (mode {}): injected service failure", *mode));
          if (status) *status = 1;
          return 0;
        }
        // Called directly, whereas steam requests go through the kernel's evaluateSteam. The
        // numeric status goes to the component and its wording into the kernel error.
        const auto result = vornax::air::evaluate(*mode, properties);
        if (status) *status = static_cast<int>(result);
        if (result != vornax::air::Status::Ok) {
          kernel.kernelError(fmt::format("moist-air properties (mode {}) with {}: {}; valid: {}",
                                         *mode, airGivenValues(*mode, properties),
                                         airStatusText(result), vornax::air::describeRange(*mode)));
        }
        return 0;
      },
      0);
}

void INTERPOLATEDATA(const int* logicalUnit, const int* independentCount, const int* valueCounts,
                     const int* dependentCount, const double* point, double* results) {
  guarded(
      "INTERPOLATEDATA",
      [&] {
        if (!currentUnit("INTERPOLATEDATA")) return 0;
        // interpolate() dereferences all six pointers without testing them, so a missing one has
        // to be caught here.
        if (!logicalUnit || !independentCount || !dependentCount || !valueCounts || !point ||
            !results) {
          Kernel::active()->kernelError("INTERPOLATEDATA called with a missing argument");
          return 0;
        }
        interpolate(logicalUnit, independentCount, valueCounts, dependentCount, point, results);
        return 0;
      },
      0);
}

}  // extern "C"
