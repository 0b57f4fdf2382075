"""Views of a plant: the exergy of every stream and the turbine's exergy destroyed in a textbook
Rankine cycle against python3-iapws, the energy flows of the Sankey against the model's own
summary, the T-s and h-s diagrams, the plant diagram (SVG parsed, PNG signed) and `vornax diagram`
on every example."""

from __future__ import annotations

import xml.etree.ElementTree as ET
from pathlib import Path

import numpy
import pytest
from iapws import IAPWS97

import vornax
from conftest import SOURCE, run_command, small_model
from vornax import views

T0_K, P0_MPA = 288.15, 0.101325
TOL_RELATIVE = 1e-6
LIVE = IAPWS97(P=3.0, T=350 + 273.15)  # the textbook cycle's live steam, 3 MPa and 350 °C

# The textbook simple Rankine cycle (3 MPa, 350 °C, condensing at 75 kPa) with a turbine of
# isentropic efficiency 0.87, so that it destroys exergy; a 10 MW load.
TEXTBOOK = f"""
simulation: {{stop: 2, tolerance: 1.0e-9, max_iterations: 100,
             dead_state: {{temperature: 15, pressure: 101.325}}}}
units:
  - name: boiler
    type: 638
    parameters: [6.0e8]
    inputs:
      inlet_temperature: {{from: pump.outlet_temperature, initial: 92}}
      inlet_flow: {{from: pump.outlet_flow, initial: 58000}}
      inlet_pressure: {{from: pump.outlet_pressure, initial: 3000}}
      inlet_enthalpy: {{from: pump.outlet_enthalpy, initial: 387}}
      control: 1
      boiler_efficiency: 0.9
      combustion_efficiency: 1
      desired_outlet_enthalpy: {LIVE.h!r}
  - name: turbine
    type: 591
    parameters: [3.6e8, 0, 0]
    inputs:
      inlet_temperature: boiler.outlet_temperature
      inlet_flow: boiler.outlet_flow
      inlet_pressure: boiler.outlet_pressure
      inlet_enthalpy: boiler.outlet_enthalpy
      back_pressure: 75
      load: 3.6e7
      control: 1
      isentropic_efficiency: 0.87
  - name: condenser
    type: 593
    inputs:
      inlet_temperature: turbine.exhaust_temperature
      inlet_flow: turbine.exhaust_flow
      inlet_pressure: turbine.exhaust_pressure
      inlet_enthalpy: turbine.exhaust_enthalpy
      condensing_pressure: 75
      subcooling: 0
  - name: pump
    type: 597
    parameters: [0.8, 0.95, 100000]
    inputs:
      inlet_temperature: condenser.condensate_temperature
      inlet_flow: condenser.condensate_flow
      inlet_pressure: condenser.condensate_pressure
      inlet_enthalpy: condenser.condensate_enthalpy
      outlet_pressure: 3000
      control: "turbine.required_inlet_flow / 100000"
outputs:
  record: [turbine.power, pump.electrical_power, boiler.fuel_energy_rate]
summary:
  - {{name: fuel, expression: integral(boiler.fuel_energy_rate) / 3600, unit: kWh}}
  - {{name: net, unit: kWh,
     expression: (integral(turbine.power) - integral(pump.electrical_power)) / 3600}}
"""


@pytest.fixture(scope="module")
def textbook(tmp_path_factory) -> vornax.Result:
    path = small_model(tmp_path_factory.mktemp("textbook"), TEXTBOOK)
    return vornax.load(path).run()


def specific_exergy(p_kpa: float, h: float) -> tuple[float, float]:
    """(ψ, s) of water/steam at (p, h) after python3-iapws: ψ = h - h0 - T0 (s - s0)."""
    dead = IAPWS97(P=P0_MPA, T=T0_K)
    state = IAPWS97(P=p_kpa / 1000.0, h=h)
    return state.h - dead.h - T0_K * (state.s - dead.s), state.s


