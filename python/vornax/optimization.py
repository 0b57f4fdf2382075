"""Optimisation of a model: the values of some overrides, within bounds, that maximise (or
minimise) a summary value, subject to bounds on other summary values.

    result = vornax.optimize("plant.yaml",
                             vary={"turbine.extraction1_pressure": (800, 3000)},
                             objective="net_efficiency", maximize=True,
                             constraints={"energy_delivered": (1000, None)}, budget=120)
    result.best            # {"turbine.extraction1_pressure": 1734.2}
    result.objective       # the best net_efficiency found
    result.evaluations     # every evaluation, one row each, as a sweep's rows

The search is SciPy's (scipy.optimize: differential evolution, Nelder-Mead or Powell) over the
bounds scaled to the unit cube; every point it asks for is a case of a sweep (vornax.sweep), so
that the evaluations run in warm case processes, a population at a time in parallel here or on a
Dask cluster. An evaluation that fails (its error), leaves the objective undefined or breaks a
constraint is infeasible: the search sees a penalty far above any feasible value, growing with the
violation, and the row says why. Design targets of the design mode are overrides like any other,
so they can be varied too.
"""

from __future__ import annotations

import math
import os
import threading
from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, Callable, Mapping

from vornax.sweeps import CasePool, check_timeout, sweep

if TYPE_CHECKING:
    import pandas

METHODS = ("differential_evolution", "nelder-mead", "powell")
# What the search sees for an infeasible evaluation: above any plant figure, plus the violation.
PENALTY = 1.0e12
# Individuals per varied value in a generation of differential evolution (SciPy's popsize).
POPULATION_PER_VALUE = 10
# The columns an evaluation adds to a sweep's row.
EVALUATION_COLUMNS = (
    "evaluation",
    "batch",
    "objective",
    "feasible",
    "infeasible_because",
    "best_so_far",
)


class BudgetSpent(Exception):
    """The search asked for more evaluations than its budget allows."""


@dataclass
class OptimizationResult:
    """What an optimisation found: `best` the values of the varied overrides at the best
    feasible evaluation (None when there was none), `objective` its objective value, `evaluations`
    every evaluation (one row each: evaluation number, batch, the overrides, the summary values,
    the status columns of a sweep, objective, feasible and why not), and SciPy's own message."""

    best: dict[str, float] | None
    objective: float
    evaluations: pandas.DataFrame
    method: str
    message: str

    @property
    def success(self) -> bool:
        return self.best is not None

    @property
    def best_row(self) -> pandas.Series | None:
        ran = self.evaluations[self.evaluations["feasible"]]
        if ran.empty:
            return None
        scores = ran["objective"] if self.evaluations.attrs["maximize"] else -ran["objective"]
        return ran.loc[scores.idxmax()]


def _bounds(vary: Mapping[str, Any]) -> dict[str, tuple[float, float]]:
    if not vary:
        raise ValueError(
            "an optimisation needs at least one value to vary (vary={name: (low, high)})"
        )
    bounds = {}
    for name, given in vary.items():
        try:
            low, high = (float(v) for v in given)
        except (TypeError, ValueError):
            raise ValueError(
                f"the bounds of '{name}' must be two numbers (low, high), not {given!r}"
            )
        if not (math.isfinite(low) and math.isfinite(high) and low < high):
            raise ValueError(
                f"the bounds of '{name}' must be finite with low below high, not ({low}, {high})"
            )
        bounds[name] = (low, high)
    return bounds


def _constraint_bounds(constraints: Mapping[str, Any] | None) -> dict[str, tuple[float, float]]:
    found = {}
    for name, given in (constraints or {}).items():
        low, high = given
        low = -math.inf if low is None else float(low)
        high = math.inf if high is None else float(high)
        if math.isnan(low) or math.isnan(high) or low > high:
            raise ValueError(
                f"the constraint on '{name}' needs low at most high, not ({low}, {high})"
            )
        found[name] = (low, high)
    return found


