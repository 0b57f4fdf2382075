// dlopen, dlsym and the location of the default component library.
#include "kernel/platform.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <filesystem>

namespace vornax {

// Loads the library and, when it offers one, its catalogue; a failed load throws, so a constructed
// object holds a usable handle.
ComponentLibrary::ComponentLibrary(std::string path) : path_(std::move(path)) {
  // RTLD_NOW: a library that needs a kernel operation this kernel lacks fails here, not mid-run.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // dlerror() describes the latest failure and then forgets it, so it is read once, before
    // another dl call.
    const char* reason = dlerror();
    throw LibraryError(fmt::format("cannot load the component library '{}': {}", path_,
                                   reason ? reason : "unknown reason"));
  }
  // A catalogue is optional: without the symbol catalogue_ stays null and descriptor() answers
  // nullptr for each type.
  if (void* symbol = dlsym(handle_, VORNAX_CATALOGUE_SYMBOL)) {
    catalogue_ = reinterpret_cast<VornaxCatalogueFunction>(symbol)();
  }
}

VornaxEntryPoint ComponentLibrary::entry(int type) const {
  if (type <= 0) return nullptr;
  // The number is not padded: type 5 looks up "TYPE5".
  void* symbol = dlsym(handle_, fmt::format("TYPE{}", type).c_str());
  return reinterpret_cast<VornaxEntryPoint>(symbol);
}

const VornaxDescriptor* ComponentLibrary::descriptor(int type) const {
  if (!catalogue_) return nullptr;
  for (int i = 0; i < catalogue_->count; ++i) {
    if (catalogue_->entries[i].descriptor->type == type) return catalogue_->entries[i].descriptor;
  }
  return nullptr;
}

std::string ComponentLibrary::defaultPath() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  // A name without a slash leaves dlopen to its own search path.
  if (error) return "libsteamplant.so";
  const fs::path dir = self.parent_path();
  for (const fs::path& candidate : {dir / "../lib/libsteamplant.so", dir / "libsteamplant.so"}) {
    if (fs::exists(candidate, error)) return fs::weakly_canonical(candidate, error).string();
  }
  // Neither candidate exists, so a later load error names the ../lib place.
  return (dir / "../lib/libsteamplant.so").string();
}

}  // namespace vornax
