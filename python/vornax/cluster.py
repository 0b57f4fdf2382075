"""The cases of a sweep as tasks on a Dask cluster.

The model file and every file its run reads (data files, time series) travel with the sweep as a
bundle: one task holds them, so the scheduler can give them again to a worker that joins late or
replaces a lost one, and each worker unpacks a bundle once into a folder of its own temporary
space (named by the bundle's digest) before it runs the bundle's cases. The files keep their
places relative to one another, so the model's relative paths hold on the worker; a component
library named with `library` must be at that path on every worker.

A worker runs its cases in warm case processes (vornax.case_process) kept for the life of the
worker process, one per case it runs at once. A case process ends with the worker (it watches its
parent), and with its task: when the task is cancelled, or released because the client went away,
the case's process group is ended. A lost worker's tasks are run again by the scheduler on
another; each case gives one row, whichever worker ran it last.
"""

from __future__ import annotations

import hashlib
import os
import re
import shutil
import tempfile
import threading
import uuid
from typing import Any, Callable

from vornax.case_process import CaseProcess, Stopped, failed

# States of a worker's task in which its case is still wanted.
_WANTED = ("executing", "long-running", "resumed")

_idle: list[CaseProcess] = []
_idle_lock = threading.Lock()


def model_bundle(model_path: str, files: list[str]) -> dict[str, Any]:
    """The model and the files it reads, by path relative to the folder that holds them all."""
    paths = [os.path.abspath(model_path)] + [os.path.abspath(f) for f in files]
    paths = list(dict.fromkeys(p for p in paths if os.path.isfile(p)))
    root = os.path.commonpath([os.path.dirname(p) for p in paths])
    contents = {}
    for path in paths:
        with open(path, "rb") as f:
            contents[os.path.relpath(path, root)] = f.read()
    digest = hashlib.sha256()
    for name in sorted(contents):
        digest.update(name.encode() + b"\0" + contents[name] + b"\0")
    return {
        "digest": digest.hexdigest(),
        "model": os.path.relpath(os.path.abspath(model_path), root),
        "files": contents,
    }


def _identity(value: Any) -> Any:
    return value


def _safe_relative(name: str) -> str:
    """A bundle's file name, refused when it would lead out of the bundle's folder."""
    normal = os.path.normpath(name)
    if os.path.isabs(normal) or normal == ".." or normal.startswith(".." + os.sep):
        raise ValueError(f"the bundle names a file outside its folder: '{name}'")
    return normal


def unpack(bundle: dict[str, Any], base: str | None = None) -> str:
    """The folder holding the bundle's files on this host, written the first time it is asked."""
    if not re.fullmatch("[0-9a-f]{64}", str(bundle["digest"])):
        raise ValueError(f"a bundle's digest is 64 hexadecimal digits, not '{bundle['digest']}'")
    home = os.path.join(base or tempfile.gettempdir(), f"vornax-bundles-{os.getuid()}")
    os.makedirs(home, mode=0o700, exist_ok=True)
    folder = os.path.join(home, bundle["digest"])
    if os.path.isdir(folder):
        return folder
    staging = tempfile.mkdtemp(prefix=f"{bundle['digest']}.", dir=home)
    try:
        for name, data in bundle["files"].items():
            target = os.path.join(staging, _safe_relative(name))
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        raise
    try:
        os.rename(staging, folder)
    except OSError:  # another task unpacked it first
        shutil.rmtree(staging, ignore_errors=True)
    return folder


def _borrow() -> CaseProcess:
    with _idle_lock:
        while _idle:
            process = _idle.pop()
            if process.alive:
                return process
            process.end()
    return CaseProcess(warm=True)


def _give_back(process: CaseProcess) -> None:
    if process.alive:
        with _idle_lock:
            _idle.append(process)
    else:
        process.end()