class _Evaluator:
    """Turns the search's points (in the unit cube) into cases of a sweep and their rows into
    the values the search minimises; keeps every row."""

    def __init__(
        self,
        model: Any,
        objective: str,
        maximize: bool,
        bounds,
        constraints,
        budget: int,
        run_batch: Callable,
    ) -> None:
        self.model = model
        self.objective = objective
        self.maximize = maximize
        self.bounds = bounds
        self.constraints = constraints
        self.budget = budget
        self.run_batch = run_batch
        self.rows: list[dict[str, Any]] = []
        self.seen: dict[tuple[float, ...], float] = {}
        self.batches = 0
        self.units: dict[str, str] = {}
        self.on_batch: Callable[[], None] = lambda: None

    def values_of(self, point) -> dict[str, float]:
        return {
            name: low + min(1.0, max(0.0, float(x))) * (high - low)
            for (name, (low, high)), x in zip(self.bounds.items(), point)
        }

    def _score(self, row: dict[str, Any]) -> tuple[float, bool, str]:
        """What the search minimises for one row, whether it is feasible and why not."""
        if row.get("error"):
            return PENALTY * 2, False, "the run failed"
        value = row.get(self.objective, math.nan)
        if not isinstance(value, (int, float)) or not math.isfinite(value):
            return PENALTY * 2, False, f"{self.objective} is not a finite number"
        violation, broken = 0.0, []
        for name, (low, high) in self.constraints.items():
            got = row.get(name, math.nan)
            if not isinstance(got, (int, float)) or math.isnan(got):
                violation, broken = violation + 1.0, broken + [f"{name} is not a number"]
            elif got < low or got > high:
                scale = max(
                    abs(low) if math.isfinite(low) else 0,
                    abs(high) if math.isfinite(high) else 0,
                    1e-12,
                )
                violation += (low - got if got < low else got - high) / scale
                broken.append(f"{name} = {got:g} outside [{low:g}, {high:g}]")
        if broken:
            return PENALTY * (1 + violation), False, "; ".join(broken)
        return (-value if self.maximize else value), True, ""

    def evaluate(self, points: list) -> list[float]:
        keys = [tuple(float(x) for x in p) for p in points]
        new = list(dict.fromkeys(k for k in keys if k not in self.seen))
        if len(self.rows) + len(new) > self.budget:
            new = new[: max(0, self.budget - len(self.rows))]
            if not new:
                raise BudgetSpent()
        if new:
            self.batches += 1
            cases = [self.values_of(k) for k in new]
            table = self.run_batch(cases)
            self.units = table.attrs.get("units", self.units)
            for key, case, (_, row) in zip(new, cases, table.iterrows()):
                score, feasible, why = self._score(row.to_dict())
                self.seen[key] = score
                record = row.to_dict()
                record.update(case)  # the exact values asked for
                record.update(
                    evaluation=len(self.rows) + 1,
                    batch=self.batches,
                    objective=row.get(self.objective, math.nan),
                    feasible=feasible,
                    infeasible_because=why,
                )
                self.rows.append(record)
            self.on_batch()
        if any(k not in self.seen for k in keys):
            raise BudgetSpent()
        return [self.seen[k] for k in keys]

    def _best_so_far(self) -> list[float]:
        """The best feasible objective among the evaluations up to each one (NaN before any)."""
        best, found = math.nan, []
        for row in self.rows:
            value = row["objective"]
            if row["feasible"] and (
                math.isnan(best) or (value > best if self.maximize else value < best)
            ):
                best = value
            found.append(best)
        return found

    def table(self) -> pandas.DataFrame:
        import pandas

        first = ["evaluation", "batch", *self.bounds]
        rest = []
        for row in self.rows:
            rest += [c for c in row if c not in first and c not in rest]
        frame = pandas.DataFrame(self.rows, columns=first + rest)
        frame["best_so_far"] = self._best_so_far()
        frame.attrs["units"] = dict(self.units)
        frame.attrs["objective"] = self.objective
        frame.attrs["maximize"] = self.maximize
        frame.attrs["bounds"] = dict(self.bounds)
        return frame


