"""Weather files: `vornax.weather(path)` reads an EPW file into a DataFrame.

The kernel's reader does the work, as it does for a model's `weather:` section: missing values
are filled by linear interpolation (each filled field gives a warning with its count), and the
moist-air state of every record is completed by the kernel's psychrometrics from its dry bulb,
dew point and station pressure. The index is the time [h] at the end of each record's interval,
from the start of the file's first hour; the columns are those a model reads as `weather.NAME`.
"""

from __future__ import annotations

import os
import warnings
from typing import TYPE_CHECKING

from vornax import _core

if TYPE_CHECKING:
    import pandas


def weather(path: str | os.PathLike[str]) -> pandas.DataFrame:
    """The records of an EPW file as a DataFrame indexed by time [h].

    Columns: month, day, hour (1 to 24, the hour ending at the record), then dry_bulb [°C],
    dew_point [°C], relative_humidity [%], pressure [kPa], wet_bulb [°C], humidity_ratio [kg/kg
    dry air], enthalpy [kJ/kg dry air], pressure_atm [atm], wind_speed [m/s], global_horizontal,
    direct_normal, diffuse_horizontal [Wh/m² over the interval] and sky_cover [tenths].
    `frame.attrs` holds "units", "location", "design_days" (the design days the file's header
    gives, by name: cooling_0.4, heating_99.6, ...) and "warnings". Raises ValueError naming the
    file and line of a malformed record.
    """
    import pandas

    core = _core.read_weather(os.fspath(path))
    for text in core["warnings"]:
        warnings.warn(text, UserWarning, stacklevel=2)
    per_hour = core["records_per_hour"]
    count = len(core["month"])
    index = pandas.Index([(i + 1) / per_hour for i in range(count)], name="time")
    frame = pandas.DataFrame(
        {"month": core["month"], "day": core["day"], "hour": core["hour"], **core["columns"]},
        index=index,
    )
    frame.attrs["units"] = dict(core["units"])
    frame.attrs["location"] = dict(core["location"])
    frame.attrs["design_days"] = {k: dict(v) for k, v in core["design_days"].items()}
    frame.attrs["warnings"] = list(core["warnings"])
    frame.attrs["path"] = os.fspath(path)
    return frame
