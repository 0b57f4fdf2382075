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
namespace vornax::air {
[[gnu::weak]] Status evaluate(int, double*) noexcept {
  return Status::UnknownMode;
}
[[gnu::weak]] std::string describeRange(int) {
  return "pending";
}
}  // namespace vornax::air
namespace vornax::data {
[[gnu::weak]] void Registry::assign(int, std::string) {}
[[gnu::weak]] bool Registry::has(int) const {
  return false;
}
[[gnu::weak]] const Table& Registry::table(int) {
  throw DataFileError("pending");
}
[[gnu::weak]] const std::string& Registry::path(int) const {
  static std::string s;
  return s;
}
[[gnu::weak]] bool Registry::firstClampWarning(int, int) {
  return false;
}
[[gnu::weak]] void Table::interpolate(const double*, double*, bool*) const noexcept {}
}  // namespace vornax::data