def test_stream_exergies_of_the_textbook_cycle_agree_with_iapws(textbook):
    streams = textbook.streams
    last = streams.index[-1]
    checked = 0
    for stream in streams.attrs["streams"]:
        if stream["kind"] != "water/steam":
            continue
        row = streams.loc[last, stream["label"]]
        psi, _ = specific_exergy(row["pressure"], row["enthalpy"])
        assert row["exergy"] == pytest.approx(row["flow"] * psi, rel=TOL_RELATIVE), stream["label"]
        checked += 1
    assert checked == 8  # an inlet and an outlet of each of the four units


def test_the_turbine_destroys_t0_times_the_entropy_it_makes(textbook):
    # Gouy-Stodola: an adiabatic turbine destroys T0 m (s_out - s_in).
    row = textbook.streams.iloc[-1]
    _, s_in = specific_exergy(row["turbine.inlet", "pressure"], row["turbine.inlet", "enthalpy"])
    _, s_out = specific_exergy(
        row["turbine.exhaust", "pressure"], row["turbine.exhaust", "enthalpy"]
    )
    expected = T0_K * row["turbine.exhaust", "flow"] * (s_out - s_in)
    destroyed = textbook.exergy["destroyed.turbine"].iloc[-1]
    assert expected > 0
    assert destroyed == pytest.approx(expected, rel=TOL_RELATIVE)


def test_the_account_closes_and_its_efficiency_is_net_power_over_fuel(textbook):
    exergy = textbook.exergy
    destroyed = exergy.filter(like="destroyed.").sum(axis=1)
    closure = (exergy["fuel"] - exergy["products"] - exergy["losses"] - destroyed) / exergy["fuel"]
    assert numpy.abs(closure).max() <= 1e-9
    assert exergy.attrs["negative_units"] == []
    # Fuel exergy is the fuel's energy; the products are the net power.
    frame = textbook.frame
    net = frame["turbine.power"] - frame["pump.electrical_power"]
    assert numpy.allclose(exergy["products"], net, rtol=1e-12)
    assert numpy.allclose(exergy["fuel"], frame["boiler.fuel_energy_rate"], rtol=1e-12)
    assert "exergy efficiency" in textbook.summary_text()
    # The chart's bars are the shares of the fuel exergy: they add up to 1.
    bars = textbook.exergy.attrs["totals"]
    chart = vornax.views.exergy_chart(textbook)
    shares = [patch.get_width() for patch in chart.axes[0].patches]
    assert sum(shares) == pytest.approx(1.0, rel=1e-9)
    assert len(shares) == len(bars) - 1  # every item but the fuel


def test_a_run_without_dead_state_says_how_to_have_an_account(valves):
    result = vornax.load(valves).run()
    with pytest.raises(ValueError, match="dead_state"):
        result.exergy


def test_the_energy_flows_of_the_sankey_match_the_summary(rankine):
    result = vornax.load(rankine).run()
    flows = views.energy_flows(result)
    assert flows["fuel"] == pytest.approx(result.summary["fuel_energy"], rel=1e-9)
    assert flows["electricity"] == pytest.approx(result.summary["net_energy"], rel=1e-9)
    assert flows["cooling"] > flows["electricity"]  # a condensing plant rejects most of its heat
    assert flows["losses"] > 0
    figure = result.sankey()
    texts = [t.get_text() for t in figure.axes[0].texts]
    assert any("fuel" in t for t in texts) and any("cooling" in t for t in texts)


def dome_of(figure):
    line = figure.axes[0].lines[0]
    assert line.get_label() == "saturation"
    return numpy.asarray(line.get_xdata()), numpy.asarray(line.get_ydata())


