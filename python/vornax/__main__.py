"""`python3 -m vornax report` and `python3 -m vornax sweep` (also `vornax sweep`).

    python3 -m vornax report RESULTS.csv -o report.html [--log RUN.log] [--periods P.csv]
    python3 -m vornax sweep MODEL CASES.csv [-j N] [-o results.csv] [--scheduler ADDRESS]

Exit status 0 on success; 1 with a one-line reason on standard error otherwise, and for a sweep
also when a case failed (the results are written all the same, its row holding the error).
"""

from __future__ import annotations

import argparse
import os
import sys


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


def _sweep(args: argparse.Namespace) -> int:
    from vornax.models import load
    from vornax.sweeps import sweep

    output = args.output or os.path.splitext(os.path.basename(args.model))[0] + "-sweep.csv"
    for given, what in ((args.model, "model"), (args.cases, "cases")):
        if _same_file(output, given):
            raise SystemExit(f"vornax sweep: the results would overwrite the {what} file '{given}'")
    model = load(args.model, args.library)
    for assignment in args.set or []:
        key, sep, value = assignment.partition("=")
        if not sep:
            raise SystemExit(f"vornax sweep: --set takes KEY=VALUE, not '{assignment}'")
        model.set(key.strip(), value.strip())
    client = _client(args.scheduler)
    try:
        table = sweep(
            model, _read_cases(args.cases), client=client, workers=args.jobs, timeout=args.timeout
        )
    finally:
        if client is not None:
            client.close()
    table.to_csv(output, index=False)
    failed = int((table["error"] != "").sum())
    print(f"sweep: {len(table)} cases, results: {output}")
    if failed:
        print(
            f"vornax sweep: {failed} of {len(table)} cases failed (see the error column)",
            file=sys.stderr,
        )
        return 1
    return 0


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
        "empty cell keeps the model's value), each case in a process of its own, and writes one "
        "row per case with every summary value, convergence, warning count and error.",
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
        "--timeout", type=float, metavar="SECONDS", help="stop a case after this long"
    )
    sweep.add_argument("--library", help="component library to load")
    sweep.set_defaults(run=_sweep)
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
