"""What the set-up commands say when they cannot go on: a user who is not root gets the apt-get
line in both forms (sudo, and su -c for a Debian without sudo); an npm that cannot reach its
registry gets the registry, the two ways to point npm at a local CA and the way to run without
the oracle tests. scripts/common.sh runs in a copy of the scripts folder, with stand-ins for
`id`, `dpkg-query` and `npm` first on PATH."""

from __future__ import annotations

import os
import shutil
import subprocess
from pathlib import Path

import pytest

from conftest import SOURCE


def stand_in(folder: Path, name: str, script: str) -> None:
    path = folder / name
    path.write_text("#!/bin/sh\n" + script + "\n")
    path.chmod(0o755)


@pytest.fixture
def tree(tmp_path):
    (tmp_path / "scripts").mkdir()
    shutil.copy(SOURCE / "scripts" / "common.sh", tmp_path / "scripts" / "common.sh")
    (tmp_path / "tests" / "oracles").mkdir(parents=True)
    bin_folder = tmp_path / "bin"
    bin_folder.mkdir()
    stand_in(bin_folder, "id", "echo 1000")
    stand_in(bin_folder, "dpkg-query", "exit 1")  # nothing is installed
    stand_in(
        bin_folder,
        "npm",
        '[ "$1" = config ] && echo https://registry.example/ && exit 0\n'
        'echo "npm error code UNABLE_TO_GET_ISSUER_CERT_LOCALLY" >&2; exit 1',
    )
    return tmp_path


def source(tree: Path, commands: str, **env: str) -> subprocess.CompletedProcess:
    environment = {"PATH": f"{tree / 'bin'}:{os.environ['PATH']}", "HOME": str(tree), **env}
    return subprocess.run(
        ["bash", "-c", f"source '{tree}/scripts/common.sh'; {commands}", "scripts/run-tests"],
        capture_output=True,
        text=True,
        env=environment,
        check=False,
    )


def test_a_user_who_is_not_root_gets_both_forms_of_the_install_line(tree):
    done = source(tree, "ensure_packages libfmt-dev cmake")
    assert done.returncode == 1
    assert "  sudo apt-get install -y libfmt-dev cmake" in done.stderr
    assert "  su -c 'apt-get update && apt-get install -y libfmt-dev cmake'" in done.stderr


def test_an_npm_without_its_registry_is_explained_and_can_be_left_out(tree):
    failed = source(tree, "ensure_test_oracles")
    assert failed.returncode == 1
    for text in (
        "needs the npm registry",
        "https://registry.example/",
        "export NODE_EXTRA_CA_CERTS=/path/to/ca.pem",
        "npm config set cafile /path/to/ca.pem",
        "VORNAX_SKIP_ORACLES=1 scripts/run-tests",
    ):
        assert text in failed.stderr
    skipped = source(tree, "ensure_test_oracles && echo went-on", VORNAX_SKIP_ORACLES="1")
    assert skipped.returncode == 0 and "went-on" in skipped.stdout
    assert "the psychrolib comparisons skip" in skipped.stdout
