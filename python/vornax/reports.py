"""A run or a sweep as one self-contained HTML page: tables, the warnings of the log and plots as
inline SVG (no scripts, no files beside it, nothing fetched).

    vornax.report(result, "report.html")                  # a vornax.Result
    vornax.report("results.csv", "report.html")           # a results file of `vornax run`
    vornax.report(sweep_frame, "sweep.html")              # what vornax.sweep returned
    python3 -m vornax report results.csv -o report.html

For a run the page has the summary values, the statistics of every recorded value, the period
table when there is one, the warnings and errors of the log, and a plot of each recorded value
against time, grouped by unit. A results file brings its run log along when it lies beside it
(`results.log`) or is named, and its period table likewise (`results-monthly.csv`, `-weekly.csv`
or `-daily.csv`). For a sweep the page has the table of
cases and one plot of each summary value against the swept variables.
"""

from __future__ import annotations

import html
import io
import os
import re
from dataclasses import dataclass, field
from typing import TYPE_CHECKING, Any

from vornax.optimization_plots import is_optimization_table, optimization_sections
from vornax.plotting import plot_sweep, unit_label
from vornax.sweeps import STATUS_COLUMNS

if TYPE_CHECKING:
    import pandas

# Recorded names hold no " [", so the unit is all after the first one, brackets and all.
_HEADER = re.compile(r"^(?P<name>.*?) \[(?P<unit>.*)\]$")
_SUMMARY_LINE = re.compile(r"^# (?P<name>[A-Za-z_]\w*) = (?P<value>\S+)(?: (?P<unit>.+))?$")
# Summary names may hold blanks, commas and '=': in the block after the statistics table any
# "# name = value unit" line is one.
_ANY_SUMMARY_LINE = re.compile(r"^# (?P<name>.+?) = (?P<value>\S+)(?: (?P<unit>.+))?$")
_STATISTICS_HEAD = re.compile(r"^# value +min +max +mean +integral")
_REPORTED = re.compile(r": (WARNING|Warning|Fatal|FATAL), ")
_SIMULATION_KEYS = {"start", "stop", "step", "tolerance", "max_iterations", "acceleration"}

_STYLE = """
body { font-family: sans-serif; margin: 2em; color: #222; }
table { border-collapse: collapse; margin: 0.5em 0 1.5em; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: right; }
th:first-child, td:first-child { text-align: left; }
figure { display: inline-block; margin: 0.5em; }
figcaption { font-size: 0.9em; }
.log { font-family: monospace; font-size: 0.85em; white-space: pre-wrap; }
.failed { color: #a00; }
"""


@dataclass
class RunData:
    """What a run report shows, from a Result or from the files of a run."""

    title: str
    frame: pandas.DataFrame
    units: dict[str, str]
    summary: list[tuple[str, float, str]] = field(default_factory=list)
    log_lines: list[str] = field(default_factory=list)
    periods: pandas.DataFrame | None = None
    # Sections of other modules (the plant views of vornax.views), placed before the plots.
    extra: list[str] = field(default_factory=list)


def _escape(value: Any) -> str:
    return html.escape(str(value), quote=True)


def _number(value: Any) -> str:
    return f"{value:.6g}" if isinstance(value, float) else _escape(value)


def _table(header: list[str], rows: list[list[Any]], row_class: list[str] | None = None) -> str:
    head = "".join(f"<th>{_escape(h)}</th>" for h in header)
    body = []
    for i, row in enumerate(rows):
        cls = f' class="{row_class[i]}"' if row_class and row_class[i] else ""
        body.append(f"<tr{cls}>" + "".join(f"<td>{_number(v)}</td>" for v in row) + "</tr>")
    return f"<table><thead><tr>{head}</tr></thead><tbody>{''.join(body)}</tbody></table>"


def _svg(figure: Any) -> str:
    buffer = io.StringIO()
    figure.savefig(buffer, format="svg")
    text = buffer.getvalue()
    return text[text.index("<svg") :]


def _figure(name: str, caption: str, svg: str) -> str:
    return (
        f'<figure class="plot" data-name="{_escape(name)}">'
        f"<figcaption>{_escape(caption)}</figcaption>{svg}</figure>"
    )


def _time_plot(frame: pandas.DataFrame, name: str, unit: str) -> str:
    from matplotlib.figure import Figure

    figure = Figure(figsize=(6.4, 2.8), layout="constrained")
    ax = figure.subplots()
    ax.plot(frame.index, frame[name])
    ax.set_xlabel("time [h]")
    ax.set_ylabel(unit_label(unit))
    ax.set_title(name, fontsize="medium")
    ax.grid(True, alpha=0.3)
    return _figure(name, f"{name} [{unit_label(unit)}]", _svg(figure))


