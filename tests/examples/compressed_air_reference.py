#!/usr/bin/python3
"""Independent calculation of the compressed-air station of examples/compressed-air, hour by hour.

Reads the model file (its units by name, their constant inputs and the demand profile) and follows
the air through the plant with ideal-gas relations for air whose specific heat is the cubic of
air_reference_values.py (tests/components/common), written apart from the components:

  stages       the compression work twice over:
               - the balance the components solve, T_out = T_in + (T_in r^e(c) - T_in) / eta with
                 c the mean specific heat between T_in and T_out, as its root by bisection; the
                 work is the enthalpy rise m (H(T_out) - H(T_in));
               - the strict isentropic compression of the same gas, T_s from
                 s(T_s) - s(T_in) = R ln r with s the integral of c / T (Simpson's rule, many
                 panels), and the work m (H(T_s) - H(T_in)) / eta; the two differ by about 0.1 %,
                 the error of the mean-c exponent (the strict work of the second stage starts
                 from the same intercooler outlet as the other);
  intercooler  the root Q of Q = eps min(m_h c_h, m_c c_c) (T_hi - T_ci), each outlet from its
               own enthalpy balance;
  aftercooler  the same with water of constant specific heat on the cold side.

The plant data come as one JSON object (the first argument): per unit name its type, its
parameters and its inputs that are constants (numbers) or time series ({"file": absolute path,
"column": name}); connections are left out, the chain of units is this script's. The result, one
JSON object with one entry per hour of the profile, goes to the standard output. Pressures kPa,
temperatures °C, flows kg/h, powers kJ/h.
Usage: compressed_air_reference.py PLANT_JSON
"""

import csv
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "components",
                                "common"))
from air_reference_values import (KELVIN, R_AIR, bisect, compressor, cp_point,  # noqa: E402
                                  enthalpy, exchanger)


def entropy(t_c, panels=400):
    """Integral of c_p / T dT from 0 °C to t_c, kJ/(kg K)."""
    a, b = KELVIN, t_c + KELVIN
    h = (b - a) / panels

    def f(t_k):
        return cp_point(t_k - KELVIN) / t_k
    total = f(a) + f(b) + sum((4 if i % 2 else 2) * f(a + i * h) for i in range(1, panels))
    return total * h / 3.0


def strict_stage(t_in_c, p_in, p_out, eta, flow):
    """Work of the isentropic compression of the same gas, divided by the efficiency."""
    target = entropy(t_in_c) + R_AIR * math.log(p_out / p_in)
    t_s = bisect(lambda t: entropy(t) - target, t_in_c, t_in_c + 1000.0, tol=1e-9)
    return flow * (enthalpy(t_s) - enthalpy(t_in_c)) / eta


class Profile:
    """The time series of the model's CSV file, by column, at whole hours."""

    def __init__(self, path):
        with open(path, newline="") as f:
            rows = [r for r in csv.reader(f) if r and not r[0].startswith("#")]
        self.columns = rows[0]
        self.rows = [[float(v) for v in r] for r in rows[1:]]

    def hours(self):
        return [r[0] for r in self.rows]

    def at(self, column, hour):
        i = self.columns.index(column)
        for r in self.rows:
            if r[0] == hour:
                return r[i]
        raise ValueError(f"no row for {hour} h")


def main():
    units = json.loads(sys.argv[1])
    profiles = {}

    def profile(series):
        return profiles.setdefault(series["file"], Profile(series["file"]))

    def value(unit, name, hour):
        given = units[unit]["inputs"][name]
        if isinstance(given, dict):
            return profile(given).at(given["column"], hour)
        return float(given)

    lp, ic, hp, ac = (units[n] for n in ("lp_stage", "intercooler", "hp_stage", "aftercooler"))
    assert (lp["type"], ic["type"], hp["type"], ac["type"]) == (630, 631, 630, 632)
    hours = []
    for hour in profile(lp["inputs"]["inlet_flow"]).hours():
        flow = value("lp_stage", "inlet_flow", hour)
        t_in = value("lp_stage", "inlet_temperature", hour)
        p_in = value("lp_stage", "inlet_pressure", hour)
        p_mid = value("lp_stage", "outlet_pressure", hour)
        eta_lp = value("lp_stage", "isentropic_efficiency", hour)
        t_lp, _, w_lp = compressor(t_in, p_in, p_mid, eta_lp, flow)
        strict_lp = strict_stage(t_in, p_in, p_mid, eta_lp, flow)

        q_ic, t_ic, _ = exchanger(t_lp, flow, value("intercooler", "cold_inlet_temperature", hour),
                                  value("intercooler", "cold_flow", hour),
                                  value("intercooler", "effectiveness", hour))
        p_hp_in = p_mid - value("intercooler", "hot_pressure_drop", hour)
        p_out = value("hp_stage", "outlet_pressure", hour)
        eta_hp = value("hp_stage", "isentropic_efficiency", hour)
        t_hp, _, w_hp = compressor(t_ic, p_hp_in, p_out, eta_hp, flow)
        strict_hp = strict_stage(t_ic, p_hp_in, p_out, eta_hp, flow)

        water_cp = float(ac["parameters"][0])
        water_in = value("aftercooler", "cold_inlet_temperature", hour)
        water_flow = value("aftercooler", "cold_flow", hour)
        q_ac, t_ac, t_water = exchanger(t_hp, flow, water_in, water_flow,
                                        value("aftercooler", "effectiveness", hour),
                                        liquid_cp=water_cp)
        hours.append({"time": hour, "flow": flow, "lp_outlet": t_lp, "lp_work": w_lp,
                      "lp_work_strict": strict_lp, "intercooler_heat": q_ic,
                      "hp_inlet": t_ic, "hp_outlet": t_hp, "hp_work": w_hp,
                      "hp_work_strict": strict_hp, "heat_recovered": q_ac, "air_outlet": t_ac, "water_inlet": water_in,
                      "water_outlet": t_water})
    json.dump({"hours": hours}, sys.stdout)


if __name__ == "__main__":
    main()
