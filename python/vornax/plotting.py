"""Plots of runs and sweeps with matplotlib: recorded values against time, duration curves, and
summary values against the swept variables. Axes carry the units.

Each function draws on the axes it is given, or on a new figure (pyplot's, so that it shows in a
notebook or a window), and returns the figure.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Iterable, Sequence

import numpy

if TYPE_CHECKING:
    import pandas
    from matplotlib.axes import Axes
    from matplotlib.figure import Figure

# What the kernel's unit codes stand for, for axis labels; other labels (those of expressions)
# are shown as written.
UNIT_LABELS = {
    "TE1": "°C",
    "DT1": "K",
    "TD1": "K",
    "MF1": "kg/h",
    "PR2": "kPa",
    "PE2": "kPa",
    "SE1": "kJ/kg",
    "PW1": "kJ/h",
    "CF1": "0 to 1",
    "DM1": "–",
    "PC1": "%",
    "PR4": "atm",
    "HT1": "kJ/(h·K)",
    "-": "–",
}


def unit_label(unit: str) -> str:
    """The unit a person reads for a unit code or label."""
    return UNIT_LABELS.get(unit, unit)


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
        groups.setdefault(unit_label(units.get(name, "")), []).append(name)
    return groups


def plot_frame(
    frame: pandas.DataFrame, units: dict[str, str], names: Any = None, ax: Axes | None = None
) -> Figure:
    """Columns of a frame indexed by time, one axis per unit (all on `ax` when given)."""
    chosen = _names(list(frame.columns), names)
    groups = _by_unit(chosen, units)
    if ax is None:
        figure, axes = _new_axes(len(groups))
    else:
        figure, axes = ax.figure, [ax] * len(groups)
    for axis, (unit, group) in zip(axes, groups.items()):
        for name in group:
            axis.plot(frame.index, frame[name], label=name if ax is None else f"{name} [{unit}]")
        axis.set_ylabel(unit if ax is None or len(groups) == 1 else "")
        axis.grid(True, alpha=0.3)
        axis.legend(loc="best", fontsize="small")
    axes[-1].set_xlabel("time [h]")
    return figure


def plot_series(result: Any, names: Any = None, ax: Axes | None = None) -> Figure:
    """Recorded values of a vornax.Result against time, one axis per unit."""
    return plot_frame(result.frame, result.units, names, ax)


def duration_values(values: Any, step_h: float) -> tuple[numpy.ndarray, numpy.ndarray]:
    """Hours for which each value is reached or exceeded, and the values falling."""
    ordered = numpy.sort(numpy.asarray(values, dtype=float))[::-1]
    return numpy.arange(1, ordered.size + 1) * step_h, ordered


def _step_of(index: Any) -> float:
    times = numpy.asarray(index, dtype=float)
    return float(times[1] - times[0]) if times.size > 1 else 1.0


def duration_curve(result: Any, names: Any = None, ax: Axes | None = None) -> Figure:
    """Duration curves of recorded values: each value against the hours it is reached or
    exceeded. `result` is a vornax.Result, or a frame indexed by time (units then unknown)."""
    frame = getattr(result, "frame", result)
    units = getattr(result, "units", {})
    chosen = _names(list(frame.columns), names)
    groups = _by_unit(chosen, units)
    figure, axes = _new_axes(len(groups)) if ax is None else (ax.figure, [ax] * len(groups))
    step = _step_of(frame.index)
    for axis, (unit, group) in zip(axes, groups.items()):
        for name in group:
            hours, values = duration_values(frame[name], step)
            axis.step(hours, values, where="pre", label=name)
        axis.set_ylabel(unit)
        axis.grid(True, alpha=0.3)
        axis.legend(loc="best", fontsize="small")
    axes[-1].set_xlabel("hours at or above the value [h]")
    return figure


def _labelled(name: str, unit: str) -> str:
    return f"{name} [{unit_label(unit)}]" if unit else name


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
        label = ", ".join(f"{n} = {v}" for n, v in zip(others, key)) or value
        ax.plot(ordered[x], ordered[value], marker="o", label=label)
    ax.set_xlabel(_labelled(x, units.get(x, "")))
    ax.set_ylabel(_labelled(value, unit or units.get(value, "")))
    ax.grid(True, alpha=0.3)
    if others:
        ax.legend(loc="best", fontsize="small")
    return figure
