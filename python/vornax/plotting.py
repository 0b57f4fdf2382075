"""Plots of runs and sweeps with matplotlib: recorded values against time (for long runs their daily
or monthly means inside a min–max band), duration curves, carpet plots (hour of day × day) and
summary values against the swept variables. Axes and legends carry the quantity and its unit;
times are calendar dates when the model gives a `start_date`.

Each public function draws on the axes it is given, or on a new figure (pyplot's, so that it shows
in a notebook or a window), and returns the figure. The pieces the HTML report uses (`draw_profile`,
`draw_duration`, `draw_carpet`, `readable_values`) draw on given axes and are there for other plots
to use too.
"""

from __future__ import annotations

import datetime
from dataclasses import dataclass
from typing import TYPE_CHECKING, Any, Iterable, Sequence

import numpy

from vornax.quantities import UNIT_LABELS, axis_label, unit_label

if TYPE_CHECKING:
    import pandas
    from matplotlib.axes import Axes
    from matplotlib.figure import Figure

__all__ = [
    "UNIT_LABELS",
    "TimeAxis",
    "carpet_curve",
    "draw_carpet",
    "draw_duration",
    "draw_profile",
    "duration_curve",
    "duration_values",
    "period_profile",
    "plot_carpet",
    "plot_frame",
    "plot_series",
    "plot_sweep",
    "readable_values",
    "unit_label",
]

# Runs longer than this are drawn as daily means in a min–max band, and beyond the second limit
# as monthly means: an hourly year is a solid band otherwise.
PROFILE_AFTER_H = 4 * 24.0
MONTHLY_AFTER_H = 800 * 24.0
# Duration curves are drawn from at most this many points (the values at even steps of hours).
DURATION_POINTS = 600
# The smallest span of a value axis, as a fraction of the largest magnitude: a set point held to a
# thousandth of a kelvin looks constant, not like a control fault.
MINIMUM_RELATIVE_SPAN = 1e-3


@dataclass(frozen=True)
class TimeAxis:
    """How hours are shown: as calendar dates from `start_date` (hour 0 at its midnight), else as
    hours."""

    start_date: datetime.date | None = None

    @classmethod
    def of(cls, source: Any) -> TimeAxis:
        """The time axis of a vornax.Result (its model's start date), or of a date, a text
        "YYYY-MM-DD" or None."""
        date = getattr(source, "start_date", source)
        if isinstance(date, str):
            date = datetime.date.fromisoformat(date) if date else None
        return cls(date)

    def values(self, hours: Any) -> numpy.ndarray:
        hours = numpy.asarray(hours, dtype=float)
        if self.start_date is None:
            return hours
        origin = numpy.datetime64(self.start_date.isoformat(), "ms")
        return origin + (hours * 3.6e6).round().astype("timedelta64[ms]")

    @property
    def label(self) -> str:
        return "date" if self.start_date else "time [h]"

    def format(self, ax: Axes) -> None:
        ax.set_xlabel(self.label)
        if self.start_date is None:
            return
        from matplotlib import dates

        locator = dates.AutoDateLocator(minticks=3, maxticks=8)
        ax.xaxis.set_major_locator(locator)
        ax.xaxis.set_major_formatter(dates.ConciseDateFormatter(locator))


def readable_values(axis: Any, values: Any) -> None:
    """A value axis without offset notation ("1e-10+1.927935015e2"), at least a small span wide
    so that a near-constant value shows as constant. `axis` is an x or y axis of matplotlib, or a
    colour bar's axis."""
    from matplotlib.ticker import ScalarFormatter

    formatter = ScalarFormatter(useOffset=False, useMathText=True)  # "×10⁸", not "1e8"
    formatter.set_powerlimits((-4, 6))
    axis.set_major_formatter(formatter)
    low, high = _minimum_span(values)
    if low is not None:
        set_limits = axis.axes.set_ylim if axis.axis_name == "y" else axis.axes.set_xlim
        set_limits(low, high)


