"""Speed figures of the Python package (a benchmark script, not a test):

- the vectorised steam call: 10^6 states from (p, h), on all cores and on one;
- the same states through python3-iapws, per state, as a ratio;
- the per-case overhead of a sweep over running the model directly in this process.

    PYTHONPATH=build-release/python /usr/bin/python3 bench/python_bench.py
"""

from __future__ import annotations

import os
import time
from pathlib import Path

import numpy

import vornax

SOURCE = Path(__file__).resolve().parents[1]
MODEL = SOURCE / "examples" / "rankine" / "rankine.yaml"
STATES = 1_000_000
# Arrays of this size run on one thread (the extension splits larger ones over the cores).
ONE_THREAD_CHUNK = 20_000
IAPWS_STATES = 2_000
CASES = 32


def plant_states(n: int, seed: int = 1) -> tuple[numpy.ndarray, numpy.ndarray]:
    """Pressures [kPa] and enthalpies [kJ/kg] over liquid, wet and superheated states."""
    rng = numpy.random.default_rng(seed)
    p = numpy.exp(rng.uniform(numpy.log(5.0), numpy.log(20000.0), n))
    h = rng.uniform(150.0, 3400.0, n)
    return p, h


def best_of(repeats: int, work) -> float:
    times = []
    for _ in range(repeats):
        started = time.perf_counter()
        work()
        times.append(time.perf_counter() - started)
    return min(times)


def steam_figures() -> None:
    p, h = plant_states(STATES)
    all_cores = best_of(5, lambda: vornax.steam(p=p, h=h, errors="nan"))

    def chunked() -> None:
        for k in range(0, STATES, ONE_THREAD_CHUNK):
            vornax.steam(p=p[k : k + ONE_THREAD_CHUNK], h=h[k : k + ONE_THREAD_CHUNK], errors="nan")

    one_core = best_of(3, chunked)
    print(
        f"steam, 10^6 states from (p, h): {all_cores:.3f} s on {os.cpu_count()} cores, "
        f"{one_core:.3f} s on one ({one_core / STATES * 1e9:.0f} ns a state)"
    )
    try:
        import iapws
    except ImportError:
        print("python3-iapws is not installed: no ratio")
        return
    started = time.perf_counter()
    for i in range(IAPWS_STATES):
        iapws.IAPWS97(P=p[i] / 1000, h=h[i])
    per_state = (time.perf_counter() - started) / IAPWS_STATES
    print(
        f"python3-iapws: {per_state * 1e6:.0f} µs a state; vornax.steam is "
        f"{per_state / (one_core / STATES):.0f} times faster on one core, "
        f"{per_state / (all_cores / STATES):.0f} times on all"
    )


def sweep_figures() -> None:
    model = vornax.load(MODEL)
    values = list(numpy.linspace(0.80, 0.90, CASES))
    direct = best_of(
        3,
        lambda: [
            model.set("turbine.isentropic_efficiency", v).run(keep_values=False) for v in values
        ],
    )
    cases = {"turbine.isentropic_efficiency": values}
    one_worker = best_of(2, lambda: vornax.sweep(MODEL, cases, workers=1, progress=False))
    all_workers = best_of(2, lambda: vornax.sweep(MODEL, cases, progress=False))
    run_ms = direct / CASES * 1e3
    overhead_ms = (one_worker - direct) / CASES * 1e3
    print(
        f"sweep of {CASES} cases of {MODEL.name} (a run takes {run_ms:.1f} ms in this process): "
        f"{overhead_ms:.1f} ms of overhead a case, one at a time (starting the case processes, "
        f"loading the model in them); {all_workers:.2f} s for all {CASES} on {os.cpu_count()} cores"
    )
    try:
        from distributed import Client, LocalCluster
    except ImportError:
        return
    with LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None) as cluster, Client(
        cluster
    ) as client:
        vornax.sweep(MODEL, {"simulation.stop": [2]}, client=client, progress=False)  # warm up
        cluster_time = best_of(2, lambda: vornax.sweep(MODEL, cases, client=client, progress=False))
    print(
        f"the same on a LocalCluster of 2 workers: {cluster_time:.2f} s, "
        f"{(cluster_time * 2 - direct) / CASES * 1e3:.0f} ms of overhead a case"
    )


if __name__ == "__main__":
    steam_figures()
    sweep_figures()
