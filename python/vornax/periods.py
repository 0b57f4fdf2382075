"""The period report of a run as a pandas DataFrame: with a `start_date`, the recorded values by
day, week or month, each with its minimum, maximum and mean and, for rates, its time integral.

    result.periods                         # from a run in Python
    read_periods("plant-monthly.csv")      # the CSV `vornax run` writes beside the results

Both give the same frame: indexed by the period's label ("2026-01", "2026-W02", "2026-01-05"),
with two-level columns, ("hours", "start") and ("hours", "end") first, then (value, statistic)
for each recorded value: `periods["turbine.power"]["mean"]`. `attrs["units"]` holds the unit of
each value as shown, `attrs["integral_units"]` the unit of each rate's integral.
"""

from __future__ import annotations

import datetime
import re
from typing import TYPE_CHECKING, Any

if TYPE_CHECKING:
    import pandas

STATISTICS = ("min", "max", "mean", "integral")
_COLUMN = re.compile(r"^(?P<name>.*) (?P<stat>min|max|mean|integral) \[(?P<unit>[^\]]*)\]$")


def _frame(
    labels: list[str], columns: dict[tuple[str, str], list[float]], units: dict, integrals: dict
) -> pandas.DataFrame:
    import pandas

    frame = pandas.DataFrame(columns, index=pandas.Index(labels, name="period"))
    frame.columns = pandas.MultiIndex.from_tuples(list(columns), names=["value", "statistic"])
    frame.attrs["units"] = units
    frame.attrs["integral_units"] = integrals
    return frame


def periods_from_core(core: dict[str, Any] | None) -> pandas.DataFrame | None:
    """The frame of the period report the extension returns; None when the run had none."""
    if not core or not core["rows"]:
        return None
    names = [name for name, _, _ in core["columns"]]
    columns: dict[tuple[str, str], list[float]] = {("hours", "start"): [], ("hours", "end"): []}
    for name, _, integral in core["columns"]:
        for stat in STATISTICS if integral else STATISTICS[:3]:
            columns[(name, stat)] = []
    labels = []
    for label, start, end, values in core["rows"]:
        labels.append(label)
        columns[("hours", "start")].append(start)
        columns[("hours", "end")].append(end)
        for name, row in zip(names, values):
            for stat, value in zip(STATISTICS, row):
                if (name, stat) in columns:
                    columns[(name, stat)].append(value)
    units = {name: unit for name, unit, _ in core["columns"]}
    integrals = {name: integral for name, _, integral in core["columns"] if integral}
    return _frame(labels, columns, units, integrals)


def read_periods(path: Any) -> pandas.DataFrame:
    """A period table CSV of `vornax run` as the frame above. Raises ValueError naming the
    column for a header that is not one of a period table."""
    import pandas

    raw = pandas.read_csv(path, dtype={"period": str})
    if list(raw.columns[:3]) != ["period", "start [h]", "end [h]"]:
        raise ValueError(
            f"'{path}' is not a period table: it begins with {', '.join(raw.columns[:3])}; "
            "a period table of vornax run begins with period,start [h],end [h]"
        )
    columns: dict[tuple[str, str], list[float]] = {
        ("hours", "start"): list(raw["start [h]"]),
        ("hours", "end"): list(raw["end [h]"]),
    }
    units: dict[str, str] = {}
    integrals: dict[str, str] = {}
    for header in raw.columns[3:]:
        match = _COLUMN.match(str(header))
        if not match:
            raise ValueError(
                f"'{path}': column '{header}' is not 'VALUE min|max|mean|integral [UNIT]'"
            )
        name, stat = match["name"], match["stat"]
        (integrals if stat == "integral" else units)[name] = match["unit"]
        columns[(name, stat)] = list(pandas.to_numeric(raw[header], errors="coerce"))
    return _frame(list(raw["period"]), columns, units, integrals)


def _first_day(label: str) -> datetime.date | None:
    """The first day of a period from its label: a day, an ISO week or a month."""
    try:
        if re.fullmatch(r"\d{4}-\d{2}-\d{2}", label):
            return datetime.date.fromisoformat(label)
        if week := re.fullmatch(r"(\d{4})-W(\d{2})", label):
            return datetime.date.fromisocalendar(int(week[1]), int(week[2]), 1)
        if month := re.fullmatch(r"(\d{4})-(\d{2})", label):
            return datetime.date(int(month[1]), int(month[2]), 1)
    except ValueError:
        return None
    return None


def start_date_of(periods: pandas.DataFrame | None) -> datetime.date | None:
    """The date hour 0 falls on, read back from a period table: a period after the first starts
    at its own first hour, and a day's period at the midnight before its start. None when the
    table does not tell."""
    if periods is None or periods.empty:
        return None
    labels = list(periods.index)
    starts = list(periods[("hours", "start")])
    if len(labels) > 1:
        label, hour = str(labels[1]), float(starts[1])
    else:
        label, hour = str(labels[0]), float(starts[0])
        if not re.fullmatch(r"\d{4}-\d{2}-\d{2}", label):
            return None
        hour = 24.0 * (hour // 24.0)
    first = _first_day(label)
    if first is None or hour % 24.0:
        return None
    return first - datetime.timedelta(days=hour / 24.0)
