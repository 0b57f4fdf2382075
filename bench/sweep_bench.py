"""Speed figures of sweeps (a benchmark script, not a test):

- the overhead of a case in a warm case process over loading and running the model in this
  process (goal: at most 2 ms), one case at a time, also for fresh processes and on a Dask worker;
- 64 one-year cases of the Rankine plant on 15 cores: `vornax sweep -j 15` against plain parallel
  `vornax run`, 15 at a time (goal: at least 0.9 of its throughput).

    PYTHONPATH=build-release/python /usr/bin/python3 bench/sweep_bench.py

The machine may be shared: the load average is printed with the figures, and each figure is the
best of a few repeats, taken in turns.
"""

from __future__ import annotations

import os
import subprocess
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import numpy

import vornax
from vornax.cluster import MOST_CASES_PER_TASK
from vornax.overrides import apply_overrides

SOURCE = Path(__file__).resolve().parents[1]
SMALL = SOURCE / "examples" / "valves" / "valves.yaml"
YEAR = SOURCE / "examples" / "rankine" / "rankine-annual.yaml"
COMMAND = Path(vornax.__file__).resolve().parents[2] / "bin" / "vornax"
OVERHEAD_CASES = 400
YEAR_CASES = 64
CORES = 15
REPEATS = 3
EFFICIENCY = "turbine.isentropic_efficiency"


def load() -> str:
    return "load average {:.1f} {:.1f} {:.1f}".format(*os.getloadavg())


def in_process_seconds(model: Path, cases: list[dict]) -> float:
    """Loading and running each case here, as a case process does."""
    started = time.perf_counter()
    for case in cases:
        apply_overrides(str(model), "", {k: str(v) for k, v in case.items()}).run("", "", False)
    return time.perf_counter() - started


def overhead_figures() -> None:
    cases = [{"simulation.stop": 1 + i % 3} for i in range(OVERHEAD_CASES)]
    direct = min(in_process_seconds(SMALL, cases) for _ in range(REPEATS))
    run_ms = direct / len(cases) * 1e3

    def per_case(**options) -> float:
        best = min(
            _timed(lambda: vornax.sweep(SMALL, cases, workers=1, progress=False, **options))
            for _ in range(REPEATS)
        )
        return (best - direct) / len(cases) * 1e3

    warm = per_case()
    fresh_cases = cases[:40]
    fresh_direct = direct * len(fresh_cases) / len(cases)
    fresh = min(
        _timed(lambda: vornax.sweep(SMALL, fresh_cases, workers=1, progress=False, warm=False))
        for _ in range(REPEATS)
    )
    print(
        f"case overhead over loading and running {SMALL.name} here ({run_ms:.2f} ms a case), "
        f"one case at a time, {load()}:"
    )
    print(f"  warm case process: {warm:.2f} ms a case (goal 2 ms: {warm / 2:.2f} of it)")
    print(f"  fresh process per case: {(fresh - fresh_direct) / len(fresh_cases) * 1e3:.1f} ms")
    cluster_overhead(cases, direct)


def cluster_overhead(cases: list[dict], direct: float) -> None:
    try:
        from distributed import Client, LocalCluster
    except ImportError:
        return
    with LocalCluster(n_workers=1, threads_per_worker=1, dashboard_address=None) as cluster, Client(
        cluster
    ) as client:
        vornax.sweep(SMALL, cases[:4], client=client, progress=False)  # the worker's process
        best = min(
            _timed(lambda: vornax.sweep(SMALL, cases, client=client, progress=False))
            for _ in range(REPEATS)
        )
        # Dask's own share: as many empty tasks, submitted together as a sweep's are.
        empty = min(_timed(lambda: _empty_tasks(client, len(cases))) for _ in range(REPEATS))
    print(
        f"  warm case process on a Dask worker (one worker, one thread): "
        f"{(best - direct) / len(cases) * 1e3:.2f} ms a case (goal 2 ms: "
        f"{(best - direct) / len(cases) * 1e3 / 2:.2f} of it), in batches of up to "
        f"{MOST_CASES_PER_TASK} cases a task; an empty Dask task takes {empty / len(cases) * 1e3:.2f} "
        "ms"
    )


def _nothing(i: int) -> int:
    return i


def _empty_tasks(client, count: int) -> None:
    client.gather(client.map(_nothing, range(count), pure=False))


def _timed(work) -> float:
    started = time.perf_counter()
    work()
    return time.perf_counter() - started


def plain_runs(values: list[float], folder: str) -> float:
    def run(i: int) -> None:
        subprocess.run(
            [
                str(COMMAND),
                "run",
                str(YEAR),
                "--set",
                f"{EFFICIENCY}={values[i]!r}",
                "-q",
                "-o",
                os.path.join(folder, f"run{i}.csv"),
            ],
            check=True,
        )

    started = time.perf_counter()
    with ThreadPoolExecutor(CORES) as pool:
        list(pool.map(run, range(len(values))))
    return time.perf_counter() - started


def sweep_command(cases: Path, folder: str) -> float:
    started = time.perf_counter()
    subprocess.run(
        [
            str(COMMAND),
            "sweep",
            str(YEAR),
            str(cases),
            "-j",
            str(CORES),
            "-o",
            os.path.join(folder, "sweep.csv"),
        ],
        check=True,
        stderr=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
    )
    return time.perf_counter() - started


def throughput_figures() -> None:
    values = [float(v) for v in numpy.linspace(0.80, 0.90, YEAR_CASES)]
    with tempfile.TemporaryDirectory() as folder:
        cases = Path(folder) / "cases.csv"
        cases.write_text(EFFICIENCY + "\n" + "".join(f"{v!r}\n" for v in values))
        plain, command, library = [], [], []
        for _ in range(REPEATS):
            plain.append(plain_runs(values, folder))
            command.append(sweep_command(cases, folder))
            library.append(
                _timed(
                    lambda: vornax.sweep(YEAR, {EFFICIENCY: values}, workers=CORES, progress=False)
                )
            )
    rate = {
        name: YEAR_CASES / min(times)
        for name, times in (("plain", plain), ("command", command), ("library", library))
    }
    print(f"{YEAR_CASES} one-year cases of {YEAR.name} on {CORES} cores, {load()}:")
    print(f"  plain parallel vornax run: {rate['plain']:.1f} cases/s")
    print(
        f"  vornax sweep -j {CORES}: {rate['command']:.1f} cases/s, "
        f"{rate['command'] / rate['plain']:.2f} of plain (goal 0.9: "
        f"{rate['command'] / rate['plain'] / 0.9:.2f} of it)"
    )
    print(
        f"  vornax.sweep(workers={CORES}): {rate['library']:.1f} cases/s, "
        f"{rate['library'] / rate['plain']:.2f} of plain"
    )


if __name__ == "__main__":
    overhead_figures()
    throughput_figures()
