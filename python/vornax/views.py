"""Views of a plant and its run: the streams, the exergy account, the plant diagram, the T-s and
h-s diagrams of the water/steam cycle and the energy Sankey.

    result = vornax.load("examples/rankine/rankine.yaml").run()
    result.streams                  # every stream's values by time: (stream, quantity) columns
    result.exergy                   # per step: fuel, products, losses, destroyed.UNIT, efficiency
    result.diagram(at=12)           # the plant diagram as SVG text, streams labelled at 12 h
    result.ts_diagram(at=12)        # a matplotlib Figure; hs_diagram likewise
    result.sankey()                 # the run's energy flows as a Sankey diagram

The stream values come from the kernel (the components declare which of their variables form a
stream); energies and exergies are relative to the model's dead state (`simulation: dead_state`,
15 °C and 101.325 kPa when it gives none). The saturation dome and the isobars come from the same
IAPWS-IF97 service the components call. Units are the kernel's: °C, kPa, kJ/kg, kJ/(kg·K), kg/h,
kJ/h; the plots show MW, t/h and MPa.
"""

from __future__ import annotations

import os
from typing import TYPE_CHECKING, Any

import numpy

if TYPE_CHECKING:
    import pandas
    from matplotlib.figure import Figure

ENERGY, EXERGY = 4, 5  # columns of a stream's values after its four slots
_KJH_PER_MW = 3.6e6
_WATER = "water/steam"


def stream_frame(result: Any) -> pandas.DataFrame:
    """Every stream's slot values, energy and exergy rates [kJ/h] by time.

    Columns are (stream, quantity): stream "unit.name", quantity the slot's role ("temperature",
    "pressure", "enthalpy", "flow", ...), then "energy" and "exergy".
    """
    import pandas

    core = result._core["streams"]
    values = numpy.asarray(core["values"], dtype=float)
    columns, data = [], []
    for i, stream in enumerate(core["streams"]):
        for k, (role, source, _name, _unit) in enumerate(stream["slots"]):
            if source:
                columns.append((stream["label"], role))
                data.append(values[:, i, k])
        columns += [(stream["label"], "energy"), (stream["label"], "exergy")]
        data += [values[:, i, ENERGY], values[:, i, EXERGY]]
    index = pandas.Index(core["times"], name="time")
    frame = pandas.DataFrame(
        numpy.column_stack(data) if data else None,
        index=index,
        columns=pandas.MultiIndex.from_tuples(columns, names=["stream", "quantity"]),
    )
    frame.attrs["streams"] = core["streams"]
    return frame


def exergy_frame(result: Any) -> pandas.DataFrame:
    """The exergy account of every step [kJ/h]: fuel, products, losses, destroyed.UNIT for every
    unit, and the plant's exergy efficiency (products over fuel).

    attrs: "dead_state" (°C, kPa), "totals" (the same over the run, kWh), "efficiency" over the
    run, "largest_imbalance" (the largest |fuel − products − losses − Σ destroyed| / fuel of a
    step) and "negative_units" (units that destroyed a negative exergy at some step). Raises
    ValueError when the model gives no `simulation: dead_state`.
    """
    import pandas

    account = result._core["exergy"]
    if account is None:
        raise ValueError(
            f"{result.model_path}: the run kept no exergy account; give the model "
            "'simulation: dead_state: {temperature: 15, pressure: 101.325}' (°C, kPa)"
        )
    columns = {
        "fuel": account["fuel"],
        "products": account["products"],
        "losses": account["losses"],
    }
    destruction = numpy.asarray(account["destruction"], dtype=float).reshape(
        len(account["times"]), len(account["units"])
    )
    for u, unit in enumerate(account["units"]):
        columns[f"destroyed.{unit}"] = destruction[:, u]
    frame = pandas.DataFrame(columns, index=pandas.Index(account["times"], name="time"))
    with numpy.errstate(divide="ignore", invalid="ignore"):
        frame["efficiency"] = frame["products"] / frame["fuel"]
    totals = {
        "fuel": account["fuel_total"] / 3600.0,
        "products": account["products_total"] / 3600.0,
        "losses": account["losses_total"] / 3600.0,
    }
    for unit, total in zip(account["units"], account["destruction_total"]):
        totals[f"destroyed.{unit}"] = total / 3600.0
    frame.attrs.update(
        dead_state=tuple(account["dead_state"]),
        totals=totals,
        efficiency=account["efficiency"],
        largest_imbalance=account["largest_imbalance"],
        negative_units=list(account["negative_units"]),
    )
    return frame


