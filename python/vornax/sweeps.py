"""Parametric sweeps: one run of a model per case of overrides, each in a process of its own.

    vornax.sweep("plant.yaml", {"turbine.isentropic_efficiency": [0.8, 0.85, 0.9],
                                "condenser.cooling_flow": [4e6, 6e6]})      # a 3 x 2 grid
    vornax.sweep(model, cases_frame, client=dask_client)                    # one case a row

The components keep state per process, so every case runs in a fresh Python process
(`python -m vornax._case`), which loads the model, applies the case's overrides, runs it and
answers with one line of JSON. Locally, as many cases run at once as there are cores (or
`workers`); with a Dask `client` each case is a task on the cluster, and the worker that takes it
starts the case's process on its own host. A case that fails (a refused override, a fatal report,
a crash of its process) is a row with its error; the sweep goes on.
"""

from __future__ import annotations

import itertools
import json
import math
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor, as_completed
from typing import TYPE_CHECKING, Any, Callable, Iterable, Mapping

from vornax._case import RESULT_MARKER, answer
from vornax.overrides import override_text

if TYPE_CHECKING:
    import pandas

# Columns of every row besides the case's overrides and the summary values.
STATUS_COLUMNS = ("converged", "non_converged_steps", "warnings", "wall_seconds", "error")

Progress = Callable[[int, int, dict], None]


def _package_parent() -> str:
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def case_environment() -> dict[str, str]:
    """The environment of a case process: this one, with the vornax package importable."""
    env = dict(os.environ)
    parent = _package_parent()
    paths = [parent] + [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p and p != parent]
    env["PYTHONPATH"] = os.pathsep.join(paths)
    return env


def _failed(error: str, wall_seconds: float = 0.0) -> dict[str, Any]:
    return answer({}, False, 0, 0, wall_seconds, error)


def _reason_of_exit(completed: subprocess.CompletedProcess) -> str:
    if completed.returncode < 0:
        how = f"was ended by signal {-completed.returncode}"
    else:
        how = f"exited with status {completed.returncode}"
    lines = [line for line in completed.stderr.splitlines() if line.strip()]
    return f"the case's process {how}" + (f": {lines[-1].strip()}" if lines else "")


def run_case_in_process(case: dict[str, Any], timeout: float | None = None) -> dict[str, Any]:
    """Runs one case in a new Python process and returns its answer.

    `case` holds the model path, the library ("" for the default) and the overrides as text.
    Also the task a Dask worker runs: it takes and returns plain values only.
    """
    started = time.monotonic()
    try:
        completed = subprocess.run(
            [sys.executable, "-m", "vornax._case"],
            input=json.dumps(case),
            capture_output=True,
            text=True,
            env=case_environment(),
            timeout=timeout,
            check=False,
        )
    except subprocess.TimeoutExpired:
        return _failed(f"the case took longer than {timeout:g} s and was stopped", timeout or 0.0)
    except OSError as e:
        return _failed(f"the case's process could not be started: {e}")
    for line in reversed(completed.stdout.splitlines()):
        if line.startswith(RESULT_MARKER):
            try:
                return json.loads(line[len(RESULT_MARKER) :])
            except ValueError as e:
                return _failed(f"the case's answer could not be read: {e}")
    return _failed(_reason_of_exit(completed), time.monotonic() - started)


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
    """Unit codes (or labels) of the overrides keys that name inputs or time settings, and of
    the model's summary values."""
    units = {name: unit for name, unit, _ in model.summary_items}
    inputs = {f"{u['name']}.{name}": code for u in model.units for name, code in u["inputs"]}
    for key in keys:
        setting = key.removeprefix("simulation.")
        if key in inputs:
            units[key] = inputs[key]
        elif setting in ("start", "stop", "step"):
            units[key] = "h"
    return units


