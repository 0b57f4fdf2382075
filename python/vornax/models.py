"""Plant models and their runs: `load`, `Model`, `Result`, and the design calculation (`design`,
`Model.design`, `DesignResult`).

A `Model` is a model file read and checked by the kernel's loader, with the overrides set on it
(`model.set`). `Model.run` runs it in this process and returns a `Result`: the recorded values as
a pandas DataFrame indexed by time, their units, the summary values, the run log and whether every
step converged. Errors raise exceptions carrying the messages the `vornax` command prints.
"""

from __future__ import annotations

import datetime
import os
from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, Iterable, Sequence

from vornax import _core
from vornax._core import ModelError
from vornax.overrides import override_text

if TYPE_CHECKING:
    import pandas

# Severities of the run log that are warnings rather than errors or notices.
WARNING_SEVERITIES = ("WARNING", "Warning")


@dataclass(frozen=True)
class LogEntry:
    """One entry of the run log: a report of a unit or a message of the solver (unit "")."""

    time: float  # h
    unit: str  # the unit's name in the model; "" for the solver
    unit_number: int  # from 1 in model order; 0 for the solver
    type: int  # the component type; 0 for the solver
    severity: str  # "Fatal", "FATAL", "WARNING", "Warning", "NOTICE"
    what: str  # "bad input 3 (inlet_pressure)", "message", "kernel error", "solver"
    text: str
    call: str  # "computing call", "start time", ...
    fatal: bool
    message: str  # the whole line as the run log writes it

    @classmethod
    def from_core(cls, entry: dict[str, Any]) -> LogEntry:
        return cls(
            time=entry["time"],
            unit=entry["unit_name"],
            unit_number=entry["unit"],
            type=entry["type"],
            severity=entry["severity"],
            what=entry["what"],
            text=entry["text"],
            call=entry["call"],
            fatal=entry["fatal"],
            message=entry["message"],
        )

    @property
    def is_warning(self) -> bool:
        return self.severity in WARNING_SEVERITIES

    def __str__(self) -> str:
        return self.message


class RunError(RuntimeError):
    """A run that stopped before its last step (a fatal report, a write that failed).

    The message is the stop reason as `vornax run` gives it; `result` holds the steps computed
    before the stop, with the log that says why.
    """

    def __init__(self, message: str, result: Result) -> None:
        super().__init__(message)
        self.result = result


@dataclass(frozen=True)
class CheckResult:
    """What `Model.check` found without an error: warnings and the units' reports."""

    warnings: list[str]
    reports: list[LogEntry]


