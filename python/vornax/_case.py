"""One case of a sweep, run in a process of its own (`python -m vornax._case`).

Reads a JSON object from standard input (model path, library, overrides as text), loads the model
with the overrides, sizes it first when the case sets design targets ("design:TARGET" keys),
runs it without keeping its values, and writes the answer as one line of JSON
after the marker of vornax.sweeps. A refused model or a run that stopped is an answer with its
error; only a crash of the process leaves no answer, which the sweep then reports from the exit.
"""

from __future__ import annotations

import json
import math
import sys
import time

from vornax._core import ModelError, OutputPathError

# The line of a case process's output that carries its answer.
RESULT_MARKER = "VORNAX-CASE-RESULT "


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


def run_case(case: dict) -> dict:
    """Loads and runs one case; returns its answer."""
    from vornax.models import RunError
    from vornax.overrides import apply_overrides

    started = time.monotonic()
    overrides = case.get("overrides", {})
    targets = {k: v for k, v in overrides.items() if k.startswith(DESIGN_PREFIX)}
    sized: dict[str, float] = {}
    try:
        plain = {k: v for k, v in overrides.items() if k not in targets}
        model = apply_overrides(case["model"], case.get("library", ""), plain)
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


def main() -> int:
    case = json.loads(sys.stdin.read())
    answer = run_case(case)
    sys.stdout.write(RESULT_MARKER + json.dumps(answer) + "\n")
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
