// Loading a component library with dlopen and finding its entry points and catalogue.
#pragma once

#include <stdexcept>
#include <string>

#include "framework/catalogue.h"

namespace vornax {

struct LibraryError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A loaded component library. The library stays loaded for the life of the process (the private
// storage of its components with it), so entry points found once stay valid.
class ComponentLibrary {
 public:
  // Throws LibraryError naming the path and the loader's reason.
  explicit ComponentLibrary(std::string path);

  const std::string& path() const { return path_; }
  // The exported TYPEnnn, or nullptr when the library has no component of that type.
  VornaxEntryPoint entry(int type) const;
  // The catalogue, or nullptr when the library exports none.
  const VornaxCatalogue* catalogue() const { return catalogue_; }
  const VornaxDescriptor* descriptor(int type) const;

  // libsteamplant.so installed beside the running program (../lib or the same folder).
  static std::string defaultPath();

 private:
  std::string path_;
  void* handle_ = nullptr;
  const VornaxCatalogue* catalogue_ = nullptr;
};

}  // namespace vornax
