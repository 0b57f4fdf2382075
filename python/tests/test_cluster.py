"""A sweep on a cluster of separate processes: a standalone `dask scheduler` and two `dask worker`
processes, each in a network namespace of its own joined by a bridge (on 127.0.0.1 where the test
cannot make namespaces), and the sweep's client in another. The model and its data file reach the
workers only with the sweep's tasks: the model's folder is moved away once the first case is done.
One worker is killed mid-sweep: every case gives one row, none is lost or doubled, and no case
process outlives its worker."""

from __future__ import annotations

import csv
import os
import shutil
import signal
import socket
import subprocess
import time
import uuid
from pathlib import Path

import pytest

from conftest import COMMAND, SOURCE
from test_sweep_stops import tagged_processes, wait_for

pytest.importorskip("distributed")

CASES = 16
# Steps of each case: about a second of the three valves in any build.
STEPS = 200_000
SUBNET = "10.231.{}"


def run(*command: str) -> None:
    subprocess.run(command, check=True, capture_output=True)


class Hosts:
    """Namespaces joined by a bridge in a namespace of its own (nothing changes outside them), or
    all on 127.0.0.1."""

    def __init__(self, names: list[str]) -> None:
        self.suffix = uuid.uuid4().hex[:8]
        self.names = names
        self.made: list[str] = []
        self.address = {name: "127.0.0.1" for name in names}
        self.isolated = self._make()

    def _namespace(self, name: str) -> str:
        return f"vx{self.suffix}{name}"

    def _make(self) -> bool:
        if os.geteuid() != 0 or shutil.which("ip") is None:
            return False
        subnet = SUBNET.format(int(self.suffix[:2], 16))
        switch = self._namespace("sw")
        try:
            run("ip", "netns", "add", switch)
            self.made.append(switch)
            run("ip", "-n", switch, "link", "add", "br0", "type", "bridge")
            run("ip", "-n", switch, "link", "set", "br0", "up")
            for number, name in enumerate(self.names, start=1):
                space = self._namespace(name)
                run("ip", "netns", "add", space)
                self.made.append(space)
                port = f"p{number}"
                run(
                    "ip",
                    "-n",
                    switch,
                    "link",
                    "add",
                    port,
                    "type",
                    "veth",
                    "peer",
                    "name",
                    "eth0",
                    "netns",
                    space,
                )
                run("ip", "-n", switch, "link", "set", port, "master", "br0", "up")
                run("ip", "-n", space, "addr", "add", f"{subnet}.{number}/24", "dev", "eth0")
                run("ip", "-n", space, "link", "set", "eth0", "up")
                run("ip", "-n", space, "link", "set", "lo", "up")
                self.address[name] = f"{subnet}.{number}"
            return True
        except (subprocess.CalledProcessError, OSError):
            self.remove()
            self.address = {name: "127.0.0.1" for name in self.names}
            return False

    def command(self, name: str, *words: str) -> list[str]:
        if not self.isolated:
            return list(words)
        return ["ip", "netns", "exec", self._namespace(name), *words]

    def remove(self) -> None:
        for space in reversed(self.made):
            subprocess.run(["ip", "netns", "del", space], capture_output=True, check=False)
        self.made = []


def free_port() -> int:
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def valve_model(folder: Path) -> Path:
    """The three valves fed from a time series in a data file beside the model."""
    folder.mkdir()
    (folder / "supply.csv").write_text("time,pressure\n0,1500\n1000000000,1500\n")
    model = folder / "valves.yaml"
    model.write_text((SOURCE / "python" / "tests" / "cluster_valves.yaml").read_text())
    return model


@pytest.fixture
def cluster(tmp_path):
    hosts = Hosts(["scheduler", "worker1", "worker2", "client"])
    tag = uuid.uuid4().hex
    env = dict(os.environ, VORNAX_TEST_TAG=tag, DASK_DISTRIBUTED__WORKER__DAEMON="False")
    port = 8786 if hosts.isolated else free_port()
    address = f"tcp://{hosts.address['scheduler']}:{port}"
    started: dict[str, subprocess.Popen] = {}
    logs = tmp_path / "logs"
    logs.mkdir()

    def start(name: str, *words: str) -> None:
        folder = tmp_path / name
        folder.mkdir()
        log = open(logs / f"{name}.log", "w")
        started[name] = subprocess.Popen(
            hosts.command(name, *words),
            env=dict(env, TMPDIR=str(folder)),
            stdout=log,
            stderr=subprocess.STDOUT,
            cwd=folder,
        )

    try:
        start(
            "scheduler",
            "dask",
            "scheduler",
            "--host",
            hosts.address["scheduler"],
            "--port",
            str(port),
            "--no-dashboard",
        )
        for name in ("worker1", "worker2"):
            start(
                name,
                "dask",
                "worker",
                address,
                "--nthreads",
                "2",
                "--no-nanny",
                "--no-dashboard",
                "--host",
                hosts.address[name],
                "--local-directory",
                str(tmp_path / name),
            )
        yield hosts, address, started, tag, env, logs
    finally:
        for process in started.values():
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in started.values():
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
        hosts.remove()


