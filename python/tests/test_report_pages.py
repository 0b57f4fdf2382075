"""The report pages as a person reads them: rendered 1400 px wide in headless Chromium (not blank,
no page error, nothing wider than the window), with the plots of long runs as daily means in their
band, dates on the time axes, no offset notation, the period table split to fit, integrals only for
rates, wrapped errors of failed sweep cases, and a results file with text cells reported.

The let-down valve's steam flow is 20 + 5 cos(2π (t − 400 h)/8760 h) t/h, so its integral over the
year is 20 t/h × 8760 h = 175 200 t, and a month's mean follows from the formula alone."""

from __future__ import annotations

import re
import subprocess
import sys
from pathlib import Path

import numpy
import pytest

import vornax
from browser import executable, render
from conftest import SOURCE, run_command
from test_reports import Page

LET_DOWN = SOURCE / "examples" / "let-down-year" / "let-down-year.yaml"


def flow_t_h(hours):
    return 20.0 + 5.0 * numpy.cos(2 * numpy.pi * (numpy.asarray(hours) - 400.0) / 8760.0)


@pytest.fixture(scope="module")
def browser():
    if executable() is None:
        pytest.fail("chromium is missing: install Debian's chromium (scripts/run-tests does)")


@pytest.fixture(scope="module")
def year():
    return vornax.load(LET_DOWN).run()


def assert_reads_well(page: Path, folder: Path, height: int = 2400):
    shown = render(page, folder, height)
    assert not shown.blank(), shown.screenshot
    assert shown.errors == []
    assert shown.scroll_width <= shown.inner_width == 1400, shown.too_wide
    assert shown.too_wide == []
    return shown


def wide(periods, copies: int):
    """A period table of `copies` times the values, as a plant with many recorded values has."""
    import pandas

    parts = [
        periods["hours"].set_axis(
            pandas.MultiIndex.from_product([["hours"], ["start", "end"]]), axis=1
        )
    ]
    for i in range(copies):
        for name in dict.fromkeys(periods.columns.get_level_values(0)):
            if name != "hours":
                part = periods[name]
                parts.append(
                    part.set_axis(
                        pandas.MultiIndex.from_product([[f"{name}{i}"], part.columns]), axis=1
                    )
                )
    table = pandas.concat(parts, axis=1)
    table.attrs = {
        key: {f"{n}{i}": u for i in range(copies) for n, u in periods.attrs[key].items()}
        for key in ("units", "integral_units")
    }
    return table


def test_a_year_with_a_start_date_reads_as_dates_and_daily_means(browser, year, tmp_path):
    periods = wide(year.periods, 4)  # 58 columns
    out = Path(vornax.report(year, tmp_path / "year.html", periods=periods))
    text = out.read_text()
    shown = assert_reads_well(out, tmp_path / "shots")
    # One figure per recorded value among the plots (the plant's views add their own before them).
    plots = text[text.index("<h2>Plots</h2>") :]
    assert plots.count('<figure class="plot"') == len(year.frame.columns)
    assert shown.figures >= len(year.frame.columns)
    page = Page(text)
    # The period table: twelve months, split so that no part is wider than the page.
    months = [f"2026-{m:02d}" for m in range(1, 13)]
    assert all(month in page.cells for month in months)
    periods_part = text[text.index("<h2>Periods") : text.index("<h2>Warnings")]
    assert periods_part.count("<table>") >= 3
    # January's mean steam flow, from the formula (hours 0 to 743; 744 h opens February).
    january = year.periods.loc["2026-01", ("valve.outlet_flow", "mean")]
    assert january == pytest.approx(flow_t_h(numpy.arange(0, 744)).mean(), rel=1e-6)
    # Dates on the axes (month names from the start date), daily means in a band, axes that
    # name the quantity and the unit, and no offset notation on the constant outlet temperature.
    assert re.search(r">Mar<|>Apr<|>May<", text)
    assert "valve.outlet_flow, daily mean" in text and "daily min–max" in text
    assert "mass flow [t/h]" in text and "temperature [°C]" in text and "power [MW]" in text
    assert not re.search(r">\s*[+−-]?\d(\.\d+)?e[+−-]?\d+\s*<", text)
    assert "1e-" not in text.replace("1e-3", "")


