"""vornax.weather, the psychrometric charts and the report's chart of a model's weather, on the
synthetic year of examples/weather and small files written here."""

from __future__ import annotations

import math
import warnings

import pytest

import vornax
from conftest import SOURCE, run_command

YEAR = SOURCE / "examples" / "weather" / "synthetic_temperate.epw"
AIR_HANDLING = SOURCE / "examples" / "air-handling" / "air_handling_annual.yaml"
LOCATION = "LOCATION,Testville,TS,XX,synthetic,000000,48.0,11.0,1.0,0.0\n"


def record(hour: int, dry_bulb: str) -> str:
    return (
        f"2001,1,1,{hour},60,*,{dry_bulb},0.0,50,101325,9999,9999,9999,0,0,0,999999,999999,"
        "999999,9999,180,2,5,5,9999,99999,9,999999999,999,0.999,0,88,999,0,99\n"
    )


def test_the_year_reads_as_a_frame_by_hour_ending():
    year = vornax.weather(YEAR)
    assert len(year) == 8760
    assert year.index[0] == 1.0 and year.index[-1] == 8760.0
    assert list(year.columns[:4]) == ["month", "day", "hour", "dry_bulb"]
    assert year.attrs["units"]["humidity_ratio"] == "kg/kg"
    assert year.attrs["location"]["latitude"] == 48.0
    # The header's design day as the file states it.
    assert year.attrs["design_days"]["cooling_0.4"]["dry_bulb_max"] == 30.7
    assert year.attrs["design_days"]["cooling_0.4"]["wet_bulb"] == 23.2
    # The derived columns close on themselves: the wet bulb lies between dew point and dry bulb.
    assert ((year["wet_bulb"] <= year["dry_bulb"] + 1e-9) & (year["wet_bulb"] >= year["dew_point"] - 1e-9)).all()
    state = vornax.air(tdb=year["dry_bulb"].iloc[100], w=year["humidity_ratio"].iloc[100],
                       p=year["pressure_atm"].iloc[100])
    assert math.isclose(float(state.twb), year["wet_bulb"].iloc[100], abs_tol=1e-9)


def test_filled_values_warn_and_a_malformed_line_is_refused(tmp_path):
    good = tmp_path / "gap.epw"
    good.write_text(LOCATION + record(1, "10") + record(2, "99.9") + record(3, "14"))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        frame = vornax.weather(good)
    assert frame["dry_bulb"].tolist() == [10.0, 12.0, 14.0]
    assert any("dry_bulb: 1 missing value" in str(w.message) for w in caught)
    bad = tmp_path / "bad.epw"
    bad.write_text(LOCATION + record(1, "10") + record(2, "warm"))
    with pytest.raises(ValueError, match=r"bad\.epw:3: field 7 \(dry_bulb\)"):
        vornax.weather(bad)


def test_charts_of_the_weather_and_of_a_run(tmp_path):
    year = vornax.weather(YEAR)
    figure = vornax.psychrometric_chart(year)
    ax = figure.axes[0]
    assert ax.get_xlabel() == "dry bulb [°C]"
    # The saturation line at 20 °C: the kernel's humidity ratio at 100 %.
    saturation = [line for line in ax.get_lines() if line.get_linewidth() == 1.2][0]
    t, w = saturation.get_data()
    i = int(abs(t - 20.0).argmin())
    assert math.isclose(w[i], vornax.air(tdb=t[i], rh=100.0, p=year["pressure_atm"].mean()).w * 1000)
    result = vornax.load(AIR_HANDLING).run()
    chart = result.psychrometric_chart("weather", "coil.air_outlet")
    labels = [text.get_text() for text in chart.axes[0].get_legend().get_texts()]
    assert labels == ["weather", "coil.air_outlet"]
    with pytest.raises(KeyError, match="no recorded air stream 'heater.outlet'"):
        result.psychrometric_chart("heater.outlet")
    page = tmp_path / "report.html"
    vornax.report(result, str(page))
    assert 'data-name="psychrometric_chart"' in page.read_text()


def test_the_command_summarises_a_file_and_writes_its_columns(command, tmp_path):
    out = tmp_path / "year.csv"
    done = run_command(command, "weather", str(YEAR), "-o", str(out))
    assert done.returncode == 0, done.stderr
    assert "cooling_0.4      dry bulb   30.7 °C, wet bulb  23.2 °C" in done.stdout
    assert "base 18 °C" in done.stdout
    import pandas

    frame = pandas.read_csv(out, comment="#")
    assert len(frame) == 8760
    year = vornax.weather(YEAR)
    # The degree-days by hand from the daily means of the file's dry bulb.
    daily = year.groupby([year["month"], year["day"]])["dry_bulb"].mean()
    hdd = (18.0 - daily).clip(lower=0).sum()
    line = [l for l in done.stdout.splitlines() if l.startswith("year")][0]
    assert abs(float(line.split()[-2]) - hdd) <= 0.5
    refused = run_command(command, "weather", str(YEAR), "-o", str(YEAR))
    assert refused.returncode == 1 and "names the weather file itself" in refused.stderr


def test_the_report_of_a_weather_models_results_file_has_the_chart(command, tmp_path):
    results = tmp_path / "chillers.csv"
    model = SOURCE / "examples" / "chillers" / "chillers_annual.yaml"
    done = run_command(command, "run", str(model), "-o", str(results), "--quiet")
    assert done.returncode == 0, done.stderr
    page = tmp_path / "chillers.html"
    vornax.report(str(results), str(page))
    # The chillers' model records no humidity: the weather's outdoor air is recorded unasked.
    assert 'data-name="psychrometric_chart"' in page.read_text()
