"""Water and steam (IAPWS-IF97) and moist-air (ASHRAE) properties over scalars or numpy arrays.

The same services the components call, in the components' units:

    vornax.steam(p=1000, h=2800)             # p in kPa, h in kJ/kg
    vornax.steam(T=[100, 200], x=1)          # arrays broadcast against each other
    vornax.air(tdb=30, rh=50)                # °C, percent; p in atmospheres, 1 by default

Each returns a `Properties` (a dict whose keys are also attributes) of every property: floats for
scalar arguments, numpy arrays of the broadcast shape otherwise. A state outside the range of the
service raises ValueError naming it and the valid range; with errors="nan" its properties are NaN
instead.
"""

from __future__ import annotations

from typing import Any

import numpy

from vornax import _core

# The pairs each service accepts: argument names in the order the kernel takes them, and the flag
# or mode that names the pair.
_STEAM_PAIRS = {
    ("T", "p"): 12,
    ("T", "x"): 15,
    ("p", "h"): 23,
    ("p", "s"): 24,
    ("p", "x"): 25,
    ("h", "x"): 35,
}
_STEAM_UNITS = {"T": "°C", "p": "kPa", "h": "kJ/kg", "s": "kJ/(kg·K)", "x": "", "v": "m³/kg"}
_AIR_PAIRS = {("tdb", "twb"): 1, ("tdb", "rh"): 2, ("tdb", "w"): 4, ("w", "h"): 7}
_AIR_UNITS = {"tdb": "°C", "twb": "°C", "rh": "%", "w": "kg/kg dry air", "h": "kJ/kg dry air"}
_PERCENT = 100.0


class Properties(dict):
    """Properties by name; `props.T` is `props["T"]`."""

    def __getattr__(self, name: str) -> Any:
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None


def _pair(given: dict[str, Any], pairs: dict[tuple[str, ...], int], example: str) -> tuple:
    names = tuple(name for name, value in given.items() if value is not None)
    for pair, code in pairs.items():
        if set(pair) == set(names):
            return pair, code
    accepted = ", ".join("(" + ", ".join(pair) + ")" for pair in pairs)
    raise TypeError(f"give exactly one of the pairs {accepted}, for example {example}")


def _broadcast(*values: Any) -> tuple[tuple[int, ...], list[numpy.ndarray]]:
    arrays = numpy.broadcast_arrays(*[numpy.asarray(v, dtype=float) for v in values])
    shape = arrays[0].shape
    return shape, [numpy.ascontiguousarray(a).reshape(-1) for a in arrays]


def _shaped(columns: dict[str, numpy.ndarray], shape: tuple[int, ...]) -> Properties:
    if shape == ():
        return Properties({name: float(column[0]) for name, column in columns.items()})
    return Properties({name: column.reshape(shape) for name, column in columns.items()})


def _describe(names: tuple[str, ...], flats: list[numpy.ndarray], index: int, units: dict) -> str:
    return " and ".join(f"{n} = {f[index]:g} {units[n]}".rstrip() for n, f in zip(names, flats))


def _refuse(status: numpy.ndarray, errors: str, text) -> None:
    if errors not in ("raise", "nan"):
        raise ValueError(f"errors must be 'raise' or 'nan', not {errors!r}")
    bad = numpy.flatnonzero(status)
    if errors == "raise" and bad.size:
        where = (
            f" (element {bad[0]} of {status.size}, {bad.size} refused)" if status.size > 1 else ""
        )
        raise ValueError(text(int(bad[0])) + where)


def steam(
    *,
    T: Any = None,
    p: Any = None,
    h: Any = None,
    s: Any = None,
    x: Any = None,
    errors: str = "raise",
) -> Properties:
    """Water and steam properties after IAPWS-IF97 from one pair of arguments.

    Arguments (scalars or arrays, broadcast): T temperature [°C], p pressure [kPa], h specific
    enthalpy [kJ/kg], s specific entropy [kJ/(kg·K)], x vapour quality [0..1]. Pairs: (T, p),
    (T, x), (p, h), (p, s), (p, x), (h, x). Returns T, p, h, s, x, v (specific volume,
    m³/kg) and phase ("compressed liquid", "wet steam", "superheated", "supercritical"; "" for
    a refused state); x is the extended quality outside the two-phase region (see
    docs/steam-properties.md).
    """
    pair, flag = _pair(
        {"T": T, "p": p, "h": h, "s": s, "x": x}, _STEAM_PAIRS, "steam(p=1000, h=2800)"
    )
    given = {"T": T, "p": p, "h": h, "s": s, "x": x}
    shape, flats = _broadcast(*(given[name] for name in pair))
    *columns, phase, status = _core.steam_states(flag, flats[0], flats[1])

    def text(i: int) -> str:
        state = _describe(pair, flats, i, _STEAM_UNITS)
        valid = _core.steam_range(flag)
        return f"no water or steam state for {state}: valid: {valid} (1 MPa = 1000 kPa)"

    _refuse(status, errors, text)
    result = _shaped(dict(zip(("T", "p", "h", "s", "x", "v"), columns)), shape)
    result["phase"] = _phase_names(phase, shape)
    return result


def _phase_names(phase: numpy.ndarray, shape: tuple[int, ...]) -> Any:
    names = numpy.array(_core.steam_phase_names() + [""], dtype=object)  # -1: no state
    named = names[phase]
    return str(named[0]) if shape == () else named.reshape(shape)


def air(
    *,
    tdb: Any = None,
    twb: Any = None,
    rh: Any = None,
    w: Any = None,
    h: Any = None,
    p: Any = 1.0,
    errors: str = "raise",
) -> Properties:
    """Moist-air properties after ASHRAE Fundamentals from the pressure and one pair.

    Arguments (scalars or arrays, broadcast): tdb dry bulb [°C], twb wet bulb [°C], rh relative
    humidity [percent], w humidity ratio [kg/kg dry air], h enthalpy [kJ/kg dry air, dry air and
    liquid water at 0 °C], p pressure [atm] (1 atm = 101.325 kPa; default 1). Pairs: (tdb, twb),
    (tdb, rh), (tdb, w), (w, h). Returns tdb, twb, rh [%], tdp (dew point, °C), w, h, v (volume
    of moist air per kg of dry air, m³/kg) and p [atm].
    """
    pair, mode = _pair(
        {"tdb": tdb, "twb": twb, "rh": rh, "w": w, "h": h}, _AIR_PAIRS, "air(tdb=30, rh=50)"
    )
    given = {"tdb": tdb, "twb": twb, "rh": rh, "w": w, "h": h}
    shape, (pressure, a, b) = _broadcast(p, given[pair[0]], given[pair[1]])
    fraction = b / _PERCENT if pair[1] == "rh" else b
    *columns, status = _core.air_states(mode, pressure, a, fraction)

    def text(i: int) -> str:
        state = _describe(pair, [a, b], i, _AIR_UNITS)
        return (
            f"no moist-air state at {pressure[i]:g} atm for {state}: valid: {_core.air_range(mode)}"
        )

    _refuse(status, errors, text)
    names = ("tdb", "twb", "rh", "tdp", "w", "h", "v")
    result = dict(zip(names, columns))
    # A given relative humidity comes back as given, not through the fraction and back.
    result["rh"] = (
        numpy.where(status == 0, b, numpy.nan) if pair[1] == "rh" else result["rh"] * _PERCENT
    )
    result["p"] = numpy.where(status == 0, pressure, numpy.nan)
    return _shaped(result, shape)
