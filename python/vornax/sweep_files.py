"""The results file of a sweep, written as its cases finish, and read back to resume it.

The file is a CSV: a header, then one row per finished case. Each row goes to the file with one
write as soon as its case has finished, so a sweep that is stopped, killed or loses its machine
keeps every case it finished, and the file is a valid CSV at every moment. When the sweep ends,
also when it was stopped, the rows are put in the order of the cases (a new file moved over the
old one, so never half written). `--resume` (resume=True) reads the file back and skips the cases
already in it, recognised by the text of their overrides.
"""

from __future__ import annotations

import csv
import io
import math
import os
from typing import Any, Iterable

from vornax.overrides import override_text

_STATUS_TYPES = {"converged": bool, "non_converged_steps": int, "warnings": int}


def cell_text(value: Any) -> str:
    """The text of a value in the results file: overrides as they reach the kernel, numbers so
    that they read back exactly, nothing for a missing value."""
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return ""
    if isinstance(value, bool):
        return str(value)  # True and False, as pandas writes and reads them
    if isinstance(value, float):
        return repr(float(value))
    return override_text(value)


def _line(cells: Iterable[str]) -> str:
    buffer = io.StringIO()
    csv.writer(buffer, lineterminator="\n").writerow(list(cells))
    return buffer.getvalue()


def row_value(column: str, text: str, keys: set[str]) -> Any:
    """A cell of the results file as the sweep's table holds it."""
    if column in keys or column == "error":
        return text if text != "" or column == "error" else None
    kind = _STATUS_TYPES.get(column)
    if kind is bool:
        return text == "True"
    if kind is int:
        return int(text) if text else 0
    try:
        return float(text) if text else math.nan
    except ValueError:
        return text


class ResultsFile:
    """The results file of one sweep: `columns` in order, the first `keys` being the overrides
    that tell the cases apart."""

    def __init__(self, path: str, columns: list[str], keys: list[str], resume: bool) -> None:
        self.path = path
        self.columns = columns
        self.keys = keys
        # Rows already in the file (when resuming): their texts by column.
        self.kept: list[dict[str, str]] = self._read() if resume else []
        self._rows: dict[int, str] = {}
        self._file = os.open(
            path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_TRUNC * (not resume)
        )
        if os.fstat(self._file).st_size == 0:
            os.write(self._file, _line(columns).encode())
        elif not self._ends_with_newline():
            os.write(self._file, b"\n")

    def _ends_with_newline(self) -> bool:
        with open(self.path, "rb") as f:
            f.seek(-1, os.SEEK_END)
            return f.read(1) == b"\n"

    def _read(self) -> list[dict[str, str]]:
        if not os.path.exists(self.path) or os.path.getsize(self.path) == 0:
            return []
        with open(self.path, newline="") as f:
            lines = f.read().splitlines(keepends=True)
        # A last line without its end was being written when the sweep was killed: not a case.
        if lines and not lines[-1].endswith("\n"):
            lines.pop()
        reader = csv.reader(lines)
        header = next(reader, None)
        if header != self.columns:
            raise ValueError(
                f"the results file '{self.path}' has other columns than this sweep ({header} "
                f"instead of {self.columns}); resume only the sweep that wrote it, or give "
                "another results file"
            )
        return [dict(zip(header, row)) for row in reader if len(row) == len(header)]

    def match(self, cases: list[dict[str, Any]]) -> dict[int, dict[str, str]]:
        """The rows kept from before that are cases of this sweep, by case index (a row stands
        for one case only, so a case given twice runs again if the file holds it once)."""
        waiting: dict[tuple[str, ...], list[dict[str, str]]] = {}
        for row in self.kept:
            waiting.setdefault(tuple(row[key] for key in self.keys), []).append(row)
        matched: dict[int, dict[str, str]] = {}
        for index, case in enumerate(cases):
            rows = waiting.get(tuple(cell_text(case.get(key)) for key in self.keys))
            if rows:
                matched[index] = rows.pop(0)
                self._rows[index] = _line(matched[index][c] for c in self.columns)
        self.kept = [row for rows in waiting.values() for row in rows]
        return matched

    def add(self, index: int, row: dict[str, Any]) -> None:
        """Writes the row of case `index` at once, with a single write."""
        line = _line(cell_text(row.get(column)) for column in self.columns)
        self._rows[index] = line
        os.write(self._file, line.encode())

    def finish(self) -> None:
        """Puts the rows in case order, followed by rows kept from before that are no case of
        this sweep."""
        os.close(self._file)
        lines = [_line(self.columns)]
        lines += [self._rows[i] for i in sorted(self._rows)]
        lines += [_line(row[c] for c in self.columns) for row in self.kept]
        temporary = f"{self.path}.{os.getpid()}.tmp"
        with open(temporary, "w", newline="") as f:
            f.write("".join(lines))
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, self.path)
