#!/usr/bin/python3
"""Independent calculation of the two absorption chillers of examples/chillers at given hours.

For each hour, from the site's profile (the chilled-water return and cooling-water supply
temperatures of summer_day.csv at that hour), the performance-data files of the example, read and
interpolated multilinearly here (each variable held at the edges of its grid), and IAPWS-IF97
states from python3-iapws, this computes:

  steam       each machine's steam: the main's steam throttled at constant enthalpy to the valve's
              pressure, IAPWS97(P, h); its quality on the extended scale (h - h_f) / (h_g - h_f);
  machine     gauge pressure p - p_atm; load m c (T_return - T_set), load fraction
              min(1, load / capacity); the fractions from the files; available capacity
              (single-effect Q_d f_cap, double-effect Q_d f_full f_nom); cooling delivered
              min(load, available); heat input Q_d / COP_d f_in; heat rejected = cooling + heat
              input + auxiliary power; the water outlet temperatures from m c dT; the condensate
              (single-effect: saturated liquid at the file's temperature, IAPWS97(T, x=0);
              double-effect: IAPWS97(P, T) at the file's temperature and pressure, or saturated
              liquid at that pressure when the state is not liquid); steam flow heat input /
              (h_steam - h_condensate); COP cooling / (heat input + auxiliary power).

The plant data come as one JSON object (the first argument); the result is printed as one JSON
object: {"hours": [{"time": t, "single_effect": {...}, "double_effect": {...}}, ...]}.

Plant data: profile {file, return_column, cooling_column}; hours [t, ...]; main {pressure,
enthalpy}; single_effect and double_effect {valve_pressure, capacity, cop, cp_chilled,
cp_cooling, auxiliary, chilled_flow, cooling_flow, set_point, atmosphere, files {...}}.

Usage: chillers_reference.py PLANT_JSON
"""

import csv
import itertools
import json
import sys

try:
    from iapws import IAPWS97
except ImportError:
    sys.stderr.write("python3-iapws is missing: apt-get install python3-iapws\n")
    sys.exit(2)

KELVIN = 273.15


def read_table(path):
    """Grid of a performance-data file and its rows, variable 1 varying fastest."""
    grid, rows = [], []
    with open(path) as handle:
        for line in handle:
            line = line.split("#", 1)[0].strip()
            if not line or line.startswith(("variables", "dependents")):
                continue
            if line.startswith("x"):
                grid.append([float(v) for v in line.split(":", 1)[1].split()])
            else:
                rows.append([float(v) for v in line.replace(",", " ").split()])
    return grid, rows


def interpolate(table, point):
    """Multilinear interpolation, each variable held at the edges of its grid."""
    grid, rows = table
    cells = []
    for axis, x in zip(grid, point):
        if len(axis) == 1:
            cells.append([(0, 1.0)])
            continue
        x = min(max(x, axis[0]), axis[-1])
        i = min(max(j for j in range(len(axis)) if axis[j] <= x), len(axis) - 2)
        u = (x - axis[i]) / (axis[i + 1] - axis[i])
        cells.append([(i, 1 - u), (i + 1, u)])
    result = [0.0] * len(rows[0])
    for corner in itertools.product(*cells):
        weight, index, stride = 1.0, 0, 1
        for (i, w), axis in zip(corner, grid):
            weight *= w
            index += i * stride
            stride *= len(axis)
        for d, value in enumerate(rows[index]):
            result[d] += weight * value
    return result


def profile_at(plant, time):
    p = plant["profile"]
    with open(p["file"], newline="") as handle:
        lines = [line for line in handle if line.strip() and not line.startswith("#")]
    for row in csv.DictReader(lines):
        if float(row["time"]) == time:
            return float(row[p["return_column"]]), float(row[p["cooling_column"]])
    raise ValueError(f"no row for t = {time} h in the profile")


def steam_at(pressure_kpa, enthalpy):
    state = IAPWS97(P=pressure_kpa / 1000.0, h=enthalpy)
    hf = IAPWS97(P=pressure_kpa / 1000.0, x=0).h
    hg = IAPWS97(P=pressure_kpa / 1000.0, x=1).h
    return state.T - KELVIN, (enthalpy - hf) / (hg - hf)


