#!/usr/bin/python3
"""Independent values for the tests of the evaporative cooler (type 506) and humidifier (507).

Moist-air states from the npm package psychrolib (through psychrolib_client.py); wet bulbs as the
roots of psychrolib's humidity ratio from the wet bulb. The cooler's outlet lies on the inlet
wet-bulb line at the outlet pressure, eps of the wet-bulb depression below the inlet; the
humidifier's outlet is where that line reaches the desired relative humidity.
Prints one line per case: name, then outlet temperature, humidity ratio, relative humidity (%)
and the heat rate m (h_in - h_out); for the humidifier the temperature at which the line reaches
the desired humidity, and the humidity ratio there.
Usage: evaporative_reference.py
"""

from air_reference_values import bisect
from psychrolib_client import Psychrolib

psy = Psychrolib()


def inlet(c):
    w = c["w"] if c["hm"] == 1 else psy.w_from_rh(c["t"], c["rh"] / 100.0, c["p"])
    return w, psy.enthalpy(c["t"], w), psy.wet_bulb(c["t"], w, c["p"])


def on_wet_bulb_line(t, t_wb, p):
    w = psy.w_from_wet_bulb(t, t_wb, p)
    return w, psy.rh_from_w(t, w, p), psy.enthalpy(t, w)


def cooler(c):
    w_in, h_in, t_wb = inlet(c)
    p_out = c["p"] - c["dp"]
    if c["control"] < 0.5:
        t = psy.t_from_w_h(w_in, h_in)
        w, rh, h = w_in, psy.rh_from_w(t, w_in, p_out), h_in
    else:
        t = c["t"] - c["eps"] * (c["t"] - t_wb)
        w, rh, h = on_wet_bulb_line(t, t_wb, p_out)
    return [t, w, 100 * rh, c["m"] * (h_in - h)]


def humidifier(c):
    _, _, t_wb = inlet(c)
    p_out = c["p"] - c["dp"]
    t = bisect(lambda x: on_wet_bulb_line(x, t_wb, p_out)[1] - c["rh_set"] / 100.0, t_wb, c["t"])
    return [t, on_wet_bulb_line(t, t_wb, p_out)[0]]


HOT = dict(hm=2, t=35.0, w=0.0, rh=20.0, m=3000.0, p=1.0, dp=0.001, control=1.0, eps=0.8)
for name, case in [("eps 0.8", HOT), ("eps 1", dict(HOT, eps=1.0)), ("eps 0", dict(HOT, eps=0.0)),
                   ("off", dict(HOT, control=0.4)),
                   ("humidity ratio given", dict(HOT, hm=1, t=30.0, w=0.008, eps=0.9))]:
    print("cooler", name, " ".join(repr(v) for v in cooler(case)))
print("humidifier 30 % to 60 %", " ".join(
    repr(v) for v in humidifier(dict(HOT, t=30.0, rh=30.0, rh_set=60.0))))
