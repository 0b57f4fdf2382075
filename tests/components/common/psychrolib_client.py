"""psychrolib (npm, SI) for the python reference scripts, through psychrolib_server.js.

Pressures in atm and enthalpies in kJ/kg dry air at this side, as the kernel's service takes them.
Wet bulb and dew point are the roots of psychrolib's closed forms (humidity ratio from the wet
bulb; saturation pressure), found by bisection to 1e-12 K.
"""

import os
import subprocess

from air_reference_values import bisect

PA_PER_ATM = 101325.0
HERE = os.path.dirname(os.path.abspath(__file__))


class Psychrolib:
    def __init__(self):
        self._node = subprocess.Popen(
            ["node", os.path.join(HERE, "psychrolib_server.js")],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def call(self, name, *args):
        self._node.stdin.write(name + " " + " ".join(repr(float(a)) for a in args) + "\n")
        self._node.stdin.flush()
        answer = self._node.stdout.readline().strip()
        if not answer or answer.startswith("error"):
            raise RuntimeError(f"psychrolib {name}{args}: {answer or 'no answer'}")
        return float(answer)

    # States at pressure p (atm); humidity ratio w, enthalpy h in kJ/kg dry air.
    def w_sat(self, t, p):
        return self.call("GetSatHumRatio", t, p * PA_PER_ATM)

    def w_from_rh(self, t, rh, p):
        return self.call("GetHumRatioFromRelHum", t, rh, p * PA_PER_ATM)

    def rh_from_w(self, t, w, p):
        return self.call("GetRelHumFromHumRatio", t, w, p * PA_PER_ATM)

    def enthalpy(self, t, w):
        return self.call("GetMoistAirEnthalpy", t, w) / 1000.0

    def t_from_w_h(self, w, h):
        return self.call("GetTDryBulbFromEnthalpyAndHumRatio", h * 1000.0, w)

    def w_from_wet_bulb(self, t, t_wb, p):
        return self.call("GetHumRatioFromTWetBulb", t, t_wb, p * PA_PER_ATM)

    def wet_bulb(self, t, w, p):
        return bisect(lambda x: self.w_from_wet_bulb(t, x, p) - w, self.dew_point(w, p), t)

    def dew_point(self, w, p):
        pv = w * p * PA_PER_ATM / (0.621945 + w)
        return bisect(lambda x: self.call("GetSatVapPres", x) - pv, -100.0, 200.0)

    def saturated_at_enthalpy(self, h, p):
        """Temperature of saturated air of enthalpy h (what a supersaturated (w, h) becomes)."""
        return bisect(lambda x: self.enthalpy(x, self.w_sat(x, p)) - h, -60.0, 99.0)

    def state_w_h(self, w, h, p):
        """(t, w, rh) of air of humidity ratio w and enthalpy h, brought to saturation if need be."""
        t = self.t_from_w_h(w, h)
        if w <= self.w_sat(t, p):
            return t, w, self.rh_from_w(t, w, p)
        t = self.saturated_at_enthalpy(h, p)
        return t, self.w_sat(t, p), 1.0

