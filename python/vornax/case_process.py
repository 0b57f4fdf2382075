"""The processes that run the cases of a sweep, seen from the sweep: a fresh process per case
(`run_case_in_process`) or a warm one that runs case after case (`CaseProcess`).

Each case process leads a process group of its own, so that stopping a case ends all of it
(`os.killpg`) and a Ctrl-C at the terminal reaches the sweep alone, which then ends its cases
itself. A case is given a time limit: the one asked for, else the default its process states once
the model is loaded (vornax._case.default_limit); until then it has `LOAD_SECONDS`.
"""

from __future__ import annotations

import json
import os
import select
import signal
import subprocess
import sys
import tempfile
import time
from typing import Any, Callable

from vornax._case import LIMIT_MARKER, RESULT_MARKER, answer

# Time a case process has to start and load its model before it states the case's time limit.
LOAD_SECONDS = 120.0
# How often a waiting sweep looks whether it was asked to stop.
POLL_SECONDS = 0.1
# The last characters of a crashed case process's standard error kept for its row's error.
STDERR_TAIL = 4000


class Stopped(Exception):
    """The sweep was asked to stop while a case ran; the case's process has been ended."""


def _package_parent() -> str:
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def case_environment() -> dict[str, str]:
    """The environment of a case process: this one, with the vornax package importable."""
    env = dict(os.environ)
    parent = _package_parent()
    paths = [parent] + [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p and p != parent]
    env["PYTHONPATH"] = os.pathsep.join(paths)
    return env


def failed(error: str, wall_seconds: float = 0.0) -> dict[str, Any]:
    """The answer of a case that gave none of its own."""
    return answer({}, False, 0, 0, wall_seconds, error)


def timed_out(limit: float) -> dict[str, Any]:
    return failed(
        f"the case took longer than its limit of {limit:g} s and was stopped (give a longer "
        "one with --timeout SECONDS)",
        limit,
    )


def _reason_of_exit(returncode: int, stderr: str) -> str:
    if returncode < 0:
        how = f"was ended by signal {-returncode}"
    else:
        how = f"exited with status {returncode}"
    lines = [line for line in stderr.splitlines() if line.strip()]
    return f"the case's process {how}" + (f": {lines[-1].strip()}" if lines else "")


def _start(arguments: list[str], stderr: Any) -> subprocess.Popen:
    return subprocess.Popen(
        [sys.executable, "-m", "vornax._case", *arguments],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=stderr,
        env=case_environment(),
        start_new_session=True,
    )


def _end_group(process: subprocess.Popen) -> None:
    """Ends the process's group. The process is not yet reaped, so its id is still its own."""
    if process.returncode is None:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
    process.wait()


class CaseProcess:
    """A case process: warm (`python -m vornax._case --serve`, many cases one after another) or
    fresh (one case, then it ends). A process whose case failed by a crash or a time limit is
    ended; `alive` then says to start another."""

    def __init__(self, warm: bool = True) -> None:
        self.warm = warm
        self._stderr = tempfile.TemporaryFile()
        self.process = _start(["--serve"] if warm else [], self._stderr)
        self._pending = b""

    @property
    def alive(self) -> bool:
        return self.process.returncode is None and self.process.poll() is None

    def end(self) -> None:
        _end_group(self.process)
        for stream in (self.process.stdin, self.process.stdout, self._stderr):
            if stream:
                stream.close()

    def _stderr_text(self) -> str:
        self._stderr.seek(0, os.SEEK_END)
        size = self._stderr.tell()
        self._stderr.seek(max(0, size - STDERR_TAIL))
        return self._stderr.read().decode(errors="replace")

    def _send(self, case: dict) -> bool:
        self._stderr.seek(0)
        self._stderr.truncate()
        try:
            assert self.process.stdin is not None
            self.process.stdin.write((json.dumps(case) + "\n").encode())
            self.process.stdin.flush()
            if not self.warm:
                self.process.stdin.close()
            return True
        except (BrokenPipeError, OSError):
            return False

    def _line(self, wait: float) -> bytes | None:
        """The next whole line of output; None when none came within `wait` seconds; b"" at the
        end of the output."""
        while b"\n" not in self._pending:
            assert self.process.stdout is not None
            ready, _, _ = select.select([self.process.stdout], [], [], max(0.0, wait))
            if not ready:
                return None
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                rest, self._pending = self._pending, b""
                return rest + b"\n" if rest else b""
            self._pending += chunk
            wait = 0.0
        line, _, self._pending = self._pending.partition(b"\n")
        return line + b"\n"

    def _lost(self, started: float) -> dict[str, Any]:
        _end_group(self.process)
        return failed(
            _reason_of_exit(self.process.returncode, self._stderr_text()),
            time.monotonic() - started,
        )

    def run(
        self,
        case: dict,
        timeout: float | None = None,
        should_stop: Callable[[], bool] | None = None,
    ) -> dict[str, Any]:
        """Runs one case and returns its answer; raises Stopped when `should_stop` turns true."""
        started = time.monotonic()
        limit = timeout
        deadline = started + (timeout if timeout is not None else LOAD_SECONDS)
        if not self._send(case):
            return self._lost(started)
        while True:
            now = time.monotonic()
            if should_stop is not None and should_stop():
                _end_group(self.process)
                raise Stopped()
            if now >= deadline:
                _end_group(self.process)
                return timed_out(limit if limit is not None else now - started)
            line = self._line(min(POLL_SECONDS, deadline - now))
            if line is None:
                continue
            if not line:
                return self._lost(started)
            text = line.decode(errors="replace").rstrip("\n")
            if text.startswith(LIMIT_MARKER) and timeout is None:
                limit = float(text[len(LIMIT_MARKER) :])
                deadline = time.monotonic() + limit
            elif text.startswith(RESULT_MARKER):
                try:
                    return json.loads(text[len(RESULT_MARKER) :])
                except ValueError as e:
                    _end_group(self.process)
                    return failed(f"the case's answer could not be read: {e}")


def run_case_in_process(
    case: dict[str, Any],
    timeout: float | None = None,
    should_stop: Callable[[], bool] | None = None,
) -> dict[str, Any]:
    """Runs one case in a new Python process and returns its answer.

    `case` holds the model path, the library ("" for the default) and the overrides as text.
    """
    try:
        process = CaseProcess(warm=False)
    except OSError as e:
        return failed(f"the case's process could not be started: {e}")
    try:
        return process.run(case, timeout, should_stop)
    finally:
        process.end()