def group_of(name: str) -> str:
    """The unit a recorded value belongs to: the part before the dot; expressions apart."""
    return name.split(".", 1)[0] if "." in name else "recorded expressions"


def _page(title: str, sections: list[str]) -> str:
    return (
        '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">'
        f"<title>{_escape(title)}</title><style>{_STYLE}</style></head><body>"
        f"<h1>{_escape(title)}</h1>{''.join(sections)}</body></html>\n"
    )


def run_page(data: RunData) -> str:
    """The HTML page of a run."""
    frame = data.frame
    sections = []
    if data.summary:
        rows = [[name, value, unit] for name, value, unit in data.summary]
        sections.append("<h2>Summary</h2>" + _table(["value", "", "unit"], rows))
    stats = [
        [
            name,
            unit_label(data.units.get(name, "")),
            frame[name].min(),
            frame[name].max(),
            frame[name].mean(),
            _integral(frame, name),
        ]
        for name in frame.columns
    ]
    sections.append(
        "<h2>Recorded values</h2>"
        + _table(["value", "unit", "min", "max", "mean", "integral (·h)"], stats)
    )
    if data.periods is not None:
        periods = data.periods
        rows = [[*row] for row in periods.itertuples(index=False)]
        sections.append("<h2>Periods</h2>" + _table([str(c) for c in periods.columns], rows))
    warnings = [line for line in data.log_lines if _REPORTED.search(line)]
    body = "".join(f"<div>{_escape(line)}</div>" for line in warnings) or "<p>None.</p>"
    sections.append(f'<h2>Warnings and errors of the log</h2><div class="log">{body}</div>')
    from vornax.psychro_chart import report_section

    sections.append(report_section(frame, _svg))
    sections += data.extra
    groups: dict[str, list[str]] = {}
    for name in frame.columns:
        groups.setdefault(group_of(name), []).append(name)
    plots = ["<h2>Plots</h2>"]
    for group, names in groups.items():
        plots.append(f"<h3>{_escape(group)}</h3>")
        plots += [_time_plot(frame, name, data.units.get(name, "")) for name in names]
    sections.append("".join(plots))
    return _page(data.title, sections)


def _integral(frame: pandas.DataFrame, name: str) -> float:
    import numpy

    values = frame[name].to_numpy(dtype=float)
    times = frame.index.to_numpy(dtype=float)
    return float(numpy.trapz(values, times)) if len(values) > 1 else 0.0


def swept_columns(frame: pandas.DataFrame) -> list[str]:
    """The columns of a sweep's table that are overrides (unit.key or a simulation key)."""
    return [
        c
        for c in frame.columns
        if c not in STATUS_COLUMNS and ("." in str(c) or str(c) in _SIMULATION_KEYS)
    ]


def sweep_page(
    frame: pandas.DataFrame,
    title: str,
    units: dict[str, str] | None = None,
    extra: list[str] | None = None,
) -> str:
    """The HTML page of a sweep: its table and each summary value against the swept variables."""
    from matplotlib.figure import Figure

    swept = swept_columns(frame)
    values = [c for c in frame.columns if c not in swept and c not in STATUS_COLUMNS]
    errors = frame["error"].fillna("") if "error" in frame else None
    classes = ["failed" if errors is not None and errors.iloc[i] else "" for i in range(len(frame))]
    rows = [[*row] for row in frame.itertuples(index=False)]
    sections = [
        f"<h2>Cases ({len(frame)})</h2>" + _table([str(c) for c in frame.columns], rows, classes)
    ]
    if is_optimization_table(frame):  # evaluations: their own plots in place of the grid's
        return _page(
            title, sections + optimization_sections(frame, lambda n, c, f: _figure(n, c, _svg(f)))
        )
    varying = [c for c in swept if frame[c].nunique(dropna=True) > 1] or swept
    plots = ["<h2>Summary values against the swept variables</h2>"]
    for value in values if varying else []:
        figure = Figure(figsize=(6.4, 3.4), layout="constrained")
        plot_sweep(frame, value, varying, ax=figure.subplots(), unit=(units or {}).get(value, ""))
        plots.append(_figure(value, f"{value} against {', '.join(varying)}", _svg(figure)))
    sections.append("".join(plots))
    return _page(title, sections + (extra or []))


def read_results(path: str) -> tuple[pandas.DataFrame, dict[str, str]]:
    """A results file of `vornax run`: the frame indexed by time and the unit of each column."""
    import pandas

    raw = pandas.read_csv(path, float_precision="round_trip")
    names, units = [], {}
    for header in raw.columns:
        match = _HEADER.match(str(header))
        name = match["name"] if match else str(header)
        names.append(name)
        units[name] = match["unit"] if match else ""
    raw.columns = names
    frame = raw.set_index(names[0])
    frame.index.name = "time"
    units.pop(names[0], None)
    return frame, units


