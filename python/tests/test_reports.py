"""Plots and the HTML report: the page parsed, with a plot for every recorded value, the summary
and the warnings of the log, nothing fetched from elsewhere; the sweep page; axes with units."""

from __future__ import annotations

import re
from html.parser import HTMLParser

import numpy
import pytest

import vornax
from conftest import run_command
from vornax.plotting import duration_values


class Page(HTMLParser):
    """What the checks need of a report: figures, table cells, log lines and outside references."""

    def __init__(self, text: str) -> None:
        super().__init__()
        self.figures: dict[str, int] = {}  # data-name -> number of <svg> inside
        self.cells: list[str] = []
        self.log: list[str] = []
        self.references: list[str] = []
        self.items: list[str] = []  # texts of list items
        self.scripts = 0
        self._figure: str | None = None
        self._in_cell = self._in_log = self._in_item = self._in_heading = False
        self._heading = ""
        self._rows: dict[str, list[list[str]]] = {}  # heading -> rows of cells
        self.feed(text)

    def rows(self, heading: str) -> list[list[str]]:
        """The body rows of the tables under a heading, each a list of cell texts."""
        return [row for row in self._rows.get(heading, []) if row]

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "figure":
            self._figure = a["data-name"]
            self.figures.setdefault(self._figure, 0)
        elif tag == "svg" and self._figure is not None:
            self.figures[self._figure] += 1
        elif tag == "td":
            self._in_cell = True
            self._rows.setdefault(self._heading, [[]])[-1].append("")
        elif tag == "tr":
            self._rows.setdefault(self._heading, []).append([])
        elif tag == "h2":
            self._in_heading, self._heading = True, ""
        elif tag == "li":
            self._in_item = True
            self.items.append("")
        elif tag == "div" and a.get("class") == "log":
            self._in_log = True
        elif tag == "script":
            self.scripts += 1
        for name in ("src", "href", "xlink:href"):
            # Within the page (#id) or data inside it (a carpet's image) is not fetched.
            if name in a and not str(a[name]).startswith(("#", "data:")):
                self.references.append(a[name])

    def handle_endtag(self, tag):
        if tag == "figure":
            self._figure = None
        elif tag == "td":
            self._in_cell = False
        elif tag == "h2":
            self._in_heading = False
        elif tag == "li":
            self._in_item = False

    def handle_data(self, data):
        if self._in_heading:
            self._heading += data
        if self._in_item:
            self.items[-1] += data
        if self._in_cell:
            self.cells.append(data)
            self._rows[self._heading][-1][-1] += data
        elif self._in_log and data.strip():
            self.log.append(data)


@pytest.fixture(scope="module")
def run_files(rankine, command, tmp_path_factory):
    folder = tmp_path_factory.mktemp("run")
    # Two passes a step leave steps unconverged: warnings for the log section.
    ran = run_command(
        command,
        "run",
        str(rankine),
        "--set",
        "simulation.max_iterations=2",
        "-o",
        str(folder / "rankine.csv"),
        "-q",
    )
    assert ran.returncode == 0, ran.stderr
    return folder


def test_report_of_a_results_file_has_every_recorded_value(run_files, rankine):
    out = run_files / "report.html"
    import subprocess
    import sys

    made = subprocess.run(
        [sys.executable, "-m", "vornax", "report", str(run_files / "rankine.csv"), "-o", str(out)],
        capture_output=True,
        text=True,
        check=False,
    )
    assert made.returncode == 0, made.stderr
    page = Page(out.read_text())
    records = vornax.load(rankine).records
    assert sorted(page.figures) == sorted(records)
    assert all(count == 1 for count in page.figures.values())
    for name in (
        "net_efficiency",
        "plant_efficiency",
        "net_energy",
        "fuel_energy",
        "mean_condensing_pressure",
    ):
        assert name in page.cells
    assert sum("the step did not converge in 2 iterations" in line for line in page.log) == 25
    assert page.scripts == 0 and page.references == []


