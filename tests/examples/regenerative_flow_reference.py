#!/usr/bin/python3
"""Independent steady-state calculation of the flow-driven regenerative cycle of
examples/regenerative-flow, at given hours of its dispatch profile.

The cycle is that of regenerative_reference.py beside this file (IAPWS-IF97 by python3-iapws, the
heater balances, the mass fractions, the condenser against the cooling water), computed per kg of
live steam. Here the live-steam flow is given and the power is the result: the cycle is solved
for the power at which the steam flow it needs equals the dispatched flow (a fixed point in the
power, since the condensing pressure depends on the flow to the condenser and the work per kg on
the condensing pressure). The turbine's capacity does not limit the power.

The plant data come as one JSON object (the first argument), in the form regenerative_reference.py
reads, the profile's "load_column" naming the dispatched steam flow (kg/h); the second argument
lists the hours to compute, separated by commas. The result is printed as one JSON object:
{"hours": [{"time", "steam_flow", "cooling_inlet", "power", "net_efficiency", "hp_fraction",
"lp_fraction", "condensing_pressure", "exhaust_enthalpy"}, ...]}.

Usage: regenerative_flow_reference.py PLANT_JSON HOURS
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from regenerative_reference import cycle, profile  # noqa: E402


def cycle_at_flow(plant, steam_flow, t_cooling_c):
    """The cycle whose live-steam flow is steam_flow (kg/h)."""
    power = steam_flow * 1000.0
    for _ in range(100):
        point = cycle(plant, power, t_cooling_c, True)
        work_per_kg = power / point["steam_flow"]
        new_power = steam_flow * work_per_kg
        settled = abs(new_power - power) <= 1e-13 * power
        power = new_power
        if settled:
            break
    else:
        raise RuntimeError("the power did not settle")
    point = cycle(plant, power, t_cooling_c, True)
    point["power"] = power
    return point


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: regenerative_flow_reference.py PLANT_JSON HOURS\n")
        return 2
    plant = json.loads(sys.argv[1])
    plant["turbine"]["capacity"] = math.inf
    wanted = [float(h) for h in sys.argv[2].split(",")]
    hours = []
    for time_h, steam_flow, t_cooling in profile(plant):
        if time_h not in wanted:
            continue
        point = cycle_at_flow(plant, steam_flow, t_cooling)
        hours.append({"time": time_h, "steam_flow": steam_flow, "cooling_inlet": t_cooling,
                      **{k: point[k] for k in ("power", "net_efficiency", "hp_fraction",
                                               "lp_fraction", "condensing_pressure",
                                               "exhaust_enthalpy")}})
    json.dump({"hours": hours}, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