def exergy_table(result: Any) -> pandas.DataFrame:
    """The exergy account over the run by unit: exergy destroyed [kWh] and its share of the fuel
    exergy, with the plant's fuel, products and losses; for reports."""
    import pandas

    totals = exergy_frame(result).attrs["totals"]
    fuel = totals["fuel"]
    rows = [(name, value, value / fuel if fuel else numpy.nan) for name, value in totals.items()]
    return pandas.DataFrame(rows, columns=["item", "kWh", "share of fuel"]).set_index("item")


def _streams(result: Any) -> list[dict]:
    return result._core["streams"]["streams"]


def _values(result: Any) -> numpy.ndarray:
    return numpy.asarray(result._core["streams"]["values"], dtype=float)


def _times(result: Any) -> numpy.ndarray:
    return numpy.asarray(result._core["streams"]["times"], dtype=float)


def _net_power(result: Any) -> numpy.ndarray:
    """Power leaving the plant less power drawn into it, at every step [kJ/h]."""
    values = _values(result)
    net = numpy.zeros(values.shape[0])
    for i, s in enumerate(_streams(result)):
        if s["kind"] == "power" and s["boundary"]:
            net += values[:, i, 0] if not s["inlet"] else -values[:, i, 0]
    return net


def peak_hour(result: Any) -> float:
    """The hour of peak load: the largest net power, else the largest fuel rate, else the start."""
    times = _times(result)
    if times.size == 0:
        raise ValueError(f"{result.model_path}: the run kept no stream values (keep_values=True)")
    load = _net_power(result)
    if not numpy.any(load):
        values = _values(result)
        load = sum(
            (values[:, i, 0] for i, s in enumerate(_streams(result)) if s["kind"] == "fuel"),
            numpy.zeros(times.size),
        )
    return float(times[int(numpy.nanargmax(load))]) if numpy.any(load) else float(times[0])


def step_at(result: Any, at: float | None) -> int:
    """The step of hour `at` (None: the hour of peak load); ValueError naming the hours run."""
    times = _times(result)
    hour = peak_hour(result) if at is None else float(at)
    found = numpy.flatnonzero(numpy.abs(times - hour) < 1e-6)
    if found.size == 0:
        raise ValueError(
            f"{result.model_path}: no step at t = {hour:g} h; the run has steps from "
            f"{times[0]:g} to {times[-1]:g} h"
        )
    return int(found[0])


def diagram(result: Any, at: float | None = None, format: str = "svg") -> str | bytes:
    """The plant diagram with every stream labelled at hour `at` (None: the hour of peak load):
    SVG text, or PNG bytes with format="png"."""
    if format not in ("svg", "png", "dot"):
        raise ValueError(f"format is 'svg', 'png' or 'dot', not {format!r}")
    step = step_at(result, at)
    values = _values(result)[step, :, :ENERGY]
    rows = [[float(v) for v in row] for row in values]
    name = os.path.splitext(os.path.basename(result.model_path))[0]
    title = f"{name} at t = {_times(result)[step]:g} h"
    data = result._model_core.diagram(rows, title, format)
    return data if format == "png" else data.decode("utf-8")


def topology(model: Any, format: str = "svg") -> str | bytes:
    """The plant diagram of a vornax.Model without values."""
    data = model._core.diagram(None, os.path.splitext(os.path.basename(model.path))[0], format)
    return data if format == "png" else data.decode("utf-8")


def _water_states(result: Any, step: int) -> list[tuple[dict, float, float]]:
    """(stream, p [kPa], h [kJ/kg]) of every water/steam stream with flow at the step."""
    values = _values(result)[step]
    found = []
    for i, s in enumerate(_streams(result)):
        if s["kind"] == _WATER and values[i, 3] > 0 and values[i, 1] > 0:
            found.append((s, float(values[i, 1]), float(values[i, 2])))
    return found


