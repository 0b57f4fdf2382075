"""The worked study of docs/python.md runs as written and prints what the page shows; the package
installed by `cmake --install` imports and runs from the installation."""

from __future__ import annotations

import os
import re
import subprocess
import sys
from pathlib import Path

import vornax
from conftest import SOURCE

BUILD = Path(vornax.__file__).resolve().parents[2]


def study_blocks() -> tuple[str, str]:
    """The study's code and the output the page gives for it."""
    page = (SOURCE / "docs" / "python.md").read_text()
    section = page[page.index("## A worked study") :]
    code = re.search(r"```python\n(.*?)```", section, re.S)[1]
    printed = re.search(r"It prints:\n\n```\n(.*?)```", section, re.S)[1]
    return code, printed


def test_the_study_runs_as_written(tmp_path):
    code, printed = study_blocks()
    (tmp_path / "examples").symlink_to(SOURCE / "examples")  # the page runs from the checkout
    (tmp_path / "study.py").write_text(code)
    ran = subprocess.run(
        [sys.executable, "study.py"], cwd=tmp_path, capture_output=True, text=True, check=False
    )
    assert ran.returncode == 0, ran.stderr
    assert ran.stdout.split() == printed.split()
    for made in ("study.csv", "net_efficiency.png", "study.html"):
        assert (tmp_path / made).stat().st_size > 0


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
