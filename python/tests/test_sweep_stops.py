"""A sweep never loses a finished case: rows reach the results file as cases finish, SIGINT and
SIGTERM stop `vornax sweep` within 2 s with every finished case kept and every case process ended,
a killed sweep leaves no case running, --resume runs only the cases the file lacks, and a time
limit stops a case that would not end. The slow cases are the three-valve model run for twenty
million steps (minutes in any build)."""

from __future__ import annotations

import csv
import math
import os
import signal
import subprocess
import time
import uuid
from pathlib import Path

import pytest

import vornax
from conftest import COMMAND, VALVES, small_model
from vornax._case import default_limit

ENDLESS_STOP = 20_000_000
STOP_SECONDS = 2.0


def tagged_processes(tag: str) -> list[int]:
    """Processes whose environment holds the test's tag: the sweep and its case processes."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            environment = (entry / "environ").read_bytes()
        except OSError:
            continue
        if f"VORNAX_TEST_TAG={tag}".encode() in environment.split(b"\0"):
            found.append(int(entry.name))
    return found


def wait_for(condition, seconds: float, what: str) -> None:
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            pytest.fail(f"waited {seconds} s for {what}")
        time.sleep(0.05)


def rows_of(path: Path) -> list[dict[str, str]]:
    """The results file read strictly: every line a row of the header's width."""
    with open(path, newline="") as f:
        lines = list(csv.reader(f))
    header, rows = lines[0], lines[1:]
    assert all(len(row) == len(header) for row in rows), lines
    return [dict(zip(header, row)) for row in rows]


class Sweep:
    """`vornax sweep` of the valve model started in the background, with a tag of its own."""

    def __init__(self, tmp_path: Path, stops: list[int], *extra: str) -> None:
        self.model = small_model(tmp_path, VALVES)
        self.cases = tmp_path / "cases.csv"
        self.cases.write_text("simulation.stop\n" + "".join(f"{s}\n" for s in stops))
        self.output = tmp_path / "results.csv"
        self.tag = uuid.uuid4().hex
        self.extra = extra

    def start(self, *more: str) -> subprocess.Popen:
        env = dict(os.environ, VORNAX_TEST_TAG=self.tag)
        arguments = [str(self.model), str(self.cases), "-o", str(self.output), *self.extra, *more]
        return subprocess.Popen(
            [str(COMMAND), "sweep", *arguments],
            env=env,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )

    def finished_rows(self) -> int:
        return len(rows_of(self.output)) if self.output.exists() else 0


@pytest.mark.parametrize("number", [signal.SIGINT, signal.SIGTERM], ids=["SIGINT", "SIGTERM"])
def test_a_signal_stops_the_sweep_keeping_the_finished_cases(tmp_path, number):
    sweep = Sweep(tmp_path, [4, ENDLESS_STOP, 6, ENDLESS_STOP, 8], "-j", "5")
    running = sweep.start()
    wait_for(lambda: sweep.finished_rows() == 3, 60, "the three short cases")
    # The sweep and the two endless cases (the short cases' processes end once they are done).
    wait_for(lambda: len(tagged_processes(sweep.tag)) == 3, 10, "the short cases' processes")
    sent = time.monotonic()
    running.send_signal(number)
    _, stderr = running.communicate(timeout=30)
    assert time.monotonic() - sent < STOP_SECONDS
    assert running.returncode == 128 + number, stderr
    assert f"stopped by {signal.Signals(number).name} with 3 of 5 cases finished" in stderr
    assert tagged_processes(sweep.tag) == []
    rows = rows_of(sweep.output)
    assert [row["simulation.stop"] for row in rows] == ["4", "6", "8"]  # in case order
    # 10000 kg/h through the valves for each hour.
    assert [float(row["delivered"]) for row in rows] == [40000.0, 60000.0, 80000.0]

    # Resumed with a time limit: the finished cases are kept as they were, the others stopped.
    before = sweep.output.read_text().splitlines()
    resumed = sweep.start("--resume", "--timeout", "1")
    _, stderr = resumed.communicate(timeout=60)
    assert resumed.returncode == 1, stderr
    assert "2 of 5 cases failed" in stderr
    after = sweep.output.read_text().splitlines()
    assert [after[i] for i in (0, 1, 3, 5)] == before
    rows = rows_of(sweep.output)
    assert [row["simulation.stop"] for row in rows] == [
        "4",
        str(ENDLESS_STOP),
        "6",
        str(ENDLESS_STOP),
        "8",
    ]
    for row in (rows[1], rows[3]):
        assert "took longer than its limit of 1 s and was stopped" in row["error"]
        assert row["delivered"] == "" and row["converged"] == "False"
    assert tagged_processes(sweep.tag) == []


def test_a_killed_sweep_leaves_no_case_running_and_its_file_resumes(tmp_path):
    sweep = Sweep(tmp_path, [ENDLESS_STOP, 4, 5, ENDLESS_STOP], "-j", "4")
    running = sweep.start()
    wait_for(lambda: sweep.finished_rows() == 2, 60, "the two short cases")
    running.kill()
    running.communicate()
    # Each case process sees its parent gone and ends within a fraction of a second.
    wait_for(lambda: tagged_processes(sweep.tag) == [], 5, "the case processes to end")
    rows = rows_of(sweep.output)  # as written, in the order the cases finished
    assert sorted(row["simulation.stop"] for row in rows) == ["4", "5"]

    sweep.cases.write_text("simulation.stop\n4\n5\n7\n")  # the endless cases left out
    resumed = sweep.start("--resume")
    stdout, stderr = resumed.communicate(timeout=60)
    assert resumed.returncode == 0, stderr
    rows = rows_of(sweep.output)
    assert [row["simulation.stop"] for row in rows] == ["4", "5", "7"]
    assert float(rows[2]["delivered"]) == 70000.0


def test_resuming_refuses_the_file_of_another_sweep(tmp_path, valves):
    output = tmp_path / "results.csv"
    output.write_text("turbine.isentropic_efficiency,net_efficiency\n0.8,0.3\n")
    with pytest.raises(ValueError, match="has other columns than this sweep"):
        vornax.sweep(valves, {"simulation.stop": [2]}, output=output, resume=True, progress=False)
    assert output.read_text() == "turbine.isentropic_efficiency,net_efficiency\n0.8,0.3\n"


@pytest.mark.parametrize("value", ["nan", "0", "-1", "inf", "soon"])
def test_a_bad_time_limit_is_refused_before_any_case_runs(tmp_path, valves, value):
    cases = tmp_path / "cases.csv"
    cases.write_text("simulation.stop\n2\n")
    output = tmp_path / "results.csv"
    ran = subprocess.run(
        [str(COMMAND), "sweep", str(valves), str(cases), "-o", str(output), "--timeout", value],
        capture_output=True,
        text=True,
        check=False,
    )
    assert ran.returncode == 1
    assert f"the time limit of a case must be a number of seconds above 0, not '{value}'" in (
        ran.stderr
    )
    assert not output.exists()


def test_the_default_time_limit_grows_with_steps_and_units():
    # As the docs state it: 60 s and 10 ms per step of each unit.
    year = {"start": 0.0, "stop": 8760.0, "step": 1.0}
    assert default_limit(year, 5) == pytest.approx(60 + 0.01 * 8760 * 5)
    assert default_limit({"start": 0.0, "stop": 1.5, "step": 1.0}, 1) == pytest.approx(60.02)
    assert math.isfinite(default_limit({"start": 0.0, "stop": 0.0, "step": 1.0}, 0))