def summary_of_log(lines: list[str], recorded: int | None = None) -> list[tuple[str, float, str]]:
    """The summary values written at the end of a run log ("# name = value unit").

    recorded: the number of recorded values (columns of the results but time); the summary then
    is the block after the statistics table, whatever its names hold.
    """
    pattern, block = _SUMMARY_LINE, lines
    head = next((i for i, line in enumerate(lines) if _STATISTICS_HEAD.match(line)), None)
    if recorded is not None and head is not None:
        pattern, block = _ANY_SUMMARY_LINE, lines[head + 1 + recorded :]
    found = []
    for line in block:
        if line.startswith("# warnings: "):
            break
        match = pattern.match(line)
        if match:
            try:
                found.append((match["name"], float(match["value"]), match["unit"] or ""))
            except ValueError:
                continue
    return found


def is_sweep_table(frame: pandas.DataFrame) -> bool:
    return "error" in frame.columns and "converged" in frame.columns


def _read_lines(path: str | None) -> list[str]:
    if not path or not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


def _from_result(result: Any, periods: Any) -> RunData:
    summary = [(n, v, result.summary_units.get(n, "")) for n, v in result.summary.items()]
    return RunData(
        title=f"vornax run of {result.model_path}",
        frame=result.frame,
        units=result.units,
        summary=summary,
        log_lines=[entry.message for entry in result.log],
        periods=periods,
    )


# The period tables `vornax run` writes beside the results (RESULTS-monthly.csv and the others)
# when the model has a calendar.
_PERIOD_SUFFIXES = ("-monthly.csv", "-weekly.csv", "-daily.csv")


def period_file_beside(path: str) -> str | None:
    """The period table written beside a results file, or None."""
    stem = os.path.splitext(path)[0]
    found = [stem + suffix for suffix in _PERIOD_SUFFIXES if os.path.isfile(stem + suffix)]
    return found[0] if found else None


def _from_files(path: str, log: str | None, periods: Any) -> RunData:
    frame, units = read_results(path)
    log_lines = _read_lines(log or os.path.splitext(path)[0] + ".log")
    if periods is None and (beside := period_file_beside(path)):
        periods = _periods_of(beside)
    return RunData(
        title=f"vornax run: {os.path.basename(path)}",
        frame=frame,
        units=units,
        summary=summary_of_log(log_lines, len(frame.columns)),
        log_lines=log_lines,
        periods=periods,
    )


def _periods_of(periods: Any) -> pandas.DataFrame | None:
    import pandas

    if periods is None or isinstance(periods, pandas.DataFrame):
        return periods
    return pandas.read_csv(periods)


def _plant_views(source: Any, model: Any, at: float | None) -> list[str]:
    """The plant's sections (vornax.views) for a Result, or for the model of a sweep or results."""
    from vornax.views import report_sections

    if hasattr(source, "frame") and hasattr(source, "_core"):
        return report_sections(source, at)
    model = model or getattr(source, "attrs", {}).get("model")
    if model is None:
        return []
    import vornax

    return report_sections(vornax.load(model).run(), at)


def report(
    source: Any,
    output: str | os.PathLike[str],
    log: str | None = None,
    periods: Any = None,
    title: str | None = None,
    model: Any = None,
    at: float | None = None,
) -> str:
    """Writes the HTML report of a run or a sweep to `output` and returns its path.

    source: a vornax.Result, a DataFrame returned by vornax.sweep, or the path of a results CSV
    of `vornax run` or of a sweep. log: the run log of a results file (default: beside it, with
    the extension .log). periods: a period table, as a DataFrame or a CSV path (default for a
    results file: RESULTS-monthly.csv, -weekly.csv or -daily.csv beside it, when there is one).
    model: for a results file or a sweep, the model whose plant to show (a sweep of vornax.sweep
    names its own); it is run once for the values. at: the hour of the plant diagram and the T-s
    diagram (default: the hour of peak load).
    """
    import pandas

    table = _periods_of(periods)
    extra = _plant_views(source, model, at)
    if isinstance(source, pandas.DataFrame):
        page = sweep_page(source, title or "vornax sweep", extra=extra)
    elif hasattr(source, "frame"):
        data = _from_result(source, table)
        page = run_page(RunData(**{**data.__dict__, "title": title or data.title, "extra": extra}))
    else:
        path = os.fspath(source)
        head = pandas.read_csv(path, nrows=0)
        if is_sweep_table(head):
            page = sweep_page(
                pandas.read_csv(path, keep_default_na=True),
                title or f"vornax sweep: {os.path.basename(path)}",
                extra=extra,
            )
        else:
            data = _from_files(path, log, table)
            page = run_page(
                RunData(**{**data.__dict__, "title": title or data.title, "extra": extra})
            )
    with open(output, "w", encoding="utf-8") as f:
        f.write(page)
    return os.fspath(output)