def _minimum_span(values: Any) -> tuple[float | None, float | None]:
    try:
        data = numpy.asarray(values, dtype=float)
    except (TypeError, ValueError):  # values that are not numbers keep matplotlib's limits
        return None, None
    data = data[numpy.isfinite(data)]
    if data.size == 0:
        return None, None
    low, high = float(data.min()), float(data.max())
    least = max(MINIMUM_RELATIVE_SPAN * max(abs(low), abs(high)), 1e-9)
    if high - low >= least:
        return None, None
    middle = 0.5 * (low + high)
    return middle - least, middle + least


def period_profile(
    series: pandas.Series, time_axis: TimeAxis = TimeAxis(), period: str | None = None
) -> pandas.DataFrame:
    """Mean, min and max of a series indexed by hours, per day ("day") or month ("month"; with
    no start date, 30-day blocks). The index is the period's start (a date or hours). `period`
    None chooses by the run's length."""
    import pandas

    hours = series.index.to_numpy(dtype=float)
    period = period or _profile_period(hours)
    # The last value of a run that ends on a period's first hour belongs to the period it ends (as
    # in the kernel's period report), not to a period of one value of its own.
    hours = hours.copy()
    if hours.size > 1:
        hours[-1] -= 1e-6
    if time_axis.start_date is not None:
        stamps = pandas.DatetimeIndex(time_axis.values(hours))
        keys = stamps.to_period("D" if period == "day" else "M").to_timestamp()
    else:
        block = 24.0 if period == "day" else 30 * 24.0
        keys = pandas.Index(numpy.floor(hours / block) * block, name="time")
    grouped = pandas.Series(series.to_numpy(dtype=float), index=keys).groupby(level=0)
    return pandas.DataFrame({"mean": grouped.mean(), "min": grouped.min(), "max": grouped.max()})


def _profile_period(hours: numpy.ndarray) -> str:
    span = float(hours[-1] - hours[0]) if hours.size > 1 else 0.0
    return "month" if span > MONTHLY_AFTER_H else "day"


def is_long_run(index: Any) -> bool:
    hours = numpy.asarray(index, dtype=float)
    return hours.size > 1 and float(hours[-1] - hours[0]) > PROFILE_AFTER_H


def draw_profile(
    ax: Axes, series: pandas.Series, unit: str, time_axis: TimeAxis = TimeAxis(), label: str = ""
) -> None:
    """A recorded value against time: the values themselves for a short run; for a long one its
    daily (or monthly) mean as a line inside the band of its minimum and maximum."""
    label = label or str(series.name)
    if is_long_run(series.index):
        profile = period_profile(series, time_axis)
        x = profile.index.to_numpy()
        (line,) = ax.plot(x, profile["mean"], label=f"{label}, {_period_word(series)} mean")
        ax.fill_between(
            x,
            profile["min"],
            profile["max"],
            color=line.get_color(),
            alpha=0.25,
            linewidth=0,
            label=f"{label}, {_period_word(series)} min–max",
        )
        shown = profile[["min", "max"]].to_numpy()
    else:
        ax.plot(time_axis.values(series.index), series.to_numpy(dtype=float), label=label)
        shown = series.to_numpy(dtype=float)
    time_axis.format(ax)
    ax.set_ylabel(axis_label(unit))
    readable_values(ax.yaxis, shown)
    ax.grid(True, alpha=0.3)


def _period_word(series: pandas.Series) -> str:
    return "daily" if _profile_period(series.index.to_numpy(dtype=float)) == "day" else "monthly"


def duration_values(values: Any, step_h: float) -> tuple[numpy.ndarray, numpy.ndarray]:
    """Hours for which each value is reached or exceeded, and the values falling."""
    ordered = numpy.sort(numpy.asarray(values, dtype=float))[::-1]
    return numpy.arange(1, ordered.size + 1) * step_h, ordered


def _step_of(index: Any) -> float:
    times = numpy.asarray(index, dtype=float)
    return float(times[1] - times[0]) if times.size > 1 else 1.0


def _thinned(hours: numpy.ndarray, values: numpy.ndarray) -> tuple[numpy.ndarray, numpy.ndarray]:
    """At most DURATION_POINTS points of a duration curve, its first and last kept."""
    if hours.size <= DURATION_POINTS:
        return hours, values
    keep = numpy.unique(numpy.linspace(0, hours.size - 1, DURATION_POINTS).round().astype(int))
    return hours[keep], values[keep]