def test_report_of_a_result_and_of_a_sweep(rankine, tmp_path):
    result = vornax.load(rankine).set("simulation.stop", 6).run()
    page = Page(open(vornax.report(result, tmp_path / "r.html")).read())
    # A plot of each recorded value, and the plant's views (vornax.views).
    views = ["T-s diagram", "energy flows", "exergy account"]
    assert sorted(page.figures) == sorted([*result.frame.columns, *views])
    assert f"{result.summary['net_efficiency']:.6g}" in page.cells
    table = vornax.sweep(
        rankine,
        {"turbine.isentropic_efficiency": [0.8, 0.9, 1.5], "simulation.stop": [6]},
        progress=False,
    )
    sweep_page = Page(open(vornax.report(table, tmp_path / "s.html")).read())
    assert sorted(sweep_page.figures) == sorted(
        [*(name for name, _, _ in vornax.load(rankine).summary_items), *views]
    )
    assert any("isentropic efficiency is greater than 1" in cell for cell in sweep_page.cells)


def test_plots_carry_units_and_the_duration_curve_falls(rankine):
    result = vornax.load(rankine).run()
    figure = result.plot(["turbine.power", "boiler.heat_rate", "condenser.condensing_pressure"])
    labels = [ax.get_ylabel() for ax in figure.axes]
    assert labels == ["power [kJ/h]", "pressure [kPa]"]
    assert figure.axes[-1].get_xlabel() == "time [h]"
    curve = result.duration_curve("turbine.power")
    line = curve.axes[0].lines[0]
    hours, values = duration_values(result.frame["turbine.power"], 1.0)
    numpy.testing.assert_array_equal(line.get_ydata(), values)
    assert values[0] == result.frame["turbine.power"].max() and (numpy.diff(values) <= 0).all()
    assert hours[-1] == 25.0 and curve.axes[0].get_ylabel() == "power [kJ/h]"
    with pytest.raises(KeyError, match="not recorded: turbine.speed"):
        result.plot("turbine.speed")


def test_names_and_log_lines_from_a_file_are_escaped(tmp_path):
    hostile = "<script>alert(1)</script>"
    (tmp_path / "r.csv").write_text(f"time [h],{hostile} [<b>],ok.value [TE1]\n0,1,2\n1,3,4\n")
    (tmp_path / "r.log").write_text(
        f"t = 0 h, computing call, solver: WARNING, solver: {hostile}\n# total = 5 {hostile}\n"
    )
    page_text = open(vornax.report(str(tmp_path / "r.csv"), tmp_path / "r.html")).read()
    page = Page(page_text)
    assert page.scripts == 0 and "<b>" not in page_text
    assert sorted(page.figures) == sorted([hostile, "ok.value"])
    assert any(hostile in line for line in page.log)


def test_a_period_table_beside_the_results_is_included(run_files, tmp_path):
    results = tmp_path / "plant.csv"
    results.write_text((run_files / "rankine.csv").read_text())
    (tmp_path / "plant-monthly.csv").write_text("period,start [h],end [h]\n2026-01,0,744\n")
    page = Page(open(vornax.report(str(results), tmp_path / "p.html")).read())
    assert "2026-01" in page.cells and "744" in page.cells


def test_near_constant_values_look_constant_and_long_runs_are_daily_bands():
    import pandas
    from matplotlib.figure import Figure

    from vornax.plotting import TimeAxis, draw_profile, period_profile

    hours = numpy.arange(0.0, 10 * 24 + 1)
    # A set point held to 0.0003 K: matplotlib alone would show "1e-10+1.927935015e2" and a
    # zig-zag across the whole axis.
    held = pandas.Series(192.7935015 + 3e-4 * numpy.sin(hours), index=hours, name="coil.t")
    figure = Figure()
    ax = figure.subplots()
    draw_profile(ax, held, "TE1")
    figure.canvas.draw()
    low, high = ax.get_ylim()
    assert high - low >= 2e-3 * 192.79
    assert ax.yaxis.get_offset_text().get_text() == ""
    ticks = [
        re.sub(r"^\$\\mathdefault\{(.*)\}\$$", r"\1", t.get_text()) for t in ax.get_yticklabels()
    ]
    assert all("e" not in t and 192.5 < float(t.replace("−", "-")) < 193.1 for t in ticks), ticks
    assert ax.get_ylabel() == "temperature [°C]" and ax.get_xlabel() == "time [h]"
    # Ten days are drawn as daily means inside the band of each day's min and max; the value at
    # 240 h, where the run ends, belongs to the tenth day (as in the period report).
    assert len(ax.lines) == 1 and len(ax.lines[0].get_xdata()) == 10
    days = period_profile(held, TimeAxis())
    day1 = held.to_numpy()[24:48]
    assert days.loc[24.0].tolist() == pytest.approx([day1.mean(), day1.min(), day1.max()])
    dated = period_profile(held, TimeAxis.of("2026-03-28"))
    assert str(dated.index[1].date()) == "2026-03-29" and len(dated) == 10