def _search(method: str, evaluator: _Evaluator, dimensions: int, budget: int, seed: Any) -> str:
    from scipy import optimize as scipy_optimize

    cube = [(0.0, 1.0)] * dimensions
    single = lambda x: evaluator.evaluate([x])[0]  # noqa: E731
    try:
        if method == "differential_evolution":
            popsize = max(2, min(POPULATION_PER_VALUE, budget // (2 * dimensions)))
            generations = max(1, budget // (popsize * dimensions) - 1)
            found = scipy_optimize.differential_evolution(
                single,
                cube,
                workers=lambda _f, points: evaluator.evaluate(list(points)),
                updating="deferred",
                popsize=popsize,
                maxiter=generations,
                polish=False,
                seed=seed,
                tol=1e-6,
            )
        else:
            start = [0.5] * dimensions
            options = {"maxfev": budget}
            if method == "nelder-mead":
                options.update(xatol=1e-4, fatol=1e-10)
            found = scipy_optimize.minimize(
                single,
                start,
                method=method.replace("nelder-mead", "Nelder-Mead"),
                bounds=cube,
                options=options,
            )
        return str(found.message)
    except BudgetSpent:
        return f"the budget of {budget} evaluations was spent"


def optimize(
    model: Any,
    vary: Mapping[str, tuple[float, float]],
    objective: str,
    maximize: bool = True,
    constraints: Mapping[str, tuple[float | None, float | None]] | None = None,
    method: str = "differential_evolution",
    client: Any = None,
    budget: int = 200,
    workers: int | None = None,
    timeout: float | None = None,
    seed: Any = None,
    output: str | os.PathLike[str] | None = None,
    library: str | None = None,
    stop: threading.Event | None = None,
) -> OptimizationResult:
    """Finds the values of `vary` (override keys, each with its (low, high) bounds) that maximise
    (`maximize=False`: minimise) the summary value `objective`, keeping each summary value named
    in `constraints` within its (low, high) (None for no bound on that side).

    model: a vornax.Model (its overrides apply to every evaluation) or a model file.
    method: "differential_evolution" (a population at a time, in parallel), "nelder-mead" or
        "powell" (one evaluation at a time). budget: at most this many evaluations.
    client, workers, timeout, library: as for vornax.sweep. output: a CSV rewritten with every
    evaluation after each batch. stop: an event that ends the search after the batch in
    progress is stopped (its finished evaluations are kept).
    """
    if method not in METHODS:
        raise ValueError(f"unknown method '{method}'; the methods are {', '.join(METHODS)}")
    if not isinstance(budget, int) or budget < 2:
        raise ValueError(
            f"the budget must be a whole number of evaluations, at least 2, not {budget!r}"
        )
    bounds = _bounds(vary)
    limits = _constraint_bounds(constraints)
    timeout = check_timeout(timeout)
    stop = stop or threading.Event()
    with CasePool() as pool:

        def run_batch(cases: list[dict]) -> pandas.DataFrame:
            if stop.is_set():
                raise BudgetSpent()
            import pandas

            table = sweep(
                model,
                pandas.DataFrame(cases),
                client=client,
                workers=workers,
                progress=False,
                timeout=timeout,
                library=library,
                stop=stop,
                pool=pool,
            )
            if table.attrs.get("unfinished"):
                raise BudgetSpent()
            return table

        evaluator = _Evaluator(model, objective, maximize, bounds, limits, budget, run_batch)

        def write() -> None:
            if output is not None:
                temporary = f"{os.fspath(output)}.{os.getpid()}.tmp"
                evaluator.table().to_csv(temporary, index=False)
                os.replace(temporary, output)

        evaluator.on_batch = write
        try:
            message = _search(method, evaluator, len(bounds), budget, seed)
        finally:
            write()
    if stop.is_set():
        message = "stopped before the search ended"
    evaluations = evaluator.table()
    return _result(evaluations, method, message)


def _result(evaluations: pandas.DataFrame, method: str, message: str) -> OptimizationResult:
    result = OptimizationResult(None, math.nan, evaluations, method, message)
    row = result.best_row if len(evaluations) else None
    if row is not None:
        result.best = {name: float(row[name]) for name in evaluations.attrs["bounds"]}
        result.objective = float(row["objective"])
    return result