def draw_duration(ax: Axes, series: pandas.Series, unit: str, label: str = "") -> None:
    """The duration curve of a value: each value against the hours it is reached or exceeded."""
    hours, values = duration_values(series, _step_of(series.index))
    hours, values = _thinned(hours, values)
    ax.step(hours, values, where="pre", label=label or str(series.name))
    ax.set_xlabel("hours at or above the value [h]")
    ax.set_ylabel(axis_label(unit))
    readable_values(ax.yaxis, values)
    ax.grid(True, alpha=0.3)


def carpet_curve(
    series: pandas.Series, time_axis: TimeAxis = TimeAxis()
) -> tuple[numpy.ndarray, numpy.ndarray]:
    """The carpet of a series indexed by hours: a (24, days) array of the mean value in each hour
    of each day (NaN where the run has none), and the days (dates, or day numbers from hour 0)."""
    hours = series.index.to_numpy(dtype=float)
    values = series.to_numpy(dtype=float)
    day = numpy.floor(hours / 24.0).astype(int)
    hour = numpy.floor(hours - day * 24.0).astype(int).clip(0, 23)
    first = int(day.min()) if day.size else 0
    columns = int(day.max()) - first + 1 if day.size else 0
    total = numpy.zeros((24, columns))
    count = numpy.zeros((24, columns))
    numpy.add.at(total, (hour, day - first), values)
    numpy.add.at(count, (hour, day - first), 1.0)
    with numpy.errstate(invalid="ignore", divide="ignore"):
        grid = numpy.where(count > 0, total / numpy.maximum(count, 1.0), numpy.nan)
    days = numpy.arange(first, first + columns)
    if time_axis.start_date is not None:
        days = time_axis.values(days * 24.0)
    return grid, days


def draw_carpet(
    ax: Axes, series: pandas.Series, unit: str, time_axis: TimeAxis = TimeAxis()
) -> None:
    """A carpet plot: hour of day (up) against day (across), the value as colour."""
    from matplotlib import dates

    grid, days = carpet_curve(series, time_axis)
    if time_axis.start_date is not None:
        left, right = dates.date2num(days[0]), dates.date2num(days[-1]) + 1.0
    else:
        left, right = float(days[0]), float(days[-1]) + 1.0
    low, high = _minimum_span(grid)
    image = ax.imshow(
        grid,
        origin="lower",
        aspect="auto",
        interpolation="nearest",
        extent=(left, right, 0, 24),
        vmin=low,
        vmax=high,
        cmap="viridis",
    )
    if time_axis.start_date is not None:
        ax.xaxis_date()
        time_axis.format(ax)
    else:
        ax.set_xlabel("day from hour 0")
    ax.set_ylabel("hour of day")
    ax.set_yticks([0, 6, 12, 18, 24])
    bar = ax.figure.colorbar(image, ax=ax)
    bar.set_label(axis_label(unit))
    readable_values(bar.ax.yaxis, grid if low is None else [low, high])


def _names(available: Sequence[str], names: str | Iterable[str] | None) -> list[str]:
    chosen = (
        list(available) if names is None else [names] if isinstance(names, str) else list(names)
    )
    unknown = [n for n in chosen if n not in available]
    if unknown:
        raise KeyError(f"not recorded: {', '.join(unknown)}; recorded are {', '.join(available)}")
    return chosen


def _new_axes(rows: int) -> tuple[Figure, list[Axes]]:
    from matplotlib import pyplot

    figure, axes = pyplot.subplots(
        rows, 1, sharex=True, figsize=(8, 2.6 * rows + 0.6), squeeze=False, layout="constrained"
    )
    return figure, list(axes[:, 0])


def _by_unit(names: list[str], units: dict[str, str]) -> dict[str, list[str]]:
    groups: dict[str, list[str]] = {}
    for name in names:
        groups.setdefault(units.get(name, ""), []).append(name)
    return groups


def _legend(ax: Axes) -> None:
    if ax.get_legend_handles_labels()[0]:
        ax.legend(loc="best", fontsize="small")