class Result:
    """What a run produced.

    `frame`: the recorded values, one column per `unit.output` or recorded expression, indexed by
    time [h]; `units`: the unit code (or label) of each column; `summary`: the model's summary
    values by name (`summary_units` their labels); `statistics`: min, max, mean, time integral,
    first and last of each column; `log`: the run log; `converged`: every step computed and
    converged; `start_date`: the date hour 0 falls on when the model gives one (else None), and
    `periods`: the period report then (see vornax.periods).
    """

    def __init__(self, core: dict[str, Any], model_path: str, overrides: dict[str, str]) -> None:
        self._core = core
        self.model_path = model_path
        self.overrides = dict(overrides)
        self.completed: bool = core["completed"]
        self.stop_reason: str = core["stop_reason"]
        self.non_converged_steps: int = core["non_converged_steps"]
        self.warning_count: int = core["warnings"]
        self.error_count: int = core["errors"]
        self.wall_seconds: float = core["wall_seconds"]
        self.residual: dict[str, Any] = core["residual"]
        self.units: dict[str, str] = {s["name"]: s["unit"] for s in core["series"]}
        self.summary: dict[str, float] = {name: value for name, _, value in core["summary"]}
        self.summary_units: dict[str, str] = {name: unit for name, unit, _ in core["summary"]}
        self.log: list[LogEntry] = [LogEntry.from_core(e) for e in core["log"]]
        self.start_date: datetime.date | None = (
            datetime.date.fromisoformat(core["start_date"]) if core.get("start_date") else None
        )
        self._frame: pandas.DataFrame | None = None

    @property
    def converged(self) -> bool:
        """Every step was computed and converged within the model's iterations."""
        return self.completed and self.non_converged_steps == 0

    @property
    def warnings(self) -> list[LogEntry]:
        """The entries of the log that are warnings."""
        return [e for e in self.log if e.is_warning]

    @property
    def frame(self) -> pandas.DataFrame:
        if self._frame is None:
            import pandas

            index = pandas.Index(self._core["times"], name="time")
            columns = {s["name"]: s["values"] for s in self._core["series"]}
            self._frame = pandas.DataFrame(columns, index=index)
        return self._frame

    @property
    def periods(self) -> pandas.DataFrame | None:
        """The period report: by day, week or month, the min, max and mean of every recorded
        value and the integral of each rate; None without a `start_date`."""
        from vornax.periods import periods_from_core

        return periods_from_core(self._core.get("periods"))

    @property
    def statistics(self) -> pandas.DataFrame:
        import pandas

        rows = {s["name"]: s["statistics"] for s in self._core["series"]}
        table = pandas.DataFrame.from_dict(rows, orient="index")
        table.insert(0, "unit", [self.units[name] for name in table.index])
        return table

    @property
    def iterations(self) -> Sequence[int]:
        """Passes of each completed step."""
        return self._core["iterations"]

    def summary_text(self) -> str:
        """The summary as `vornax run` prints it."""
        return self._core["formatted_summary"]

    def plot(self, names: str | Iterable[str] | None = None, ax: Any = None) -> Any:
        """Plots recorded values against time, one axis per unit; see vornax.plotting."""
        from vornax.plotting import plot_series

        return plot_series(self, names, ax=ax)

    def carpet(self, name: str, ax: Any = None) -> Any:
        """Plots one recorded value as a carpet, hour of day against day; see vornax.plotting."""
        from vornax.plotting import plot_carpet

        return plot_carpet(self, name, ax=ax)

    def psychrometric_chart(self, *streams: Any, ax: Any = None, title: str | None = None) -> Any:
        """Hourly air states on a psychrometric chart (vornax.psychro_chart.result_chart)."""
        from vornax.psychro_chart import result_chart

        return result_chart(self, *streams, ax=ax, title=title)

    def duration_curve(self, names: str | Iterable[str] | None = None, ax: Any = None) -> Any:
        """Plots the duration curve of recorded values; see vornax.plotting."""
        from vornax.plotting import duration_curve

        return duration_curve(self, names, ax=ax)

    # The views of the plant and its run (vornax.views).
    @property
    def streams(self) -> pandas.DataFrame:
        """Every stream's values, energy and exergy by time; see vornax.views.stream_frame."""
        from vornax.views import stream_frame

        return stream_frame(self)

    @property
    def exergy(self) -> pandas.DataFrame:
        """The exergy account of every step; see vornax.views.exergy_frame."""
        from vornax.views import exergy_frame

        return exergy_frame(self)

    def diagram(self, at: float | None = None, format: str = "svg") -> str | bytes:
        """The plant diagram with the streams' values at hour `at`; see vornax.views.diagram."""
        from vornax.views import diagram

        return diagram(self, at=at, format=format)

    def ts_diagram(self, at: float | None = None, ax: Any = None) -> Any:
        """The T-s diagram of the water/steam streams at hour `at`; see vornax.views."""
        from vornax.views import ts_diagram

        return ts_diagram(self, at=at, ax=ax)

    def hs_diagram(self, at: float | None = None, ax: Any = None) -> Any:
        """The h-s diagram of the water/steam streams at hour `at`; see vornax.views."""
        from vornax.views import hs_diagram

        return hs_diagram(self, at=at, ax=ax)

    def sankey(self, ax: Any = None) -> Any:
        """The run's energy flows as a Sankey diagram; see vornax.views.sankey."""
        from vornax.views import sankey

        return sankey(self, ax=ax)

    def __repr__(self) -> str:
        state = "converged" if self.converged else ("completed" if self.completed else "stopped")
        return (
            f"<vornax.Result {self.model_path}: {len(self.frame)} steps, {state}, "
            f"{self.warning_count} warnings>"
        )


