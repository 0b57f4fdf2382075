"""Shared fixtures of the Python package's tests: the source tree, the example models and the
vornax command of the build the package comes from (PYTHONPATH=BUILD/python)."""

from __future__ import annotations

import os
import re
import subprocess
from pathlib import Path

import matplotlib
import pytest

matplotlib.use("Agg")

import vornax  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]
RANKINE = SOURCE / "examples" / "rankine" / "rankine.yaml"
# Why the psychrolib comparisons skip when the npm package is not installed (as scripts/common.sh
# and tests/support/oracle.h say it).
ORACLE_MISSING = (
    "The psychrolib comparisons need the test oracle, the npm package psychrolib in "
    "tests/oracles: `npm install --prefix tests/oracles` fetches it from the npm registry "
    "(https://registry.npmjs.org/). Behind a proxy with a CA of its own, point npm at that CA "
    "with `export NODE_EXTRA_CA_CERTS=/path/to/ca.pem` or `npm config set cafile "
    "/path/to/ca.pem`. `VORNAX_SKIP_ORACLES=1 scripts/run-tests` runs the rest without these "
    "tests."
)
# The package lives in BUILD/python/vornax; the command in BUILD/bin.
COMMAND = Path(vornax.__file__).resolve().parents[2] / "bin" / "vornax"


@pytest.fixture(scope="session")
def rankine() -> Path:
    return RANKINE


@pytest.fixture(scope="session")
def command() -> Path:
    if not COMMAND.exists():
        pytest.fail(f"the vornax command of this build is missing: {COMMAND}")
    return COMMAND


def run_command(command: Path, *args: str, cwd: Path | None = None) -> subprocess.CompletedProcess:
    return subprocess.run(
        [str(command), *args], capture_output=True, text=True, cwd=cwd, check=False
    )


def read_results(path: Path):
    """A results CSV of `vornax run` as a frame with the unit suffixes taken off the headers."""
    import pandas

    frame = pandas.read_csv(path, float_precision="round_trip")
    frame.columns = [re.sub(r" \[[^\]]*\]$", "", c) for c in frame.columns]
    return frame.set_index("time")


def small_model(tmp_path: Path, text: str) -> Path:
    path = tmp_path / "model.yaml"
    path.write_text(text)
    return path


# Three valves in series; the smallest model, for the error paths.
VALVES = """
simulation: {stop: 4}
units:
  - name: hp
    type: 596
    inputs:
      inlet_temperature: 300
      inlet_flow: 10000
      inlet_pressure: 1500
      inlet_enthalpy: 3000
      desired_outlet_pressure: 1000
  - name: lp
    type: 596
    inputs:
      inlet_temperature: hp.outlet_temperature
      inlet_flow: hp.outlet_flow
      inlet_pressure: hp.outlet_pressure
      inlet_enthalpy: hp.outlet_enthalpy
      desired_outlet_pressure: 500
summary:
  - {name: delivered, expression: integral(lp.outlet_flow), unit: kg}
"""


@pytest.fixture
def valves(tmp_path: Path) -> Path:
    return small_model(tmp_path, VALVES)


os.environ.setdefault("MPLBACKEND", "Agg")
