"""What a recorded value is, for the people who read plots and tables: the unit behind a unit
code, the quantity it measures, and whether it is a rate whose time integral means something.

    unit_label("TE1")      # "°C"
    quantity_of("PW1")     # "power"
    axis_label("PW1")      # "power [kJ/h]"
    integral_of("MW")      # ("MWh", 1.0): MW over hours gives MWh
    integral_of("TE1")     # None: a temperature has no meaningful time integral

Unit codes follow docs/units.md; other labels (those given to recorded expressions, such as "MW"
or "t/h") are read as the unit they name.
"""

from __future__ import annotations

# Unit code -> (quantity, unit).
UNIT_CODES = {
    "TE1": ("temperature", "°C"),
    "DT1": ("temperature difference", "K"),
    "TD1": ("temperature difference", "K"),
    "MF1": ("mass flow", "kg/h"),
    "PR2": ("pressure", "kPa"),
    "PE2": ("pressure", "kPa or atm"),
    "SE1": ("specific enthalpy", "kJ/kg"),
    "PW1": ("power", "kJ/h"),
    "CF1": ("control signal", "0 to 1"),
    "DM1": ("dimensionless", "–"),
    "PC1": ("relative humidity", "%"),
    "PR4": ("air pressure", "atm"),
    "HT1": ("loss coefficient", "kJ/(h·K)"),
    "-": ("", "–"),
}

# What the kernel's unit codes stand for, for axis labels; kept for callers of plotting.
UNIT_LABELS = {code: unit for code, (_, unit) in UNIT_CODES.items()}

# Unit -> quantity, for the labels recorded expressions carry.
_QUANTITY_OF_UNIT = {
    **{u: "temperature" for u in ("°C", "°F")},
    **{u: "pressure" for u in ("kPa", "Pa", "bar", "MPa", "psi", "atm")},
    **{u: "mass flow" for u in ("kg/h", "kg/s", "t/h")},
    **{u: "power" for u in ("kJ/h", "W", "kW", "MW", "MJ/h", "GJ/h")},
    **{u: "energy" for u in ("kJ", "MJ", "GJ", "Wh", "kWh", "MWh", "GWh")},
    **{u: "mass" for u in ("kg", "t")},
    **{u: "specific enthalpy" for u in ("kJ/kg", "J/kg", "MJ/kg")},
    "K": "temperature difference",
    "kJ/(h·K)": "loss coefficient",
}

# A rate's unit -> (the unit of its integral over hours, the factor from unit·h to it).
_INTEGRALS = {
    "kJ/h": ("kJ", 1.0),
    "MJ/h": ("MJ", 1.0),
    "GJ/h": ("GJ", 1.0),
    "W": ("Wh", 1.0),
    "kW": ("kWh", 1.0),
    "MW": ("MWh", 1.0),
    "kg/h": ("kg", 1.0),
    "t/h": ("t", 1.0),
    "kg/s": ("kg", 3600.0),
}


def unit_label(unit: str) -> str:
    """The unit a person reads for a unit code or label."""
    return UNIT_LABELS.get(unit, unit)


def quantity_of(unit: str) -> str:
    """The quantity a unit code or unit measures ("" when it is not one vornax knows)."""
    if unit in UNIT_CODES:
        return UNIT_CODES[unit][0]
    return _QUANTITY_OF_UNIT.get(unit, "")


def axis_label(unit: str, name: str | None = None) -> str:
    """ "power [kJ/h]", or "turbine.power [kJ/h]" with a name; the quantity alone for a free
    label that is not a unit."""
    shown = unit_label(unit)
    what = name or quantity_of(unit)
    if not shown or shown == "–":
        return what or "value"
    return f"{what} [{shown}]" if what else f"[{shown}]"


def integral_of(unit: str) -> tuple[str, float] | None:
    """For a rate, the unit of its time integral and the factor from unit·h to it; else None."""
    return _INTEGRALS.get(unit_label(unit))
