// Models and runs for Python: a component library, a loaded model, its check and its run. What a
// run returns crosses as plain Python values (dicts, lists, numpy arrays), which the package
// vornax wraps in its Result.
//
// The components keep per-process state, so calls into them are serialised by one lock, held with
// the GIL released: other Python threads go on while a model runs. In the main thread SIGINT ends
// a run after the pass in progress (the last calls are made) and raises KeyboardInterrupt.
#include <dlfcn.h>
#include <fmt/format.h>
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "kernel/platform.h"
#include "kernel/sim/calendar.h"
#include "kernel/sim/design_solver.h"
#include "kernel/sim/output_paths.h"
#include "kernel/sim/overrides.h"
#include "kernel/sim/period_report.h"
#include "kernel/sim/simulation.h"
#include "python/src/bindings.h"

namespace py = pybind11;

namespace vornax::python {

namespace {

// Taken by check, run, design and apply_override, in each case after the GIL has been released. A
// thread that waited here with the GIL held would stall the whole interpreter until the other call
// ended.
std::mutex gComponentsLock;
// The signal number of the stop request, 0 while there is none. sig_atomic_t and volatile let the
// handler write it while sim::run reads it through RunOptions::interrupt.
volatile std::sig_atomic_t gInterrupt = 0;

// Only stores the number: a signal can arrive at any instruction, with the GIL released, so
// neither Python nor anything that allocates or locks may be used here.
extern "C" void onInterrupt(int signal) {
  gInterrupt = signal;
}

// SIGINT and SIGTERM stop the run in progress; the interpreter's handlers come back afterwards.
class InterruptHandlers {
 public:
  // Must be constructed with gComponentsLock held, since the flag and the process-wide signal
  // handlers are shared by all runs.
  explicit InterruptHandlers(bool install) : installed_(install) {
    // Cleared even when no handlers are installed, so that a signal left over from an earlier run
    // does not stop this one at its start.
    gInterrupt = 0;
    if (!installed_) return;
    // Value-initialised, so sa_flags is 0: without SA_RESTART a blocking system call hit by the
    // signal may fail with EINTR instead of resuming.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // The interpreter's handlers are saved in the same calls that replace them, for the destructor
    // to put back.
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
  }
  // Also runs when sim::run throws, so the interpreter gets its handlers back on each way out of
  // the run.
  ~InterruptHandlers() {
    if (!installed_) return;
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
  }
  // A copy would restore the saved handlers a second time, possibly in the middle of a later run.
  InterruptHandlers(const InterruptHandlers&) = delete;
  InterruptHandlers& operator=(const InterruptHandlers&) = delete;

