// The scripted kernel: drives units of a component library call by call, for tests and for anyone
// writing a component. It loads the library by path, creates units with parameters and supplied
// counts, makes the version-signing, first, start-time, computing, end-of-step and last calls with
// the inputs a test gives, and lets the test read outputs, stored values, declarations, reports and
// messages, and make a kernel service fail on demand.
//
//   vornax::testing::ScriptedKernel k(VORNAX_COMPONENT_LIBRARY);
//   int valve = k.addUnit(596);
//   k.initialize(valve, {200, 1000, 1000, 2900, 500});
//   k.compute(valve, {200, 1000, 1000, 2900, 500});
//   double t = k.output(valve, 1);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/platform.h"

namespace vornax::testing {

class ScriptedKernel {
 public:
  explicit ScriptedKernel(const std::string& libraryPath);

  // A unit of `type` with the given parameters; `suppliedInputs` is what GETNUMBEROFINPUTS answers
  // (by default the declared count). Returns the unit number.
  int addUnit(int type, std::vector<double> parameters = {},
              std::optional<int> suppliedInputs = std::nullopt, std::string name = {});

  void signVersion(int unit) { call(unit, CallKind::VersionSigning); }
  void firstCall(int unit) { call(unit, CallKind::FirstCall); }
  void startTime(int unit) { call(unit, CallKind::StartTime); }
  void startTime(int unit, const std::vector<double>& inputs);
  void compute(int unit) { call(unit, CallKind::Iteration); }
  void compute(int unit, const std::vector<double>& inputs);
  void endOfStep(int unit) { call(unit, CallKind::EndOfStep); }
  void lastCall(int unit) { call(unit, CallKind::LastCall); }
  // Version signing, first call and start time with the given inputs.
  void initialize(int unit, const std::vector<double>& inputs = {});
  void call(int unit, CallKind kind);

  // Inputs: a shorter list leaves the remaining inputs as they are.
  void setInputs(int unit, const std::vector<double>& inputs);
  void setInput(int unit, int index, double value);
  void setOutput(int unit, int index, double value);

  void setTime(double hours) { kernel_.time = hours; }
  void setTimeStep(double hours) { kernel_.timeStep = hours; }
  void setTolerance(double tolerance) { kernel_.tolerance = tolerance; }

  double output(int unit, int index) const;
  const std::vector<double>& outputs(int unit) const { return kernel_.unit(unit).outputs; }
  double staticValue(int unit, int index) const;
  const Declarations& declarations(int unit) const { return kernel_.unit(unit).declared; }
  // The unit's declarations in the order it made them (see Declarations::order).
  const std::vector<std::string>& declarationOrder(int unit) const {
    return declarations(unit).order;
  }

  // Reports of one unit (all kinds), its messages only, and the texts of its reports.
  std::vector<Report> reports(int unit) const;
  std::vector<Report> messages(int unit) const;
  std::vector<std::string> texts(int unit) const;
  // The text of the unit's first report, for the message of a failed assertion; when the unit made
  // none, says so and gives the other units' reports (the error may be theirs or the kernel's).
  std::string firstText(int unit) const;
  bool errorFound() const { return kernel_.errorFound(); }
  // Clears the pending error and every report, for the next scenario.
  void clearErrors();

  // `count` calls of the service fail, after `after` calls that succeed.
  void failService(Service service, int count = 1, int after = 0) {
    kernel_.failService(service, count, after);
  }
  long serviceCalls(Service service) const { return kernel_.serviceCalls(service); }

  void assignDataFile(int logicalUnit, const std::string& path) {
    kernel_.dataFiles().assign(logicalUnit, path);
  }

  Kernel& kernel() { return kernel_; }
  const ComponentLibrary& library() const { return *library_; }

 private:
  std::shared_ptr<ComponentLibrary> library_;
  Kernel kernel_;
};

}  // namespace vornax::testing
