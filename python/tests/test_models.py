"""vornax.load, Model.set, Model.check and Model.run against the vornax command: the same
numbers, the same messages, and the errors as Python exceptions."""

from __future__ import annotations

import numpy
import pandas
import pytest

import vornax
from conftest import read_results, run_command, small_model
from vornax.plotting import unit_label


@pytest.fixture(scope="module")
def rankine_result(rankine):
    return vornax.load(rankine).run()


def test_frame_units_and_summary_match_the_command(rankine, command, tmp_path, rankine_result):
    out = tmp_path / "r.csv"
    ran = run_command(
        command, "run", str(rankine), "-o", str(out), "--log", str(tmp_path / "r.log"), "-q"
    )
    assert ran.returncode == 0, ran.stderr
    expected = read_results(out)
    frame = rankine_result.frame
    assert frame.index.name == "time"
    assert list(frame.index) == list(range(25))
    assert list(frame.columns) == list(expected.columns)
    numpy.testing.assert_array_equal(frame.to_numpy(), expected.to_numpy())
    # The unit code of each output, or the unit it stands for where the kernel shows units.
    units = {name: unit_label(unit) for name, unit in rankine_result.units.items()}
    assert units["turbine.power"] == "kJ/h"
    assert units["condenser.condensing_pressure"] == "kPa"
    assert units["net_power"] == "kW"
    # The summary from the frame by hand: the net efficiency is work out over heat in.
    work = numpy.trapz(frame["turbine.power"] - frame["pump.electrical_power"], frame.index)
    heat = numpy.trapz(frame["boiler.heat_rate"], frame.index)
    assert rankine_result.summary["net_efficiency"] == pytest.approx(work / heat, rel=1e-12)
    assert rankine_result.summary_units["net_energy"] == "MWh"
    assert rankine_result.converged and rankine_result.completed
    assert rankine_result.statistics.loc["boiler.outlet_temperature", "mean"] == pytest.approx(
        520, abs=0.01
    )


def test_set_changes_parameters_inputs_and_simulation_keys(rankine, rankine_result):
    model = vornax.load(rankine)
    model.set("turbine.isentropic_efficiency", 0.9).set("simulation.stop", 12)
    model.set("condenser.parameter1", 5)
    result = model.run()
    assert len(result.frame) == 13
    assert model.overrides == {
        "turbine.isentropic_efficiency": "0.9",
        "simulation.stop": "12",
        "condenser.parameter1": "5",
    }
    assert result.overrides == model.overrides
    # A better turbine: less heat for the same load.
    first_half = rankine_result.frame.loc[:12, "boiler.heat_rate"]
    assert (result.frame["boiler.heat_rate"] < first_half).all()


@pytest.mark.parametrize(
    "key, value",
    [
        ("turbine.isentropic_efficency", 0.9),  # a misspelt input
        ("turbine.back_pressure", 8),  # a connected input
        ("simulation.step", 0.7),  # does not divide the run
        ("nosuchunit.parameter1", 1),
    ],
)
def test_refused_overrides_carry_the_command_message_and_leave_the_model(
    rankine, command, key, value
):
    model = vornax.load(rankine).set("simulation.stop", 6)
    with pytest.raises(vornax.ModelError) as raised:
        model.set(key, value)
    ran = run_command(
        command, "check", str(rankine), "--set", "simulation.stop=6", "--set", f"{key}={value}"
    )
    assert ran.returncode == 1
    assert raised.value.problems
    for problem in raised.value.problems:
        assert problem in ran.stderr
    assert model.overrides == {"simulation.stop": "6"}
    assert len(model.run().frame) == 7


def test_set_refuses_values_that_are_not_finite(rankine):
    with pytest.raises(ValueError, match="finite"):
        vornax.load(rankine).set("turbine.isentropic_efficiency", float("nan"))


def test_check_raises_the_units_reports(rankine, command):
    model = vornax.load(rankine)
    assert model.check().reports == []
    model.set("pump.parameter1", 1.5)
    with pytest.raises(vornax.ModelError) as raised:
        model.check()
    ran = run_command(command, "check", str(rankine), "--set", "pump.parameter1=1.5")
    assert "The overall efficiency must be between 0 and 1." in str(raised.value)
    for problem in raised.value.problems:
        assert problem in ran.stderr


