#!/usr/bin/python3
"""Independent calculation of the combined heat and power plant of examples/chp.

From the example's performance-data files (read and interpolated multilinearly here, each value
held at the edge of its grid), the site profile, and the IAPWS-IF97 equations of python3-iapws
(the states as in regenerative_reference.py beside this file, whose helpers it uses), for each
hour asked for:

  1  the gas turbine: capacity C from its map at part load 0.5 and the ambient temperature, the
     part-load ratio L / C (at most 1), then fuel energy, exhaust flow and temperature at that
     point; the shaft power the load, at most C (the map works in kW, the plant in kJ/h);
  2  its gear box (efficiency at the speed ratio) and generator (efficiency at the part load);
  3  the heat recovery steam generator, counterflow, for subcooled feedwater and superheated
     steam: the smaller of the flow that lets the exhaust leave the pinch above the feedwater and
     the flow the heat above the pinch over saturation can raise from saturated liquid;
  4  the back-pressure turbine meeting its load, its gear box and generator; the header's
     enthalpy by its energy balance, h_steam - W_turbine / m_s;
  5  the absorption chiller on header steam throttled at constant enthalpy to the valve's
     pressure: its map read at the gauge pressure, the cooling-water temperature, the set point
     and the load fraction min(1, demand / capacity) (the chilled-water loop returns the water
     warmed by the whole demand, which the machine must be able to meet); heat input
     Q_d / COP_d f_in; condensate saturated liquid at the file's temperature; steam flow
     heat input / (h_header - h_condensate); heat rejected = cooling + heat input + auxiliary;
  6  the process heat, the header's steam less the chiller's, down to the return enthalpy, and
     the chiller's condensate heat above it; the feed pump's electrical power;
  7  the gas engine from its heat-balance map (fractions scaled to add up to 1) and the hot-water
     load, which takes its demand but no more than the jacket heat above the 70 C return;
  8  net electricity (the generators less the feed pump and the chiller's auxiliary power),
     useful heat, cooling and fuel, and over the whole day (trapezoidal rule over the hours asked
     for) the electrical efficiency, heat-to-power ratio, fuel utilisation without and with the
     cooling counted, and the cooling delivered.

Plant data (one JSON object, the first argument): folder (of the example), profile (file name),
hours [h, ...], and per unit the figures of the model file: gas_turbine {map, load_column,
ambient_column}, gear_box {curve, rated_speed, speed}, generator_curve, gt_generator {capacity},
hrsg {pinch, specific_heat, desired_enthalpy}, steam_turbine {load_column, inlet_pressure,
back_pressure, isentropic_efficiency}, st_gear_box {efficiency}, st_generator {capacity},
feed_pump {overall_efficiency, motor_efficiency, inlet_pressure, inlet_enthalpy,
outlet_pressure}, process_return_enthalpy, gas_engine {map, maximum_power, demand_column,
jacket_flow, jacket_specific_heat, jacket_return}, hot_water_demand_column, chiller {map,
condensate_file (paths relative to the folder), capacity, cop, auxiliary, valve_pressure,
atmosphere, cooling_water_temperature, set_point, demand_column}. Units: kJ/h, kg/h,
degC, kPa, kJ/kg. The result, one JSON object: {"hours": [{...}], "day": {...}}.

Usage: chp_reference.py PLANT_JSON
"""

import bisect
import csv
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from regenerative_reference import (KELVIN, expand, liquid_enthalpy, pump,  # noqa: E402
                                    saturation, saturation_pressure_kpa, state_ph)


def read_map(path):
    """Grids and rows of a performance-data file (variable 1 varying fastest)."""
    words = []
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                words.append(line)
    variables = int(words[0].split()[1])
    dependents = int(words[1].split()[1])
    grids = [[float(v) for v in words[2 + k].split(":", 1)[1].split()] for k in range(variables)]
    rows = [[float(v) for v in line.split()] for line in words[2 + variables:]]
    assert all(len(r) == dependents for r in rows)
    return grids, rows


def interpolate(data, point):
    """Multilinear interpolation, each variable held at the edge of its grid."""
    grids, rows = data
    corners = [(0, 1.0)]  # (row index, weight)
    stride = 1
    for grid, x in zip(grids, point):
        if len(grid) > 1:
            x = min(max(x, grid[0]), grid[-1])
            low = min(bisect.bisect_right(grid, x) - 1, len(grid) - 2)
            w = (x - grid[low]) / (grid[low + 1] - grid[low])
            corners = ([(i + low * stride, weight * (1.0 - w)) for i, weight in corners] +
                       [(i + (low + 1) * stride, weight * w) for i, weight in corners])
        stride *= len(grid)
    return [sum(weight * rows[i][k] for i, weight in corners) for k in range(len(rows[0]))]