 private:
  bool installed_;
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

// Calls into Python, so the GIL must be held; run therefore asks before it releases it. The answer
// decides whether handlers are installed, because Python itself handles signals in its main thread
// only.
bool inMainThread() {
  const py::module_ threading = py::module_::import("threading");
  return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

// libsteamplant.so beside the kernel library this extension is linked with: both lie in the build
// tree's lib/ and in the installation's lib/.
std::string defaultLibraryPath() {
  // dladdr names the shared object that holds the address of checkModel, which is the kernel
  // library whatever folder it was loaded from. When that fails, the bare file name is returned.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&sim::checkModel), &info) == 0 || !info.dli_fname) {
    return "libsteamplant.so";
  }
  const std::filesystem::path kernel = std::filesystem::path(info.dli_fname).parent_path();
  // With an error_code, weakly_canonical reports a failure instead of throwing, and the folder is
  // then used as dladdr gave it. Without symbolic links, /opt/x/bin/../lib becomes /opt/x/lib,
  // giving /opt/x/lib/libsteamplant.so.
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(kernel, error);
  return ((error ? kernel : folder) / "libsteamplant.so").string();
}

// A library stays loaded for the life of the process; one handle per path is enough.
std::shared_ptr<const ComponentLibrary> openLibrary(const std::string& path) {
  // The map has no lock of its own: loadModel, its one caller, is bound without releasing the GIL,
  // which keeps two threads from changing it together. Releasing the GIL around loading would need
  // a lock here.
  static std::map<std::string, std::shared_ptr<const ComponentLibrary>> opened;
  // The key is the text of the path, so two spellings of one file make two entries. An empty path
  // and the default path written out share one.
  const std::string chosen = path.empty() ? defaultLibraryPath() : path;
  // operator[] inserts a null pointer for a new path. If the ComponentLibrary constructor throws,
  // the null stays and the next call with this path tries again.
  auto& library = opened[chosen];
  if (!library) library = std::make_shared<const ComponentLibrary>(chosen);
  return library;
}

// What Python holds as Model. The library is declared first and so destroyed last: the model goes
// before its reference to the library does.
struct LoadedModel {
  std::shared_ptr<const ComponentLibrary> library;
  sim::Model model;
};

// The library comes first because sim::loadModel reads the model against it. An exception from
// either step leaves no half-loaded object behind and reaches Python through the translator in
// addExceptions.
std::shared_ptr<LoadedModel> loadModel(const std::string& path, const std::string& libraryPath) {
  auto loaded = std::make_shared<LoadedModel>();
  loaded->library = openLibrary(libraryPath);
  loaded->model = sim::loadModel(path, *loaded->library);
  return loaded;
}

// Values as a numpy array; none as an empty list, so that a run that keeps no values (the cases
// of a sweep) never imports numpy, a good part of a case's start-up.
template <typename T>
py::object toArray(const std::vector<T>& values) {
  if (values.empty()) return py::list();
  // Given no base object, py::array_t copies the data, so the array stays valid after the
  // RunResult that held the vector is gone.
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

// The toPython overloads build Python objects and need the GIL, so their callers convert after the
// locked scope has ended. Each overload must stand above the ones that call it, as the list
// version below calls this one.
py::dict toPython(const sim::LogEntry& entry) {
  py::dict d;
  d["time"] = entry.time_h;
  d["call"] = callKindName(entry.call);
  d["unit"] = entry.unit;
  d["unit_name"] = entry.unitName;
  d["type"] = entry.type;
  d["severity"] = entry.severity;
  d["what"] = entry.what;
  d["text"] = entry.text;
  d["fatal"] = entry.fatal;
  d["message"] = entry.format();
  return d;
}

py::list toPython(const std::vector<sim::LogEntry>& entries) {
  py::list list;
  for (const sim::LogEntry& entry : entries) list.append(toPython(entry));
  return list;
}

py::dict toPython(const sim::Statistics& s) {
  py::dict d;
  d["count"] = s.count;
  d["min"] = s.min;
  d["max"] = s.max;
  d["mean"] = s.mean;
  d["integral"] = s.integral;
  d["first"] = s.first;
  d["last"] = s.last;
  return d;
}

py::list toPython(const std::vector<sim::Series>& series) {
  py::list list;
  for (const sim::Series& s : series) {
    py::dict d;
    d["name"] = s.name;
    d["alias"] = s.alias;
    d["unit"] = s.unit;
    // An empty list rather than an array when the run kept no values; the statistics are passed on
    // either way.
    d["values"] = toArray(s.values);
    d["statistics"] = toPython(s.statistics);
    list.append(d);
  }
  return list;
}

py::dict residualOf(const sim::AcceptedResidual& r) {
  py::dict d;
  d["value"] = r.value;
  d["time"] = r.time_h;
  d["unit"] = r.unit;
  d["unit_name"] = r.unitName;
  d["input"] = r.input;
  d["input_name"] = r.inputName;
  return d;
}

// Holds what can be told from the result alone. run adds the formatted summary, the streams and
// the start date, which need the model too, and the periods and the exergy account.
py::dict toPython(const sim::RunResult& r) {
  py::dict d;
  d["completed"] = r.completed;
  d["interrupted"] = r.interrupted;
  d["stop_reason"] = r.stopReason;
  d["times"] = toArray(r.times);
  d["series"] = toPython(r.series);
  py::list summary;
  for (const sim::SummaryValue& v : r.summary)
    summary.append(py::make_tuple(v.name, v.unit, v.value));
  d["summary"] = summary;
  d["log"] = toPython(r.log);
  d["iterations"] = toArray(r.iterations);
  d["completed_steps"] = r.completedSteps;
  d["rows_written"] = r.rowsWritten;
  d["residual"] = residualOf(r.residual);
  d["warnings"] = r.warnings;
  d["errors"] = r.errors;
  d["non_converged_steps"] = r.nonConvergedSteps;
  d["wall_seconds"] = r.wallSeconds;
  d["steam_property_calls"] = r.steamPropertyCalls;
  d["moist_air_property_calls"] = r.moistAirPropertyCalls;
  d["interpolation_calls"] = r.interpolationCalls;
  return d;
}

// The period report as vornax.periods reads it: the period, the columns (name, unit shown, unit of
// the integral or "" for a value that is not a rate) and per row the label, its hours and
// (min, max, mean, integral) of each column.
py::dict toPython(const sim::PeriodReport& report) {
  py::dict d;
  d["period"] = sim::periodName(report.period);
  py::list columns;
  for (const sim::PeriodColumn& c : report.columns) {
    columns.append(py::make_tuple(c.name, c.unit.unit, c.unit.rate ? c.unit.integralUnit : ""));
  }
  d["columns"] = columns;
  py::list rows;
  for (const sim::PeriodRow& row : report.rows) {
    py::list values;
    for (const sim::PeriodValues& v : row.values) {
      values.append(py::make_tuple(v.min, v.max, v.mean, v.integral));
    }
    rows.append(py::make_tuple(row.label, row.start_h, row.end_h, values));
  }
  d["rows"] = rows;
  return d;
}

// Gives the same one-line texts to check, for its errors and warnings, and to the translator, for
// the `problems` of a ModelError.
py::list formatted(const std::vector<sim::Problem>& problems) {
  py::list list;
  for (const sim::Problem& p : problems) list.append(p.format());
  return list;
}

// Problems found come back in the dict rather than as an exception, so the caller has to look at
// "errors" and "fatal_report".
py::dict check(const LoadedModel& loaded) {
  // Declared outside the block so that it outlives the lock: the kernel fills it without the GIL,
  // and the Python values are made from it once the GIL is back.
  sim::CheckResult result;
  {
    py::gil_scoped_release release;
    std::lock_guard lock(gComponentsLock);
    result = sim::checkModel(loaded.model);
  }
  py::dict d;
  d["errors"] = formatted(result.errors);
  d["warnings"] = formatted(result.warnings);
  d["reports"] = toPython(result.reports);
  d["fatal_report"] = result.fatalReport;
  return d;
}

// Sets the options and asks for the thread with the GIL held, runs the kernel without it, then
// converts the result with it again.
py::dict run(const LoadedModel& loaded, const std::string& resultsFile, const std::string& logFile,
             bool keepValues, bool strict, bool propertyCache) {
  sim::RunOptions options;
  options.resultsFile = resultsFile;
  options.logFile = logFile;
  options.keepValues = keepValues;
  options.strict = strict;
  options.steamPropertyCache = propertyCache;
  // Set for a run in any thread. Outside the main thread no handler is installed, so the flag
  // stays at the 0 that InterruptHandlers stores and the run is not stopped through it.
  options.interrupt = &gInterrupt;
  const bool mainThread = inMainThread();
  sim::RunResult result;
  {
    // The order of these three matters. The GIL goes before the wait for the lock, and the
    // handlers come after it, so that waiting for another run neither clears its flag nor replaces
    // its handlers. Leaving the block undoes them in reverse: handlers restored, lock freed, GIL
    // taken back.
    py::gil_scoped_release release;
    std::lock_guard lock(gComponentsLock);
    InterruptHandlers handlers(mainThread);
    result = sim::run(loaded.model, options);
  }
  // Tested after the block because setting a Python error needs the GIL. The partial result is
  // dropped and only its stop reason reaches Python, as the text of the exception; SIGTERM ends
  // here in the same way as SIGINT.
  if (result.interrupted) {
    PyErr_SetString(PyExc_KeyboardInterrupt, result.stopReason.c_str());
    throw py::error_already_set();
  }
  py::dict d = toPython(result);
  d["formatted_summary"] = sim::formatSummary(result, loaded.model);
  d["periods"] = toPython(result.periods);
  const auto& date = loaded.model.simulation.startDate;
  // An empty string stands for a model without a start date, here as in simulationOf.
  d["start_date"] = date ? sim::formatDate(*date) : std::string();
  d["streams"] = streamsToPython(loaded.model, result.streams);
  d["exergy"] = exergyToPython(result.exergy);
  return d;
}

// Locks as run does but installs no InterruptHandlers, so the interpreter's own signal handlers
// stay in place during the solve. The model is passed on with the result because designToPython
// reads the model file again to write the sized text.
py::dict design(const LoadedModel& loaded) {
  sim::DesignResult result;
  {
    py::gil_scoped_release release;
    std::lock_guard lock(gComponentsLock);
    result = sim::solveDesign(loaded.model);
  }
  return designToPython(loaded.model, result);
}

// Inputs and outputs are lists of (name, unit) in the order the model holds them, so a place in
// the list is the variable's place in the unit.
py::list unitsOf(const sim::Model& model) {
  py::list units;
  for (const sim::UnitModel& unit : model.units) {
    py::dict d;
    d["name"] = unit.name;
    d["type"] = unit.type;
    d["parameters"] = unit.parameters;
    py::list inputs, outputs;
    for (const sim::NamedVariable& v : unit.inputNames)
      inputs.append(py::make_tuple(v.name, v.unit));
    for (const sim::NamedVariable& v : unit.outputNames)
      outputs.append(py::make_tuple(v.name, v.unit));
    d["inputs"] = inputs;
    d["outputs"] = outputs;
    units.append(d);
  }
  return units;
}

py::dict simulationOf(const sim::Model& model) {
  const sim::SimulationSettings& s = model.simulation;
  py::dict d;
  d["start"] = s.start_h;
  d["stop"] = s.stop_h;
  d["step"] = s.step_h;
  d["tolerance"] = s.tolerance;
  d["max_iterations"] = s.maxIterations;
  // Any acceleration other than Wegstein is shown as "none"; a new enumerator needs its own name
  // here.
  d["acceleration"] = s.acceleration == sim::Acceleration::Wegstein ? "wegstein" : "none";
  d["start_date"] = s.startDate ? sim::formatDate(*s.startDate) : std::string();
  d["period"] = sim::periodName(s.period);
  return d;
}

// The items as the model defines them, each with its expression. The "summary" of a run has the
// value in that third place instead.
py::list summaryItemsOf(const sim::Model& model) {
  py::list items;
  for (const sim::SummaryItem& item : model.summary) {
    items.append(py::make_tuple(item.name, item.unitLabel, item.expression));
  }
  return items;
}

}  // namespace

void addModelBindings(py::module_& module) {
  module.def("default_library_path", &defaultLibraryPath,
             "The component library loaded when none is named: libsteamplant.so beside the "
             "kernel library.");
  // The holder type has to be the shared_ptr that loadModel returns, so that Python shares
  // ownership of the same object.
  py::class_<LoadedModel, std::shared_ptr<LoadedModel>>(module, "Model",
                                                        "A plant model loaded and checked.")
      .def_static("load", &loadModel, py::arg("path"), py::arg("library") = "",
                  "Reads and checks a model file; raises ModelError with every problem found.")
      .def(
          "apply_override",
          [](LoadedModel& m, const std::string& key, const std::string& value) {
            // Not while another thread runs this model.
            py::gil_scoped_release release;
            // When applyOverride throws, unwinding frees the lock and takes the GIL back before
            // the exception reaches the translator, which creates Python objects.
            std::lock_guard lock(gComponentsLock);
            sim::applyOverride(m.model, key, value);
          },
          py::arg("key"), py::arg("value"),
          "Applies key = value as `vornax run --set` does; raises ModelError and leaves the model "
          "as it was for a key or value the command refuses.")
      .def("design", &design, "Solves the design section; see vornax.Model.design.")
      .def(
          "set_design",
          [](LoadedModel& m, const std::string& text, const std::string& where) {
            sim::setDesignSection(m.model, text, where);
          },
          py::arg("text"), py::arg("where"),
          "Replaces the design section by `text` (YAML); raises ModelError when it is refused.")
      .def(
          "set_design_target",
          [](LoadedModel& m, const std::string& value, double equals) {
            sim::setDesignTarget(m.model, value, equals);
          },
          py::arg("value"), py::arg("equals"),
          "Sets what the design target written `value` equals.")
      .def_property_readonly("has_design",
                             [](const LoadedModel& m) { return static_cast<bool>(m.model.design); })
      .def_property_readonly(
          "design_varied",
          [](const LoadedModel& m) {
            std::vector<std::string> names;
            // Without a design section there is nothing to dereference, and the list stays empty.
            if (m.model.design) {
              for (const auto& v : m.model.design->vary) names.push_back(v.name);
            }
            return names;
          },
          "The names the design section varies, in its order (empty without one).")
      .def_property_readonly("overrides", [](const LoadedModel& m) { return m.model.overrides; })
      .def("check", &check,
           "Version signing, first and start-time calls of every unit and the checks of the "
           "declarations; no computing call.")
      .def("run", &run, py::arg("results_file") = "", py::arg("log_file") = "",
           py::arg("keep_values") = true, py::arg("strict") = false,
           py::arg("property_cache") = true, "Runs the model; see vornax.Model.run.")
      .def(
          "diagram",
          [](const LoadedModel& m, const py::object& values, const std::string& title,
             const std::string& format) { return diagramOf(m.model, values, title, format); },
          py::arg("values") = py::none(), py::arg("title") = "", py::arg("format") = "svg",
          "The plant diagram (python/vornax/views.py).")
      .def_property_readonly("streams",
                             [](const LoadedModel& m) { return plantStreamsOf(m.model); })
      .def_property_readonly("path", [](const LoadedModel& m) { return m.model.path; })
      .def_property_readonly("directory", [](const LoadedModel& m) { return m.model.directory; })
      .def_property_readonly("library", [](const LoadedModel& m) { return m.library->path(); })
      .def_property_readonly("results_file",
                             [](const LoadedModel& m) { return m.model.resultsFile; })
      .def_property_readonly("log_file", [](const LoadedModel& m) { return m.model.logFile; })
      .def_property_readonly(
          "files_read", [](const LoadedModel& m) { return sim::filesReadBy(m.model); },
          "The files a run reads: the model file, its data files and time series.")
      .def_property_readonly("units", [](const LoadedModel& m) { return unitsOf(m.model); })
      .def_property_readonly("simulation",
                             [](const LoadedModel& m) { return simulationOf(m.model); })
      .def_property_readonly("summary_items",
                             [](const LoadedModel& m) { return summaryItemsOf(m.model); })
      .def_property_readonly("records", [](const LoadedModel& m) {
        py::list names;
        for (const sim::Record& r : m.model.records) names.append(r.name);
        return names;
      });
}

void addExceptions(py::module_& module) {
  // Kept for the life of the process: the translator may run until the interpreter ends.
  static auto* modelError =
      new py::exception<sim::ModelError>(module, "ModelError", PyExc_ValueError);
  static auto* outputPathError =
      new py::exception<sim::OutputPathError>(module, "OutputPathError", PyExc_ValueError);
  modelError->doc() =
      "A model that does not load, or whose units' declarations do not fit it. `problems` lists "
      "each problem as the vornax command prints it (file:line:column: unit: what; fix).";
  // The translator is registered as a plain function pointer, so the lambda cannot capture; it
  // reaches the two exception types because they are static. An exception that no catch below
  // matches leaves the lambda, and pybind11 offers it to the next translator.
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const sim::ModelError& e) {
      py::list problems = formatted(e.problems());
      // One problem per line, with no newline at the start or the end: problems "a" and "b" give
      // "a\nb".
      std::string message;
      for (const sim::Problem& p : e.problems())
        message += (message.empty() ? "" : "\n") + p.format();
      // The exception object is made by calling its class, so that the list can be attached before
      // it is raised; PyErr_SetString would take a text alone.
      py::object instance = py::handle(modelError->ptr())(message);
      instance.attr("problems") = problems;
      PyErr_SetObject(modelError->ptr(), instance.ptr());
    } catch (const sim::OutputPathError& e) {
      PyErr_SetString(outputPathError->ptr(), e.what());
    } catch (const LibraryError& e) {
      // A component library that fails to load is an OSError in Python; no class of its own is
      // added to the module for it.
      PyErr_SetString(PyExc_OSError, e.what());
    }
  });
}

}  // namespace vornax::python
