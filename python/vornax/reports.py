"""A run or a sweep as one self-contained HTML page: tables, the warnings of the log and plots as
inline SVG (no scripts, no files beside it, nothing fetched).

    vornax.report(result, "report.html")                  # a vornax.Result
    vornax.report("results.csv", "report.html")           # a results file of `vornax run`
    vornax.report(sweep_frame, "sweep.html")              # what vornax.sweep returned
    python3 -m vornax report results.csv -o report.html

For a run the page has the summary values, the statistics of every recorded value (the time
integral for rates only), the period table when there is one, the warnings and errors of the log,
and for each recorded value, grouped by unit, a plot against time (for runs longer than a few days
the daily or monthly means in their min–max band), its duration curve and, for runs of a week or
more, its carpet (hour of day × day). Times are dates when the model gives a `start_date`. A
results file brings its run log along when it lies beside it (`results.log`) or is named, and its
period table likewise (`results-monthly.csv`, `-weekly.csv` or `-daily.csv`). For a sweep the page
has the table of cases and one plot of each summary value against the swept variables.

The pages are built from sections, functions of what the page shows that return HTML, listed in
RUN_SECTIONS and SWEEP_SECTIONS: another part of the package adds its own by inserting a function
there.
"""

from __future__ import annotations

import datetime
import os
import re
from dataclasses import dataclass, field, replace
from typing import TYPE_CHECKING, Any, Callable

from vornax.optimization_plots import is_optimization_table, optimization_sections
from vornax.periods import read_periods, start_date_of
from vornax.plotting import (
    TimeAxis,
    draw_carpet,
    draw_duration,
    draw_profile,
    is_long_run,
    plot_sweep,
)
from vornax.quantities import integral_of, unit_label
from vornax.report_html import Column, escape, figure_html, page, svg, table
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
# Runs of at least this many hours get a carpet plot beside each time plot.
CARPET_FROM_H = 7 * 24.0


@dataclass
class RunData:
    """What a run report shows, from a Result or from the files of a run."""

    title: str
    frame: pandas.DataFrame
    units: dict[str, str]
    summary: list[tuple[str, float, str]] = field(default_factory=list)
    log_lines: list[str] = field(default_factory=list)
    periods: pandas.DataFrame | None = None
    start_date: datetime.date | None = None
    # Columns of a results file that hold text, with the first such cell: not plotted.
    left_out: list[str] = field(default_factory=list)
    # Sections of other modules (the plant views of vornax.views), placed before the plots.
    extra: list[str] = field(default_factory=list)

    @property
    def time_axis(self) -> TimeAxis:
        return TimeAxis(self.start_date)


def group_of(name: str) -> str:
    """The unit a recorded value belongs to: the part before the dot; expressions apart."""
    return name.split(".", 1)[0] if "." in name else "recorded expressions"


# --- the sections of a run's page ---------------------------------------------------------------


def summary_section(data: RunData) -> str:
    if not data.summary:
        return ""
    rows = [[name, value, unit] for name, value, unit in data.summary]
    return "<h2>Summary</h2>" + table(["value", "", "unit"], rows)


def _integral(frame: pandas.DataFrame, name: str, unit: str) -> tuple[float | str, str]:
    """The time integral of a rate and its unit; nothing for other quantities."""
    import numpy

    rate = integral_of(unit)
    if rate is None:
        return "", ""
    values = frame[name].to_numpy(dtype=float)
    times = frame.index.to_numpy(dtype=float)
    total = float(numpy.trapz(values, times)) if len(values) > 1 else 0.0
    return total * rate[1], rate[0]


def statistics_section(data: RunData) -> str:
    frame = data.frame
    rows = []
    for name in frame.columns:
        unit = data.units.get(name, "")
        integral, integral_unit = _integral(frame, name, unit)
        column = frame[name]
        rows.append(
            [
                name,
                unit_label(unit),
                column.min(),
                column.max(),
                column.mean(),
                integral,
                integral_unit,
            ]
        )
    header = ["value", "unit", "min", "max", "mean", "integral", "unit of the integral"]
    text = "<h2>Recorded values</h2>" + table(header, rows)
    if data.left_out:
        items = "".join(f"<li>{escape(line)}</li>" for line in data.left_out)
        text += f'<p class="note">Columns of text, left out of the tables and plots:</p><ul>{items}</ul>'
    return text


