#!/usr/bin/python3
"""Independent calculation of the blowdown heat recovery of examples/heat-recovery.

Hour by hour, from the IAPWS-IF97 states of python3-iapws (IAPWS97(P=p, x=0 or 1) for the
saturation states and IAPWS97(P=p, T=T) for the liquid), this computes:

  boiler  the feedwater raised to the drum enthalpy h_set at the drum pressure:
          Q = m (h_set - h_in), part load Q / capacity, and the efficiencies read from the
          boiler's efficiency map by bilinear interpolation (edges held), fuel Q / eta_b;
  drum    the boiler outlet separated by its quality x = (h_set - h_f) / (h_g - h_f): steam
          x m, blowdown water (1 - x) m as saturated liquid at the drum pressure;
  flash   the blowdown flashed to the flash-tank pressure with the vessel's loss UA (T - T_amb):
          the mixture is two-phase, so the tank is at T_sat and the loss is taken at the estimate
          of the damped iteration that settles on it (each pass a quarter of the way from the
          inlet temperature, within 0.1 K); vapour fraction (h_b - Q / m_b - h_f) / (h_g - h_f);
  store   the storage tank heated by the flash steam: M = V / v_f(p), and over each hour the
          exact solution of M c dT/dt = m (h_g - c T) - UA (T - T_amb), with the specific heat
          polynomial of the tank water at the mean temperature of the hour (fixed point); the
          energy stored M (F(T) - F(T_0)), F the integral of the specific heat.

The first row of the results is the start time, the initial state: it covers no time, so the store
shows its initial temperature and the heat rates at it. Each later row is one hour of the store's
heating, the first starting from the initial temperature. The plant data come as one JSON object (the first argument); the result is printed as
one JSON object.

Plant data: feedwater {file, column}; boiler {capacity, inlet_pressure, inlet_enthalpy,
inlet_temperature, desired_enthalpy, map}; drum {pressure}; flash {pressure, ua, ambient};
store {volume, ua, pressure, initial, ambient}; hours (the number of rows); step (h).

Usage: heat_recovery_reference.py PLANT_JSON
"""

import csv
import json
import math
import sys

try:
    from iapws import IAPWS97
except ImportError:
    sys.stderr.write("python3-iapws is missing: apt-get install python3-iapws\n")
    sys.exit(2)

KELVIN = 273.15


def saturation(p_kpa):
    liquid = IAPWS97(P=p_kpa / 1000.0, x=0)
    vapour = IAPWS97(P=p_kpa / 1000.0, x=1)
    return liquid.T - KELVIN, liquid.h, vapour.h, liquid.v


def feedwater(plant):
    """(time, flow) rows of the feedwater profile."""
    f = plant["feedwater"]
    with open(f["file"], newline="") as handle:
        lines = [line for line in handle if line.strip() and not line.startswith("#")]
    return [(float(row["time"]), float(row[f["column"]])) for row in csv.DictReader(lines)]


def read_map(path):
    """Grid of a two-variable performance-data file and its rows, variable 1 fastest."""
    values = []
    grid = []
    with open(path) as handle:
        for line in handle:
            line = line.split("#", 1)[0].strip()
            if not line or line.startswith(("variables", "dependents")):
                continue
            if line.startswith("x"):
                grid.append([float(v) for v in line.split(":", 1)[1].split()])
            else:
                values.append([float(v) for v in line.split()])
    return grid, values


def bilinear(grid, values, point):
    """Bilinear interpolation on the grid, the point held at the edges of each variable."""
    cells = []
    for axis, x in zip(grid, point):
        x = min(max(x, axis[0]), axis[-1])
        i = max(j for j in range(len(axis) - 1) if axis[j] <= x) if x < axis[-1] else len(axis) - 2
        cells.append((i, (x - axis[i]) / (axis[i + 1] - axis[i])))
    (i, u), (k, w) = cells
    n1 = len(grid[0])

    def at(a, b):
        return values[b * n1 + a]

    return [(1 - u) * (1 - w) * at(i, k)[d] + u * (1 - w) * at(i + 1, k)[d] +
            (1 - u) * w * at(i, k + 1)[d] + u * w * at(i + 1, k + 1)[d]
            for d in range(len(values[0]))]


