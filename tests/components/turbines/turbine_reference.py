#!/usr/bin/python3
"""Independent expected values for the tests of the steam turbines (type591_load_following_turbine_test.cpp,
type592_flow_driven_turbine_test.cpp,
type722_single_stage_turbine_test.cpp, type628_mapped_turbine_test.cpp), from the IAPWS-IF97 equations of python3-iapws.

States come from the basic equations of regions 1 and 2 and the saturation equation of region 4:
a state given by (p, h) or (p, s) is solved for T on the basic equation (the backward equations
only start the Newton iteration), a wet state by the lever rule between saturated liquid and
vapour. An expansion section goes from h_in to h_in - eta (h_in - h_s(p_out, s_in)); the ports of
a multi-section turbine are taken in order of falling pressure, extractions ahead of injections at
equal pressure; injected steam is mixed adiabatically into the section flow (the expanded state is
kept when no flow is left to mix into). Pressures in kPa, enthalpies kJ/kg, flows kg/h, powers kJ/h.

Run it to print the constants the tests use: /usr/bin/python3 turbine_reference.py
"""

import os
import sys

from iapws.iapws97 import _Region1, _Region2, _TSat_P

# The (p, h) and (p, s) states of the independent cycle calculation of the example plants.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples"))
from regenerative_reference import KELVIN, saturation, state_ph, state_ps  # noqa: E402


def with_quality(state, p_kpa):
    """T in °C, h, s and the extended quality (h - h_f) / (h_g - h_f) of a state at p."""
    _, liquid, vapour = saturation(p_kpa / 1000.0)
    return {"T": state["T"] - KELVIN, "h": state["h"], "s": state["s"],
            "x": (state["h"] - liquid["h"]) / (vapour["h"] - liquid["h"])}


def ph(p_kpa, h):
    return with_quality(state_ph(p_kpa, h), p_kpa)


def ps(p_kpa, s):
    return with_quality(state_ps(p_kpa, s), p_kpa)


def pt(p_kpa, t_c):
    t_sat = _TSat_P(p_kpa / 1000.0) - KELVIN
    basic = _Region1 if t_c < t_sat else _Region2
    return basic(t_c + KELVIN, p_kpa / 1000.0)


def expanded(h_in, s_in, p_out_kpa, eta):
    return h_in - eta * (h_in - ps(p_out_kpa, s_in)["h"])


def port_turbine(p_in, h_in, p_back, eta, flow, injections=(), extractions=()):
    """One expansion pass; injections (flow, p, h), extractions (flow, p) in input order.
    Returns the exhaust (T, flow, p, h), the power and the extraction streams by falling
    pressure."""
    entries = [(+1, f, p, ph(p, h)["h"]) for f, p, h in injections]
    entries += [(-1, f, p, None) for f, p in extractions]
    ordered, left = [], list(range(len(entries)))
    while left:
        best = left[0]
        for e in left[1:]:
            if entries[e][2] >= entries[best][2]:
                best = e
        ordered.append(entries[best])
        left.remove(best)
    ordered.append((0, 0.0, p_back, None))  # the exhaust

    inlet = ph(p_in, h_in)
    h, s, section, power, streams = inlet["h"], inlet["s"], flow, 0.0, []
    state = inlet
    for kind, port_flow, p, h_injected in ordered:
        h_expanded = expanded(h, s, p, eta)
        power += section * (h - h_expanded)
        h = h_expanded
        if kind == +1 and section + port_flow > 0.0:
            h = (h_injected * port_flow + h_expanded * section) / (section + port_flow)
        state = ph(p, h)
        s = state["s"]
        section += kind * port_flow
        if kind == -1:
            streams.append((state["T"], port_flow, p, h))
    exhaust = (state["T"], section, p_back, h)
    return exhaust, power, streams


def load_following(p_in, h_in, p_back, eta, load, injections=(), extractions=()):
    """Type 591's search for the inlet flow that meets the load: from the least flow that feeds
    the extractions, a step of load / 100 but at least 100 kg/h, halved and turned at each change
    of sign of the error, turned when the error grows, until the power is within 0.5 % (or more
    than the load on the first pass). Returns the inlet flow and the power."""
    least = max(0.0, sum(f for f, _ in extractions) - sum(f for f, _, _ in injections))
    flow, step = least, max(100.0, load / 100.0)
    first, last_error, last_sign = True, 0.0, 0
    while True:
        power = port_turbine(p_in, h_in, p_back, eta, flow, injections, extractions)[1]
        error = power - load
        sign = 1 if error >= 0.0 else -1
        if first:
            if power > load:
                return flow, power
            first = False
        elif abs(error / load) < 0.005:
            return flow, power
        elif sign != last_sign:
            step = -step / 2.0
        elif abs(error) > abs(last_error):
            step = -step
        flow = max(least, flow + step)
        last_error, last_sign = error, sign


PSI_KPA, POUND_KG, HORSEPOWER_KJH, ATMOSPHERE_KPA = 6.89476, 2.20462, 2684.52, 101.325


def map_turbine(p_in, h_in, p_back, steam_rate, power_hp):
    """Type 628 from the map's steam rate (lb/(hp h)) and power (hp): exhaust T, flow, h, power
    and the implied efficiency."""
    flow = steam_rate * power_hp / POUND_KG
    power = power_hp * HORSEPOWER_KJH
    h_out = h_in - power / flow
    h_s = ps(p_back, ph(p_in, h_in)["s"])["h"]
    efficiency = (h_in - h_out) / (h_in - h_s) if h_in - h_s > 0 else 0.0
    return ph(p_back, h_out)["T"], flow, h_out, power, efficiency