def periods_section(data: RunData) -> str:
    periods = data.periods
    if periods is None or periods.empty:
        return ""
    units = periods.attrs.get("units", {})
    integrals = periods.attrs.get("integral_units", {})
    columns = [Column("period"), Column("start [h]"), Column("end [h]")]
    groups: list[list[int]] = []
    values = [
        name for name in dict.fromkeys(periods.columns.get_level_values(0)) if name != "hours"
    ]
    for name in values:
        group = []
        for stat in periods[name].columns:
            unit = integrals.get(name, "") if stat == "integral" else units.get(name, "")
            group.append(len(columns))
            columns.append(Column(f"{stat} [{unit}]" if unit else stat, group=name))
        groups.append(group)
    rows = [
        [
            label,
            *periods.loc[label, "hours"].tolist(),
            *[v for name in values for v in periods.loc[label, name].tolist()],
        ]
        for label in periods.index
    ]
    return "<h2>Periods</h2>" + table(columns, rows, keys=1, groups=[[1, 2], *groups])


def log_section(data: RunData) -> str:
    warnings = [line for line in data.log_lines if _REPORTED.search(line)]
    body = "".join(f"<div>{escape(line)}</div>" for line in warnings) or "<p>None.</p>"
    return f'<h2>Warnings and errors of the log</h2><div class="log">{body}</div>'


def value_figure(data: RunData, name: str) -> str:
    """The plots of one recorded value side by side: against time, its duration curve and, for
    a run of a week or more, its carpet."""
    from matplotlib.figure import Figure

    series = data.frame[name]
    unit = data.units.get(name, "")
    hours = series.index.to_numpy(dtype=float)
    carpet = hours.size > 1 and hours[-1] - hours[0] >= CARPET_FROM_H
    panels = 3 if carpet else 2
    figure = Figure(figsize=(4.5 * panels, 2.9), layout="constrained")
    axes = figure.subplots(1, panels, width_ratios=[1.25, 1, 1.25][:panels])
    draw_profile(axes[0], series, unit, data.time_axis)
    if is_long_run(series.index):
        axes[0].legend(loc="best", fontsize="x-small")
    draw_duration(axes[1], series, unit)
    if carpet:
        draw_carpet(axes[2], series, unit, data.time_axis)
    return figure_html(name, f"{name} [{unit_label(unit) or '–'}]", figure)


def plots_section(data: RunData) -> str:
    groups: dict[str, list[str]] = {}
    for name in data.frame.columns:
        groups.setdefault(group_of(name), []).append(name)
    plots = ["<h2>Plots</h2>"]
    if is_long_run(data.frame.index):
        plots.append(
            '<p class="note">Daily or monthly means, in the band from the least to the greatest '
            "value of each day or month.</p>"
        )
    for group, names in groups.items():
        plots.append(f"<h3>{escape(group)}</h3>")
        plots += [value_figure(data, name) for name in names]
    return "".join(plots)


def psychrometric_section(data: RunData) -> str:
    """The recorded weather's hourly states on a psychrometric chart ("" without weather)."""
    from vornax.psychro_chart import report_section

    return report_section(data.frame, svg)


def extra_sections(data: RunData) -> str:
    return "".join(data.extra)


RUN_SECTIONS: list[Callable[[RunData], str]] = [
    summary_section,
    statistics_section,
    periods_section,
    log_section,
    psychrometric_section,
    extra_sections,
    plots_section,
]


def run_page(data: RunData) -> str:
    """The HTML page of a run."""
    return page(data.title, [section(data) for section in RUN_SECTIONS])


# --- the sections of a sweep's page -------------------------------------------------------------


