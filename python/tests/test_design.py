"""model.design() and vornax.design: the sized values against the hand sizing of the HRSG's
pinch (IAPWS-IF97 by python3-iapws), the sized Model and file, a stepped target, a refused
section, and a sweep whose cases size, then run."""

from __future__ import annotations

import pytest
from iapws import IAPWS97

import vornax
from conftest import SOURCE

HRSG = SOURCE / "examples" / "hrsg" / "hrsg-design.yaml"
RANKINE = SOURCE / "examples" / "rankine" / "rankine.yaml"

# The HRSG's design point as the example gives it: exhaust.csv at 12 h, gas specific heat, steam
# set point and the feed pump's outlet pressure.
EXHAUST_KGH, EXHAUST_C, GAS_CP, SET_KJKG, PRESSURE_KPA = 245000.0, 545.0, 1.1, 3214.37, 4000.0


def hand_pinch(steam_kgh: float) -> float:
    """The heat above the pinch takes the steam from saturated liquid to its set point."""
    saturated = IAPWS97(P=PRESSURE_KPA / 1000, x=0)
    t_sat = saturated.T - 273.15
    return EXHAUST_C - t_sat - steam_kgh * (SET_KJKG - saturated.h) / (EXHAUST_KGH * GAS_CP)


def test_design_sizes_the_pinch_and_gives_a_sized_model(tmp_path):
    model = vornax.load(HRSG)
    found = model.design()
    assert found.met, found.table()
    assert found.values["hrsg.parameter1"] == pytest.approx(hand_pinch(34000), rel=1e-6)
    assert abs(found.residuals["hrsg.steam_flow"]) <= 1e-8
    assert found.evaluations > 0
    day = found.model.run()
    assert day.frame["hrsg.steam_flow"][12.0] == pytest.approx(34000, rel=1e-6)
    # The sized file keeps the original text and reads back with the design value.
    sized = tmp_path / "hrsg-sized.yaml"
    found.write(sized)
    text = sized.read_text()
    assert text.startswith("# Sized by 'vornax design'")
    assert "# pinch-point temperature difference, K" in text
    (tmp_path / "exhaust.csv").write_text((HRSG.parent / "exhaust.csv").read_text())
    reloaded = vornax.load(sized)
    assert reloaded.units[0]["parameters"][0] == pytest.approx(found.values["hrsg.parameter1"])


def test_design_takes_vary_and_meet_as_arguments_and_meets_a_stepped_target_within_its_step():
    found = vornax.design(
        RANKINE,
        vary=[{"name": "condenser.cooling_flow", "initial": 6e6, "min": 3e6, "max": 2e7}],
        meet=[{"value": "condenser.condensing_pressure", "equals": 7.0}],
        at=15,
    )
    assert found.met, found.table()
    target = found.targets[0]
    assert target["status"] == "met within the step"
    step = target["step"]
    assert step["below_value"] < 7.0 < step["above_value"]
    # One 0.01 K step of the condensing temperature, by IAPWS-IF97.
    below = IAPWS97(P=step["below_value"] / 1000, x=0).T
    above = IAPWS97(P=step["above_value"] / 1000, x=0).T
    assert above - below == pytest.approx(0.01, abs=1e-6)


def test_a_refused_section_or_none_at_all_raises_model_error():
    with pytest.raises(vornax.ModelError, match="as many are needed of each"):
        vornax.design(
            RANKINE,
            vary=[
                {"name": "condenser.cooling_flow", "min": 3e6, "max": 2e7},
                {"name": "turbine.isentropic_efficiency", "min": 0.7, "max": 0.9},
            ],
            meet=[{"value": "condenser.condensing_pressure", "equals": 7.0}],
        )
    with pytest.raises(vornax.ModelError, match="no design section"):
        vornax.load(RANKINE).design()


def test_a_design_out_of_reach_returns_its_failure_and_best_point():
    model = vornax.load(HRSG)
    model.set("hrsg.parameter2", 0.5)  # half the gas specific heat: 34 t/h cannot be raised
    found = model.design()
    assert not found.met
    assert "within its bounds" in found.failure
    with pytest.raises(ValueError):
        found.write("never-written.yaml")


def test_a_sweep_of_design_targets_sizes_each_case_then_runs_it():
    rows = vornax.sweep(HRSG, {"design:hrsg.steam_flow": [33000, 35000]}, progress=False)
    assert list(rows["error"]) == ["", ""]
    for flow, pinch in zip(rows["design:hrsg.steam_flow"], rows["sized:hrsg.parameter1"]):
        assert pinch == pytest.approx(hand_pinch(flow), rel=1e-6)
    assert rows["steam_raised"].notna().all()


def test_an_optimisation_can_vary_a_design_target():
    """Each evaluation sizes the HRSG for the steam flow tried, then runs it: the smallest pinch
    within the bounds is the one sized for the largest flow, by the hand sizing."""
    found = vornax.optimize(
        HRSG,
        vary={"design:hrsg.steam_flow": (33000.0, 35000.0)},
        objective="sized:hrsg.parameter1",
        maximize=False,
        method="powell",
        budget=30,
        seed=1,
    )
    assert found.best["design:hrsg.steam_flow"] == pytest.approx(35000.0, rel=1e-3)
    assert found.objective == pytest.approx(hand_pinch(found.best["design:hrsg.steam_flow"]), rel=1e-6)
