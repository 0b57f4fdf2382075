// The kernel's state for one simulation: the units with their per-unit storage (parameters,
// supplied counts, inputs, outputs, stored values, declarations), the kind of the current call,
// time, time step and tolerance, the pending-error flag, and every report and message.
//
// The kernel operations of framework/kernel_api.h act on the kernel active on the calling thread,
// which `call` installs for the duration of one unit's call. Several kernels may exist (one per
// thread at a time), so that runs can go in parallel.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalogue.h"
#include "kernel/data/performance_data.h"
#include "kernel/steam/pressure_memo.h"
#include "kernel/steam/property_cache.h"
#include "kernel/steam/steam.h"

namespace vornax {

enum class CallKind { VersionSigning, FirstCall, StartTime, Iteration, EndOfStep, LastCall };
const char* callKindName(CallKind kind);

// Larger declared counts than this are taken for a corrupted count, not for a real interface; model
// files number inputs and outputs within it too.
inline constexpr int kMaxDeclaredCount = 100000;

// What a unit declared at its first call; -1 where nothing was declared.
struct Declarations {
  int typeVersion = 0;
  int parameters = -1;
  int inputs = -1;
  int derivatives = -1;
  int outputs = -1;
  int iterationMode = -1;
  int staticValues = 0;
  int dynamicValues = 0;
  std::vector<std::string> inputUnits;  // "" where no code was declared
  std::vector<std::string> outputUnits;
  // A refused count was reported once; the unit codes declared for it are then not reported again.
  bool inputCountRefused = false;
  bool outputCountRefused = false;
  // Every declaration in the order the unit made it: "type version 17", "parameters 1",
  // "inputs 7", "derivatives 0", "outputs 12", "iteration mode 1", "static stored values 0",
  // "dynamic stored values 0", "input 5 DM1", "output 1 TE1". Some components interleave their
  // unit codes.
  std::vector<std::string> order;
};

struct Unit {
  int number = 0;    // from 1, in model order
  std::string name;  // as in the model
  int type = 0;
  VornaxEntryPoint entry = nullptr;
  std::vector<double> parameters;  // as supplied
  int suppliedInputs = -1;         // -1: as many as declared
  Declarations declared;
  std::vector<double> inputs;   // sized at the input declaration
  std::vector<double> outputs;  // sized at the output declaration, all 0 at first
  std::vector<double> statics;  // static stored values, all 0 at first
  int entrySlot = 0;            // kernel-internal: which entry point, for the re-read answer
};

struct Report {
  enum class Kind { BadParameter, BadInput, Message, KernelError };
  Kind kind = Kind::Message;
  double time = 0.0;
  int unit = 0;
  int type = 0;
  int index = 0;  // parameter or input number; the error number for messages
  std::string severity;
  std::string text;
  CallKind call = CallKind::Iteration;
};
const char* reportKindName(Report::Kind kind);
// Whether the report stops a run (bad parameter or input, FATAL message, kernel error).
bool isFatal(const Report& report);

enum class Service { Steam = 0, MoistAir = 1, Interpolation = 2 };

class Kernel;
// The kernel whose unit is being called on this thread (see Kernel::call). Initial-exec: libvornax
// is linked by the programs that use it, so this pointer lives in static thread storage and every
// kernel operation reaches it with one load instead of a call to __tls_get_addr.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local Kernel* activeKernel;

class Kernel {
 public:
  Kernel();
  ~Kernel();
  Kernel(const Kernel&) = delete;
  Kernel& operator=(const Kernel&) = delete;

  // Adds a unit; its number is its position from 1.
  Unit& addUnit(int type, VornaxEntryPoint entry, std::vector<double> parameters,
                std::string name = {});
  Unit& unit(int number) { return *units_.at(static_cast<std::size_t>(number - 1)); }
  const Unit& unit(int number) const { return *units_.at(static_cast<std::size_t>(number - 1)); }
  int unitCount() const { return static_cast<int>(units_.size()); }

  // Calls the unit's entry point for one call of the given kind.
  void call(Unit& unit, CallKind kind);

  // Time, time step (hours) and convergence tolerance answered to the components.
  double time = 0.0;
  double timeStep = 1.0;
  double tolerance = 0.001;