def test_integrals_only_for_rates(year, tmp_path):
    page = Page(open(vornax.report(year, tmp_path / "r.html")).read())
    rows = page.rows("Recorded values")
    by_name = {row[0]: row for row in rows}
    assert float(by_name["valve.outlet_flow"][5]) == pytest.approx(175200.0, rel=1e-9)
    assert by_name["valve.outlet_flow"][6] == "t"
    assert by_name["heat_rate"][6] == "MWh"
    for not_a_rate in ("valve.outlet_pressure", "valve.outlet_temperature"):
        assert by_name[not_a_rate][5:] == ["", ""]


def test_the_files_of_a_run_give_the_same_page_with_dates(browser, command, tmp_path):
    results = tmp_path / "year.csv"
    ran = run_command(command, "run", str(LET_DOWN), "-o", str(results), "-q")
    assert ran.returncode == 0, ran.stderr
    periods = vornax.periods.read_periods(tmp_path / "year-monthly.csv")
    assert vornax.periods.start_date_of(periods).isoformat() == "2026-01-01"
    made = subprocess.run(
        [sys.executable, "-m", "vornax", "report", str(results), "-o", str(tmp_path / "y.html")],
        capture_output=True,
        text=True,
        check=False,
    )
    assert made.returncode == 0, made.stderr
    text = (tmp_path / "y.html").read_text()
    assert re.search(r">Mar<|>Apr<|>May<", text) and "2026-12" in text
    assert_reads_well(tmp_path / "y.html", tmp_path / "shots")


def test_failed_cases_wrap_their_errors_and_legends_carry_units(browser, rankine, tmp_path):
    table = vornax.sweep(
        rankine,
        {
            "turbine.isentropic_efficiency": [0.8, 0.9, 1.5],
            "condenser.cooling_flow": [4.0e6, 6.0e6],
            "simulation.stop": [3],
        },
        progress=False,
    )
    assert table.attrs["units"]["condenser.cooling_flow"] == "kg/h"
    out = Path(vornax.report(table, tmp_path / "sweep.html"))
    text = out.read_text()
    assert 'class="wrap"' in text and "isentropic efficiency is greater than 1" in text
    assert "condenser.cooling_flow = 4e+06 kg/h" in text
    assert "condenser.cooling_flow [kg/h]" in text
    assert_reads_well(out, tmp_path / "shots")


def test_a_results_file_with_text_cells_is_reported(tmp_path):
    (tmp_path / "r.csv").write_text(
        "time [h],a.flow [MF1],a.state [-],b.temperature [TE1]\n0,1,on,20\n1,2,off,21\n2,3,on,22\n"
    )
    page = Page(open(vornax.report(str(tmp_path / "r.csv"), tmp_path / "r.html")).read())
    assert sorted(page.figures) == ["a.flow", "b.temperature"]
    assert any("a.state: row 2 holds 'on'" in item for item in page.items)
    (tmp_path / "t.csv").write_text("time [h],a.flow [MF1]\n0,1\nnoon,2\n")
    made = subprocess.run(
        [
            sys.executable,
            "-m",
            "vornax",
            "report",
            str(tmp_path / "t.csv"),
            "-o",
            str(tmp_path / "t.html"),
        ],
        capture_output=True,
        text=True,
        check=False,
    )
    assert made.returncode == 1
    assert "row 3: the time 'noon' is not a number" in made.stderr
    assert "Traceback" not in made.stderr and not (tmp_path / "t.html").exists()
    (tmp_path / "empty.csv").write_text("")
    with pytest.raises(ValueError, match="empty.csv' is empty; give the results file"):
        vornax.report(str(tmp_path / "empty.csv"), tmp_path / "e.html")