def case_processes_of(pid: int, tag: str) -> list[int]:
    """The case processes the process `pid` started."""
    found = []
    for other in tagged_processes(tag):
        try:
            parent = int(Path(f"/proc/{other}/stat").read_text().rsplit(")", 1)[1].split()[1])
            words = Path(f"/proc/{other}/cmdline").read_bytes().split(b"\0")
        except (OSError, IndexError, ValueError):
            continue
        if parent == pid and b"vornax._case" in words:
            found.append(other)
    return found


def start_sweep(cluster, tmp_path: Path, steps: int) -> tuple[subprocess.Popen, Path, Path]:
    hosts, address, _, _, env, _ = cluster
    model = valve_model(tmp_path / "model")
    cases = tmp_path / "cases.csv"
    cases.write_text("simulation.stop\n" + "".join(f"{steps + i}\n" for i in range(CASES)))
    output = tmp_path / "results.csv"
    client = tmp_path / "client"
    client.mkdir()
    sweep = subprocess.Popen(
        hosts.command(
            "client",
            str(COMMAND),
            "sweep",
            str(model),
            str(cases),
            "-o",
            str(output),
            "--scheduler",
            address,
        ),
        env=env,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
        cwd=client,
    )
    return sweep, model, output


def cpu_ticks(pid: int) -> int:
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def computing(pids: list[int]) -> list[int]:
    """Those of the processes that use the processor (a warm case process waiting for its next
    case uses none)."""
    before = {}
    for pid in pids:
        try:
            before[pid] = cpu_ticks(pid)
        except OSError:
            pass
    time.sleep(0.5)
    busy = []
    for pid, ticks in before.items():
        try:
            if cpu_ticks(pid) > ticks:
                busy.append(pid)
        except OSError:
            pass
    return busy


def test_a_sweep_survives_a_worker_killed_mid_sweep(cluster, tmp_path):
    _, _, started, tag, _, logs = cluster
    sweep, model, output = start_sweep(cluster, tmp_path, STEPS)

    def rows() -> int:
        return max(0, len(output.read_text().splitlines()) - 1) if output.exists() else 0

    worker = started["worker1"]
    wait_for(
        lambda: rows() >= 1 and len(case_processes_of(worker.pid, tag)) == 2,
        120,
        "a case done and two cases running on the first worker",
    )
    # From here on the workers can run cases only from what the sweep shipped.
    model.parent.rename(tmp_path / "moved")
    running = case_processes_of(worker.pid, tag)
    worker.kill()
    worker.wait()
    wait_for(
        lambda: not any(Path(f"/proc/{pid}").exists() for pid in running),
        5,
        "the killed worker's case processes to end",
    )
    stdout, stderr = sweep.communicate(timeout=300)
    assert sweep.returncode == 0, stderr + "".join(p.read_text() for p in logs.iterdir())
    with open(output, newline="") as f:
        table = list(csv.DictReader(f))
    assert sorted(int(row["simulation.stop"]) for row in table) == [STEPS + i for i in range(CASES)]
    assert all(row["error"] == "" for row in table), [r["error"] for r in table if r["error"]]
    # 10000 kg/h through the valves, hour by hour.
    assert all(float(row["delivered"]) == 10000.0 * int(row["simulation.stop"]) for row in table)
    for name in ("scheduler", "worker2"):
        started[name].send_signal(signal.SIGTERM)
        started[name].wait(timeout=30)
    wait_for(lambda: tagged_processes(tag) == [], 10, "every process of the cluster to end")


def test_a_client_that_goes_away_leaves_no_case_running(cluster, tmp_path):
    _, _, started, tag, _, _ = cluster
    sweep, _, _ = start_sweep(cluster, tmp_path, STEPS * 50)  # cases that run for minutes
    workers = [started["worker1"], started["worker2"]]

    def running() -> list[int]:
        return computing([pid for w in workers for pid in case_processes_of(w.pid, tag)])

    wait_for(lambda: len(running()) == 4, 120, "two cases running on each worker")
    sweep.kill()
    sweep.communicate()
    # The scheduler releases the client's tasks; each worker ends their case processes.
    wait_for(lambda: running() == [], 30, "the workers to end the cases of the client")
    assert all(w.poll() is None for w in workers)


@pytest.mark.parametrize("name", ["../escape.csv", "/etc/escape.csv", "data/../../escape.csv"])
def test_a_bundle_cannot_write_outside_its_folder(tmp_path, name):
    from vornax.cluster import unpack

    bundle = {"digest": "0" * 64, "model": "model.yaml", "files": {name: b"time,load\n"}}
    with pytest.raises(ValueError, match="outside its folder"):
        unpack(bundle, str(tmp_path))
    assert [p.name for p in tmp_path.rglob("*")] == [f"vornax-bundles-{os.getuid()}"]
