"""`python3 -m vornax optimize` (also `vornax optimize`): the command line of vornax.optimize.

    vornax optimize MODEL.yaml --vary NAME=LOW:HIGH ... --maximize VALUE
        [--constraint VALUE=LOW:HIGH ...] [--method M] [--budget N] [-o evaluations.csv]
"""

from __future__ import annotations

import argparse
import math
import os
import sys
from typing import Callable

from vornax.optimization import METHODS


def _range(text: str, option: str, open_ends: bool) -> tuple[str, tuple[float, float]]:
    """NAME=LOW:HIGH as (name, (low, high)); with open_ends an empty side is no bound."""
    name, sep, bounds = text.partition("=")
    low, colon, high = bounds.partition(":")
    if not sep or not colon or not name.strip():
        raise SystemExit(f"vornax optimize: {option} takes NAME=LOW:HIGH, not '{text}'")

    def number(side: str, missing: float) -> float:
        if not side.strip() and open_ends:
            return missing
        try:
            return float(side)
        except ValueError:
            raise SystemExit(
                f"vornax optimize: {option} '{text}': '{side}' is not a number (write NAME=LOW:HIGH"
                + (", leaving a side empty for no bound)" if open_ends else ")")
            ) from None

    return name.strip(), (number(low, -math.inf), number(high, math.inf))


def add_parser(commands: argparse._SubParsersAction, run: Callable) -> None:
    optimize = commands.add_parser(
        "optimize",
        help="find the overrides within bounds that maximise a summary value",
        description="Searches the values of the --vary overrides within their bounds for the "
        "largest (--maximize) or smallest (--minimize) summary value, each evaluation a case of a "
        "sweep (warm case processes, here or on a Dask cluster). An evaluation that fails or "
        "breaks a --constraint is infeasible. Every evaluation is written to the CSV.",
    )
    optimize.add_argument("model", metavar="MODEL", help="model file (YAML)")
    optimize.add_argument(
        "--vary",
        action="append",
        required=True,
        metavar="NAME=LOW:HIGH",
        help="an override key and its bounds; may be repeated",
    )
    goal = optimize.add_mutually_exclusive_group(required=True)
    goal.add_argument("--maximize", metavar="VALUE", help="the summary value to maximise")
    goal.add_argument("--minimize", metavar="VALUE", help="the summary value to minimise")
    optimize.add_argument(
        "--constraint",
        action="append",
        metavar="VALUE=LOW:HIGH",
        help="keep a summary value within bounds (a side left empty is open); may be repeated",
    )
    optimize.add_argument(
        "--method",
        choices=METHODS,
        default="differential_evolution",
        help="the search (default differential_evolution)",
    )
    optimize.add_argument("--budget", type=int, default=200, help="at most this many evaluations")
    optimize.add_argument("--seed", type=int, help="seed of the search's random numbers")
    optimize.add_argument("-o", "--output", help="evaluations CSV (default MODEL-optimize.csv)")
    optimize.add_argument("-j", "--jobs", type=int, help="evaluations at once on this machine")
    optimize.add_argument("--scheduler", metavar="ADDRESS", help="the Dask scheduler to run on")
    optimize.add_argument("--timeout", metavar="SECONDS", help="the time limit of an evaluation")
    optimize.add_argument(
        "--set", action="append", metavar="KEY=VALUE", help="an override for every evaluation"
    )
    optimize.add_argument("--library", help="component library to load")
    optimize.set_defaults(run=run)


def run_optimize(args: argparse.Namespace, loaded, client_of, stopped_by_signals) -> int:
    """Runs the optimisation the arguments ask for; the exit status."""
    import threading

    from vornax.optimization import optimize
    from vornax.sweeps import check_timeout

    check_timeout(args.timeout)
    vary = dict(_range(text, "--vary", False) for text in args.vary)
    constraints = dict(_range(text, "--constraint", True) for text in args.constraint or [])
    output = args.output or os.path.splitext(os.path.basename(args.model))[0] + "-optimize.csv"
    model = loaded(args, "optimize")
    objective = args.maximize or args.minimize
    stop = threading.Event()
    with stopped_by_signals(stop) as received:
        client = client_of(args.scheduler)
        try:
            result = optimize(
                model,
                vary,
                objective,
                maximize=bool(args.maximize),
                constraints=constraints,
                method=args.method,
                client=client,
                budget=args.budget,
                workers=args.jobs,
                timeout=args.timeout,
                seed=args.seed,
                output=output,
            )
        finally:
            if client is not None:
                client.close()
    count = len(result.evaluations)
    if received:
        print(
            f"vornax optimize: stopped after {count} evaluations; they are in {output}",
            file=sys.stderr,
        )
        return 128 + received[0]
    if not result.success:
        print(
            f"vornax optimize: none of the {count} evaluations was feasible (see the "
            f"infeasible_because column of {output})",
            file=sys.stderr,
        )
        return 1
    print(f"optimize: {count} evaluations ({result.message}), evaluations: {output}")
    for name, value in result.best.items():
        print(f"  {name} = {value:.6g}")
    print(f"  {objective} = {result.objective:.6g}")
    return 0