def map_rows(path):
    """The dependent rows of a data file, in file order."""
    rows = []
    with open(path) as f:
        for line in f:
            text = line.split("#")[0].split()
            if text and text[0][0] in "0123456789.-+":
                rows.append([float(v) for v in text])
    return rows


def show(name, values):
    print(f"{name}: " + ", ".join(repr(v) for v in values))


def main():
    p_in, t_in, p_back = 4000.0, 400.0, 10.0
    h_in = pt(p_in, t_in)["h"]
    h_1mpa_300 = pt(1000.0, 300.0)["h"]
    show("h(4 MPa, 400 C), s", (h_in, ph(p_in, h_in)["s"]))
    show("h(1 MPa, 300 C)", (h_1mpa_300,))
    show("T_sat(10 kPa)", (_TSat_P(0.01) - KELVIN,))

    print("-- type 591, no ports, eta 0.85")
    for load in (3.0e6, 5000.0, 0.0001):
        show(f"load {load}: inlet flow, power", load_following(p_in, h_in, p_back, 0.85, load))

    print("-- type 592")
    exhaust, power, streams = port_turbine(p_in, h_in, p_back, 0.85, 10000.0)
    show("single section: exhaust, power", exhaust + (power,))
    exhaust, power, streams = port_turbine(p_in, h_in, p_back, 0.8, 10000.0,
                                           [(1500.0, 1000.0, h_1mpa_300)],
                                           [(2000.0, 500.0), (1000.0, 1500.0)])
    show("ports out of order: exhaust, power", exhaust + (power,))
    for k, stream in enumerate(streams, 1):
        show(f"  extraction stream {k}", stream)
    exhaust, power, streams = port_turbine(p_in, h_in, p_back, 0.85, 1000.0,
                                           [(400.0, 1000.0, h_1mpa_300)], [(1500.0, 2000.0)])
    show("extraction takes more than enters: exhaust, power", exhaust + (power,))
    for k, stream in enumerate(streams, 1):
        show(f"  extraction stream {k}", stream)

    print("-- type 722")
    h_out = expanded(h_in, ph(p_in, h_in)["s"], p_back, 0.85)
    show("exhaust at eta 0.85 (h, T)", (h_out, ph(p_back, h_out)["T"]))
    show("flow for a load of 3e6", (3.0e6 / (h_in - h_out),))
    show("flow for the capacity 2e6", (2.0e6 / (h_in - h_out),))
    show("power of 1000 kg/h", (1000.0 * (h_in - h_out),))

    print("-- type 628, with tests/data/backpressure_turbine_map.dat")
    here = os.path.dirname(os.path.abspath(__file__))
    rows = map_rows(os.path.join(here, "..", "..", "data", "backpressure_turbine_map.dat"))
    backs, speeds, inlets = [15.0, 50.0, 100.0, 150.0], [4000.0, 5000.0, 6000.0], [
        300.0, 400.0, 500.0, 600.0, 700.0]

    def row(back, speed, inlet):
        return rows[backs.index(back) + 4 * speeds.index(speed) + 12 * inlets.index(inlet)]

    t_inlet = (750.0 - 32.0) / 1.8
    for atmospheres in (1.0, 0.95):
        p_atm = atmospheres * ATMOSPHERE_KPA
        p_in, p_back = 600.0 * PSI_KPA + p_atm, 50.0 * PSI_KPA + p_atm
        h = pt(p_in, t_inlet)["h"]
        show(f"grid point 600/5000/50 psig at {atmospheres} atm: p_in, p_back, h_in, T_in",
             (p_in, p_back, h, ph(p_in, h)["T"]))
        show("  map row", row(50.0, 5000.0, 600.0))
        show("  T_out, flow, h_out, power, efficiency", map_turbine(p_in, h, p_back,
                                                                   *row(50.0, 5000.0, 600.0)))
    # Half-way in every variable: the mean of the eight corners.
    corners = [row(b, n, i) for b in (50.0, 100.0) for n in (5000.0, 6000.0)
               for i in (600.0, 700.0)]
    rate = sum(c[0] for c in corners) / 8.0
    power_hp = sum(c[1] for c in corners) / 8.0
    p_in, p_back = 650.0 * PSI_KPA + ATMOSPHERE_KPA, 75.0 * PSI_KPA + ATMOSPHERE_KPA
    h = pt(p_in, t_inlet)["h"]
    show("half-way 650/5500/75 psig: p_in, p_back, h_in, Y1, Y2", (p_in, p_back, h, rate, power_hp))
    show("  T_out, flow, h_out, power, efficiency", map_turbine(p_in, h, p_back, rate, power_hp))
    # A constant map of 20 lb/(hp h) and 1000 hp, and one of 5 lb/(hp h): 4 MPa, 400 °C inlet.
    for rate, back in ((20.0, 500.0), (20.0, 4500.0), (5.0, 500.0)):
        show(f"constant map {rate} lb/(hp h), 1000 hp, back {back} kPa: T_out, flow, h_out, power,"
             " efficiency", map_turbine(4000.0, h_in, back, rate, 1000.0))


if __name__ == "__main__":
    main()