def plot_frame(
    frame: pandas.DataFrame,
    units: dict[str, str],
    names: Any = None,
    ax: Axes | None = None,
    start_date: Any = None,
) -> Figure:
    """Columns of a frame indexed by time, one axis per unit (all on `ax` when given); long runs
    as daily or monthly means with their min–max band."""
    chosen = _names(list(frame.columns), names)
    groups = _by_unit(chosen, units)
    time_axis = TimeAxis.of(start_date)
    if ax is None:
        figure, axes = _new_axes(len(groups))
    else:
        figure, axes = ax.figure, [ax] * len(groups)
    for axis, (unit, group) in zip(axes, groups.items()):
        for name in group:
            label = name if ax is None else f"{name} [{unit_label(unit)}]"
            draw_profile(axis, frame[name], unit, time_axis, label=label)
        if ax is not None and len(groups) > 1:
            axis.set_ylabel("")
        _legend(axis)
    return figure


def plot_series(result: Any, names: Any = None, ax: Axes | None = None) -> Figure:
    """Recorded values of a vornax.Result against time, one axis per unit."""
    return plot_frame(result.frame, result.units, names, ax, getattr(result, "start_date", None))


def duration_curve(result: Any, names: Any = None, ax: Axes | None = None) -> Figure:
    """Duration curves of recorded values: each value against the hours it is reached or
    exceeded. `result` is a vornax.Result, or a frame indexed by time (units then unknown)."""
    frame = getattr(result, "frame", result)
    units = getattr(result, "units", {})
    chosen = _names(list(frame.columns), names)
    groups = _by_unit(chosen, units)
    figure, axes = _new_axes(len(groups)) if ax is None else (ax.figure, [ax] * len(groups))
    for axis, (unit, group) in zip(axes, groups.items()):
        for name in group:
            draw_duration(axis, frame[name], unit, label=name)
        _legend(axis)
    return figure


def plot_carpet(result: Any, name: str, ax: Axes | None = None) -> Figure:
    """The carpet plot of one recorded value of a vornax.Result (or a frame indexed by time):
    hour of day against day, the value as colour."""
    frame = getattr(result, "frame", result)
    (name,) = _names(list(frame.columns), [name])
    if ax is None:
        figure, (ax,) = _new_axes(1)
    else:
        figure = ax.figure
    unit = getattr(result, "units", {}).get(name, "")
    draw_carpet(ax, frame[name], unit, TimeAxis.of(getattr(result, "start_date", None)))
    ax.set_title(name, fontsize="medium")
    return figure


def _labelled(name: str, unit: str) -> str:
    return f"{name} [{unit_label(unit)}]" if unit and unit_label(unit) != "–" else name


def _with_unit(value: Any, unit: str) -> str:
    text = f"{value:g}" if isinstance(value, float) else f"{value}"
    shown = unit_label(unit)
    return f"{text} {shown}" if shown and shown != "–" else text


def plot_sweep(
    frame: pandas.DataFrame,
    value: str,
    swept: Sequence[str],
    ax: Axes | None = None,
    unit: str = "",
) -> Figure:
    """One summary value of a sweep against the first swept variable, a line for each
    combination of the others; failed cases are left out. Units come from `unit` or from the
    table's `attrs["units"]` (which vornax.sweep fills)."""
    units = frame.attrs.get("units", {})
    if ax is None:
        figure, (ax,) = _new_axes(1)
    else:
        figure = ax.figure
    ran = frame[frame["error"].fillna("") == ""] if "error" in frame else frame
    x, others = swept[0], list(swept[1:])
    by = others[0] if len(others) == 1 else others
    groups = ran.groupby(by, sort=True) if others else [((), ran)]
    for key, group in groups:
        ordered = group.sort_values(x)
        key = key if isinstance(key, tuple) else (key,)
        label = ", ".join(f"{n} = {_with_unit(v, units.get(n, ''))}" for n, v in zip(others, key))
        ax.plot(ordered[x], ordered[value], marker="o", label=label or value)
    ax.set_xlabel(_labelled(x, units.get(x, "")))
    ax.set_ylabel(_labelled(value, unit or units.get(value, "")))
    readable_values(ax.yaxis, ran[value] if value in ran else [])
    readable_values(ax.xaxis, ran[x] if x in ran else [])
    ax.grid(True, alpha=0.3)
    if others:
        ax.legend(loc="best", fontsize="small")
    return figure