@dataclass
class SweepData:
    """What a sweep report shows."""

    title: str
    frame: pandas.DataFrame
    units: dict[str, str] = field(default_factory=dict)
    # Sections of other modules (the plant views of vornax.views), after the plots.
    extra: list[str] = field(default_factory=list)

    @property
    def swept(self) -> list[str]:
        return swept_columns(self.frame)

    @property
    def values(self) -> list[str]:
        swept = self.swept
        return [c for c in self.frame.columns if c not in swept and c not in STATUS_COLUMNS]


def swept_columns(frame: pandas.DataFrame) -> list[str]:
    """The columns of a sweep's table that are overrides (unit.key or a simulation key)."""
    return [
        c
        for c in frame.columns
        if c not in STATUS_COLUMNS and ("." in str(c) or str(c) in _SIMULATION_KEYS)
    ]


def _with_unit_of(name: str, unit: str) -> str:
    shown = unit_label(unit)
    return f"{name} [{shown}]" if shown and shown != "–" else name


def cases_section(data: SweepData) -> str:
    frame = data.frame
    units = {**frame.attrs.get("units", {}), **data.units}
    errors = frame["error"].fillna("") if "error" in frame else None
    classes = ["failed" if errors is not None and errors.iloc[i] else "" for i in range(len(frame))]
    columns = [Column("case")] + [
        Column(_with_unit_of(str(c), units.get(c, "")), wrap=c == "error") for c in frame.columns
    ]
    rows = [[i + 1, *row] for i, row in enumerate(frame.itertuples(index=False))]
    return f"<h2>Cases ({len(frame)})</h2>" + table(columns, rows, keys=1, row_classes=classes)


def sweep_plots_section(data: SweepData) -> str:
    from matplotlib.figure import Figure

    frame, swept = data.frame, data.swept
    if is_optimization_table(frame):  # evaluations: their own plots in place of the grid's
        return "".join(optimization_sections(frame, figure_html))
    varying = [c for c in swept if frame[c].nunique(dropna=True) > 1] or swept
    plots = ["<h2>Summary values against the swept variables</h2>"]
    for value in data.values if varying else []:
        figure = Figure(figsize=(6.4, 3.4), layout="constrained")
        plot_sweep(frame, value, varying, ax=figure.subplots(), unit=data.units.get(value, ""))
        plots.append(figure_html(value, f"{value} against {', '.join(varying)}", figure))
    return "".join(plots)


SWEEP_SECTIONS: list[Callable[[SweepData], str]] = [
    cases_section,
    sweep_plots_section,
    lambda data: "".join(data.extra),
]


def sweep_page(
    frame: pandas.DataFrame,
    title: str,
    units: dict[str, str] | None = None,
    extra: list[str] | None = None,
) -> str:
    """The HTML page of a sweep: its table and each summary value against the swept variables."""
    data = SweepData(title, frame, units or {}, extra or [])
    return page(title, [section(data) for section in SWEEP_SECTIONS])


# --- reading the files of a run -----------------------------------------------------------------


def _text_cell(column: pandas.Series) -> tuple[int, str] | None:
    """The first cell of a column that is not a number: its row (from 1, after the header) and
    text."""
    import pandas

    numbers = pandas.to_numeric(column, errors="coerce")
    bad = column[numbers.isna() & column.notna()]
    if bad.empty:
        return None
    return int(bad.index[0]) + 2, str(bad.iloc[0])


def read_results(path: str) -> tuple[pandas.DataFrame, dict[str, str]]:
    """A results file of `vornax run`: the frame indexed by time and the unit of each column.
    Columns that hold text are left out (see read_results_with_text)."""
    frame, units, _ = read_results_with_text(path)
    return frame, units


