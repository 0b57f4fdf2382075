"""The cases of a sweep, run in processes of their own (`python -m vornax._case`).

Two ways to run:
- `python -m vornax._case`: reads one case, a JSON object (model path, library, overrides as
  text), from standard input, runs it and writes its answer, then ends (a fresh process per case);
- `python -m vornax._case --serve`: a warm case process. It reads one case per line and answers
  each in turn, so that a sweep pays the interpreter's start once per process, not once per case.
  Every case gets a kernel of its own, loaded from the model file with the case's overrides, and
  the units' start-time calls, so nothing of one case carries over into the next. A case that sets
  design targets ("design:TARGET" keys) is sized at its design point first.

Before running a case the process writes its default time limit (`LIMIT_MARKER`, seconds, from the
model's steps and units), then the answer as one line of JSON after `RESULT_MARKER`. A refused
model or a run that stopped is an answer with its error; only a crash of the process leaves no
answer, which the sweep then reports from the exit. The process ends by itself as soon as the
process that started it is gone, so a killed sweep or Dask worker leaves no case running.
"""

from __future__ import annotations

import json
import math
import os
import sys
import threading
import time

from vornax._core import ModelError, OutputPathError

# The line of a case process's output that carries its answer.
RESULT_MARKER = "VORNAX-CASE-RESULT "
# The line that gives the case's default time limit in seconds, written once its model is loaded.
LIMIT_MARKER = "VORNAX-CASE-LIMIT "

# The default time limit of a case: a fixed allowance plus this much per step and unit, some
# thousand times what a step of a unit takes (a one-year hourly run of a five-unit plant: 498 s).
LIMIT_BASE_SECONDS = 60.0
LIMIT_SECONDS_PER_UNIT_STEP = 0.01
# How often a case process looks whether the process that started it is still there.
PARENT_CHECK_SECONDS = 0.25


def answer(
    summary: dict, converged: bool, steps: int, warnings: int, seconds: float, error: str
) -> dict:
    """A case's answer: its summary values, convergence, warning count, run time and error."""
    return {
        "summary": summary,
        "converged": converged,
        "non_converged_steps": steps,
        "warnings": warnings,
        "wall_seconds": seconds,
        "error": error,
    }


# A case key "design:TARGET" sets what the design target TARGET equals: the case is sized at its
# design point first, and its row holds the sized values as "sized:NAME".
DESIGN_PREFIX = "design:"
SIZED_PREFIX = "sized:"


def size(model, targets: dict[str, str]) -> dict[str, float]:
    """Sets the design targets of a loaded core model, solves its design and sets the sized
    values on it; returns them by "sized:NAME". Raises RuntimeError when the design fails."""
    for key, value in targets.items():
        model.set_design_target(key[len(DESIGN_PREFIX) :], float(value))
    found = model.design()
    if not found["met"]:
        raise RuntimeError(f"the design is not met: {found['failure']}")
    sized = {}
    for name, value in zip(found["names"], found["values"]):
        model.apply_override(name, repr(float(value)))
        sized[SIZED_PREFIX + name] = float(value)
    return sized


def default_limit(simulation: dict, unit_count: int) -> float:
    """The default time limit of a run, in seconds: `LIMIT_BASE_SECONDS` plus
    `LIMIT_SECONDS_PER_UNIT_STEP` for each step of each unit."""
    span = simulation["stop"] - simulation["start"]
    steps = math.ceil(span / simulation["step"]) if simulation["step"] > 0 else 1
    return LIMIT_BASE_SECONDS + LIMIT_SECONDS_PER_UNIT_STEP * max(1, steps) * max(1, unit_count)


def _write(line: str) -> None:
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def run_case(case: dict) -> dict:
    """Loads and runs one case; returns its answer. Writes the case's time limit once loaded."""
    from vornax.models import RunError
    from vornax.overrides import apply_overrides

    started = time.monotonic()
    overrides = case.get("overrides", {})
    targets = {k: v for k, v in overrides.items() if k.startswith(DESIGN_PREFIX)}
    sized: dict[str, float] = {}
    try:
        plain = {k: v for k, v in overrides.items() if k not in targets}
        model = apply_overrides(case["model"], case.get("library", ""), plain)
        _write(LIMIT_MARKER + repr(default_limit(model.simulation, len(model.units))))
        if targets:
            sized = size(model, targets)
        core = model.run("", "", False)
    except (ModelError, OutputPathError, RunError, RuntimeError, OSError, ValueError) as e:
        return answer({}, False, 0, 0, time.monotonic() - started, str(e) or type(e).__name__)
    summary = {name: value for name, _, value in core["summary"]}
    summary.update(sized)
    if not core["completed"]:
        nan = {name: math.nan for name in summary}
        return answer(
            nan,
            False,
            core["non_converged_steps"],
            core["warnings"],
            core["wall_seconds"],
            core["stop_reason"],
        )
    converged = core["non_converged_steps"] == 0
    return answer(
        summary, converged, core["non_converged_steps"], core["warnings"], core["wall_seconds"], ""
    )


def _end_with_parent() -> None:
    """Ends this process once its parent is gone (the process is then adopted by another)."""
    parent = os.getppid()

    def watch() -> None:
        while os.getppid() == parent:
            time.sleep(PARENT_CHECK_SECONDS)
        os._exit(1)

    threading.Thread(target=watch, name="vornax-parent-watch", daemon=True).start()


def _answer_line(case: dict) -> str:
    return RESULT_MARKER + json.dumps(run_case(case))


def serve() -> int:
    """Answers one case per line of standard input until it ends."""
    for line in sys.stdin:
        if line.strip():
            _write(_answer_line(json.loads(line)))
    return 0


def main(argv: list[str]) -> int:
    _end_with_parent()
    if argv == ["--serve"]:
        return serve()
    _write(_answer_line(json.loads(sys.stdin.read())))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