  bool errorFound() const { return errorFound_; }
  void clearError() { errorFound_ = false; }

  const std::vector<Report>& reports() const { return reports_; }
  void clearReports() { reports_.clear(); }
  // Called for each report as it is made (the run log); reports are kept as well.
  std::function<void(const Report&)> onReport;
  void setKeepReports(bool keep) { keepReports_ = keep; }

  data::Registry& dataFiles() { return dataFiles_; }

  // Makes `count` calls of a service fail with a kernel error, after `after` calls that succeed
  // (for tests: a failure deep inside a component's computation).
  void failService(Service service, int count = 1, int after = 0) {
    pendingFailures_[static_cast<int>(service)] = count;
    callsBeforeFailure_[static_cast<int>(service)] = after;
  }
  long serviceCalls(Service service) const { return serviceCalls_[static_cast<int>(service)]; }

  // The steam property evaluation behind STEAM_PROPERTIES. Benchmarks replace it with a trivial one
  // to measure what the kernel and a component add around the physics.
  using SteamEvaluator = steam::Status (*)(int flag, double slots[7]) noexcept;
  SteamEvaluator steamEvaluator = &steam::evaluate;

  // The answer to one STEAM_PROPERTIES request: from the kernel's cache of earlier answers when
  // the same request was answered before, from the evaluator otherwise. Only the IF97 evaluator's
  // answers are cached (a replaced evaluator need not fill the vector from the given slots alone).
  // The IF97 evaluator also keeps what it formed from the pressures of recent flag-23 and flag-24
  // requests for the next ones at those pressures (steam::PressureMemo). Both are on by default; a
  // run with either off gives bit for bit the same results. Both grow with what one time
  // step asks of them (a new value of `time` starts a step).
  steam::Status evaluateSteam(int flag, double slots[7]) noexcept;
  void setSteamPropertyCache(bool on) { steamCacheOn_ = on; }
  bool steamPropertyCacheOn() const { return steamCacheOn_; }
  const steam::PropertyCache& steamPropertyCache() const { return steamCache_; }
  void setSteamPressureMemo(bool on) { steamMemoOn_ = on; }
  bool steamPressureMemoOn() const { return steamMemoOn_; }
  const steam::PressureMemo& steamPressureMemo() const { return steamMemo_; }

  // --- used by the kernel operations ---
  static Kernel* active() { return activeKernel; }
  Unit* current() { return current_; }
  CallKind callKind() const { return kind_; }
  bool rereadParameters() const { return reread_; }
  // Records a report; bad parameters, bad inputs, FATAL messages and kernel errors set the flag.
  void report(Report::Kind kind, int index, std::string severity, std::string text);
  // A kernel error in the current call: names the unit and the type.
  void kernelError(const std::string& what);
  // "unit 3 'hp_turbine' (type 591)", or "no unit" outside a call.
  std::string describeCurrentUnit() const;
  bool takeInjectedFailure(Service service);
  void countServiceCall(Service service) { ++serviceCalls_[static_cast<int>(service)]; }

 private:
  steam::Status temperatureFromReplacedEvaluator(double slots[7]) noexcept;
  std::vector<std::unique_ptr<Unit>> units_;
  std::vector<VornaxEntryPoint> entries_;
  std::vector<int> lastUnitOfEntry_;
  Unit* current_ = nullptr;
  CallKind kind_ = CallKind::Iteration;
  bool reread_ = false;
  bool errorFound_ = false;
  bool keepReports_ = true;
  std::vector<Report> reports_;
  data::Registry dataFiles_;
  std::array<int, 3> pendingFailures_{};
  std::array<int, 3> callsBeforeFailure_{};
  std::array<long, 3> serviceCalls_{};
  steam::PropertyCache steamCache_;
  bool steamCacheOn_ = true;
  double steamStepTime_ = 0.0;  // the step whose requests the cache and the memo now count
  steam::PressureMemo steamMemo_;
  bool steamMemoOn_ = true;
};

// The three-character unit codes that components may declare. A descriptor's unit by parameter
// ("TE1;p1=2:DM1", see framework/unit_by_parameter.h) is known when each of its codes is.
bool isKnownUnitCode(const std::string& code);
const std::vector<std::string>& knownUnitCodes();

}  // namespace vornax
