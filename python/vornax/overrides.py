"""Overrides of a model's parameters, constant inputs and simulation keys, as `vornax run --set`."""

from __future__ import annotations

import math
from typing import Any

from vornax import _core


def override_text(value: Any) -> str:
    """The text of an override value: numbers written so that they read back exactly."""
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, float):
        if not math.isfinite(value):
            raise ValueError(f"an override must be a finite number, not {value}")
        return repr(value)
    return str(value)


def apply_overrides(path: str, library: str, overrides: dict[str, str]) -> Any:
    """The model at `path` loaded with the overrides applied in order, each checked by the
    kernel's override function as `vornax run --set` checks it (ModelError when refused)."""
    model = _core.Model.load(path, library)
    for key, value in overrides.items():
        model.apply_override(key, value)
    return model
