"""Parametric sweeps: one run of a model per case of overrides, in case processes.

    vornax.sweep("plant.yaml", {"turbine.isentropic_efficiency": [0.8, 0.85, 0.9],
                                "condenser.cooling_flow": [4e6, 6e6]})      # a 3 x 2 grid
    vornax.sweep(model, cases_frame, client=dask_client)                    # one case a row
    vornax.sweep(model, cases, output="results.csv", resume=True)           # go on after a stop

The components keep state per process, so the cases run in case processes, never in this one
(vornax.case_process). By default these are warm: each runs case after case, every case with a
kernel of its own loaded from the model file and the units' start-time calls, so that no case sees
another's state while the interpreter starts once per process, not once per case (`warm=False`
starts a fresh process per case). Locally, as many cases run at once as there are cores (or
`workers`); with a Dask `client` each case is a task on the cluster (vornax.cluster). A case that
fails (a refused override, a fatal report, a crash of its process, its time limit) is a row with
its error; the sweep goes on.

Every case has a time limit: `timeout` seconds, else a default the case's process derives from its
model (vornax._case.default_limit). With `output`, each row is written to that CSV as its case
finishes (vornax.sweep_files), and a sweep that is stopped (`stop` set, Ctrl-C, a signal the
caller turns into `stop`) ends its case processes at once and keeps every finished case.
"""

from __future__ import annotations

import itertools
import math
import os
import queue
import sys
import threading
from typing import TYPE_CHECKING, Any, Callable, Iterable, Mapping

from vornax.case_process import (
    CaseProcess,
    Stopped,
    case_environment,
    failed,
    run_case_in_process,
)
from vornax._case import DESIGN_PREFIX, SIZED_PREFIX
from vornax.overrides import override_text
from vornax.sweep_files import ResultsFile, row_value

if TYPE_CHECKING:
    import pandas

__all__ = ["CasePool", "case_environment", "run_case_in_process", "sweep", "grid", "check_timeout"]

# Columns of every row besides the case's overrides and the summary values.
STATUS_COLUMNS = ("converged", "non_converged_steps", "warnings", "wall_seconds", "error")
# How long a stopped sweep waits for its case threads once their processes are ended.
STOP_JOIN_SECONDS = 1.0

Progress = Callable[[int, int, dict], None]


def check_timeout(timeout: Any) -> float | None:
    """The time limit of a case in seconds: None for the default, else a finite number above 0
    (ValueError naming the value otherwise)."""
    if timeout is None:
        return None
    try:
        seconds = float(timeout)
    except (TypeError, ValueError):
        seconds = math.nan
    if not math.isfinite(seconds) or seconds <= 0:
        raise ValueError(
            f"the time limit of a case must be a number of seconds above 0, not '{timeout}' "
            "(leave it out for the default limit, derived from the model's steps)"
        )
    return seconds


def grid(axes: Mapping[str, Iterable[Any]]) -> list[dict[str, Any]]:
    """Every combination of the values of each key, the last key varying fastest."""
    keys = list(axes)
    # A lone value (a number, a text) is a list of one.
    values = [
        [v] if isinstance(v, (str, bytes)) or not isinstance(v, Iterable) else list(v)
        for v in axes.values()
    ]
    for key, options in zip(keys, values):
        if not options:
            raise ValueError(f"the sweep gives no values for '{key}'")
    return [dict(zip(keys, combination)) for combination in itertools.product(*values)]


def cases_of(cases: Any) -> list[dict[str, Any]]:
    """The cases of a sweep: a dict of lists is a full grid, a DataFrame one case a row."""
    if hasattr(cases, "to_dict") and hasattr(cases, "columns"):
        return [dict(row) for row in cases.to_dict(orient="records")]
    if isinstance(cases, Mapping):
        return grid(cases)
    if isinstance(cases, (list, tuple)) and all(isinstance(c, Mapping) for c in cases):
        return [dict(c) for c in cases]
    raise TypeError("cases must be a dict of lists (a grid), a DataFrame or a list of dicts")


def _specification(model_or_path: Any, library: str | None) -> tuple[str, str, dict[str, str]]:
    from vornax.models import Model

    if isinstance(model_or_path, Model):
        return (
            os.path.abspath(model_or_path.path),
            library or model_or_path.library,
            model_or_path.overrides,
        )
    return os.path.abspath(os.fspath(model_or_path)), library or "", {}


def units_of(model: Any, keys: Iterable[str]) -> dict[str, str]:
    """Units (°C, not the code TE1) of the overrides keys that name inputs or time settings, and
    of the model's summary values."""
    from vornax.quantities import unit_label

    units = {name: unit for name, unit, _ in model.summary_items}
    inputs = {f"{u['name']}.{name}": code for u in model.units for name, code in u["inputs"]}
    for key in keys:
        setting = key.removeprefix("simulation.")
        if key in inputs:
            units[key] = unit_label(inputs[key])
        elif setting in ("start", "stop", "step"):
            units[key] = "h"
    return units


