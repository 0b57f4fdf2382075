"""vornax.sweep on a Dask LocalCluster and locally, and `vornax sweep`: the same numbers as
separate `vornax run` calls, failed cases as rows with their errors."""

from __future__ import annotations

import numpy
import pandas
import pytest

import vornax
from conftest import read_results, run_command
from vornax.sweeps import run_case_in_process

GRID = {
    "turbine.isentropic_efficiency": [0.8, 0.9],
    "condenser.cooling_flow": [4.0e6, 6.0e6],
    "simulation.stop": [12, 24],
}


def summary_from_command(command, rankine, tmp_path, case: dict) -> dict[str, float]:
    """The Rankine model's summary values, computed here from the results file of `vornax run`."""
    out = tmp_path / f"case{len(list(tmp_path.iterdir()))}.csv"
    sets = [arg for key, value in case.items() for arg in ("--set", f"{key}={value!r}")]
    ran = run_command(command, "run", str(rankine), *sets, "-o", str(out), "-q")
    assert ran.returncode == 0, ran.stderr
    frame = read_results(out)
    t = frame.index.to_numpy()
    work = numpy.trapz(frame["turbine.power"], t) - numpy.trapz(frame["pump.electrical_power"], t)
    return {
        "net_efficiency": work / numpy.trapz(frame["boiler.heat_rate"], t),
        "net_energy": work / 3.6e6,
        "mean_condensing_pressure": frame["condenser.condensing_pressure"].mean(),
    }


def test_sweep_on_a_local_cluster_matches_separate_runs(rankine, command, tmp_path):
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        table = vornax.sweep(rankine, GRID, client=client, progress=False)
    assert len(table) == 8
    assert list(table.columns[:3]) == list(GRID)
    assert (table["error"] == "").all() and table["converged"].all()
    assert (table["warnings"] == 0).all()
    for _, row in table.iterrows():
        case = {key: row[key] for key in GRID}
        case["simulation.stop"] = int(case["simulation.stop"])
        expected = summary_from_command(command, rankine, tmp_path, case)
        for name, value in expected.items():
            assert row[name] == pytest.approx(value, rel=1e-10), (case, name)


def test_failed_cases_are_rows_with_their_errors(rankine):
    cases = pandas.DataFrame(
        {
            "turbine.isentropic_efficiency": [0.85, 1.5, 0.9, None],
            "condenser.cooling_flow": [6.0e6, 6.0e6, None, 6.0e6],
            "simulation.stop": [6, 6, 6, 6],
        }
    )
    seen = []
    table = vornax.sweep(
        vornax.load(rankine).set("turbine.isentropic_efficiency", 0.85),
        cases,
        workers=2,
        progress=lambda done, total, row: seen.append((done, total)),
    )
    assert sorted(seen) == [(1, 4), (2, 4), (3, 4), (4, 4)]
    assert table["error"][0] == "" and table["error"][2] == ""
    assert (
        "Fatal, bad input 8 (isentropic_efficiency): The isentropic efficiency is greater than 1."
        in table["error"][1]
    )
    assert numpy.isnan(table["net_efficiency"][1]) and not table["converged"][1]
    # An empty cell keeps the model's value (with its own override): rows 0 and 3 are one case.
    assert table["net_efficiency"][3] == table["net_efficiency"][0]
    assert table["net_efficiency"][2] > table["net_efficiency"][0]


def test_a_refused_override_and_a_lost_case_process_are_rows_too(rankine):
    table = vornax.sweep(rankine, {"turbine.isentropic_efficency": [0.9]}, progress=False)
    assert (
        "'isentropic_efficency' is neither a parameter nor an input of type 591"
        in table["error"][0]
    )
    # A case the process cannot even read: it ends with a traceback and no answer.
    answer = run_case_in_process({"model": str(rankine), "library": "", "overrides": [1]})
    assert answer["error"].startswith("the case's process exited with status 1: AttributeError")
    assert not answer["converged"]


def test_the_command_line_sweep_writes_every_case(rankine, command, tmp_path):
    cases = tmp_path / "cases.csv"
    cases.write_text("turbine.isentropic_efficiency,simulation.stop\n0.8,6\n0.9,6\n1.5,6\n")
    out = tmp_path / "results.csv"
    ran = run_command(command, "sweep", str(rankine), str(cases), "-j", "2", "-o", str(out))
    assert ran.returncode == 1
    assert "1 of 3 cases failed" in ran.stderr
    table = pandas.read_csv(out, keep_default_na=False)
    assert list(table["turbine.isentropic_efficiency"]) == [0.8, 0.9, 1.5]
    assert [bool(e) for e in table["error"]] == [False, False, True]
    direct = (
        vornax.load(rankine)
        .set("simulation.stop", 6)
        .set("turbine.isentropic_efficiency", 0.9)
        .run()
    )
    assert float(table["net_efficiency"][1]) == pytest.approx(
        direct.summary["net_efficiency"], rel=1e-15
    )
    refused = run_command(command, "sweep", str(rankine), str(cases), "-o", str(rankine))
    assert refused.returncode != 0 and "would overwrite the model" in refused.stderr


def test_warm_case_processes_give_the_rows_of_fresh_ones_bit_for_bit(rankine):
    # One warm process runs every case in turn, a failed one among them: no case may see what
    # the one before it left in the components.
    cases = pandas.DataFrame(
        {
            "turbine.isentropic_efficiency": [0.85, 1.5, 0.85, 0.9, 0.8, 0.85],
            "condenser.cooling_flow": [6.0e6, 6.0e6, 6.0e6, 4.0e6, 5.0e6, 4.0e6],
            "simulation.stop": [24, 24, 24, 12, 18, 24],
        }
    )
    warm = vornax.sweep(rankine, cases, workers=1, progress=False)
    fresh = vornax.sweep(rankine, cases, workers=3, progress=False, warm=False)
    assert warm["error"][1] and not any(warm["error"][i] for i in (0, 2, 3, 4, 5))
    compared = [c for c in warm.columns if c != "wall_seconds"]
    assert warm[compared].equals(fresh[compared])
    assert warm["net_efficiency"][2] == warm["net_efficiency"][0]  # the same case after a failure