class Model:
    """A plant model loaded from its file, with overrides.

    Each `set` goes through the kernel's override function, the one behind `vornax run --set`: a
    bad key or value is refused at once with the command's message, and the model stays as it was.
    """

    def __init__(self, path: str | os.PathLike[str], library: str | None = None) -> None:
        self._path = os.fspath(path)
        self._library = library or ""
        self._overrides: dict[str, str] = {}
        self._core = _core.Model.load(self._path, self._library)

    @property
    def path(self) -> str:
        return self._path

    @property
    def library(self) -> str:
        """The component library the model's units come from."""
        return self._core.library

    @property
    def overrides(self) -> dict[str, str]:
        """The overrides set so far, as text, in the order given."""
        return dict(self._overrides)

    @property
    def units(self) -> list[dict[str, Any]]:
        """The model's units: name, type, parameters, input and output names with unit codes."""
        return self._core.units

    @property
    def simulation(self) -> dict[str, Any]:
        """start, stop, step [h], tolerance, max_iterations, acceleration, as in effect."""
        return self._core.simulation

    @property
    def files_read(self) -> list[str]:
        """The files a run reads: the model file, then its data files and time series."""
        return list(self._core.files_read)

    @property
    def records(self) -> list[str]:
        return self._core.records

    @property
    def summary_items(self) -> list[tuple[str, str, str]]:
        """(name, unit label, expression) of each summary value."""
        return self._core.summary_items

    def set(self, key: str, value: Any) -> Model:
        """Overrides a parameter, a constant input or a simulation key; returns the model.

        Keys are those of `vornax run --set`: `unit.input_name`, `unit.parameterN`,
        `simulation.stop` (or `stop`) and the other simulation keys. Raises ModelError, leaving
        the model as it was, for a key or value the command would refuse.
        """
        text = override_text(value)
        self._core.apply_override(key, text)
        self._overrides[key] = text
        return self

    def check(self) -> CheckResult:
        """The checks of `vornax check`: raises ModelError when they find a problem."""
        found = self._core.check()
        reports = [LogEntry.from_core(e) for e in found["reports"]]
        problems = list(found["errors"])
        if found["fatal_report"]:
            problems += [e.message for e in reports if e.fatal]
        if problems:
            error = ModelError("\n".join(problems))
            error.problems = problems
            raise error
        return CheckResult(warnings=list(found["warnings"]), reports=reports)

    def run(
        self,
        results_file: str | os.PathLike[str] | None = None,
        log_file: str | os.PathLike[str] | None = None,
        keep_values: bool = True,
        strict: bool = False,
        property_cache: bool = True,
    ) -> Result:
        """Runs the model in this process and returns its Result.

        Writes the results CSV and the run log only when asked to. Raises ModelError when the
        units' declarations do not fit the model, OutputPathError for an output path that names
        the model or one of its inputs or that another run is writing, and RunError (with the partial result) when the run
        stopped early. With keep_values False the frame is empty; statistics and the summary
        are still computed. With strict an input, recorded or summary value that is not finite
        stops the run (RunError) instead of being warned of once. With property_cache False every
        steam property request is evaluated afresh, as `vornax run --no-property-cache` does: the
        results are the same, bit for bit.
        """
        core = self._core.run(
            os.fspath(results_file) if results_file else "",
            os.fspath(log_file) if log_file else "",
            keep_values,
            strict,
            property_cache,
        )
        result = Result(core, self._path, self._overrides)
        result._model_core = self._core  # for the plant diagram
        if not result.completed:
            raise RunError(result.stop_reason, result)
        return result

    def design(
        self,
        vary: Iterable[dict[str, Any]] | None = None,
        meet: Iterable[dict[str, Any]] | None = None,
        at: float | None = None,
        tolerance: float | None = None,
        least_squares: bool | None = None,
        max_evaluations: int | None = None,
    ) -> DesignResult:
        """Solves the model's design section and returns a DesignResult with a sized Model.

        `vary` and `meet` (lists of dicts as in the file: {"name", "initial", "min", "max"} and
        {"value", "equals", "tolerance"}) replace the file's section, checked as the loader
        checks it (ModelError when refused); the other keywords are the section's keys. A design
        that does not meet its targets is returned with `met` False, its failure and best point.
        """
        if vary is not None or meet is not None:
            options = {
                "at": at,
                "tolerance": tolerance,
                "least_squares": least_squares,
                "max_evaluations": max_evaluations,
            }
            self._core.set_design(_design_section(vary, meet, options), "design given in Python")
        elif not self._core.has_design:
            raise ModelError(
                f"{self._path}: the model has no design section; add design: with vary and meet "
                "to the file, or give vary and meet (docs/design.md)"
            )
        core = self._core.design()
        sized = Model(self._path, self._library)
        for key, value in self._overrides.items():
            sized.set(key, value)
        for name, value in zip(core["names"], core["values"]):
            sized.set(name, float(value))
        return DesignResult(core, sized)

    def __repr__(self) -> str:
        extra = f", overrides {self._overrides}" if self._overrides else ""
        return f"<vornax.Model {self._path}: {len(self.units)} units{extra}>"


