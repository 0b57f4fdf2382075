// TEMPORARY: weak stand-ins until the property libraries land.
#include "kernel/air/psychrometrics.h"
#include "kernel/data/performance_data.h"
#include "kernel/steam/steam.h"
namespace vornax::steam {
[[gnu::weak]] Status evaluate(int, double*) noexcept {
  return Status::UnknownFlag;
}
[[gnu::weak]] std::string describeRange(int) {
  return "pending";
}
}  // namespace vornax::steam
