"""Time and peak memory of `vornax check` on large model files (a benchmark script, not a test).

Goals:
- a 10 MB model whose unit has 5 million parameters is refused in at most 0.5 s and 200 MB;
- a chain of 200,000 pressure-reducing valves is checked in at most 5 s.

    /usr/bin/python3 bench/loading_bench.py build-release/bin/vornax

The models are written to a temporary folder; each figure is the best of three runs, the peak
memory that of the `vornax` process (its maximum resident set). The processor time (user + system)
is given beside the wall time: on a shared machine the wall time also counts the waits for a core.
"""

from __future__ import annotations

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

RUNS = 3


def many_parameters(path: Path, count: int) -> None:
    ones = ",".join(["1"] * count)
    path.write_text(
        f"simulation: {{stop: 1}}\nunits:\n  - name: v1\n    type: 596\n    parameters: [{ones}]\n"
    )


def valve_chain(path: Path, units: int) -> None:
    lines = ["simulation: {stop: 1}", "units:"]
    lines.append("  - {name: v1, type: 596, inputs: [500, 20000, 10000, 3400, 9000]}")
    for u in range(2, units + 1):
        p = f"v{u - 1}"
        lines.append(
            f"  - {{name: v{u}, type: 596, inputs: [{p}.1, {p}.2, {p}.3, {p}.4, {9000 - u * 0.01:.2f}]}}"
        )
    lines.append(f"outputs: {{record: [v{units}.3]}}")
    path.write_text("\n".join(lines) + "\n")


def measure(command: list[str]) -> tuple[float, float, float, int]:
    """Best wall time [s], best processor time [s] and peak resident memory [MB] of RUNS runs, and
    the exit status."""
    best_time, best_cpu, best_memory, status = float("inf"), float("inf"), float("inf"), 0
    for _ in range(RUNS):
        start = time.perf_counter()
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, wait_status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        status = os.waitstatus_to_exitcode(wait_status)
        best_time = min(best_time, elapsed)
        best_cpu = min(best_cpu, usage.ru_utime + usage.ru_stime)
        best_memory = min(best_memory, usage.ru_maxrss / 1024.0)  # kB on Linux
    return best_time, best_cpu, best_memory, status


def main() -> None:
    vornax = sys.argv[1] if len(sys.argv) > 1 else "vornax"
    with tempfile.TemporaryDirectory() as folder:
        parameters = Path(folder) / "parameters.yaml"
        chain = Path(folder) / "chain.yaml"
        many_parameters(parameters, 5_000_000)
        valve_chain(chain, 200_000)
        for name, path, time_goal, memory_goal, refused in (
            ("5 million parameters", parameters, 0.5, 200.0, True),
            ("200,000 units", chain, 5.0, None, False),
        ):
            seconds, cpu, megabytes, status = measure([vornax, "check", str(path)])
            size = path.stat().st_size / 1e6
            verdict = "refused" if status != 0 else "passed"
            line = (
                f"{name} ({size:.1f} MB, {verdict}): {seconds:.2f} s ({seconds / time_goal:.2f} of "
                f"{time_goal} s; processor {cpu:.2f} s), {megabytes:.0f} MB"
            )
            if memory_goal:
                line += f" ({megabytes / memory_goal:.2f} of {memory_goal:.0f} MB)"
            print(line)
            if (status != 0) != refused:
                sys.exit(f"{name}: vornax check was expected to {'refuse' if refused else 'pass'}")


if __name__ == "__main__":
    main()
