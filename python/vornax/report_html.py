"""The HTML pieces of the reports: escaped text, tables that fit the page, figures as inline SVG,
and the page around them. Nothing here knows about runs or sweeps; vornax.reports and the other
report sections build on it.

A page is meant to be read 1400 px wide: a table wider than that is split into several, each
with the key columns (the period, the case) repeated, and columns that belong together (the
min, max and mean of one value) kept in one piece. Long texts (errors) wrap in their cells.
"""

from __future__ import annotations

import html
import io
from dataclasses import dataclass
from typing import Any, Sequence

PAGE_WIDTH_PX = 1400
# What a table may take of the page: the page less the body's margins, with room to spare.
TABLE_WIDTH_PX = PAGE_WIDTH_PX - 140
# Estimates for the tables' font (0.85 of the page's 16 px sans-serif): a character's width at
# most, and what padding and border add to a column.
_CHARACTER_PX = 8.0
_CELL_PX = 18.0
# Cells of wrapped columns are at most this many characters wide.
WRAP_CHARACTERS = 48

STYLE = """
body { font-family: sans-serif; margin: 2em; color: #222; }
h2 { margin-top: 1.5em; }
table { border-collapse: collapse; margin: 0.5em 0 1.5em; font-size: 0.85em; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: right; }
th { background: #f4f4f4; }
th:first-child, td:first-child { text-align: left; white-space: nowrap; }
td.text { text-align: left; }
td.wrap { text-align: left; max-width: 30em; white-space: normal; overflow-wrap: anywhere; }
figure { display: inline-block; margin: 0.5em; max-width: 100%; }
figure svg { max-width: 100%; height: auto; }
figcaption { font-size: 0.9em; }
.log { font-family: monospace; font-size: 0.85em; white-space: pre-wrap; overflow-wrap: anywhere; }
.failed { color: #a00; }
.note { color: #555; }
"""


def escape(value: Any) -> str:
    return html.escape(str(value), quote=True)


def number(value: Any) -> str:
    """A cell's text: floats to 6 significant digits, NaN as an empty cell."""
    if isinstance(value, float):
        return "" if value != value else f"{value:.6g}"
    return "" if value is None else str(value)


@dataclass
class Column:
    """A column of a table: its header, and for a wrapped column the class that wraps it."""

    header: str
    wrap: bool = False
    group: str = ""  # a header over the columns of one group ("turbine.power [kJ/h]")


def _width(texts: Sequence[str], wrap: bool) -> float:
    longest = max((len(t) for t in texts), default=0)
    if wrap:
        longest = min(longest, WRAP_CHARACTERS)
    return longest * _CHARACTER_PX + _CELL_PX


def _column_width(column: Column, cells: list[str]) -> float:
    # Headers wrap at blanks, so their longest word counts.
    header_words = column.header.split() or [""]
    return max(_width(header_words, False), _width(cells, column.wrap))


def _chunks(widths: list[float], groups: list[list[int]], budget: float) -> list[list[int]]:
    """Groups of columns packed in order into pieces of at most `budget` (a group wider than it
    gets a piece of its own)."""
    pieces: list[list[int]] = []
    current: list[int] = []
    used = 0.0
    for group in groups:
        width = sum(widths[i] for i in group)
        if current and used + width > budget:
            pieces.append(current)
            current, used = [], 0.0
        current += group
        used += width
    if current:
        pieces.append(current)
    return pieces


def _row_html(cells: list[str], columns: list[Column], indices: list[int], cls: str) -> str:
    attribute = f' class="{cls}"' if cls else ""
    parts = []
    for i in indices:
        kind = "wrap" if columns[i].wrap else ""
        parts.append(
            f'<td class="{kind}">{escape(cells[i])}</td>'
            if kind
            else f"<td>{escape(cells[i])}</td>"
        )
    return f"<tr{attribute}>{''.join(parts)}</tr>"


def _head_html(columns: list[Column], indices: list[int]) -> str:
    plain = "".join(f"<th>{escape(columns[i].header)}</th>" for i in indices)
    if not any(columns[i].group for i in indices):
        return f"<tr>{plain}</tr>"
    top = []
    at = 0
    while at < len(indices):
        group = columns[indices[at]].group
        span = 1
        while at + span < len(indices) and group and columns[indices[at + span]].group == group:
            span += 1
        top.append(
            f'<th colspan="{span}">{escape(group)}</th>'
            if span > 1
            else f"<th>{escape(group)}</th>"
        )
        at += span
    return f"<tr>{''.join(top)}</tr><tr>{plain}</tr>"


def table(
    columns: Sequence[Column | str],
    rows: Sequence[Sequence[Any]],
    keys: int = 1,
    groups: list[list[int]] | None = None,
    row_classes: Sequence[str] | None = None,
    budget: float = TABLE_WIDTH_PX,
) -> str:
    """One table, or several of at most `budget` px each when it is wider: the first `keys`
    columns are repeated in each, and `groups` (lists of column indices after the keys, in order;
    each column on its own by default) are never split."""
    columns = [c if isinstance(c, Column) else Column(str(c)) for c in columns]
    cells = [[number(v) for v in row] for row in rows]
    widths = [_column_width(c, [r[i] for r in cells]) for i, c in enumerate(columns)]
    keys = min(keys, len(columns))
    groups = groups or [[i] for i in range(keys, len(columns))]
    key_indices = list(range(keys))
    pieces = _chunks(widths, groups, budget - sum(widths[:keys])) or [[]]
    classes = list(row_classes) if row_classes else [""] * len(cells)
    tables = []
    for piece in pieces:
        indices = key_indices + piece
        body = "".join(_row_html(r, columns, indices, c) for r, c in zip(cells, classes))
        tables.append(
            f"<table><thead>{_head_html(columns, indices)}</thead><tbody>{body}</tbody></table>"
        )
    return "".join(tables)


def svg(figure: Any) -> str:
    """A matplotlib figure as inline SVG (its raster parts, a carpet, embedded as data)."""
    from matplotlib import rc_context

    buffer = io.StringIO()
    # Text stays text (not outlines): smaller, searchable and read by screen readers.
    with rc_context({"svg.fonttype": "none"}):
        figure.savefig(buffer, format="svg")
    text = buffer.getvalue()
    return text[text.index("<svg") :]


def figure_html(name: str, caption: str, figure: Any) -> str:
    return (
        f'<figure class="plot" data-name="{escape(name)}">'
        f"<figcaption>{escape(caption)}</figcaption>{svg(figure)}</figure>"
    )


def page(title: str, sections: Sequence[str]) -> str:
    return (
        '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">'
        f'<meta name="viewport" content="width={PAGE_WIDTH_PX}">'
        f"<title>{escape(title)}</title><style>{STYLE}</style></head><body>"
        f"<h1>{escape(title)}</h1>{''.join(sections)}</body></html>\n"
    )
