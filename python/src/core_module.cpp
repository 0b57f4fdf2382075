// vornax._core: the Python extension over the simulation kernel. The pure-Python package vornax
// builds its API (models, results as DataFrames, sweeps, plots) on the functions defined here.
//
// The component library is loaded with dlopen by the kernel and leaves the kernel operations
// undefined, to be resolved against the loading kernel. Python loads extensions with RTLD_LOCAL,
// which would keep libvornax's symbols out of the component library's reach, so the module makes
// libvornax global once, at import.
#include <dlfcn.h>
#include <fmt/format.h>

#include <stdexcept>

#include "kernel/sim/simulation.h"
#include "python/src/bindings.h"

namespace {

void makeKernelGlobal() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&vornax::sim::checkModel), &info) == 0 || !info.dli_fname) {
    throw std::runtime_error("cannot locate the kernel library libvornax.so");
  }
  if (!dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL)) {
    const char* reason = dlerror();
    throw std::runtime_error(fmt::format("cannot make the kernel library '{}' global: {}",
                                         info.dli_fname, reason ? reason : "unknown reason"));
  }
}

}  // namespace

PYBIND11_MODULE(_core, module) {
  module.doc() = "The simulation kernel of vornax: models, runs and property services.";
  makeKernelGlobal();
  vornax::python::addExceptions(module);
  vornax::python::addModelBindings(module);
  vornax::python::addPropertyBindings(module);
  vornax::python::addWeatherBindings(module);
}
