"""Plots of an optimisation's evaluations (vornax.optimize, `vornax optimize -o`): how the best
feasible objective improved evaluation by evaluation, and the objective over the evaluated points
of the varied overrides. The report of an evaluations table shows both (vornax.reports).
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Callable

from vornax.plotting import unit_label

if TYPE_CHECKING:
    import pandas
    from matplotlib.axes import Axes
    from matplotlib.figure import Figure

# The columns that tell an optimisation's evaluations from the rows of a plain sweep.
MARKS = ("evaluation", "objective", "feasible", "best_so_far")


def is_optimization_table(frame: pandas.DataFrame) -> bool:
    return all(column in frame.columns for column in MARKS)


def varied_columns(frame: pandas.DataFrame) -> list[str]:
    """The varied overrides: the bounds the optimisation kept, else the override keys (with a
    dot) that follow the evaluation and batch numbers."""
    if frame.attrs.get("bounds"):
        return list(frame.attrs["bounds"])
    found = []
    for column in list(frame.columns)[2:]:
        if "." not in str(column):
            break
        found.append(column)
    return found


def _feasible(frame: pandas.DataFrame) -> Any:
    return frame["feasible"].astype(str).isin(["True", "true", "1"])


def _axes(ax: Axes | None) -> tuple[Figure, Axes]:
    if ax is not None:
        return ax.figure, ax
    from matplotlib import pyplot

    figure, ax = pyplot.subplots(figsize=(6.4, 3.6), layout="constrained")
    return figure, ax


def _label(name: str, units: dict[str, str]) -> str:
    unit = unit_label(units.get(name, ""))
    return f"{name} [{unit}]" if unit else name


def objective_name(frame: pandas.DataFrame) -> str:
    """The summary value optimised: kept in the table's attrs, else the column read back from a
    file whose values are the objective's."""
    if "objective" in frame.attrs:
        return str(frame.attrs["objective"])
    for column in frame.columns:
        if column not in MARKS and frame[column].equals(frame["objective"]):
            return str(column)
    return "objective"


def plot_convergence(frame: pandas.DataFrame, ax: Axes | None = None) -> Figure:
    """The objective of each feasible evaluation (dots) and the best so far (a step line)."""
    figure, ax = _axes(ax)
    feasible = _feasible(frame)
    ax.plot(
        frame["evaluation"][feasible],
        frame["objective"][feasible],
        ".",
        color="0.6",
        label="feasible evaluation",
    )
    ax.step(frame["evaluation"], frame["best_so_far"], where="post", label="best so far")
    ax.set_xlabel("evaluation")
    ax.set_ylabel(_label(objective_name(frame), frame.attrs.get("units", {})))
    ax.grid(True, alpha=0.3)
    ax.legend(loc="best", fontsize="small")
    return figure


def plot_objective(frame: pandas.DataFrame, ax: Axes | None = None) -> Figure:
    """The objective over the evaluated points: against the varied value when there is one,
    else as the colour of each point of the first two varied values; infeasible points as
    crosses, the best as a star."""
    figure, ax = _axes(ax)
    varied = varied_columns(frame)
    units = frame.attrs.get("units", {})
    feasible = _feasible(frame)
    good, bad = frame[feasible], frame[~feasible]
    best = good[good["objective"] == good["best_so_far"].iloc[-1]] if len(good) else good
    name = objective_name(frame)
    if len(varied) == 1:
        x = varied[0]
        ax.plot(good[x], good["objective"], "o", label="feasible")
        ax.plot(bad[x], bad["objective"], "x", color="0.5", label="infeasible")
        ax.plot(best[x], best["objective"], "*", markersize=14, color="C3", label="best")
        ax.set_ylabel(_label(name, units))
    else:
        x, y = varied[:2]
        points = ax.scatter(good[x], good[y], c=good["objective"], cmap="viridis", s=22)
        figure.colorbar(points, ax=ax, label=_label(name, units))
        ax.plot(bad[x], bad[y], "x", color="0.5", label="infeasible")
        ax.plot(best[x], best[y], "*", markersize=14, color="C3", label="best")
        ax.set_ylabel(_label(y, units))
    ax.set_xlabel(_label(x, units))
    ax.grid(True, alpha=0.3)
    ax.legend(loc="best", fontsize="small")
    return figure


def optimization_sections(
    frame: pandas.DataFrame, figure_html: Callable[[str, str, Any], str]
) -> list[str]:
    """The report's section of an optimisation: its best evaluation and the two plots, each
    given to `figure_html(name, caption, figure)`."""
    from matplotlib.figure import Figure

    feasible = _feasible(frame)
    name = objective_name(frame)
    if feasible.any():
        final = frame["best_so_far"].iloc[-1]
        best = frame[feasible & (frame["objective"] == final)].iloc[0]
        found = ", ".join(f"{c} = {best[c]:.6g}" for c in varied_columns(frame))
        headline = (
            f"<p>Best of {len(frame)} evaluations (number {int(best['evaluation'])}): "
            f"{name} = {final:.6g} at {found}.</p>"
        )
    else:
        headline = f"<p>None of the {len(frame)} evaluations was feasible.</p>"
    plots = []
    for plot, caption in (
        (plot_convergence, f"best {name} against the evaluations"),
        (plot_objective, f"{name} over the evaluated points"),
    ):
        figure = Figure(figsize=(6.4, 3.6), layout="constrained")
        plot(frame, ax=figure.subplots())
        plots.append(figure_html(plot.__name__, caption, figure))
    return ["<h2>Optimisation</h2>" + headline + "".join(plots)]
