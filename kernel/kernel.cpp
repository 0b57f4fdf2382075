// Per-unit storage, the call-kind state and the report log of one simulation.
#include "kernel/kernel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "framework/unit_by_parameter.h"

namespace vornax {

// Runs the entry points of a simulation's units and records what is reported during their calls.
// Kernel::call installs the kernel, the current unit and the call kind before entering the
// component; the entry point takes no arguments, so kernel operations find their kernel through
// this pointer. report and describeCurrentUnit read that same state. A unit must come from
// addUnit, which assigns the entrySlot that call indexes with. Steam requests pass through a cache
// and a memo before the evaluator.
constinit thread_local Kernel* activeKernel = nullptr;

namespace {

// Installs a kernel as the active one for the duration of a call, and restores the previous one
// (a test may nest kernels).
class ActiveScope {
 public:
  // The initialiser saves the old pointer before the body overwrites it; the destructor puts it
  // back even when the call ends by an exception.
  explicit ActiveScope(Kernel* kernel) : previous_(activeKernel) { activeKernel = kernel; }
  ~ActiveScope() { activeKernel = previous_; }
  ActiveScope(const ActiveScope&) = delete;
  ActiveScope& operator=(const ActiveScope&) = delete;

 private:
  Kernel* previous_;
};
}  // namespace

const char* callKindName(CallKind kind) {
  switch (kind) {
    case CallKind::VersionSigning:
      return "version signing";
    case CallKind::FirstCall:
      return "first call";
    case CallKind::StartTime:
      return "start time";
    case CallKind::Iteration:
      return "computing call";
    case CallKind::EndOfStep:
      return "end of time step";
    case CallKind::LastCall:
      return "last call";
  }
  return "call";
}

const char* reportKindName(Report::Kind kind) {
  switch (kind) {
    case Report::Kind::BadParameter:
      return "bad parameter";
    case Report::Kind::BadInput:
      return "bad input";
    case Report::Kind::Message:
      return "message";
    case Report::Kind::KernelError:
      return "kernel error";
  }
  return "report";
}

bool isFatal(const Report& report) {
  // Severity matters for messages only and must match exactly. The 'Fatal' that kernelError passes
  // plays no part, as its kind alone is fatal.
  return report.kind != Report::Kind::Message || report.severity == "FATAL";
}

Kernel::Kernel() = default;
Kernel::~Kernel() = default;

Unit& Kernel::addUnit(int type, VornaxEntryPoint entry, std::vector<double> parameters,
                      std::string name) {
  auto unit = std::make_unique<Unit>();
  unit->number = static_cast<int>(units_.size()) + 1;
  unit->name = name.empty() ? fmt::format("unit{}", unit->number) : std::move(name);
  unit->type = type;
  unit->entry = entry;
  unit->parameters = std::move(parameters);
  const auto found = std::find(entries_.begin(), entries_.end(), entry);
  // For a new entry point found is the end, so this is already the index that the push_back below
  // fills.
  unit->entrySlot = static_cast<int>(found - entries_.begin());
  if (found == entries_.end()) {
    entries_.push_back(entry);
    // Units count from 1, so 0 matches none of them and the first call through this entry point
    // asks for a re-read.
    lastUnitOfEntry_.push_back(0);
  }
  units_.push_back(std::move(unit));
  return *units_.back();
}

void Kernel::call(Unit& unit, CallKind kind) {
  ActiveScope scope(this);
  current_ = &unit;
  kind_ = kind;
  // The parameters held by an entry point may belong to another unit whenever the previous call of
  // that entry point, of any kind, was for another unit.
  int& last = lastUnitOfEntry_[static_cast<std::size_t>(unit.entrySlot)];
  // With units 1 and 2 sharing an entry point, the calls 1, 1, 2, 1 give true, false, true, true.
  reread_ = last != unit.number;
  last = unit.number;
  if (unit.entry) unit.entry();
  current_ = nullptr;
}

void Kernel::report(Report::Kind kind, int index, std::string severity, std::string text) {
  Report r;
  r.kind = kind;
  r.time = time;
  r.unit = current_ ? current_->number : 0;
  r.type = current_ ? current_->type : 0;
  r.index = index;
  r.severity = std::move(severity);
  r.text = std::move(text);
  r.call = kind_;
  if (isFatal(r)) errorFound_ = true;
  // The callback runs after the error flag is set, so it can see it, and before the report is
  // moved into the list, which would leave its texts unspecified.
  if (onReport) onReport(r);
  if (keepReports_) reports_.push_back(std::move(r));
}

std::string Kernel::describeCurrentUnit() const {
  if (!current_) return "no unit";
  return fmt::format("unit {} '{}' (type {})", current_->number, current_->name, current_->type);
}

void Kernel::kernelError(const std::string& what) {
  report(Report::Kind::KernelError, 0, "Fatal", fmt::format("{}: {}", describeCurrentUnit(), what));
}

bool Kernel::takeInjectedFailure(Service service) {
  int& pending = pendingFailures_[static_cast<int>(service)];
  if (pending <= 0) return false;
  int& before = callsBeforeFailure_[static_cast<int>(service)];
  if (before > 0) {
    --before;
    return false;
  }
  --pending;
  return true;
}

// A replaced evaluator need not know the request for the temperature alone: it is asked flag 23,
// and the temperature is handed on as the IF97 evaluator hands it.
steam::Status Kernel::temperatureFromReplacedEvaluator(double slots[7]) noexcept {
  double full[7];
  std::copy(slots, slots + 7, full);
  const steam::Status status =
      steamEvaluator(static_cast<int>(steam::Flag::PressureEnthalpy), full);
  if (status != steam::Status::Ok) return status;
  slots[0] = full[0];
  std::fill(slots + 3, slots + 7, std::nan(""));
  return status;
}

steam::Status Kernel::evaluateSteam(int flag, double slots[7]) noexcept {
  const bool ownEvaluator = steamEvaluator == &steam::evaluate;
  const bool cached = steamCacheOn_ && ownEvaluator;
  if (ownEvaluator && time != steamStepTime_) {
    // A new step: the cache and the memo grow if the step before did not fit them.
    steamStepTime_ = time;
    steamCache_.startStep();
    steamMemo_.startStep();
  }
  if (cached && steamCache_.find(flag, slots)) return steam::Status::Ok;
  if (!ownEvaluator && flag == static_cast<int>(steam::Flag::TemperatureFromPressureEnthalpy)) {
    return temperatureFromReplacedEvaluator(slots);
  }
  const steam::Status status =
      ownEvaluator && steamMemoOn_ ? steamMemo_.evaluate(flag, slots) : steamEvaluator(flag, slots);
  if (cached && status == steam::Status::Ok) steamCache_.keep(flag, slots);
  return status;
}

const std::vector<std::string>& knownUnitCodes() {
  static const std::vector<std::string> codes = {"TE1", "MF1", "PR2", "SE1", "PW1",
                                                 "CF1", "DM1", "PC1", "PR4", "PE2",
                                                 "NAV", "AV2", "DT1", "TD1", "HT1"};
  return codes;
}

bool isKnownUnitCode(const std::string& code) {
  const auto& codes = knownUnitCodes();
  const auto known = [&codes](const std::string& c) {
    return std::find(codes.begin(), codes.end(), c) != codes.end();
  };
  const auto parsed = vx::parseUnit(code);
  if (!parsed) return false;
  return known(parsed->code) &&
         std::all_of(parsed->alternatives.begin(), parsed->alternatives.end(),
                     [&known](const auto& a) { return known(a.code); });
}

}  // namespace vornax