def _dome(ax: Any, y: str) -> None:
    from vornax.properties import steam

    t = numpy.linspace(0.01, 373.9, 240)
    liquid = steam(T=t, x=0.0)
    vapour = steam(T=t[::-1], x=1.0)
    s = numpy.concatenate([liquid.s, vapour.s])
    values = numpy.concatenate([liquid[y], vapour[y]])
    ax.plot(s, values, color="black", linewidth=1.2, label="saturation")


def _isobars(ax: Any, pressures: list[float], y: str) -> None:
    from vornax.properties import steam

    h = numpy.linspace(20.0, 3700.0, 300)
    for p in pressures:
        state = steam(p=numpy.full_like(h, p), h=h, errors="nan")
        keep = numpy.isfinite(state.s) & (state.T < 650)
        ax.plot(state.s[keep], state[y][keep], color="#9ab", linewidth=0.7, linestyle="--")
        last = numpy.flatnonzero(keep)
        if last.size:
            j = last[-1]
            ax.annotate(
                f"{p / 1000:g} MPa" if p >= 1000 else f"{p:g} kPa",
                (state.s[j], state[y][j]),
                fontsize=7,
                color="#678",
            )


def _plant_pressures(states: list[tuple[dict, float, float]], most: int = 6) -> list[float]:
    rounded = sorted({float(f"{p:.3g}") for _, p, _ in states}, reverse=True)
    if len(rounded) <= most:
        return rounded
    picks = numpy.linspace(0, len(rounded) - 1, most).round().astype(int)
    return [rounded[i] for i in sorted(set(picks))]


def _cycle_plot(result: Any, at: float | None, ax: Any, y: str) -> Figure:
    from matplotlib.figure import Figure

    from vornax.properties import steam

    step = step_at(result, at)
    figure = ax.figure if ax is not None else Figure(figsize=(7.0, 5.0), layout="constrained")
    ax = ax if ax is not None else figure.subplots()
    _dome(ax, y)
    states = _water_states(result, step)
    if states:
        _isobars(ax, _plant_pressures(states), y)
        p = numpy.array([st[1] for st in states])
        h = numpy.array([st[2] for st in states])
        props = steam(p=p, h=h, errors="nan")
        by_label = {st[0]["label"]: i for i, st in enumerate(states)}
        # The flow through each unit, from each of its inlets to each of its outlets: states along
        # a path of enthalpy linear and pressure geometric between them, so that heating at one
        # pressure follows its isobar through the dome.
        fraction = numpy.linspace(0.0, 1.0, 40)
        for s_in, p_in, h_in in states:
            if not s_in["inlet"]:
                continue
            for s_out, p_out, h_out in states:
                if s_out["unit"] == s_in["unit"] and not s_out["inlet"]:
                    path = steam(
                        p=p_in * (p_out / p_in) ** fraction,
                        h=h_in + (h_out - h_in) * fraction,
                        errors="nan",
                    )
                    ax.plot(path.s, path[y], color="#1f5fa8", linewidth=1.6)
        ax.plot(props.s, props[y], "o", color="#c0392b", markersize=4, label="stream states")
        for label, i in by_label.items():
            if not states[i][0]["inlet"]:
                ax.annotate(
                    label,
                    (props.s[i], props[y][i]),
                    fontsize=7,
                    xytext=(3, 3),
                    textcoords="offset points",
                )
    ax.set_xlabel("specific entropy s [kJ/(kg·K)]")
    ax.set_ylabel("temperature T [°C]" if y == "T" else "specific enthalpy h [kJ/kg]")
    kind = "T-s" if y == "T" else "h-s"
    ax.set_title(f"{kind} diagram at t = {_times(result)[step]:g} h", fontsize="medium")
    ax.grid(True, alpha=0.3)
    ax.legend(loc="upper left", fontsize=8)
    return figure


def ts_diagram(result: Any, at: float | None = None, ax: Any = None) -> Figure:
    """The T-s diagram at hour `at` (None: the hour of peak load): the saturation dome, isobars of
    the plant's pressures and every water/steam stream state, joined through each unit from its
    inlets to its outlets."""
    return _cycle_plot(result, at, ax, "T")