class DesignResult:
    """What a design calculation found (see docs/design.md).

    `met`: every target met, within its tolerance or within the step of a target that moves in
    steps; `failure`: why not ("" when met); `values`: each varied value by name, at the best
    point found; `targets`: one dict per target (value, equals, reached, residual, tolerance,
    status, step); `residuals`: the relative residual of each target by its text; `model`: the
    sized Model, the loaded model with the design values set on it; `evaluations` and `seconds`.
    """

    def __init__(self, core: dict[str, Any], model: Model | None) -> None:
        self.met: bool = core["met"]
        self.failure: str = core["failure"]
        self.method: str = core["method"]
        self.at: float = core["at"]
        self.values: dict[str, float] = dict(zip(core["names"], core["values"]))
        self.targets: list[dict[str, Any]] = list(core["targets"])
        self.residuals: dict[str, float] = {t["value"]: t["residual"] for t in self.targets}
        self.evaluations: int = core["evaluations"]
        self.seconds: float = core["seconds"]
        self.model = model
        self._table: str = core["table"]
        self._sized_text: str = core["sized_text"]
        self._sized_error: str = core["sized_text_error"]

    def table(self) -> str:
        """The table `vornax design` prints."""
        return self._table

    def write(self, path: str | os.PathLike[str]) -> None:
        """Writes the sized model file: the original text with the design values in place and a
        comment block stating the design. Raises ValueError when the design was not met or a
        varied value is not written in the file as a plain number."""
        if not self._sized_text:
            raise ValueError(self._sized_error)
        with open(path, "w", encoding="utf-8") as out:
            out.write(self._sized_text)

    def __repr__(self) -> str:
        state = "met" if self.met else "not met"
        return f"<vornax.DesignResult {state}, {self.evaluations} evaluations: {self.values}>"


def _design_section(
    vary: Iterable[dict[str, Any]] | None,
    meet: Iterable[dict[str, Any]] | None,
    options: dict[str, Any],
) -> str:
    """A design section given as arguments, as the JSON text the kernel reads as YAML."""
    import json

    section: dict[str, Any] = {"vary": list(vary or []), "meet": list(meet or [])}
    section.update({k: v for k, v in options.items() if v is not None})
    return json.dumps(section)


def design(
    model_or_path: Any,
    vary: Iterable[dict[str, Any]] | None = None,
    meet: Iterable[dict[str, Any]] | None = None,
    **options: Any,
) -> DesignResult:
    """Sizes a model (a vornax.Model or a model file) at its design point: see Model.design."""
    model = model_or_path if isinstance(model_or_path, Model) else Model(model_or_path)
    return model.design(vary=vary, meet=meet, **options)


def load(path: str | os.PathLike[str], library: str | None = None) -> Model:
    """Reads and checks a model file; raises ModelError with every problem found.

    `library` names another component library than the libsteamplant.so beside the kernel.
    """
    return Model(path, library)