def test_cycle_diagrams_show_the_dome_and_every_water_state(rankine):
    result = vornax.load(rankine).run()
    ts, hs = result.ts_diagram(at=12), result.hs_diagram(at=12)
    # The dome: saturated liquid then saturated vapour, each point against python3-iapws at its
    # temperature (read off the T-s dome; below 350 °C, away from the critical point).
    s, t = dome_of(ts)
    s_hs, h = dome_of(hs)
    assert numpy.array_equal(s, s_hs)
    half = len(s) // 2
    for i in range(0, len(s), 17):
        if t[i] > 350:
            continue
        state = IAPWS97(T=t[i] + 273.15, x=0 if i < half else 1)
        assert s[i] == pytest.approx(state.s, rel=TOL_RELATIVE)
        assert h[i] == pytest.approx(state.h, rel=TOL_RELATIVE)
    water = [s for s in result.streams.attrs["streams"] if s["kind"] == "water/steam"]
    for figure in (ts, hs):
        ax = figure.axes[0]
        states = [line for line in ax.lines if line.get_label() == "stream states"][0]
        assert len(states.get_xdata()) == len(water)
        assert "t = 12 h" in ax.get_title()
    with pytest.raises(ValueError, match="no step at t = 12.5 h"):
        result.ts_diagram(at=12.5)


def test_the_peak_hour_is_that_of_the_largest_net_power(rankine):
    result = vornax.load(rankine).run()
    frame = result.frame
    net = frame["turbine.power"] - frame["pump.electrical_power"]
    assert views.peak_hour(result) == net.idxmax()


def test_the_plant_diagram_is_an_svg_naming_every_unit_and_a_png(rankine):
    result = vornax.load(rankine).run()
    svg = result.diagram(at=6)
    root = ET.fromstring(svg)
    text = " ".join(t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text"))
    for unit in ("boiler", "turbine", "condenser", "pump"):
        assert unit in text
    assert "520 °C" in text and "9 MPa" in text  # the live steam, in display units
    assert result.diagram(format="png")[:8] == b"\x89PNG\r\n\x1a\n"
    topology = ET.fromstring(views.topology(vornax.load(rankine)))
    plain = " ".join(t.text or "" for t in topology.iter("{http://www.w3.org/2000/svg}text"))
    assert "boiler" in plain and "°C" not in plain


EXAMPLES = sorted(
    p for p in (SOURCE / "examples").glob("*/*.yaml") if not p.name.endswith("-annual.yaml")
)


@pytest.mark.parametrize("model", EXAMPLES, ids=lambda p: p.stem)
def test_vornax_diagram_draws_every_example(command, tmp_path: Path, model: Path):
    out = tmp_path / "plant.svg"
    done = run_command(command, "diagram", str(model), "-o", str(out))
    assert done.returncode == 0, done.stderr
    root = ET.parse(out).getroot()
    assert root.tag.endswith("svg")


def test_vornax_diagram_labels_streams_from_a_run_or_a_results_file(command, tmp_path, rankine):
    results = tmp_path / "rankine.csv"
    assert run_command(command, "run", str(rankine), "-o", str(results), "-q").returncode == 0
    for args in (["--at", "6"], ["--results", str(results), "--at", "6"]):
        out = tmp_path / "plant.svg"
        done = run_command(command, "diagram", str(rankine), "-o", str(out), *args)
        assert done.returncode == 0, done.stderr
        assert "t = 6 h" in out.read_text()
        assert "520 °C" in out.read_text()
    done = run_command(command, "diagram", str(rankine), "-o", str(tmp_path / "x.jpg"))
    assert done.returncode == 1 and "name it .svg or .png" in done.stderr
    done = run_command(
        command,
        "diagram",
        str(rankine),
        "-o",
        str(tmp_path / "x.svg"),
        "--results",
        str(results),
        "--at",
        "6.5",
    )
    assert done.returncode == 1 and "no row at t = 6.5 h" in done.stderr


def test_vornax_describe_lists_the_streams(command):
    done = run_command(command, "describe", "591")
    assert done.returncode == 0, done.stderr
    streams = done.stdout.split("Streams", 1)[1]
    assert "in   inlet" in streams and "out  extraction#" in streams
    assert "enthalpy = input inlet_enthalpy" in streams
    assert "power = output power" in streams
