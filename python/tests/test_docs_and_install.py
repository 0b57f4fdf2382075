"""The worked study of docs/python.md runs as written, with results that go the way the physics
says; the package installed by `cmake --install` imports and runs from the installation."""

from __future__ import annotations

import os
import re
import subprocess
import sys
from pathlib import Path

import numpy

import vornax
from conftest import SOURCE

BUILD = Path(vornax.__file__).resolve().parents[2]


def study_code() -> str:
    page = (SOURCE / "docs" / "python.md").read_text()
    section = page[page.index("## A worked study") :]
    return re.search(r"```python\n(.*?)```", section, re.S)[1]


def test_the_study_runs_as_written(tmp_path):
    (tmp_path / "examples").symlink_to(SOURCE / "examples")  # the page runs from the checkout
    (tmp_path / "study.py").write_text(study_code())
    ran = subprocess.run(
        [sys.executable, "study.py"], cwd=tmp_path, capture_output=True, text=True, check=False
    )
    assert ran.returncode == 0, ran.stderr
    for made in ("study.csv", "net_efficiency.png", "study.html"):
        assert (tmp_path / made).stat().st_size > 0
    # The printed table: rows of turbine efficiency, columns of cooling-water flow. A better
    # turbine, and more cooling water (a lower condensing pressure), both raise the efficiency.
    rows = [line.split() for line in ran.stdout.splitlines() if re.match(r"0\.\d+ +0\.", line)]
    table = numpy.array([[float(v) for v in row[1:]] for row in rows])
    assert table.shape == (4, 4)
    assert (numpy.diff(table, axis=0) > 0).all() and (numpy.diff(table, axis=1) > 0).all()
    best = ran.stdout.splitlines()[-1].split()
    assert best[:3] == ["best:", "0.89", "7500000.0"] and float(best[3]) == table[-1, -1]


def test_the_installed_package_runs(tmp_path):
    prefix = tmp_path / "prefix"
    installed = subprocess.run(
        ["cmake", "--install", str(BUILD), "--prefix", str(prefix)],
        capture_output=True,
        text=True,
        check=False,
    )
    assert installed.returncode == 0, installed.stderr
    packages = list(prefix.glob("lib/python3*/dist-packages"))
    assert len(packages) == 1
    env = dict(os.environ, PYTHONPATH=str(packages[0]))
    script = (
        "import vornax; m = vornax.load(%r); r = m.run();"
        "print(vornax.__file__); print(m.library); print(r.converged)"
        % str(SOURCE / "examples" / "rankine" / "rankine.yaml")
    )
    ran = subprocess.run(
        [sys.executable, "-c", script], cwd=tmp_path, env=env, capture_output=True, text=True
    )
    assert ran.returncode == 0, ran.stderr
    module, library, converged = ran.stdout.split()
    assert module.startswith(str(packages[0]))
    assert library == str(prefix / "lib" / "libsteamplant.so")
    assert converged == "True"