def _model_units(model_or_path: Any, keys: Iterable[str]) -> dict[str, str]:
    from vornax._core import ModelError
    from vornax.models import Model

    try:
        model = model_or_path if isinstance(model_or_path, Model) else Model(model_or_path)
    except (ModelError, OSError):
        return {}  # the cases report why the model does not load
    return units_of(model, keys)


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


def _run_local(
    tasks: list[dict], workers: int | None, timeout: float | None, report: Callable
) -> None:
    count = workers or os.cpu_count() or 1
    with ThreadPoolExecutor(max_workers=max(1, count)) as pool:
        futures = {
            pool.submit(run_case_in_process, task, timeout): i for i, task in enumerate(tasks)
        }
        for future in as_completed(futures):
            try:
                answer = future.result()
            except Exception as e:  # a fault here, not in the case: still only this case's row
                answer = _failed(f"the case could not be run: {type(e).__name__}: {e}")
            report(futures[future], answer)


def _run_on_cluster(
    client: Any, tasks: list[dict], timeout: float | None, report: Callable
) -> None:
    from distributed import as_completed as cluster_completed

    futures = client.map(run_case_in_process, tasks, timeout=timeout, pure=False)
    index = {future.key: i for i, future in enumerate(futures)}
    for future in cluster_completed(futures):
        try:
            answer = future.result()
        except Exception as e:  # the task itself failed on the cluster (a lost worker)
            answer = _failed(f"the cluster could not run the case: {type(e).__name__}: {e}")
        report(index[future.key], answer)


def sweep(
    model_or_path: Any,
    cases: Any,
    client: Any = None,
    workers: int | None = None,
    progress: bool | Progress = True,
    timeout: float | None = None,
    library: str | None = None,
) -> pandas.DataFrame:
    """Runs the model once per case and returns one row per case.

    model_or_path: a vornax.Model (its overrides apply to every case) or a model file.
    cases: a dict of lists (the full grid of their values) or a DataFrame (one case a row) of
        overrides, keyed as `Model.set`; an empty cell keeps the model's value.
    client: a dask.distributed Client; without one the cases run on this machine, `workers` at
        a time (default: one per core).
    progress: True prints progress on standard error; a callable gets (done, total, row).
    timeout: seconds after which a case is stopped and reported failed.

    The rows hold the case's overrides, every summary value, `converged`,
    `non_converged_steps`, `warnings` (the count of the run's warnings), `wall_seconds` of the
    run and `error` ("" for a case that ran; its values are then NaN). `attrs["units"]` holds
    the units of the summary values and of the swept inputs, for plots.
    """
    import pandas

    path, chosen_library, base = _specification(model_or_path, library)
    case_list = cases_of(cases)
    tasks = [_case_task(path, chosen_library, base, case) for case in case_list]
    answers: list[dict | None] = [None] * len(tasks)
    notify = ProgressPrinter() if progress is True else (progress or None)

    def report(i: int, answer: dict) -> None:
        answers[i] = answer
        if notify:
            notify(sum(a is not None for a in answers), len(tasks), _row(case_list[i], answer))

    if client is None:
        _run_local(tasks, workers, timeout, report)
    else:
        _run_on_cluster(client, tasks, timeout, report)
    rows = [_row(case, answer) for case, answer in zip(case_list, answers)]
    columns = _columns(case_list, answers)
    table = pandas.DataFrame(rows, columns=columns)
    table.attrs["units"] = _model_units(model_or_path, columns)
    table.attrs["model"] = path  # the report shows its plant
    return table


def _row(case: dict[str, Any], answer: dict) -> dict[str, Any]:
    row = dict(case)
    row.update(answer["summary"])
    row.update({column: answer[column] for column in STATUS_COLUMNS})
    return row


def _columns(cases: list[dict], answers: list[dict | None]) -> list[str]:
    columns: list[str] = []
    for names in [list(c) for c in cases] + [list(a["summary"]) for a in answers if a]:
        columns += [n for n in names if n not in columns]
    return columns + [c for c in STATUS_COLUMNS if c not in columns]
