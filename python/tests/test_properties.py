"""vornax.steam and vornax.air against independent references: the IAPWS-IF97 verification
tables, python3-iapws and the npm package psychrolib; the shapes, units and errors of the API."""

from __future__ import annotations

import os
import subprocess

import numpy
import pytest

import vornax
from conftest import ORACLE_MISSING, SOURCE

# IAPWS-IF97 (2012), Tables 5 and 15: T [K], p [MPa] -> v [m³/kg], h [kJ/kg], s [kJ/(kg·K)].
FORWARD = [
    (300, 3, 0.100215168e-2, 0.115331273e3, 0.392294792),
    (300, 80, 0.971180894e-3, 0.184142828e3, 0.368563852),
    (500, 3, 0.120241800e-2, 0.975542239e3, 0.258041912e1),
    (300, 0.0035, 0.394913866e2, 0.254991145e4, 0.852238967e1),
    (700, 0.0035, 0.923015898e2, 0.333568375e4, 0.101749996e2),
    (700, 30, 0.542946619e-2, 0.263149474e4, 0.517540298e1),
]
# IAPWS-IF97, Tables 7 and 24: backward T(p, h), p [MPa], h [kJ/kg] -> T [K]. The tables give the
# backward equations' values, which agree with the basic equations to within their stated
# consistency (a few mK here).
BACKWARD = [
    (3, 500, 391.798509),
    (80, 500, 378.108626),
    (80, 1500, 611.041229),
    (0.001, 3000, 534.433241),
    (3, 3000, 575.373370),
    (3, 4000, 1010.77482),
]
KELVIN = 273.15
TOL_BACKWARD_K = 0.03


def test_steam_from_temperature_and_pressure_against_the_verification_tables():
    T, p, v, h, s = (numpy.array(column, dtype=float) for column in zip(*FORWARD))
    props = vornax.steam(T=T - KELVIN, p=p * 1000)
    numpy.testing.assert_allclose(props.v, v, rtol=1e-8)
    numpy.testing.assert_allclose(props.h, h, rtol=1e-8)
    numpy.testing.assert_allclose(props.s, s, rtol=1e-8)
    numpy.testing.assert_array_equal(props.p, p * 1000)  # given values come back as given


def test_steam_from_pressure_and_enthalpy_against_the_verification_tables():
    p, h, T = (numpy.array(column, dtype=float) for column in zip(*BACKWARD))
    props = vornax.steam(p=p * 1000, h=h)
    numpy.testing.assert_allclose(props.T + KELVIN, T, atol=TOL_BACKWARD_K)
    numpy.testing.assert_array_equal(props.h, h)


def test_steam_over_regions_against_python_iapws():
    iapws = pytest.importorskip("iapws")
    rng = numpy.random.default_rng(7)
    p_MPa = numpy.exp(rng.uniform(numpy.log(0.005), numpy.log(25.0), 240))
    h = rng.uniform(150.0, 3500.0, 240)
    props = vornax.steam(p=p_MPa * 1000, h=h, errors="nan")
    assert numpy.isfinite(props.T).all()
    for i in range(p_MPa.size):
        reference = iapws.IAPWS97(P=p_MPa[i], h=h[i])
        assert props.T[i] + KELVIN == pytest.approx(reference.T, abs=TOL_BACKWARD_K), (
            p_MPa[i],
            h[i],
        )
        assert props.s[i] == pytest.approx(reference.s, abs=1e-4)
        assert props.v[i] == pytest.approx(reference.v, rel=1e-4)
        if 0 < reference.x < 1 and reference.region == 4:
            assert props.x[i] == pytest.approx(reference.x, abs=1e-5)
            assert props.phase[i] == "wet steam"
        elif reference.region == 1:
            assert props.phase[i] == "compressed liquid"


def test_steam_saturation_pairs():
    # 100 °C saturated vapour and 1 MPa saturated liquid, IAPWS-IF97 region 4 and python3-iapws.
    iapws = pytest.importorskip("iapws")
    vapour = vornax.steam(T=100, x=1)
    assert vapour.p == pytest.approx(iapws.IAPWS97(T=373.15, x=1).P * 1000, rel=1e-9)
    liquid = vornax.steam(p=1000, x=0)
    assert liquid.h == pytest.approx(iapws.IAPWS97(P=1, x=0).h, rel=1e-8)
    back = vornax.steam(h=liquid.h, x=0)
    assert back.p == pytest.approx(1000, rel=1e-7)


def test_shapes_scalars_and_broadcasting():
    scalar = vornax.steam(p=1000, h=2800)
    assert all(isinstance(scalar[name], float) for name in "Tphsxv")
    assert set(scalar) == {"T", "p", "h", "s", "x", "v", "phase"} and scalar.phase == "superheated"
    grid = vornax.steam(p=numpy.array([[500.0], [1000.0]]), h=[2800, 2900, 3000])
    assert grid.T.shape == (2, 3)
    assert grid.T[1, 2] == vornax.steam(p=1000, h=3000).T
    assert vornax.air(tdb=[20, 30], rh=50).w.shape == (2,)


