"""`python3 -m vornax report` and `python3 -m vornax sweep` (also `vornax sweep`).

    python3 -m vornax report RESULTS.csv -o report.html [--log RUN.log] [--periods P.csv]
    python3 -m vornax sweep MODEL CASES.csv [-j N] [-o results.csv] [--scheduler ADDRESS]
        [--timeout SECONDS] [--resume]
    python3 -m vornax optimize MODEL --vary NAME=LOW:HIGH ... --maximize VALUE
        [--constraint VALUE=LOW:HIGH] [-o evaluations.csv]

Exit status 0 on success; 1 with a one-line reason on standard error otherwise, and for a sweep
also when a case failed (the results are written all the same, its row holding the error). A
sweep stopped by SIGINT or SIGTERM ends its cases, keeps the finished ones in its results file
and exits with 128 + the signal's number.
"""

from __future__ import annotations

import argparse
import os
import signal
import sys
import threading
from contextlib import contextmanager
from typing import Iterator

from vornax._optimize_command import add_parser as add_optimize_parser


def _same_file(a: str, b: str) -> bool:
    return os.path.exists(a) and os.path.exists(b) and os.path.samefile(a, b)


def _report(args: argparse.Namespace) -> int:
    from vornax.reports import report

    if _same_file(args.output, args.results):
        raise SystemExit(f"vornax report: the report would overwrite the results '{args.results}'")
    report(
        args.results,
        args.output,
        log=args.log,
        periods=args.periods,
        title=args.title,
        model=args.model,
        at=args.at,
    )
    print(f"report: {args.output}")
    return 0


def _read_cases(path: str):
    import pandas

    # Values stay as written, so that overrides get the text of the file.
    cases = pandas.read_csv(
        path, dtype=str, keep_default_na=False, comment="#", skipinitialspace=True
    )
    if cases.empty or not len(cases.columns):
        raise SystemExit(
            f"vornax sweep: '{path}' holds no cases (a header of keys, then a row per case)"
        )
    return cases.where(cases != "", None)


def _client(scheduler: str | None):
    if not scheduler:
        return None
    from distributed import Client

    return Client(scheduler)


@contextmanager
def _stopped_by_signals(stop: threading.Event) -> Iterator[list[int]]:
    """SIGINT and SIGTERM set `stop` (the signal's number goes into the list yielded) instead of
    ending the process, so that the sweep ends its cases and keeps its results."""
    received: list[int] = []

    def on_signal(number: int, _frame: object) -> None:
        received.append(number)
        stop.set()

    previous = {n: signal.signal(n, on_signal) for n in (signal.SIGINT, signal.SIGTERM)}
    try:
        yield received
    finally:
        for number, handler in previous.items():
            signal.signal(number, handler)


def _loaded_with_sets(args: argparse.Namespace, command: str):
    from vornax.models import load

    model = load(args.model, args.library)
    for assignment in args.set or []:
        key, sep, value = assignment.partition("=")
        if not sep:
            raise SystemExit(f"vornax {command}: --set takes KEY=VALUE, not '{assignment}'")
        model.set(key.strip(), value.strip())
    return model


def _refuse_overwriting(output: str, *given: tuple[str, str], command: str) -> None:
    for path, what in given:
        if _same_file(output, path):
            raise SystemExit(
                f"vornax {command}: the results would overwrite the {what} file '{path}'"
            )


def _sweep(args: argparse.Namespace) -> int:
    from vornax.sweeps import check_timeout, sweep

    check_timeout(args.timeout)
    output = args.output or os.path.splitext(os.path.basename(args.model))[0] + "-sweep.csv"
    _refuse_overwriting(output, (args.model, "model"), (args.cases, "cases"), command="sweep")
    model = _loaded_with_sets(args, "sweep")
    cases = _read_cases(args.cases)
    stop = threading.Event()
    with _stopped_by_signals(stop) as received:
        client = _client(args.scheduler)
        try:
            table = sweep(
                model,
                cases,
                client=client,
                workers=args.jobs,
                timeout=args.timeout,
                output=output,
                resume=args.resume,
                stop=stop,
            )
        finally:
            if client is not None:
                client.close()
    if received:
        name = signal.Signals(received[0]).name
        print(
            f"vornax sweep: stopped by {name} with {len(table)} of {len(cases)} cases finished; "
            f"they are in {output} (run the same command with --resume for the others)",
            file=sys.stderr,
        )
        return 128 + received[0]
    failed = int((table["error"] != "").sum())
    print(f"sweep: {len(table)} cases, results: {output}")
    if failed:
        print(
            f"vornax sweep: {failed} of {len(table)} cases failed (see the error column)",
            file=sys.stderr,
        )
        return 1
    return 0


def _optimize(args: argparse.Namespace) -> int:
    from vornax._optimize_command import run_optimize

    return run_optimize(args, _loaded_with_sets, _client, _stopped_by_signals)


def parser() -> argparse.ArgumentParser:
    main = argparse.ArgumentParser(
        prog="vornax", description="Reports and sweeps of vornax models."
    )
    commands = main.add_subparsers(dest="command", required=True)
    report = commands.add_parser(
        "report", help="write a run's or a sweep's results as one HTML page"
    )
    report.add_argument(
        "results", metavar="RESULTS.csv", help="results of vornax run or of a sweep"
    )
    report.add_argument(
        "-o", "--output", default="report.html", help="the HTML page (default report.html)"
    )
    report.add_argument("--log", help="the run log (default: beside the results, ending .log)")
    report.add_argument("--periods", help="a period table (CSV) to include")
    report.add_argument("--title", help="the page's title")
    report.add_argument("--model", help="the model, run once to show its plant, cycle and exergy")
    report.add_argument(
        "--at", type=float, help="the hour of the plant diagram (default: the hour of peak load)"
    )
    report.set_defaults(run=_report)
    sweep = commands.add_parser(
        "sweep",
        help="run a model once per row of a table of overrides",
        description="Runs MODEL once per row of CASES.csv (a header of override keys such as "
        "turbine.isentropic_efficiency or simulation.stop, then one row of values per case; an "
        "empty cell keeps the model's value), each case in a case process, and writes one row "
        "per case, as its case finishes, with every summary value, convergence, warning count and error.",
    )
    sweep.add_argument("model", metavar="MODEL", help="model file (YAML)")
    sweep.add_argument("cases", metavar="CASES.csv", help="one case a row")
    sweep.add_argument(
        "-j", "--jobs", type=int, help="cases at once on this machine (default: the cores)"
    )
    sweep.add_argument("-o", "--output", help="results CSV (default MODEL-sweep.csv here)")
    sweep.add_argument(
        "--scheduler",
        metavar="ADDRESS",
        help="run on the Dask cluster of this scheduler, e.g. tcp://host:8786",
    )
    sweep.add_argument(
        "--set",
        action="append",
        metavar="KEY=VALUE",
        help="an override for every case; may be repeated",
    )
    sweep.add_argument(
        "--timeout",
        metavar="SECONDS",
        help="stop a case after this long (default: 60 s + 10 ms per step and unit of the case)",
    )
    sweep.add_argument(
        "--resume",
        action="store_true",
        help="keep the cases already in the results file and run only the others",
    )
    sweep.add_argument("--library", help="component library to load")
    sweep.set_defaults(run=_sweep)
    add_optimize_parser(commands, _optimize)
    return main


def main(argv: list[str] | None = None) -> int:
    args = parser().parse_args(argv)
    from vornax._core import ModelError

    try:
        return args.run(args)
    except (ModelError, OSError, ValueError) as e:
        print(f"vornax {args.command}: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
