// Where a model finds its components: an entry point and a descriptor per type number. A loaded
// component library is one source; tests build a table of their own entry points (probe
// components) so that the solver can be exercised on networks with known fixed points. Also the
// names of a descriptor's variables with the ports of its groups expanded, as model files use them.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

#include "framework/catalogue.h"

namespace vornax {
class ComponentLibrary;
}

namespace vornax::sim {

class ComponentSource {
 public:
  virtual ~ComponentSource() = default;
  // nullptr when the source has no component of that type.
  virtual VornaxEntryPoint entry(int type) const = 0;
  // nullptr when the type has no descriptor (its variables are then reached by number only).
  virtual const VornaxDescriptor* descriptor(int type) const = 0;
  // "the component library 'path'", for messages.
  virtual std::string describe() const = 0;
  // The streams the source declares for a type; none unless it says.
  virtual std::span<const VornaxStream> streams(int) const { return {}; }
};

// The components of a loaded library. The library must outlive the source and every model loaded
// from it (a library stays loaded for the life of the process anyway).
class LibraryComponents : public ComponentSource {
 public:
  explicit LibraryComponents(const ComponentLibrary& library) : library_(library) {}
  VornaxEntryPoint entry(int type) const override;
  const VornaxDescriptor* descriptor(int type) const override;
  std::string describe() const override;
  std::span<const VornaxStream> streams(int type) const override;

 private:
  const ComponentLibrary& library_;
};

// Entry points given one by one.
class ComponentTable : public ComponentSource {
 public:
  void add(int type, VornaxEntryPoint entry, const VornaxDescriptor* descriptor = nullptr) {
    components_[type] = {entry, descriptor};
  }
  VornaxEntryPoint entry(int type) const override;
  const VornaxDescriptor* descriptor(int type) const override;
  std::string describe() const override { return "the table of components"; }

 private:
  struct Component {
    VornaxEntryPoint entry = nullptr;
    const VornaxDescriptor* descriptor = nullptr;
  };
  std::map<int, Component> components_;
};

// One variable of an interface, with '#' replaced by its port number.
struct NamedVariable {
  std::string name;
  std::string unit;
  std::string meaning;
};

// The variables of an interface for a unit with the given parameters: the fixed ones, then each
// group repeated as often as its count parameter says (rounded to the nearest integer, at most the
// group's maximum; a missing or negative count repeats it 0 times).
std::vector<NamedVariable> expandInterface(const VornaxInterface& interface,
                                           const std::vector<double>& parameters);

}  // namespace vornax::sim