def specific_heat(t):
    return 4.96294e-10 * t**4 - 2.19826e-7 * t**3 + 4.36677e-5 * t**2 - 0.00265473 * t + 4.21922


def sensible_heat(t):
    return (4.96294e-10 * t**5 / 5 - 2.19826e-7 * t**4 / 4 + 4.36677e-5 * t**3 / 3 -
            0.00265473 * t**2 / 2 + 4.21922 * t)


def flash_loss(t_inlet, t_tank, ua, t_ambient):
    """Loss at the estimate where the damped iteration towards the fixed tank temperature stops."""
    estimate = t_inlet
    for passes in range(1, 101):
        if abs(t_tank - estimate) <= 0.1:
            return ua * (estimate - t_ambient)
        estimate += (0.1 if passes > 50 else 0.25) * (t_tank - estimate)
    raise RuntimeError("the flash tank estimate did not settle")


def store_hour(mass, t_begin, flow, h_steam, ua, t_ambient, dt):
    """End and mean temperature of the hour, and the specific heat they were taken with."""
    if dt == 0:
        return t_begin, t_begin, specific_heat(t_begin)
    t = t_begin
    for _ in range(51):
        c = specific_heat(t)
        a = (flow * h_steam + ua * t_ambient) / (mass * c)
        b = -flow / mass - ua / (mass * c)
        t_infinity = -a / b
        t_end = t_infinity + (t_begin - t_infinity) * math.exp(b * dt)
        t_mean = t_infinity + (t_begin - t_infinity) * (math.exp(b * dt) - 1) / (b * dt)
        if abs(t_mean - t) <= 0.001:
            break
        t = t_mean
    return t_end, t_mean, c


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: heat_recovery_reference.py PLANT_JSON\n")
        return 2
    plant = json.loads(sys.argv[1])
    boiler, drum, flash, store = plant["boiler"], plant["drum"], plant["flash"], plant["store"]
    grid, values = read_map(boiler["map"])
    t_drum, hf_drum, hg_drum, _ = saturation(drum["pressure"])
    t_flash, hf_flash, hg_flash, _ = saturation(flash["pressure"])
    _, _, _, vf_store = saturation(store["pressure"])
    mass = store["volume"] / vf_store
    t_store = store["initial"]

    hours = []
    for row, (time, flow) in enumerate(feedwater(plant)[:plant["hours"]]):
        heat = flow * (boiler["desired_enthalpy"] - boiler["inlet_enthalpy"])
        part_load = heat / boiler["capacity"]
        eta_c, eta_b = bilinear(grid, values, (part_load, boiler["inlet_temperature"]))
        quality = (boiler["desired_enthalpy"] - hf_drum) / (hg_drum - hf_drum)
        blowdown = (1 - quality) * flow
        loss = flash_loss(t_drum, t_flash, flash["ua"], flash["ambient"])
        fraction = (hf_drum - loss / blowdown - hf_flash) / (hg_flash - hf_flash)
        steam = fraction * blowdown
        t_begin = t_store
        t_store, t_mean, c = store_hour(mass, t_begin, steam, hg_flash, store["ua"],
                                        store["ambient"], plant["step"] if row > 0 else 0.0)
        hours.append({
            "time": time,
            "boiler": {"heat": heat, "part_load": part_load, "boiler_efficiency": eta_b,
                       "combustion_efficiency": eta_c, "fuel": heat / eta_b},
            "drum": {"steam": quality * flow, "blowdown": blowdown},
            "flash": {"vapour": steam, "liquid": blowdown - steam, "loss": loss,
                      "temperature": t_flash, "vapour_enthalpy": hg_flash,
                      "liquid_enthalpy": hf_flash},
            "store": {"mean_temperature": t_mean, "end_temperature": t_store,
                      "heat_from_steam": steam * (hg_flash - c * t_mean),
                      "loss": store["ua"] * (t_mean - store["ambient"]),
                      "stored_energy": mass * (sensible_heat(t_store) -
                                               sensible_heat(store["initial"]))},
        })
    json.dump({"store_mass": mass, "hours": hours}, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