def hs_diagram(result: Any, at: float | None = None, ax: Any = None) -> Figure:
    """The h-s (Mollier) diagram at hour `at`, as ts_diagram."""
    return _cycle_plot(result, at, ax, "h")


def _integral(times: numpy.ndarray, rates: numpy.ndarray) -> float:
    if rates.size == 0:
        return 0.0
    if rates.size == 1:
        return float(rates[0])
    return float(numpy.trapz(rates, times))


INPUTS = ("fuel", "heat taken in", "electricity bought")
OUTPUTS = ("electricity", "heat delivered", "cooling", "losses")


def energy_flows(result: Any) -> dict[str, float]:
    """The run's energy flows [MWh], relative to the dead state.

    In: fuel; heat taken in (what streams from outside the plant give up in a unit: a hot exhaust
    from a time series, the chilled water of a cooling load); electricity bought (power the plant
    draws beyond what it makes). Out: electricity (net power leaving the plant); heat delivered to
    loads; cooling (what streams and condensers carry away from a unit); losses (the rest: stack,
    surroundings, what the units do not account for; below zero where the model's boundary
    streams do not close its energy balance).
    """
    times, values = _times(result), _values(result)
    flows = dict.fromkeys(INPUTS + OUTPUTS, 0.0)
    power = 0.0
    materials: dict[str, float] = {}  # what the boundary streams bring in, net
    for i, s in enumerate(_streams(result)):
        if not s["boundary"]:
            continue
        energy = _integral(times, values[:, i, ENERGY]) / _KJH_PER_MW
        if s["kind"] == "fuel":
            flows["fuel"] += energy
        elif s["kind"] == "power":
            power += -energy if s["inlet"] else energy
        elif s["kind"] == "heat":
            if s["inlet"]:
                flows["fuel"] += energy
            elif s["product"]:
                flows["heat delivered"] += energy
            elif s["slots"][1][1]:  # rejected at a temperature: a condenser's heat
                flows["cooling"] += energy
        else:
            # A liquid enters and leaves the same unit (cooling water, a heat source); water,
            # steam and air may pass through the plant: those are netted over the whole plant.
            key = s["unit"] if s["kind"] == "liquid" else s["kind"]
            materials[key] = materials.get(key, 0.0) + (energy if s["inlet"] else -energy)
    flows["electricity" if power >= 0 else "electricity bought"] = abs(power)
    for net in materials.values():
        flows["heat taken in" if net > 0 else "cooling"] += abs(net)
    flows["losses"] = sum(flows[n] for n in INPUTS) - sum(flows[n] for n in OUTPUTS[:-1])
    return flows


def sankey(result: Any, ax: Any = None) -> Figure:
    """The run's energy flows (energy_flows) as a Sankey diagram: what enters on the left,
    electricity out to the right, heat delivered and cooling up, losses down."""
    from matplotlib.figure import Figure
    from matplotlib.sankey import Sankey

    flows = energy_flows(result)
    figure = ax.figure if ax is not None else Figure(figsize=(7.0, 4.2), layout="constrained")
    ax = ax if ax is not None else figure.subplots()
    ax.axis("off")
    total = sum(flows[n] for n in INPUTS)
    # Losses below zero: the model's boundary streams do not close its energy balance (a flow
    # fed from a time series instead of a connection, a store); said, not drawn.
    shown = [n for n in INPUTS + OUTPUTS if flows[n] > 1e-9 * max(total, 1.0)]
    if flows["losses"] < -1e-9 * max(total, 1.0):
        ax.text(
            0.0,
            0.0,
            f"energy balance open by {-flows['losses']:.4g} MWh",
            fontsize=8,
            transform=ax.transAxes,
        )
    if total <= 0:
        ax.text(0.5, 0.5, "no energy entered the plant", ha="center", transform=ax.transAxes)
        return figure
    sides = {"electricity": 0, "heat delivered": 1, "cooling": 1, "losses": -1}
    inputs = [n for n in shown if n in INPUTS]
    diagram = Sankey(ax=ax, scale=1.0 / total, unit=" MWh", format="%.4g", gap=0.5)
    diagram.add(
        flows=[flows[n] if n in INPUTS else -flows[n] for n in shown],
        labels=shown,
        orientations=[0 if n == inputs[0] else (-1 if n in INPUTS else sides[n]) for n in shown],
        facecolor="#f4b183",
        edgecolor="#a0522d",
    )
    diagram.finish()
    ax.set_title("energy flows over the run", fontsize="medium", pad=24)
    return figure


