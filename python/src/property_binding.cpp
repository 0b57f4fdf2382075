// The steam and moist-air services over numpy arrays: the same evaluations the components get
// through STEAM_PROPERTIES and MOISTAIRPROPERTIES, one state per element. Large arrays are split
// over the cores (both services are pure functions). Each element gets a status: 0 for a state
// found, else the service's reason; the property arrays hold NaN there. vornax.steam and
// vornax.air turn these into the documented API.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kernel/air/psychrometrics.h"
#include "kernel/steam/steam.h"
#include "python/src/bindings.h"

namespace py = pybind11;

namespace vornax::python {

namespace {

using InputArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

constexpr double kKilopascalPerMegapascal = 1000.0;
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
// Below this many states one thread does the work: starting threads costs more.
constexpr py::ssize_t kStatesPerThread = 20000;

// Runs work(begin, end) over [0, count) on as many threads as the count and the cores allow.
template <typename Work>
void inParallel(py::ssize_t count, const Work& work) {
  const py::ssize_t cores = std::max(1u, std::thread::hardware_concurrency());
  const py::ssize_t threads = std::clamp<py::ssize_t>(count / kStatesPerThread, 1, cores);
  if (threads == 1) {
    work(0, count);
    return;
  }
  std::vector<std::thread> pool;
  const py::ssize_t chunk = (count + threads - 1) / threads;
  for (py::ssize_t begin = 0; begin < count; begin += chunk) {
    pool.emplace_back(work, begin, std::min(count, begin + chunk));
  }
  for (std::thread& t : pool) t.join();
}

// The slots (from 0) of the steam property vector that a flag gives.
std::array<int, 2> steamGivenSlots(int flag) {
  switch (flag) {
    case 12:
      return {0, 1};
    case 15:
      return {0, 4};
    case 23:
      return {1, 2};
    case 24:
      return {1, 3};
    case 25:
      return {1, 4};
    case 35:
      return {2, 4};
    default:
      throw py::value_error("unknown steam property flag " + std::to_string(flag));
  }
}

void requireSameSize(const std::vector<const InputArray*>& arrays) {
  for (const InputArray* a : arrays) {
    if (a->ndim() != 1 || a->size() != arrays.front()->size()) {
      throw py::value_error("the given arrays must be one-dimensional and of one length");
    }
  }
}

// T [°C], p [kPa], h [kJ/kg], s [kJ/(kg·K)], x, v [m³/kg], phase (steam::Phase, -1 for no state)
// and status for each pair (a, b) of the flag's given values, pressures in kPa.
py::tuple steamStates(int flag, const InputArray& a, const InputArray& b) {
  const std::array<int, 2> given = steamGivenSlots(flag);
  requireSameSize({&a, &b});
  const py::ssize_t n = a.size();
  std::array<py::array_t<double>, 6> out;
  for (auto& column : out) column = py::array_t<double>(n);
  py::array_t<int> status(n);
  py::array_t<int> phase(n);
  const double* pa = a.data();
  const double* pb = b.data();
  int* pphase = phase.mutable_data();
  std::array<double*, 6> po{};
  for (std::size_t k = 0; k < out.size(); ++k) po[k] = out[k].mutable_data();
  int* ps = status.mutable_data();
  const auto work = [&](py::ssize_t begin, py::ssize_t end) {
    for (py::ssize_t i = begin; i < end; ++i) {
      double slots[7] = {0, 0, 0, 0, 0, 0, 0};
      slots[given[0]] = pa[i];
      slots[given[1]] = pb[i];
      slots[1] /= kKilopascalPerMegapascal;
      const steam::Status s = steam::evaluate(flag, slots);
      ps[i] = static_cast<int>(s);
      slots[1] *= kKilopascalPerMegapascal;
      for (std::size_t k = 0; k < 6; ++k)
        po[k][i] = s == steam::Status::Ok ? slots[k] : kNotANumber;
      pphase[i] = -1;
      // The given values come back as given, not through a unit conversion and back.
      if (s == steam::Status::Ok) {
        po[given[0]][i] = pa[i];
        po[given[1]][i] = pb[i];
        pphase[i] = static_cast<int>(
            steam::phaseOf(slots[0], slots[1] / kKilopascalPerMegapascal, slots[4]));
      }
    }
  };
  {
    py::gil_scoped_release release;
    inParallel(n, work);
  }
  return py::make_tuple(out[0], out[1], out[2], out[3], out[4], out[5], phase, status);
}

// The slots (from 0) of the psychrometric vector that a mode gives besides the pressure.
std::array<int, 2> airGivenSlots(int mode) {
  switch (mode) {
    case 1:
      return {1, 2};
    case 2:
      return {1, 3};
    case 4:
      return {1, 5};
    case 7:
      return {5, 6};
    default:
      throw py::value_error("unknown psychrometric mode " + std::to_string(mode));
  }
}

// Dry bulb, wet bulb, RH (fraction), dew point, humidity ratio, enthalpy, specific volume
// [m³/kg dry air], status for each (p [atm], a, b).
py::tuple airStates(int mode, const InputArray& p, const InputArray& a, const InputArray& b) {
  const std::array<int, 2> given = airGivenSlots(mode);
  requireSameSize({&p, &a, &b});
  const py::ssize_t n = a.size();
  std::array<py::array_t<double>, 7> out;
  for (auto& column : out) column = py::array_t<double>(n);
  py::array_t<int> status(n);
  const double* pp = p.data();
  const double* pa = a.data();
  const double* pb = b.data();
  std::array<double*, 7> po{};
  for (std::size_t k = 0; k < out.size(); ++k) po[k] = out[k].mutable_data();
  int* ps = status.mutable_data();
  const auto work = [&](py::ssize_t begin, py::ssize_t end) {
    for (py::ssize_t i = begin; i < end; ++i) {
      double slots[9] = {pp[i], 0, 0, 0, 0, 0, 0, 0, 0};
      slots[given[0]] = pa[i];
      slots[given[1]] = pb[i];
      const air::Status s = air::evaluate(mode, slots);
      ps[i] = static_cast<int>(s);
      const bool ok = s == air::Status::Ok;
      for (std::size_t k = 0; k < 6; ++k) po[k][i] = ok ? slots[k + 1] : kNotANumber;
      po[6][i] = ok ? air::moistAirSpecificVolume_m3kg(slots[1], slots[5],
                                                       slots[0] * air::kPascalPerAtmosphere)
                    : kNotANumber;
    }
  };
  {
    py::gil_scoped_release release;
    inParallel(n, work);
  }
  return py::make_tuple(out[0], out[1], out[2], out[3], out[4], out[5], out[6], status);
}

}  // namespace

void addPropertyBindings(py::module_& module) {
  module.def("steam_states", &steamStates, py::arg("flag"), py::arg("a"), py::arg("b"),
             "Steam states from the pair a, b that the flag names (pressures in kPa): arrays "
             "T, p, h, s, x, v, the phase and a status per state (0: found).");
  module.def(
      "air_states", &airStates, py::arg("mode"), py::arg("p_atm"), py::arg("a"), py::arg("b"),
      "Moist-air states from the pressure (atm) and the pair the mode names: arrays dry "
      "bulb, wet bulb, RH (fraction), dew point, W, h, v and a status per state (0: found).");
  module.def(
      "steam_phase_names",
      [] {
        std::vector<std::string> names;
        for (steam::Phase p : {steam::Phase::CompressedLiquid, steam::Phase::WetSteam,
                               steam::Phase::Superheated, steam::Phase::Supercritical}) {
          names.emplace_back(steam::phaseName(p));
        }
        return names;
      },
      "The names of the phases, by the numbers steam_states gives.");
  module.def("steam_range", &steam::describeRange, py::arg("flag"),
             "The valid range of a steam property flag's given values, in MPa.");
  module.def("air_range", &air::describeRange, py::arg("mode"),
             "The valid range of a psychrometric mode's given values.");
}

}  // namespace vornax::python
