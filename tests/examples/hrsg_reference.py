#!/usr/bin/python3
"""Independent calculation of the heat recovery steam generator of examples/hrsg at given hours.

From the IAPWS-IF97 equations of python3-iapws (the states as in regenerative_reference.py beside
this file, whose helpers it uses) and the exhaust profile, for each hour asked for:

  1  the feedwater: deaerated water pumped to the steam pressure; only the pump losses, shaft
     work times (1 - overall/motor efficiency), stay in the water;
  2  the steam raised, counterflow, for feedwater that is subcooled and a desired state beyond
     saturation: the smaller of the flow that lets the exhaust leave the pinch above the
     feedwater, m_1 = m_g c_p (T_gi - T_fw - dT_p) / (h_set - h_fw), and the flow that the heat
     above the pinch over saturation can take from saturated liquid to the desired state,
     m_2 = m_g c_p (T_gi - T_sat - dT_p) / (h_set - h_f);
  3  the exhaust outlet temperature from the exhaust's heat balance, and the temperature
     differences between exhaust and water at the cold end, where the water starts to boil, and
     at the hot end.

Plant data (one JSON object, the first argument; pressures kPa, enthalpies kJ/kg, flows kg/h,
temperatures degC):
  profile {file, time_column (optional: the first column), temperature_column, flow_column};
  hrsg {pinch, specific_heat, desired_enthalpy}; feed_pump {overall_efficiency,
  motor_efficiency, inlet_pressure, inlet_enthalpy, outlet_pressure}; hours [h, ...].
The result, one JSON object: {"hours": [{time, exhaust_temperature, exhaust_flow,
feedwater_enthalpy, feedwater_temperature, saturation_temperature, saturated_liquid_enthalpy,
steam_flow, exhaust_outlet_temperature, heat, cold_end_difference, evaporation_difference,
hot_end_difference}, ...]}.

Usage: hrsg_reference.py PLANT_JSON
"""

import csv
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from regenerative_reference import KELVIN, pump, saturation, state_ph  # noqa: E402


def exhaust_at(plant, time_h):
    """Exhaust temperature and flow of the profile at a time, linear between rows."""
    p = plant["profile"]
    with open(p["file"], newline="") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    rows = []
    for row in csv.DictReader(lines):
        time_column = p.get("time_column") or next(iter(row))
        rows.append((float(row[time_column]), float(row[p["temperature_column"]]),
                     float(row[p["flow_column"]])))
    for (t0, a0, b0), (t1, a1, b1) in zip(rows, rows[1:]):
        if t0 <= time_h <= t1:
            w = (time_h - t0) / (t1 - t0)
            return a0 + w * (a1 - a0), b0 + w * (b1 - b0)
    raise ValueError("the profile does not cover %g h" % time_h)


def generator(plant, time_h):
    hrsg, feed = plant["hrsg"], plant["feed_pump"]
    pinch, cp, h_set = hrsg["pinch"], hrsg["specific_heat"], hrsg["desired_enthalpy"]
    p_kpa = feed["outlet_pressure"]
    _, h_fw = pump(feed["inlet_pressure"], feed["inlet_enthalpy"], p_kpa, feed)
    t_fw = state_ph(p_kpa, h_fw)["T"] - KELVIN
    t_sat_k, liquid, _ = saturation(p_kpa / 1000.0)
    t_sat, h_f = t_sat_k - KELVIN, liquid["h"]
    t_set = state_ph(p_kpa, h_set)["T"] - KELVIN
    if not (h_fw < h_f < h_set):
        raise ValueError("the reference covers subcooled feedwater raised beyond saturation")
    t_gi, m_g = exhaust_at(plant, time_h)
    capacity = m_g * cp
    cold_end_limit = capacity * (t_gi - (t_fw + pinch)) / (h_set - h_fw)
    evaporation_limit = capacity * (t_gi - (t_sat + pinch)) / (h_set - h_f)
    steam = min(cold_end_limit, evaporation_limit)
    heat = steam * (h_set - h_fw)
    t_go = t_gi - heat / capacity
    return {"time": time_h, "exhaust_temperature": t_gi, "exhaust_flow": m_g,
            "feedwater_enthalpy": h_fw, "feedwater_temperature": t_fw,
            "saturation_temperature": t_sat, "saturated_liquid_enthalpy": h_f,
            "steam_flow": steam, "exhaust_outlet_temperature": t_go, "heat": heat,
            "cold_end_difference": t_go - t_fw,
            "evaporation_difference": t_go + steam * (h_f - h_fw) / capacity - t_sat,
            "hot_end_difference": t_gi - t_set}


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: hrsg_reference.py PLANT_JSON\n")
        return 2
    plant = json.loads(sys.argv[1])
    json.dump({"hours": [generator(plant, t) for t in plant["hours"]]}, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