def exergy_chart(result: Any, ax: Any = None) -> Figure:
    """The exergy account over the run as bars, each a share of the fuel exergy: the products,
    the losses and what each unit destroyed, largest first."""
    from matplotlib.figure import Figure

    totals = exergy_frame(result).attrs["totals"]
    fuel = totals.pop("fuel")
    items = sorted(totals.items(), key=lambda item: item[1])
    figure = ax.figure if ax is not None else Figure(figsize=(7.0, 3.6), layout="constrained")
    ax = ax if ax is not None else figure.subplots()
    names = [name.replace("destroyed.", "destroyed in ") for name, _ in items]
    shares = [value / fuel if fuel else numpy.nan for _, value in items]
    colours = [
        "#2e8b57" if n == "products" else "#888888" if n == "losses" else "#c0392b"
        for n, _ in items
    ]
    ax.barh(names, shares, color=colours)
    ax.set_xlabel("share of the fuel exergy")
    ax.set_title(f"exergy over the run: fuel {fuel / 1000:.4g} MWh", fontsize="medium")
    ax.grid(True, axis="x", alpha=0.3)
    return figure


def report_sections(result: Any, at: float | None = None) -> list[str]:
    """The report's sections on the plant (vornax.reports): the plant diagram with the streams'
    values at hour `at` (None: the hour of peak load), the T-s diagram, the Sankey of the run's
    energy flows and the exergy account; each inline SVG or a table, nothing fetched."""
    from vornax.report_html import escape, figure_html, table

    if not result._core["streams"]["streams"]:
        return ["<h2>The plant</h2><p>The model's components declare no streams.</p>"]
    step = step_at(result, at)
    hour = float(_times(result)[step])
    chosen = "the hour of peak load" if at is None else "the hour chosen"
    plant = diagram(result, at=hour)
    plant = plant[plant.index("<svg") :]
    sections = [
        f"<h2>The plant at t = {hour:g} h</h2><p>Stream values at {chosen}.</p>"
        # At its own size, which keeps the labels of a large plant readable; wide ones scroll.
        + f'<div class="plant" data-name="plant diagram" style="overflow-x: auto">{plant}</div>'
    ]
    figures = []
    if any(s["kind"] == _WATER for s in _streams(result)):
        figures.append(
            figure_html(
                "T-s diagram", f"T-s diagram at t = {hour:g} h", ts_diagram(result, at=hour)
            )
        )
    figures.append(figure_html("energy flows", "energy flows over the run", sankey(result)))
    sections.append("<h2>Cycle and energy flows</h2>" + "".join(figures))
    if result._core["exergy"] is None:
        sections.append(
            "<h2>Exergy</h2><p>No exergy account: give the model "
            "<code>simulation: dead_state: {temperature: 15, pressure: 101.325}</code>.</p>"
        )
        return sections
    account = exergy_table(result)
    attrs = exergy_frame(result).attrs
    rows = [[name, row["kWh"], row["share of fuel"]] for name, row in account.iterrows()]
    note = (
        f"<p>Dead state {attrs['dead_state'][0]:g} °C, {attrs['dead_state'][1]:g} kPa; exergy "
        f"efficiency {attrs['efficiency']:.4g}.</p>"
    )
    if attrs["negative_units"]:
        note += (
            '<p class="failed">Negative exergy destroyed (second-law warning): '
            + escape(", ".join(attrs["negative_units"]))
            + "</p>"
        )
    sections.append(
        '<h2>Exergy</h2><div class="exergy">'
        + note
        + table(["item", "kWh", "share of fuel"], rows)
        + "</div>"
        + figure_html("exergy account", "exergy over the run", exergy_chart(result))
    )
    return sections