def read_results_with_text(path: str) -> tuple[pandas.DataFrame, dict[str, str], list[str]]:
    """read_results, and a line for each column left out because it holds text. Raises
    ValueError naming the file, row and cell when the times are not numbers."""
    import pandas

    raw = pandas.read_csv(path, float_precision="round_trip")
    names, units = [], {}
    for header in raw.columns:
        match = _HEADER.match(str(header))
        name = match["name"] if match else str(header)
        names.append(name)
        units[name] = match["unit"] if match else ""
    raw.columns = names
    left_out, text_columns = [], []
    for i, name in enumerate(names):
        cell = _text_cell(raw[name]) if raw[name].dtype == object else None
        if cell is None:
            continue
        row, text = cell
        if i == 0:
            raise ValueError(
                f"'{path}', row {row}: the time '{text}' is not a number; the first column of a "
                "results file holds the hours of each step (write the results with vornax run)"
            )
        left_out.append(f"{name}: row {row} holds '{text}', which is not a number")
        text_columns.append(name)
    frame = raw.drop(columns=text_columns).set_index(names[0])
    frame = frame.apply(pandas.to_numeric, errors="coerce")
    frame.index.name = "time"
    units.pop(names[0], None)
    return frame, units, left_out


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
        periods=periods if periods is not None else getattr(result, "periods", None),
        start_date=getattr(result, "start_date", None),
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
    frame, units, left_out = read_results_with_text(path)
    log_lines = _read_lines(log or os.path.splitext(path)[0] + ".log")
    if periods is None and (beside := period_file_beside(path)):
        periods = read_periods(beside)
    return RunData(
        title=f"vornax run: {os.path.basename(path)}",
        frame=frame,
        units=units,
        summary=summary_of_log(log_lines, len(units)),  # columns of text count too
        log_lines=log_lines,
        periods=periods,
        start_date=start_date_of(periods),
        left_out=left_out,
    )


def _periods_of(periods: Any) -> pandas.DataFrame | None:
    import pandas

    if periods is None or isinstance(periods, pandas.DataFrame):
        return periods
    return read_periods(periods)


def _date(value: Any) -> datetime.date | None:
    if value is None or isinstance(value, datetime.date):
        return value
    return datetime.date.fromisoformat(str(value))


def _header_of(path: str) -> pandas.DataFrame:
    import pandas

    try:
        return pandas.read_csv(path, nrows=0)
    except pandas.errors.EmptyDataError:
        raise ValueError(
            f"'{path}' is empty; give the results file of vornax run or of a sweep"
        ) from None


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


def _page_of(
    source: Any,
    log: str | None,
    periods: Any,
    title: str | None,
    start_date: Any,
    extra: list[str],
) -> str:
    import pandas

    if isinstance(source, pandas.DataFrame):
        return sweep_page(source, title or "vornax sweep", extra=extra)
    if hasattr(source, "frame"):
        data = _from_result(source, periods)
    else:
        path = os.fspath(source)
        if is_sweep_table(_header_of(path)):
            frame = pandas.read_csv(path, keep_default_na=True)
            return sweep_page(
                frame, title or f"vornax sweep: {os.path.basename(path)}", extra=extra
            )
        data = _from_files(path, log, periods)
    return run_page(
        replace(
            data,
            title=title or data.title,
            start_date=start_date or data.start_date,
            extra=extra,
        )
    )


def report(
    source: Any,
    output: str | os.PathLike[str],
    log: str | None = None,
    periods: Any = None,
    title: str | None = None,
    start_date: Any = None,
    model: Any = None,
    at: float | None = None,
) -> str:
    """Writes the HTML report of a run or a sweep to `output` and returns its path.

    source: a vornax.Result, a DataFrame returned by vornax.sweep, or the path of a results CSV
    of `vornax run` or of a sweep. log: the run log of a results file (default: beside it, with
    the extension .log). periods: a period table, as a DataFrame or a CSV path (default: the
    Result's, or for a results file RESULTS-monthly.csv, -weekly.csv or -daily.csv beside it).
    start_date: the date hour 0 falls on, for dates on the time axes (default: the model's, or
    what the period table tells). model: for a results file or a sweep, the model whose plant to
    show (a sweep of vornax.sweep names its own); it is run once for the values. at: the hour of
    the plant diagram and the T-s diagram (default: the hour of peak load). Raises ValueError for
    a file that is not a results table.
    """
    extra = _plant_views(source, model, at)
    text = _page_of(source, log, _periods_of(periods), title, _date(start_date), extra)
    with open(output, "w", encoding="utf-8") as f:
        f.write(text)
    return os.fspath(output)