def _abandoned_check() -> Callable[[], bool]:
    """Whether this worker's task has been given up (cancelled, or released by its client)."""
    from distributed import get_worker

    try:
        worker = get_worker()
        key = worker.get_current_task()
    except (ValueError, AttributeError):
        return lambda: False

    def abandoned() -> bool:
        task = worker.state.tasks.get(key)
        return task is None or task.state not in _WANTED

    return abandoned


def run_case_on_worker(bundle: dict[str, Any], case: dict, timeout: float | None) -> dict:
    """The task of one case on a Dask worker: its answer, as vornax._case gives it."""
    return run_cases_on_worker(bundle, [case], timeout)[0]


def run_cases_on_worker(
    bundle: dict[str, Any], cases: list[dict], timeout: float | None
) -> list[dict]:
    """The task of a batch of cases on a Dask worker, one after another in one warm case process:
    their answers, in order. A batch pays Dask's cost of a task (some 3 ms) once."""
    folder = unpack(bundle)
    model = os.path.join(folder, bundle["model"])
    abandoned = _abandoned_check()
    answers: list[dict] = []
    process = None
    try:
        for case in cases:
            if process is None or not process.alive:
                if process is not None:
                    process.end()
                process = _borrow()
            try:
                answers.append(process.run(dict(case, model=model), timeout, abandoned))
            except Stopped:
                # The task was given up: the rest of its cases are not started.
                answers += [failed("the case was cancelled on the worker")] * (
                    len(cases) - len(answers)
                )
                break
    except OSError as e:
        reason = f"the case's process could not be started on the worker: {e}"
        answers += [failed(reason)] * (len(cases) - len(answers))
    finally:
        if process is not None:
            _give_back(process)
    return answers


# Cases go to the workers in batches of up to this many, and at least four batches per worker
# thread, so that short cases share Dask's cost of a task while every thread stays busy and a
# stop or a lost worker gives up little work.
MOST_CASES_PER_TASK = 8


def batches(indices: list[int], threads: int) -> list[list[int]]:
    """`indices` cut into batches in order: as many as MOST_CASES_PER_TASK each, fewer where the
    cluster's threads would otherwise wait."""
    size = max(1, min(MOST_CASES_PER_TASK, len(indices) // max(1, 4 * threads)))
    return [indices[k : k + size] for k in range(0, len(indices), size)]


def run_on_cluster(
    client: Any,
    tasks: list[dict],
    indices: list[int],
    timeout: float | None,
    report: Callable[[int, dict], None],
    stop: threading.Event,
    model_path: str,
    files: list[str],
) -> None:
    """Runs the cases `indices` of `tasks` on the client's cluster; reports each answer once."""
    from distributed import as_completed

    bundle = model_bundle(model_path, files)
    sweep_id = uuid.uuid4().hex[:12]
    shipped = client.submit(_identity, bundle, key=f"vornax-model-{bundle['digest'][:16]}")
    threads = sum(client.nthreads().values()) or 1
    groups = batches(list(indices), threads)
    futures = [
        client.submit(
            run_cases_on_worker,
            shipped,
            [tasks[i] for i in group],
            timeout,
            key=f"vornax-cases-{sweep_id}-{group[0]}",
            pure=False,
        )
        for group in groups
    ]
    index = {future.key: group for future, group in zip(futures, groups)}
    reported: set[int] = set()
    pending = as_completed(futures)
    try:
        while not pending.is_empty() and not stop.is_set():
            if not pending.has_ready():
                stop.wait(0.05)
                continue
            future = next(pending)
            group = index[future.key]
            try:
                answers = future.result()
            except Exception as e:  # the task itself failed on the cluster (lost too often)
                reason = f"the cluster could not run the case: {type(e).__name__}: {e}"
                answers = [failed(reason)] * len(group)
            for i, answer in zip(group, answers):
                if i not in reported:
                    reported.add(i)
                    report(i, answer)
    finally:
        client.cancel([f for f in futures if not f.done()] + [shipped])