def test_a_fatal_report_raises_run_error_with_the_partial_result(rankine, command, tmp_path):
    model = vornax.load(rankine).set("turbine.isentropic_efficiency", 1.5)
    with pytest.raises(vornax.RunError) as raised:
        model.run()
    ran = run_command(
        command,
        "run",
        str(rankine),
        "--set",
        "turbine.isentropic_efficiency=1.5",
        "-o",
        str(tmp_path / "x.csv"),
        "-q",
    )
    assert ran.returncode == 1
    assert f"vornax: {raised.value}" in ran.stderr
    result = raised.value.result
    assert not result.completed and not result.converged
    fatal = [e for e in result.log if e.fatal]
    assert fatal and fatal[0].unit == "turbine" and fatal[0].type == 591
    assert fatal[0].text == "The isentropic efficiency is greater than 1."
    assert fatal[0].time == 0.0 and fatal[0].severity == "Fatal"


def test_a_model_that_does_not_load_raises_model_error_with_places(tmp_path):
    path = small_model(tmp_path, "simulation: {stop: 2}\nunits:\n  - name: a\n    type: 1\n")
    with pytest.raises(vornax.ModelError) as raised:
        vornax.load(path)
    assert any(p.startswith(f"{path}:4:") for p in raised.value.problems), raised.value.problems
    with pytest.raises(OSError, match="cannot load the component library"):
        vornax.load(path, library=str(tmp_path / "missing.so"))


def test_outputs_written_on_request_and_refused_over_the_model(valves, tmp_path):
    model = vornax.load(valves)
    result = model.run(results_file=tmp_path / "out" / "v.csv", log_file=tmp_path / "v.log")
    written = read_results(tmp_path / "out" / "v.csv")
    numpy.testing.assert_array_equal(written.to_numpy(), result.frame.to_numpy())
    assert "delivered = " in (tmp_path / "v.log").read_text()
    with pytest.raises(vornax.OutputPathError):
        model.run(results_file=valves)


def test_a_results_file_another_run_writes_is_refused(command, tmp_path):
    import subprocess
    import time

    model = small_model(tmp_path, LONG_VALVE)
    csv = tmp_path / "shared.csv"
    other = subprocess.Popen(
        [str(command), "run", str(model), "-o", str(csv), "--log", str(tmp_path / "o.log"), "-q"]
    )
    try:
        lock = tmp_path / ".shared.csv.lock"
        deadline = time.monotonic() + 60
        while not lock.exists() and time.monotonic() < deadline:
            time.sleep(0.01)
        with pytest.raises(vornax.OutputPathError, match="is being written by another run"):
            vornax.load(model).run(results_file=csv, log_file=tmp_path / "mine.log")
        assert not (tmp_path / "mine.log").exists()
    finally:
        other.terminate()
        other.wait()


def test_strict_makes_a_value_that_is_not_finite_an_error(tmp_path):
    model = vornax.load(small_model(tmp_path, INFINITE_LATE))
    result = model.run()
    assert result.warning_count == 1 and numpy.isinf(result.frame["r"][3.0])
    with pytest.raises(vornax.RunError, match="--strict makes it an error"):
        model.run(strict=True)


LONG_VALVE = """
simulation: {stop: 50000000}
units:
  - {name: v, type: 596, inputs: [300, 1000, 1500, 3000, 1300]}
"""

INFINITE_LATE = """
simulation: {stop: 4}
units:
  - {name: v, type: 596, inputs: [300, 1000, 1500, 3000, 1300]}
outputs:
  record: [{name: r, expression: 1/(time - 3)}]
"""


def test_without_kept_values_the_summary_remains(valves):
    result = vornax.load(valves).run(keep_values=False)
    assert result.frame.empty
    assert result.summary["delivered"] == pytest.approx(4 * 10000)


def test_without_the_property_cache_the_results_are_the_same_bits(rankine):
    model = vornax.load(rankine).set("simulation.stop", 12)
    cached = model.run()
    uncached = model.run(property_cache=False)
    assert len(uncached.frame) == 13
    pandas.testing.assert_frame_equal(uncached.frame, cached.frame, check_exact=True)
    assert uncached.summary == cached.summary


def test_non_converged_steps_are_warnings_not_errors(rankine):
    result = vornax.load(rankine).set("simulation.max_iterations", 2).run()
    assert result.completed and not result.converged
    assert result.non_converged_steps > 0
    assert len(result.warnings) == result.warning_count
    assert len([e for e in result.warnings if e.what == "solver"]) == result.non_converged_steps
    first = result.warnings[0]
    assert first.unit == "" and first.severity == "WARNING" and first.time == 0.0
    assert first.text.startswith("the step did not converge in 2 iterations")


def test_runs_from_several_threads_are_serialised_and_equal(rankine, rankine_result):
    import threading

    model = vornax.load(rankine)
    results: list = [None] * 3

    def run(i: int) -> None:
        results[i] = model.run()

    threads = [threading.Thread(target=run, args=(i,)) for i in range(3)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for result in results:
        numpy.testing.assert_array_equal(result.frame.to_numpy(), rankine_result.frame.to_numpy())