def balance(m, t_return, t_cooling, available, heat_in, condensate, steam_h, quality,
            fractions):
    load = m["chilled_flow"] * m["cp_chilled"] * (t_return - m["set_point"])
    cooling = min(load, available)
    rejected = cooling + heat_in + m["auxiliary"]
    t_cond, p_cond, h_cond = condensate
    return {
        "chilled_water_outlet_temperature":
            t_return - cooling / m["chilled_flow"] / m["cp_chilled"],
        "cooling_water_outlet_temperature":
            t_cooling + rejected / m["cooling_flow"] / m["cp_cooling"],
        "condensate_temperature": t_cond,
        "required_steam_flow": heat_in / (steam_h - h_cond),
        "condensate_pressure": p_cond,
        "condensate_enthalpy": h_cond,
        "cooling_rate": cooling,
        "heat_rejected": rejected,
        "steam_heat_input": heat_in,
        "auxiliary_power": m["auxiliary"],
        "fractions": fractions,
        "cop": cooling / (heat_in + m["auxiliary"]),
        "steam_quality": max(-2.0, min(2.0, quality)),
        "load": load,
    }


def single_effect(m, main, t_return, t_cooling):
    files = m["files"]
    t_steam, quality = steam_at(m["valve_pressure"], main["enthalpy"])
    gauge = m["valve_pressure"] - m["atmosphere"]
    load = m["chilled_flow"] * m["cp_chilled"] * (t_return - m["set_point"])
    plr = min(1.0, load / m["capacity"])
    f_cap, f_in = interpolate(read_table(files["performance"]),
                              (gauge, t_cooling, m["set_point"], plr))
    (t_cond,) = interpolate(read_table(files["condensate"]), (gauge,))
    liquid = IAPWS97(T=t_cond + KELVIN, x=0)
    result = balance(m, t_return, t_cooling, m["capacity"] * f_cap, m["capacity"] / m["cop"] * f_in,
                     (t_cond, liquid.P * 1000.0, liquid.h), main["enthalpy"], quality,
                     [f_cap, f_in])
    result["steam_temperature"] = t_steam
    return result


def double_effect(m, main, t_return, t_cooling):
    files = m["files"]
    t_steam, quality = steam_at(m["valve_pressure"], main["enthalpy"])
    gauge = m["valve_pressure"] - m["atmosphere"]
    load = m["chilled_flow"] * m["cp_chilled"] * (t_return - m["set_point"])
    plr = min(1.0, load / m["capacity"])
    (f_full,) = interpolate(read_table(files["full_load"]), (gauge,))
    (f_nom,) = interpolate(read_table(files["nominal"]), (t_cooling, m["set_point"]))
    (f_in,) = interpolate(read_table(files["energy_input"]), (plr, t_cooling))
    t_c, p_c_gauge = interpolate(read_table(files["condensate"]), (gauge,))
    p_c = p_c_gauge + m["atmosphere"]
    saturated = IAPWS97(P=p_c / 1000.0, x=0)
    if t_c < saturated.T - KELVIN:
        condensate = (t_c, p_c, IAPWS97(P=p_c / 1000.0, T=t_c + KELVIN).h)
    else:
        condensate = (saturated.T - KELVIN, p_c, saturated.h)
    result = balance(m, t_return, t_cooling, m["capacity"] * f_full * f_nom,
                     m["capacity"] / m["cop"] * f_in, condensate, main["enthalpy"], quality,
                     [f_full, f_nom, f_in])
    result["steam_temperature"] = t_steam
    return result


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: chillers_reference.py PLANT_JSON\n")
        return 2
    plant = json.loads(sys.argv[1])
    hours = []
    for time in plant["hours"]:
        t_return, t_cooling = profile_at(plant, time)
        hours.append({
            "time": time,
            "single_effect": single_effect(plant["single_effect"], plant["main"], t_return,
                                           t_cooling),
            "double_effect": double_effect(plant["double_effect"], plant["main"], t_return,
                                           t_cooling),
        })
    json.dump({"hours": hours}, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