def profile_at(plant, time_h):
    with open(os.path.join(plant["folder"], plant["profile"]), newline="") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    rows = list(csv.DictReader(lines))
    times = [float(r["time"]) for r in rows]
    k = min(bisect.bisect_right(times, time_h) - 1, len(rows) - 2)
    w = (time_h - times[k]) / (times[k + 1] - times[k])
    return {c: float(rows[k][c]) + w * (float(rows[k + 1][c]) - float(rows[k][c]))
            for c in rows[0]}


def steam_raised(hrsg, feed, t_gas, m_gas):
    """Steam flow, feedwater enthalpy, pump electrical power per kg and saturation figures."""
    pinch, cp, h_set = hrsg["pinch"], hrsg["specific_heat"], hrsg["desired_enthalpy"]
    p_kpa = feed["outlet_pressure"]
    electric_per_kg, h_fw = pump(feed["inlet_pressure"], feed["inlet_enthalpy"], p_kpa, feed)
    t_fw = state_ph(p_kpa, h_fw)["T"] - KELVIN
    t_sat_k, liquid, _ = saturation(p_kpa / 1000.0)
    t_sat, h_f = t_sat_k - KELVIN, liquid["h"]
    if not h_fw < h_f < h_set:
        raise ValueError("the reference covers subcooled feedwater raised beyond saturation")
    capacity = m_gas * cp
    cold_end = capacity * (t_gas - (t_fw + pinch)) / (h_set - h_fw)
    evaporation = capacity * (t_gas - (t_sat + pinch)) / (h_set - h_f)
    return min(cold_end, evaporation), h_fw, electric_per_kg


def gas_turbine(plant, site, maps):
    gt = plant["gas_turbine"]
    load_kw, t_amb = site[gt["load_column"]] / 3600.0, site[gt["ambient_column"]]
    capacity = interpolate(maps["gt"], [0.5, t_amb])[0]
    plr = min(1.0, load_kw / capacity)
    v = interpolate(maps["gt"], [plr, t_amb])
    return {"shaft": min(load_kw, capacity) * 3600.0, "fuel": v[5] * 1.0e6, "exhaust_flow": v[3],
            "exhaust_temperature": v[4]}


def generator(maps, shaft_kjh, capacity_kjh):
    return shaft_kjh * interpolate(maps["generator"], [shaft_kjh / capacity_kjh])[0]


def gas_engine(plant, site, maps):
    e = plant["gas_engine"]
    p_max = e["maximum_power"]
    plr = min(1.0, site[e["demand_column"]] / p_max)
    v = interpolate(maps["engine"], [plr, site[plant["gas_turbine"]["ambient_column"]]])
    power = v[0] * p_max
    shaft = power / v[2]
    fuel = shaft / v[1]
    jacket = v[3] / sum(v[3:8]) * (fuel - shaft)
    return {"power": power, "fuel": fuel, "jacket_heat": jacket,
            "jacket_outlet": e["jacket_return"] + jacket / (e["jacket_flow"] *
                                                            e["jacket_specific_heat"])}


def absorption_chiller(plant, site, maps, h_header):
    c = plant["chiller"]
    t_steam = state_ph(c["valve_pressure"], h_header)["T"] - KELVIN
    gauge = c["valve_pressure"] - c["atmosphere"]
    load = site[c["demand_column"]]
    f_cap, f_in = interpolate(maps["chiller"], [gauge, c["cooling_water_temperature"],
                                                c["set_point"], min(1.0, load / c["capacity"])])
    (t_condensate,) = interpolate(maps["chiller_condensate"], [gauge])
    h_condensate = liquid_enthalpy(t_condensate, saturation_pressure_kpa(t_condensate))
    if load > c["capacity"] * f_cap:
        raise ValueError("the reference covers a chiller that meets the whole cooling demand")
    heat_in = c["capacity"] / c["cop"] * f_in
    return {"chiller_steam_temperature": t_steam, "chiller_steam_flow":
            heat_in / (h_header - h_condensate), "condensate_enthalpy": h_condensate,
            "cooling": load, "chiller_heat_input": heat_in,
            "heat_rejected": load + heat_in + c["auxiliary"], "chiller_auxiliary": c["auxiliary"]}


