#!/usr/bin/python3
"""Independent values for the tests of the water and steam injection humidifier (type 624).

Saturation pressure and saturated-vapour enthalpy from python3-iapws (IAPWS-IF97); the dry-air
specific heat is the fit of the dry-air routine at the inlet (result 5: 0.81764 + 0.0017855 T -
5.6517E-6 T^2 + 6.0054E-9 T^3, T in K, up to 400 K). The outlet temperature is the root, by
bisection, of the balance per unit mass of dry air

  cp (T_in - T_out) + w_in h_g(T_in) - w_out h_g(T_out) + (w_out - w_in) h_inj = 0,

with w_out = 0.622 pv / (P_out - pv) from the desired relative humidity (pv = phi p_sat(T_out)),
the desired humidity ratio, or, when the supply is short, w_in + supply / air flow.
Prints one line per case: name, outlet temperature, humidity ratio, relative humidity (%),
injection delivered, injection needed.

The device's own search is a stepping, not a bisection: from the inlet temperature it steps the
outlet temperature by 10 K, and reverses its step and divides it by ten whenever the residual
changes sign or grows; it stops at |residual| <= 0.01 or after 100 passes. When the supply is short
a second search starts again from the inlet temperature, with the last residual of the first one
carried over as the one to compare with. The further lines follow that stepping literally (water
sprayed into warm air, supply to spare, then supply short) and print: name, outlet temperature
reached, pass count, the smallest distance of any residual from a decision it takes (the
tolerance, zero, the previous residual: it shows the answer does not hang on the last digits of
the properties) and, supply short, the pass count without the carried residual.
Usage: humidifier_reference.py
"""

import math

from air_reference_values import bisect, saturated_vapour

KPA_PER_ATM = 101.325


def cp_dry_air(t_c):
    t = t_c + 273.15
    return 0.81764 + 0.0017855 * t - 5.6517e-6 * t ** 2 + 6.0054e-9 * t ** 3


def humidifier(c):
    p_in = c["p"] * KPA_PER_ATM
    p_out = p_in - c["dp"]
    p_sat_in, h_g_in = saturated_vapour(c["t"])
    if c["mode"] == 1:
        w_in = c["w"]
    else:
        pv = p_sat_in * c["rh"] / 100.0
        w_in = 0.622 * pv / (p_in - pv)
    cp = cp_dry_air(c["t"])

    def w_desired(t):
        if c["mode"] == 1:
            return c["desired"]
        pv = saturated_vapour(t)[0] * c["desired"] / 100.0
        return 0.622 * pv / (p_out - pv)

    def balance(t, w_of_t):
        w = w_of_t(t)
        return cp * (c["t"] - t) + w_in * h_g_in - w * saturated_vapour(t)[1] + (w - w_in) * c["h"]

    t_out = bisect(lambda t: balance(t, w_desired), 0.5, 90.0)
    w_out = w_desired(t_out)
    needed = c["m"] * (w_out - w_in)
    if needed > c["supply"]:
        w_out = w_in + c["supply"] / c["m"]
        t_out = bisect(lambda t: balance(t, lambda _: w_out), 0.5, 90.0)
    pv = w_out * p_out / (w_out + 0.622)
    return [t_out, w_out, 100 * pv / saturated_vapour(t_out)[0], c["m"] * (w_out - w_in), needed]


STEAM = dict(mode=2, t=20.0, w=0.0, rh=30.0, m=5000.0, p=1.0, dp=0.1, supply=100.0, h=2691.0,
             desired=50.0)
CASES = [
    ("steam to 50 %", STEAM),
    ("water spray to w = 0.010", dict(STEAM, mode=1, t=35.0, w=0.005, m=3000.0, h=84.0,
                                      desired=0.010)),
    ("steam, supply short", dict(STEAM, supply=5.0)),
]


def stepped_search(c, w_of_t, t_in, cp, w_in, h_g_in, r_prev):
    """One search of the device, step by step: (temperature, passes, last residual compared,
    smallest distance of a residual from a decision)."""
    t, step, n, s_prev, margin = t_in, 10.0, 1, 0, math.inf
    while True:
        w = w_of_t(t)
        r = cp * (t_in - t) + w_in * h_g_in - w * saturated_vapour(t)[1] + (w - w_in) * c["h"]
        if n > 100:
            return t, n, r_prev, margin
        margin = min(margin, abs(abs(r) - 0.01))
        if abs(r) <= 0.01:
            return t, n, r_prev, margin
        s = -1 if r < 0 else 1
        margin = min(margin, abs(r), abs(abs(r) - abs(r_prev)))
        if s_prev + s == 0 or abs(r) > abs(r_prev):
            step = -step / 10
        t, n, s_prev, r_prev = t - step, n + 1, s, r


def supply_short_search(c, carry=True):
    """Mode 1 with a supply short of the need: both searches of the device."""
    p_sat_in, h_g_in = saturated_vapour(c["t"])
    cp = cp_dry_air(c["t"])
    args = (c["t"], cp, c["w"], h_g_in)
    _, _, r_prev, margin_1 = stepped_search(c, lambda _: c["desired"], *args, 9.99e38)
    w_out = c["w"] + c["supply"] / c["m"]
    t, n, _, margin_2 = stepped_search(c, lambda _: w_out, *args, r_prev if carry else 9.99e38)
    return t, n, min(margin_1, margin_2)


def first_search(c):
    """Mode 1 with supply to spare: the device's one search."""
    args = (c["t"], cp_dry_air(c["t"]), c["w"], saturated_vapour(c["t"])[1])
    t, n, _, margin = stepped_search(c, lambda _: c["desired"], *args, 9.99e38)
    return t, n, margin


SPRAY_SHORT = dict(mode=1, t=35.0, w=0.005, m=3000.0, p=1.0, dp=0.1, h=84.0, desired=0.010)
SEARCH_CASES = [(f"spray, supply {s}", dict(SPRAY_SHORT, supply=s)) for s in (10.2, 10.05, 10.15)]

# Water sprayed with supply to spare, where the dry air's specific heat (at the inlet, in kelvin)
# and the stop at 0.01 decide a pass: at 35 °C one residual lies 8e-5 above the tolerance, at
# 60 °C the balance runs over 26 K of cooling.
STEP_CASES = [(f"spray from {t} C to w = {d}", dict(SPRAY_SHORT, t=t, desired=d, supply=100.0))
              for t, d in ((35.0, 0.00825), (60.0, 0.0155))]

for name, case in CASES:
    print(name, " ".join(repr(v) for v in humidifier(case)))
for name, case in STEP_CASES:
    t, n, margin = first_search(case)
    print(name, repr(t), n, f"{margin:.1e}")
for name, case in SEARCH_CASES:
    t, n, margin = supply_short_search(case)
    print(name, repr(t), n, f"{margin:.1e}", supply_short_search(case, carry=False)[1])
