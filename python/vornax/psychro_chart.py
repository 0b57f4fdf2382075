"""Psychrometric charts: hourly moist-air states over the saturation, relative-humidity and
enthalpy lines, all from the kernel's psychrometrics (`vornax.air`).

    vornax.psychrometric_chart(vornax.weather("site.epw"))     # the weather of a year
    result.psychrometric_chart("coil.air_outlet", "weather")    # air streams of a run

A state is a dry bulb [°C] and a humidity ratio [kg/kg dry air]; the chart shows the humidity
ratio in g/kg. The lines are drawn at one pressure: the mean of the weather's, or 1 atm.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Any, Iterable

import numpy

if TYPE_CHECKING:
    import pandas

KPA_PER_ATM = 101.325
RH_LINES = (10, 20, 30, 40, 50, 60, 70, 80, 90, 100)


def _lines(ax: Any, tdb_range: tuple[float, float], w_top: float, p_atm: float) -> None:
    from vornax.properties import air

    t = numpy.linspace(tdb_range[0], tdb_range[1], 121)
    for rh in RH_LINES:
        w = air(tdb=t, rh=numpy.full_like(t, float(rh)), p=p_atm).w * 1000.0
        style = {"color": "0.2", "lw": 1.2} if rh == 100 else {"color": "0.6", "lw": 0.6}
        ax.plot(t, w, **style)
        visible = numpy.nonzero(w <= w_top)[0]
        if rh < 100 and len(visible):
            i = visible[-1]
            ax.annotate(f"{rh} %", (t[i], w[i]), fontsize="x-small", color="0.4")
    # Enthalpy lines every 10 kJ/kg, up to where they meet saturation.
    h_low = air(tdb=numpy.array([tdb_range[0]]), w=numpy.array([0.0]), p=p_atm).h[0]
    h_high = air(tdb=numpy.array([tdb_range[1]]), rh=numpy.array([100.0]), p=p_atm).h[0]
    for h in numpy.arange(numpy.ceil(h_low / 10.0) * 10.0, h_high, 10.0):
        w = numpy.linspace(0.0, w_top / 1000.0, 40)
        state = air(w=w, h=numpy.full_like(w, h), p=p_atm, errors="nan")
        keep = (state.rh < 100.0 - 1e-9) & (state.tdb >= tdb_range[0]) & (state.tdb <= tdb_range[1])
        if keep.any():
            ax.plot(state.tdb[keep], w[keep] * 1000.0, color="tab:blue", lw=0.4, alpha=0.5)
            ax.annotate(f"{h:.0f}", (state.tdb[keep][-1], w[keep][-1] * 1000.0),
                        fontsize="xx-small", color="tab:blue")


def chart(
    states: Iterable[tuple[str, Any, Any]],
    *,
    pressure_atm: float = 1.0,
    ax: Any = None,
    title: str | None = None,
) -> Any:
    """The chart of (label, dry bulbs [°C], humidity ratios [kg/kg]) series; returns the Figure."""
    states = [(label, numpy.asarray(t, float), numpy.asarray(w, float)) for label, t, w in states]
    if ax is None:
        from matplotlib.figure import Figure

        figure = Figure(figsize=(7.5, 5.0), layout="constrained")
        ax = figure.subplots()
    else:
        figure = ax.figure
    t_all = numpy.concatenate([t for _, t, _ in states]) if states else numpy.array([0.0, 40.0])
    w_all = numpy.concatenate([w for _, _, w in states]) if states else numpy.array([0.0, 0.02])
    low = min(-10.0, float(numpy.floor(numpy.nanmin(t_all) / 5.0) * 5.0))
    high = max(40.0, float(numpy.ceil(numpy.nanmax(t_all) / 5.0) * 5.0))
    w_top = max(20.0, float(numpy.ceil(numpy.nanmax(w_all) * 1000.0 / 5.0) * 5.0))
    _lines(ax, (low, high), w_top, pressure_atm)
    for label, t, w in states:
        ax.scatter(t, w * 1000.0, s=3, alpha=0.35, label=label, rasterized=len(t) > 2000)
    ax.set_xlim(low, high)
    ax.set_ylim(0.0, w_top)
    ax.set_xlabel("dry bulb [°C]")
    ax.set_ylabel("humidity ratio [g/kg dry air]")
    ax.set_title(title or f"psychrometric chart at {pressure_atm * KPA_PER_ATM:.2f} kPa",
                 fontsize="medium")
    ax.grid(True, alpha=0.2)
    if states:
        ax.legend(loc="upper left", fontsize="small", markerscale=4)
    return figure


def psychrometric_chart(weather: pandas.DataFrame, *, ax: Any = None, title: str | None = None) -> Any:
    """The hourly states of a weather frame (`vornax.weather`) on a psychrometric chart."""
    pressure = float(weather["pressure"].mean()) / KPA_PER_ATM if "pressure" in weather else 1.0
    place = weather.attrs.get("location", {}).get("city", "")
    return chart(
        [(place or "weather", weather["dry_bulb"], weather["humidity_ratio"])],
        pressure_atm=pressure,
        ax=ax,
        title=title,
    )


def _stream_columns(frame: pandas.DataFrame, stream: Any) -> tuple[str, str, str]:
    """(label, dry-bulb column, humidity-ratio column) of a stream given by the caller."""
    if isinstance(stream, tuple) and len(stream) == 2:
        return (f"{stream[0]}, {stream[1]}", stream[0], stream[1])
    if stream == "weather":
        return ("weather", "weather.dry_bulb", "weather.humidity_ratio")
    pairs = [(f"{stream}_temperature", f"{stream}_humidity_ratio"),
             (f"{stream}.dry_bulb", f"{stream}.humidity_ratio")]
    for t, w in pairs:
        if t in frame.columns and w in frame.columns:
            return (stream, t, w)
    raise KeyError(
        f"no recorded air stream '{stream}': record {pairs[0][0]} and {pairs[0][1]}, or give "
        "the two columns as a (dry bulb, humidity ratio) pair"
    )


def result_chart(result: Any, *streams: Any, ax: Any = None, title: str | None = None) -> Any:
    """The chart of air streams of a run: a unit output prefix ("coil.air_outlet", whose
    _temperature and _humidity_ratio are recorded), "weather", or (dry bulb, humidity ratio)
    column pairs; without streams, the recorded weather."""
    frame = result.frame if hasattr(result, "frame") else result
    chosen = [_stream_columns(frame, s) for s in (streams or ("weather",))]
    missing = [c for _, t, w in chosen for c in (t, w) if c not in frame.columns]
    if missing:
        raise KeyError(f"not recorded: {', '.join(missing)}")
    pressure = 1.0
    if "weather.pressure" in frame.columns:
        pressure = float(frame["weather.pressure"].mean()) / KPA_PER_ATM
    return chart([(label, frame[t], frame[w]) for label, t, w in chosen],
                 pressure_atm=pressure, ax=ax, title=title)


def has_weather(frame: pandas.DataFrame) -> bool:
    return "weather.dry_bulb" in frame.columns and "weather.humidity_ratio" in frame.columns


def report_section(frame: pandas.DataFrame, svg_of: Any) -> str:
    """The report's psychrometric chart of the recorded weather, or "" when it is not recorded."""
    if not has_weather(frame):
        return ""
    figure = result_chart(frame, "weather")
    return ('<h2>Psychrometric chart</h2><figure class="plot" data-name="psychrometric_chart">'
            "<figcaption>the recorded weather's hourly states</figcaption>"
            f"{svg_of(figure)}</figure>")
