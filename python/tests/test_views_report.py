"""The report's plant sections: the plant diagram at the hour of peak load (or the hour chosen),
the T-s diagram, the Sankey and the exergy table, in the run and the sweep report; every SVG
parses, nothing is fetched, and headless Chromium renders the page to a screenshot that is not
blank without logging an error."""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import xml.etree.ElementTree as ET
from pathlib import Path

import numpy
import pytest

import vornax

CHROMIUM_FLAGS = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--enable-logging=stderr",
    "--v=0",
]
# What Chromium writes on standard error when the page itself went wrong (a script error, a
# resource that failed to load); its own complaints about the session bus are not the page's.
PAGE_ERRORS = re.compile(r"CONSOLE|Uncaught|Failed to load resource|net::ERR_")


def svgs_of(page: str) -> list[str]:
    return re.findall(r"<svg\b.*?</svg>", page, flags=re.S)


def render(page: Path, tmp_path: Path) -> tuple[numpy.ndarray, str]:
    """A screenshot of the page in headless Chromium (a fresh profile) and its standard error."""
    import matplotlib.image

    chromium = shutil.which("chromium")
    if chromium is None:
        pytest.fail("chromium is missing: install the Debian package chromium (scripts/common.sh)")
    shot = tmp_path / "shot.png"
    flags = [*CHROMIUM_FLAGS, f"--user-data-dir={tmp_path / 'profile'}"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium refuses to run as root inside its sandbox
    # Not with the sanitizer runtimes the tests preload for the extension.
    environment = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS")}
    done = subprocess.run(
        [chromium, *flags, "--window-size=1400,4000", f"--screenshot={shot}", page.as_uri()],
        env=environment,
        capture_output=True,
        text=True,
        timeout=120,
        check=False,
    )
    assert done.returncode == 0 and shot.exists(), done.stderr
    return matplotlib.image.imread(shot), done.stderr


def assert_shown(page_path: Path, tmp_path: Path) -> None:
    image, errors = render(page_path, tmp_path)
    page_lines = [line for line in errors.splitlines() if PAGE_ERRORS.search(line)]
    assert page_lines == []
    ink = (image[..., :3] < 0.9).any(axis=-1)
    assert ink.mean() > 0.02, "the screenshot is blank"
    # Colour from the diagrams, not only black text.
    rgb = image[..., :3]
    assert (rgb.max(axis=-1) - rgb.min(axis=-1) > 0.2).mean() > 0.001


def check_page(page: str) -> None:
    for svg in svgs_of(page):
        ET.fromstring(svg)  # raises when an SVG does not parse
    assert not re.search(r'(src|href)="(https?:)?//', page), "the page fetches from elsewhere"


@pytest.fixture(scope="module")
def rankine_result(rankine):
    return vornax.load(rankine).run()


def test_the_run_report_shows_the_plant_cycle_energy_and_exergy(rankine_result, tmp_path):
    path = tmp_path / "report.html"
    vornax.report(rankine_result, path)
    page = path.read_text()
    check_page(page)
    peak = vornax.views.peak_hour(rankine_result)
    assert f"The plant at t = {peak:g} h" in page and "hour of peak load" in page
    assert 'data-name="plant diagram"' in page
    assert 'data-name="T-s diagram"' in page and 'data-name="energy flows"' in page
    assert '<div class="exergy">' in page and "destroyed.boiler" in page
    assert_shown(path, tmp_path)


def test_the_report_shows_the_hour_asked_for(rankine_result, tmp_path):
    path = tmp_path / "report.html"
    vornax.report(rankine_result, path, at=3)
    page = path.read_text()
    assert "The plant at t = 3 h" in page and "the hour chosen" in page
    with pytest.raises(ValueError, match="no step at t = 3.5 h"):
        vornax.report(rankine_result, tmp_path / "other.html", at=3.5)


def test_a_report_without_dead_state_says_how_to_have_the_account(valves, tmp_path):
    path = tmp_path / "report.html"
    vornax.report(vornax.load(valves).run(), path)
    page = path.read_text()
    check_page(page)
    assert "No exergy account" in page and "dead_state" in page
    assert 'data-name="T-s diagram"' in page  # the valves pass steam


def test_the_sweep_report_shows_the_plant_of_its_model(rankine, tmp_path):
    frame = vornax.sweep(
        rankine, {"turbine.isentropic_efficiency": [0.8, 0.9]}, workers=2, progress=False
    )
    assert frame.attrs["model"] == str(rankine)
    path = tmp_path / "sweep.html"
    vornax.report(frame, path)
    page = path.read_text()
    check_page(page)
    assert 'data-name="plant diagram"' in page and '<div class="exergy">' in page
    assert_shown(path, tmp_path)


def test_a_results_file_report_shows_the_plant_of_the_model_named(command, rankine, tmp_path):
    from conftest import run_command

    results = tmp_path / "rankine.csv"
    assert run_command(command, "run", str(rankine), "-o", str(results), "-q").returncode == 0
    path = tmp_path / "report.html"
    vornax.report(results, path, model=rankine, at=6)
    page = path.read_text()
    check_page(page)
    assert "The plant at t = 6 h" in page and '<div class="exergy">' in page