def test_carpet_puts_each_hour_of_each_day_in_its_cell():
    import pandas

    from vornax.plotting import TimeAxis, carpet_curve

    hours = numpy.arange(0.0, 72.0, 0.5)  # half-hour steps: two values a cell
    series = pandas.Series(numpy.floor(hours % 24) + 100 * numpy.floor(hours / 24), index=hours)
    grid, days = carpet_curve(series, TimeAxis.of("2026-01-01"))
    assert grid.shape == (24, 3)
    assert grid[5, 2] == 205.0 and grid[23, 0] == 23.0
    assert str(days[2])[:10] == "2026-01-03"


@pytest.mark.parametrize(
    "labels, starts, date",
    [
        (["2026-01", "2026-02"], [0, 744], "2026-01-01"),
        (["2026-W01", "2026-W02"], [0, 96], "2026-01-01"),  # 5 January 2026 is a Monday
        (["2026-03-05"], [30], "2026-03-04"),  # a run from 6 h after midnight of 4 March
        (["2026-03"], [0], None),  # one month does not tell its day
    ],
)
def test_the_start_date_is_read_back_from_a_period_table(labels, starts, date):
    import pandas

    from vornax.periods import start_date_of

    table = pandas.DataFrame(
        {("hours", "start"): starts, ("hours", "end"): starts}, index=pandas.Index(labels)
    )
    found = start_date_of(table)
    assert (found.isoformat() if found else None) == date


NASTY_LABELS = """
simulation: {stop: 3}
units:
  - {name: v, type: 596, inputs: [300, 1000, 1500, 3000, 1300]}
outputs:
  record:
    - v.outlet_flow
    - {name: doubled, expression: v.outlet_flow * 2, unit: "x,y"}
    - {name: quoted, expression: "1", unit: 'say "hi", twice'}
    - {name: bracketed, expression: "2", unit: "a] b [c"}
summary:
  - {name: "total, all", expression: integral(doubled), unit: "kg, in all"}
  - {name: mean flow, expression: mean(v.outlet_flow), unit: kg/h}
"""


def test_labels_with_commas_quotes_and_brackets_read_back_as_their_columns(command, tmp_path):
    import pandas

    model = tmp_path / "labels.yaml"
    model.write_text(NASTY_LABELS)
    csv = tmp_path / "labels.csv"
    ran = run_command(command, "run", str(model), "-o", str(csv), "-q")
    assert ran.returncode == 0, ran.stderr
    headers = [
        "time [h]",
        "v.outlet_flow [kg/h]",
        "doubled [x,y]",
        'quoted [say "hi", twice]',
        "bracketed [a] b [c]",
    ]
    frame = pandas.read_csv(csv)
    assert list(frame.columns) == headers
    assert frame.shape == (4, 5) and not frame.isna().any().any()
    assert list(frame["doubled [x,y]"]) == [2000.0] * 4

    read, units = vornax.reports.read_results(str(csv))
    assert list(read.columns) == ["v.outlet_flow", "doubled", "quoted", "bracketed"]
    assert units == {
        "v.outlet_flow": "kg/h",
        "doubled": "x,y",
        "quoted": 'say "hi", twice',
        "bracketed": "a] b [c",
    }
    page = Page(open(vornax.report(str(csv), tmp_path / "labels.html")).read())
    # The summary section keeps names with blanks and commas: 2000 kg/h over 3 h, doubled.
    for cell in ("total, all", "6000", "kg, in all", "mean flow", "1000", "kg/h"):
        assert cell in page.cells
