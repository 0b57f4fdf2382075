"""vornax.optimize and `vornax optimize`: a search over overrides through the sweep machinery,
failed evaluations and broken constraints as infeasible rows, the budget kept; and the example
study of the regenerative plant against a dense grid of the same two values."""

from __future__ import annotations

import importlib.util

import pandas
import pytest

import vornax
from conftest import SOURCE, run_command

EFFICIENCY = "turbine.isentropic_efficiency"


def test_the_command_finds_the_best_efficiency_with_failed_evaluations_infeasible(
    rankine, command, tmp_path
):
    # Above 1 the turbine refuses its efficiency: those runs fail. The net efficiency grows with
    # the turbine's, so the best feasible point lies at the bound of 1.
    out = tmp_path / "evaluations.csv"
    ran = run_command(
        command,
        "optimize",
        str(rankine),
        "--vary",
        f"{EFFICIENCY}=0.8:1.2",
        "--maximize",
        "net_efficiency",
        "--method",
        "nelder-mead",
        "--budget",
        "24",
        "-j",
        "2",
        "-o",
        str(out),
    )
    assert ran.returncode == 0, ran.stderr
    table = pandas.read_csv(out, keep_default_na=False)
    table["objective"] = pandas.to_numeric(table["objective"])
    assert 2 <= len(table) <= 24 and list(table["evaluation"]) == list(range(1, len(table) + 1))
    failed = table[table[EFFICIENCY] > 1.0]
    assert len(failed) and not failed["feasible"].any()
    assert failed["error"].str.contains("isentropic efficiency is greater than 1").all()
    assert (failed["infeasible_because"] == "the run failed").all()
    best = table[table["feasible"]].sort_values("objective").iloc[-1]
    assert 0.98 <= best[EFFICIENCY] <= 1.0
    assert f"{EFFICIENCY} = {best[EFFICIENCY]:.6g}" in ran.stdout
    direct = vornax.load(rankine).set(EFFICIENCY, float(best[EFFICIENCY])).run()
    assert best["objective"] == pytest.approx(direct.summary["net_efficiency"], rel=1e-12)


def test_a_constraint_holds_the_search_within_it(rankine):
    # The turbine follows its load, so a better turbine burns less fuel: held to burn at least
    # what 0.85 burns, the best point is 0.85.
    floor = vornax.load(rankine).set(EFFICIENCY, 0.85).run().summary["fuel_energy"]
    found = vornax.optimize(
        rankine,
        vary={EFFICIENCY: (0.75, 0.95)},
        objective="net_efficiency",
        constraints={"fuel_energy": (floor, None)},
        budget=40,
        seed=2,
        workers=2,
    )
    assert found.success and found.best[EFFICIENCY] == pytest.approx(0.85, abs=0.01)
    evaluations = found.evaluations
    assert len(evaluations) <= 40
    broken = evaluations[evaluations["fuel_energy"] < floor]
    assert len(broken) and not broken["feasible"].any()
    assert broken["infeasible_because"].str.contains("fuel_energy = .* outside").all()
    # The best so far never gets worse and ends at the best feasible objective.
    assert evaluations["best_so_far"].dropna().is_monotonic_increasing
    assert evaluations["best_so_far"].iloc[-1] == found.objective


@pytest.mark.parametrize(
    "options, message",
    [
        ({"method": "simplex"}, "unknown method 'simplex'"),
        ({"vary": {EFFICIENCY: (0.9, 0.8)}}, "finite with low below high"),
        ({"budget": 1}, "at least 2"),
        ({"timeout": 0}, "above 0"),
    ],
    ids=["method", "bounds", "budget", "timeout"],
)
def test_bad_settings_are_refused(rankine, options, message):
    arguments = {"vary": {EFFICIENCY: (0.8, 0.9)}, "objective": "net_efficiency", **options}
    with pytest.raises(ValueError, match=message):
        vornax.optimize(rankine, **arguments)


def test_the_command_refuses_a_bound_that_is_no_number(rankine, command):
    ran = run_command(
        command,
        "optimize",
        str(rankine),
        "--vary",
        f"{EFFICIENCY}=0.8:high",
        "--maximize",
        "net_efficiency",
    )
    assert ran.returncode != 0 and "'high' is not a number" in ran.stderr


def test_the_regenerative_study_finds_the_grid_best_within_one_step(tmp_path, monkeypatch):
    path = SOURCE / "examples" / "regenerative-study" / "study.py"
    loader_spec = importlib.util.spec_from_file_location("regenerative_study", path)
    study = importlib.util.module_from_spec(loader_spec)
    loader_spec.loader.exec_module(study)
    monkeypatch.chdir(tmp_path)
    found = study.optimum(workers=4)
    grid = study.dense_grid(workers=4)
    assert found.success and (grid["error"] == "").all()
    best = grid.loc[grid[study.OBJECTIVE].idxmax()]
    for name, step in study.GRID_STEPS.items():
        assert abs(found.best[name] - best[name]) <= step, (name, found.best, best.to_dict())
    assert found.objective >= best[study.OBJECTIVE] - 1e-4
    page = tmp_path / "report.html"
    vornax.report(found.evaluations, page)
    text = page.read_text()
    assert 'data-name="plot_convergence"' in text and 'data-name="plot_objective"' in text