def hour(plant, time_h, maps):
    site = profile_at(plant, time_h)
    gt = gas_turbine(plant, site, maps)
    box = plant["gear_box"]
    gt_electric = generator(maps, gt["shaft"] * interpolate(
        maps["gear_box"], [box["speed"] / box["rated_speed"]])[0],
        plant["gt_generator"]["capacity"])

    steam, h_fw, pump_per_kg = steam_raised(plant["hrsg"], plant["feed_pump"],
                                            gt["exhaust_temperature"], gt["exhaust_flow"])
    st = plant["steam_turbine"]
    h_set = plant["hrsg"]["desired_enthalpy"]
    w_st = site[st["load_column"]]
    h_exhaust = expand(h_set, st["inlet_pressure"], st["back_pressure"],
                       st["isentropic_efficiency"])
    turbine_flow = w_st / (h_set - h_exhaust)
    if turbine_flow > steam:
        raise ValueError("the steam turbine's load needs more steam than is raised")
    st_electric = generator(maps, w_st * plant["st_gear_box"]["efficiency"],
                            plant["st_generator"]["capacity"])
    h_return = plant["process_return_enthalpy"]
    h_header = h_set - w_st / steam
    chiller = absorption_chiller(plant, site, maps, h_header)
    process = (steam - chiller["chiller_steam_flow"]) * (h_header - h_return)
    condensate = chiller["chiller_steam_flow"] * (chiller["condensate_enthalpy"] - h_return)
    pump_electric = steam * pump_per_kg

    engine = gas_engine(plant, site, maps)
    hot_water = min(site[plant["hot_water_demand_column"]], engine["jacket_heat"])
    electricity = (gt_electric + st_electric + engine["power"] - pump_electric -
                   chiller["chiller_auxiliary"])
    useful = process + condensate + hot_water
    return {"time": time_h, "ambient_temperature": site[plant["gas_turbine"]["ambient_column"]],
            "gas_turbine_fuel": gt["fuel"], "gas_turbine_shaft": gt["shaft"],
            "exhaust_flow": gt["exhaust_flow"], "exhaust_temperature": gt["exhaust_temperature"],
            "gt_electric": gt_electric, "steam_flow": steam, "feedwater_enthalpy": h_fw,
            "turbine_flow": turbine_flow, "st_electric": st_electric, "process_heat": process,
            "pump_electric": pump_electric, "engine_power": engine["power"],
            "engine_fuel": engine["fuel"], "jacket_outlet": engine["jacket_outlet"],
            "hot_water_heat": hot_water, "condensate_heat": condensate,
            "net_electricity": electricity, "useful_heat": useful,
            "fuel": gt["fuel"] + engine["fuel"], **chiller}


def trapezoid(times, values):
    return sum((t1 - t0) * (a + b) / 2.0
               for t0, t1, a, b in zip(times, times[1:], values, values[1:]))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: chp_reference.py PLANT_JSON\n")
        return 2
    plant = json.loads(sys.argv[1])
    folder = plant["folder"]
    maps = {"gt": read_map(os.path.join(folder, plant["gas_turbine"]["map"])),
            "engine": read_map(os.path.join(folder, plant["gas_engine"]["map"])),
            "generator": read_map(os.path.join(folder, plant["generator_curve"])),
            "gear_box": read_map(os.path.join(folder, plant["gear_box"]["curve"])),
            "chiller": read_map(os.path.join(folder, plant["chiller"]["map"])),
            "chiller_condensate": read_map(os.path.join(folder,
                                                        plant["chiller"]["condensate_file"]))}
    hours = [hour(plant, t, maps) for t in plant["hours"]]
    times = [h["time"] for h in hours]
    electricity = trapezoid(times, [h["net_electricity"] for h in hours])
    useful = trapezoid(times, [h["useful_heat"] for h in hours])
    fuel = trapezoid(times, [h["fuel"] for h in hours])
    cooling = trapezoid(times, [h["cooling"] for h in hours])
    day = {"electrical_efficiency": electricity / fuel, "heat_to_power_ratio": useful / electricity,
           "fuel_utilisation": (electricity + useful) / fuel,
           "fuel_utilisation_with_cooling": (electricity + useful + cooling) / fuel,
           "cooling_delivered": cooling / 3.6e6}
    json.dump({"hours": hours, "day": day}, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
