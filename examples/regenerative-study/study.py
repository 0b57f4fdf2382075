"""The regenerative plant's best closed-heater extraction: the extraction pressure and the
heater's terminal temperature difference that give the highest annual net efficiency, found by
vornax.optimize and checked against a dense grid of the same two values.

    PYTHONPATH=BUILD/python python3 study.py [-j JOBS]     # in this folder

writes evaluations.csv (every evaluation of the search), grid.csv (the grid sweep) and
study-report.html (the search's convergence and its evaluated points).
"""

from __future__ import annotations

import argparse
from pathlib import Path

import numpy

import vornax

HERE = Path(__file__).resolve().parent
MODEL = HERE / "regenerative-year.yaml"
PRESSURE = "turbine.extraction1_pressure"  # kPa
DIFFERENCE = "hp_heater.terminal_temperature_difference"  # K
BOUNDS = {PRESSURE: (800.0, 4000.0), DIFFERENCE: (1.0, 10.0)}
# The dense grid: steps of 200 kPa and 1.5 K over the bounds.
GRID_STEPS = {PRESSURE: 200.0, DIFFERENCE: 1.5}
OBJECTIVE = "net_efficiency"


def optimum(workers: int | None = None, budget: int = 100, seed: int = 3, **options):
    """The search: differential evolution over the bounds, at most `budget` annual runs."""
    return vornax.optimize(
        MODEL,
        vary=BOUNDS,
        objective=OBJECTIVE,
        maximize=True,
        budget=budget,
        seed=seed,
        workers=workers,
        **options,
    )


def dense_grid(workers: int | None = None, **options):
    """Every combination of the grid's values, one annual run each."""
    axes = {
        name: list(numpy.arange(low, high + 1e-9, GRID_STEPS[name]))
        for name, (low, high) in BOUNDS.items()
    }
    return vornax.sweep(MODEL, axes, workers=workers, progress=False, **options)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-j", "--jobs", type=int, help="runs at once (default: the cores)")
    args = parser.parse_args()
    found = optimum(args.jobs, output="evaluations.csv")
    vornax.report(found.evaluations, "study-report.html", title="Best closed-heater extraction")
    grid = dense_grid(args.jobs, output="grid.csv")
    best = grid.loc[grid[OBJECTIVE].idxmax()]
    print(
        f"search ({len(found.evaluations)} runs): {OBJECTIVE} = {found.objective:.5f} at "
        f"{found.best[PRESSURE]:.0f} kPa, {found.best[DIFFERENCE]:.2f} K"
    )
    print(
        f"grid   ({len(grid)} runs): {OBJECTIVE} = {best[OBJECTIVE]:.5f} at "
        f"{best[PRESSURE]:.0f} kPa, {best[DIFFERENCE]:.2f} K"
    )


if __name__ == "__main__":
    main()