def test_large_arrays_split_over_threads_give_the_same_states():
    p = numpy.linspace(5.0, 20000.0, 60000)
    h = numpy.linspace(200.0, 3400.0, 60000)[::-1].copy()
    whole = vornax.steam(p=p, h=h, errors="nan")
    pieces = [
        vornax.steam(p=p[k : k + 15000], h=h[k : k + 15000], errors="nan")
        for k in range(0, 60000, 15000)
    ]
    for name in whole:
        numpy.testing.assert_array_equal(
            whole[name], numpy.concatenate([piece[name] for piece in pieces])
        )


@pytest.mark.parametrize(
    "call, message",
    [
        (
            lambda: vornax.steam(p=1000, h=-50),
            "no water or steam state for p = 1000 kPa and h = -50 kJ/kg",
        ),
        (lambda: vornax.steam(p=[1000, 1e6], T=200), "element 1 of 2"),
        (lambda: vornax.steam(p=float("nan"), h=2800), "valid: "),
        (lambda: vornax.air(tdb=30, rh=50, p=-1), "no moist-air state at -1 atm"),
        (lambda: vornax.air(tdb=30, rh=50, errors="ignore"), "errors must be"),
    ],
)
def test_states_out_of_range_raise_with_the_range(call, message):
    with pytest.raises(ValueError, match=message):
        call()


def test_errors_nan_marks_only_the_refused_states():
    props = vornax.steam(p=[1000, 1000, 1000], h=[2800, -50, 3000], errors="nan")
    assert numpy.isnan(props.T[1]) and numpy.isnan(props.p[1]) and props.phase[1] == ""
    assert props.T[0] == vornax.steam(p=1000, h=2800).T and numpy.isfinite(props.T[2])


@pytest.mark.parametrize(
    "given", [{"p": 1000}, {"p": 1000, "h": 2800, "T": 200}, {"s": 6, "h": 2800}]
)
def test_steam_needs_one_supported_pair(given):
    with pytest.raises(TypeError, match="give exactly one of the pairs"):
        vornax.steam(**given)


@pytest.fixture(scope="module")
def psychrolib_states() -> dict[str, numpy.ndarray]:
    if not (SOURCE / "tests" / "oracles" / "node_modules" / "psychrolib").is_dir():
        pytest.skip(ORACLE_MISSING)
    script = SOURCE / "tests" / "kernel" / "air" / "make_reference.js"
    # node runs without the sanitizer runtime that the test run may preload into python3.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    made = subprocess.run(
        ["node", str(script)], capture_output=True, text=True, env=env, check=False
    )
    assert made.returncode == 0, f"the psychrolib reference could not be made: {made.stderr}"
    states: dict[str, list] = {}
    for line in made.stdout.splitlines():
        kind, *values = line.split()
        states.setdefault(kind, []).append([float(v) for v in values[:8]])
    return {kind: numpy.array(rows) for kind, rows in states.items()}


# Columns of the reference: p [atm], tdb, twb, rh (fraction), tdp, w, h [kJ/kg], v [m³/kg].
AIR_PAIRS = {
    "1": lambda s: {"tdb": s[:, 1], "twb": s[:, 2]},
    "2": lambda s: {"tdb": s[:, 1], "rh": s[:, 3] * 100},
    "4": lambda s: {"tdb": s[:, 1], "w": s[:, 5]},
    "7": lambda s: {"w": s[:, 5], "h": s[:, 6]},
}


@pytest.mark.parametrize("kind", sorted(AIR_PAIRS))
def test_air_against_psychrolib(psychrolib_states, kind):
    s = psychrolib_states[kind]
    props = vornax.air(p=s[:, 0], **AIR_PAIRS[kind](s))
    numpy.testing.assert_allclose(props.tdb, s[:, 1], atol=1e-6)
    numpy.testing.assert_allclose(props.twb, s[:, 2], atol=1e-6)
    numpy.testing.assert_allclose(props.rh, s[:, 3] * 100, atol=1e-6)
    numpy.testing.assert_allclose(props.tdp, s[:, 4], atol=1e-6)
    numpy.testing.assert_allclose(props.w, s[:, 5], rtol=1e-8, atol=1e-15)
    numpy.testing.assert_allclose(props.h, s[:, 6], atol=1e-6)
    numpy.testing.assert_allclose(props.v, s[:, 7], rtol=1e-9)
    numpy.testing.assert_array_equal(props.p, s[:, 0])


def test_air_pressure_is_in_atmospheres_and_rh_in_percent():
    sea = vornax.air(tdb=30, rh=50)
    assert sea.p == 1.0 and sea.rh == 50.0
    # Half the pressure, the same vapour pressure: about twice the humidity ratio.
    high = vornax.air(tdb=30, rh=50, p=0.5)
    assert high.w / sea.w == pytest.approx(2.0, rel=0.03)
    saturated = vornax.air(tdb=30, rh=100)
    assert saturated.twb == pytest.approx(30, abs=1e-9) and saturated.tdp == pytest.approx(
        30, abs=1e-9
    )
