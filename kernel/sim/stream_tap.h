// What the solver keeps of the streams at the end of every step: their values (when the run keeps
// values) and the exergy account (when the model gives a dead state).
#pragma once

#include <memory>
#include <vector>

#include "kernel/kernel.h"
#include "kernel/sim/exergy.h"
#include "kernel/sim/streams.h"

namespace vornax::sim {

class StreamTap {
 public:
  StreamTap(const Model& model, bool keepValues);
  // Whether there is anything to keep for this model and these options.
  static bool wanted(const Model& model, bool keepValues);
  ExergyAccount* account() { return account_.get(); }
  void sample(double time_h, const std::vector<Unit*>& units);
  StreamRecord takeRecord();
  ExergyResult takeExergy();

 private:
  StreamRecord record_;
  bool keep_;
  std::unique_ptr<ExergyAccount> account_;
  std::vector<double> exergy_;
};

}  // namespace vornax::sim
