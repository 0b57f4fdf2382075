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


def test_installed_to_the_user_base_it_imports_with_a_clean_environment(tmp_path):
    """`cmake --install --prefix ~/.local` puts the package in the user site, where Debian's
    python3 looks without PYTHONPATH; the installed `vornax sweep` finds it there too."""
    home = tmp_path / "home"
    home.mkdir()
    user_base = home / ".local"
    installed = subprocess.run(
        ["cmake", "--install", str(BUILD), "--prefix", str(user_base)],
        env=dict(os.environ, HOME=str(home)),
        capture_output=True,
        text=True,
        check=False,
    )
    assert installed.returncode == 0, installed.stderr
    site = user_base / "lib" / f"python3.{sys.version_info.minor}" / "site-packages"
    assert (site / "vornax" / "__init__.py").exists(), installed.stdout
    assert not list(user_base.glob("lib/python3*/dist-packages"))
    # Nothing of this process's environment but what the sanitizer build needs to load.
    clean = {"HOME": str(home), "PATH": "/usr/bin:/bin"}
    clean.update({k: os.environ[k] for k in ("LD_PRELOAD", "ASAN_OPTIONS") if k in os.environ})
    ran = subprocess.run(
        ["/usr/bin/python3", "-c", "import vornax; print(vornax.__file__)"],
        cwd=tmp_path,
        env=clean,
        capture_output=True,
        text=True,
        check=False,
    )
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout.strip() == str(site / "vornax" / "__init__.py")
    helped = subprocess.run(
        [str(user_base / "bin" / "vornax"), "sweep", "--help"],
        cwd=tmp_path,
        env=clean,
        capture_output=True,
        text=True,
        check=False,
    )
    assert helped.returncode == 0 and "CASES.csv" in helped.stdout, helped.stderr