def _loaded(model_or_path: Any) -> Any:
    """The sweep's model as loaded here (for its summary names and units), or None when it does
    not load: each case then reports why."""
    from vornax._core import ModelError
    from vornax.models import Model

    try:
        return model_or_path if isinstance(model_or_path, Model) else Model(model_or_path)
    except (ModelError, OSError):
        return None


def _is_missing(value: Any) -> bool:
    return value is None or (isinstance(value, float) and math.isnan(value))


def _case_task(path: str, library: str, base: dict[str, str], case: dict[str, Any]) -> dict:
    overrides = dict(base)
    # An empty cell of a table of cases leaves the model's value.
    overrides.update({key: override_text(v) for key, v in case.items() if not _is_missing(v)})
    return {"model": path, "library": library, "overrides": overrides}


class ProgressPrinter:
    """Progress of one sweep on standard error: a line redrawn on a terminal, else a line every
    tenth of the cases."""

    def __init__(self) -> None:
        self.failed = 0

    def __call__(self, done: int, total: int, row: dict) -> None:
        self.failed += bool(row["error"])
        text = f"sweep: {done}/{total} cases done" + (
            f", {self.failed} failed" if self.failed else ""
        )
        if sys.stderr.isatty():
            sys.stderr.write("\r" + text + ("\n" if done == total else ""))
        elif done == total or done % max(1, total // 10) == 0:
            sys.stderr.write(text + "\n")
        sys.stderr.flush()


class _Runs:
    """What the threads of a local sweep share: the cases to take, the answers given, the flag
    that stops them and their case processes (so that a stop ends them all at once)."""

    def __init__(self, indices: list[int]) -> None:
        self.todo: queue.Queue[int] = queue.Queue()
        for i in indices:
            self.todo.put(i)
        self.answers: queue.Queue[tuple[int, dict]] = queue.Queue()
        self.stopping = threading.Event()
        self.processes: set[CaseProcess] = set()
        self.lock = threading.Lock()

    def next_case(self) -> int | None:
        if self.stopping.is_set():
            return None
        try:
            return self.todo.get_nowait()
        except queue.Empty:
            return None

    def track(self, process: CaseProcess | None, keep: bool) -> None:
        if process is None:
            return
        with self.lock:
            (self.processes.add if keep else self.processes.discard)(process)

    def end_all(self) -> None:
        self.stopping.set()
        with self.lock:
            processes = list(self.processes)
        for process in processes:
            process.end()


class CasePool:
    """Warm case processes kept between sweeps on this machine (an optimisation's batches), so
    that each batch does not start its processes anew. Use it in a `with` block, which ends
    them."""

    def __init__(self) -> None:
        self._idle: list[CaseProcess] = []
        self._lock = threading.Lock()

    def take(self) -> CaseProcess | None:
        with self._lock:
            while self._idle:
                process = self._idle.pop()
                if process.alive:
                    return process
                process.end()
        return None

    def give_back(self, process: CaseProcess) -> None:
        with self._lock:
            self._idle.append(process)

    def close(self) -> None:
        with self._lock:
            idle, self._idle = self._idle, []
        for process in idle:
            process.end()

    def __enter__(self) -> CasePool:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()


def _new_process(runs: _Runs, warm: bool, pool: CasePool | None) -> CaseProcess:
    process = (pool.take() if pool and warm else None) or CaseProcess(warm)
    runs.track(process, True)
    if runs.stopping.is_set():  # stopped while it started: end_all may have missed it
        process.end()
    return process


def _case_thread(
    runs: _Runs, tasks: list[dict], timeout: float | None, warm: bool, pool: CasePool | None
) -> None:
    process: CaseProcess | None = None
    try:
        while (i := runs.next_case()) is not None:
            try:
                if process is None or not process.alive or not warm:
                    runs.track(process, False)
                    if process is not None:
                        process.end()
                    process = _new_process(runs, warm, pool)
                answer = process.run(tasks[i], timeout, runs.stopping.is_set)
            except Stopped:
                return
            except Exception as e:  # a fault here, not in the case: still only this case's row
                answer = failed(f"the case could not be run: {type(e).__name__}: {e}")
            runs.answers.put((i, answer))
    finally:
        if process is not None:
            runs.track(process, False)
            if pool and warm and process.alive and not runs.stopping.is_set():
                pool.give_back(process)
            else:
                process.end()


def _run_local(
    tasks: list[dict],
    indices: list[int],
    workers: int | None,
    timeout: float | None,
    warm: bool,
    report: Callable,
    stop: threading.Event,
    pool: CasePool | None = None,
) -> None:
    runs = _Runs(indices)
    count = max(1, min(workers or os.cpu_count() or 1, len(indices)))
    threads = [
        threading.Thread(
            target=_case_thread,
            args=(runs, tasks, timeout, warm, pool),
            name=f"vornax-case-{n}",
            daemon=True,
        )
        for n in range(count)
    ]
    for thread in threads:
        thread.start()
    received = 0
    try:
        while received < len(indices) and not stop.is_set():
            try:
                i, answer = runs.answers.get(timeout=0.1)
            except queue.Empty:
                if not any(thread.is_alive() for thread in threads) and runs.answers.empty():
                    break
                continue
            received += 1
            report(i, answer)
    finally:
        if received < len(indices):  # stopped: end every case now
            runs.end_all()
        for thread in threads:
            thread.join(STOP_JOIN_SECONDS)


def sweep(
    model_or_path: Any,
    cases: Any,
    client: Any = None,
    workers: int | None = None,
    progress: bool | Progress = True,
    timeout: float | None = None,
    library: str | None = None,
    output: str | os.PathLike[str] | None = None,
    resume: bool = False,
    warm: bool = True,
    stop: threading.Event | None = None,
    pool: CasePool | None = None,
) -> pandas.DataFrame:
    """Runs the model once per case and returns one row per case.

    model_or_path: a vornax.Model (its overrides apply to every case) or a model file.
    cases: a dict of lists (the full grid of their values) or a DataFrame (one case a row) of
        overrides, keyed as `Model.set`; an empty cell keeps the model's value.
    client: a dask.distributed Client; without one the cases run on this machine, `workers` at
        a time (default: one per core).
    progress: True prints progress on standard error; a callable gets (done, total, row).
    timeout: seconds after which a case is stopped and reported failed; by default a limit
        derived from the case's steps and units (vornax._case.default_limit).
    output: a CSV that gets each row as its case finishes; resume: keep the rows already in it
        and run only the cases it lacks.
    warm: run the cases in long-lived case processes (False: a fresh process per case).
    stop: an event that, once set, ends the sweep: its case processes are ended and the table
        holds the finished cases only (`attrs["unfinished"]` counts the others).
    pool: a CasePool whose warm processes this sweep uses and leaves for the next.

    The rows hold the case's overrides, every summary value, `converged`,
    `non_converged_steps`, `warnings` (the count of the run's warnings), `wall_seconds` of the
    run and `error` ("" for a case that ran; its values are then NaN). `attrs["units"]` holds
    the units of the summary values and of the swept inputs, for plots.
    """
    import pandas

    timeout = check_timeout(timeout)
    if resume and output is None:
        raise ValueError("resuming a sweep needs its results file (output)")
    path, chosen_library, base = _specification(model_or_path, library)
    case_list = cases_of(cases)
    tasks = [_case_task(path, chosen_library, base, case) for case in case_list]
    model = _loaded(model_or_path)
    columns = _columns(case_list, _summary_names(model, case_list))
    keys = _keys(case_list)
    answers: dict[int, dict] = {}
    file = ResultsFile(os.fspath(output), columns, keys, resume) if output is not None else None
    rows = _resumed_rows(file, case_list, columns, keys) if file else {}
    notify = ProgressPrinter() if progress is True else (progress or None)
    stop = stop or threading.Event()

    def report(i: int, answer: dict) -> None:
        answers[i] = answer
        rows[i] = _row(case_list[i], answer)
        if file:
            file.add(i, rows[i])
        if notify:
            notify(len(rows), len(case_list), rows[i])

    pending = [i for i in range(len(case_list)) if i not in rows]
    try:
        if client is None:
            _run_local(tasks, pending, workers, timeout, warm, report, stop, pool)
        elif pending:
            from vornax.cluster import run_on_cluster

            files = model.files_read if model else []
            run_on_cluster(client, tasks, pending, timeout, report, stop, path, files)
    finally:
        if file:
            file.finish()
    table = pandas.DataFrame([rows[i] for i in sorted(rows)], columns=columns)
    table.attrs["units"] = units_of(model, columns) if model else {}
    table.attrs["unfinished"] = len(case_list) - len(rows)
    table.attrs["model"] = path  # the report shows its plant
    return table


def _resumed_rows(
    file: ResultsFile, cases: list[dict], columns: list[str], keys: list[str]
) -> dict[int, dict]:
    """The rows of the results file that are cases of this sweep, as the table holds them."""
    known = set(keys)
    rows = {}
    for i, texts in file.match(cases).items():
        rows[i] = {column: row_value(column, texts[column], known) for column in columns}
        rows[i].update(cases[i])  # the case's own values, as the other rows hold them
    return rows


def _row(case: dict[str, Any], answer: dict) -> dict[str, Any]:
    row = dict(case)
    row.update(answer["summary"])
    row.update({column: answer[column] for column in STATUS_COLUMNS})
    return row


def _keys(cases: list[dict]) -> list[str]:
    keys: list[str] = []
    for case in cases:
        keys += [key for key in case if key not in keys]
    return keys


def _summary_names(model, cases: list[dict]) -> list[str]:
    """The summary values of a row: the model's, and the sized values of a sweep of design
    targets."""
    if model is None:
        return []
    names = [name for name, _, _ in model.summary_items]
    if any(key.startswith(DESIGN_PREFIX) for key in _keys(cases)):
        names += [SIZED_PREFIX + name for name in model._core.design_varied]
    return names


def _columns(cases: list[dict], summary: list[str]) -> list[str]:
    columns = _keys(cases)
    columns += [name for name in summary if name not in columns]
    return columns + [c for c in STATUS_COLUMNS if c not in columns]
