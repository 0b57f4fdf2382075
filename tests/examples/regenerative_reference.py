#!/usr/bin/python3
"""Independent steady-state calculation of the regenerative cycle of examples/regenerative.

Computes, hour by hour over a load profile, the cycle states from the IAPWS-IF97 equations of
python3-iapws (the basic equations of regions 1 and 2 and the saturation equation of region 4;
the backward equations only start Newton iterations on the basic ones), the heater balances, the
mass fractions and the net cycle efficiency, with and without feedwater heating. The plant data
come as one JSON object (the first argument); the result is printed as one JSON object.

The cycle, per kg of steam entering the turbine:

  0  live steam: the boiler's pressure and desired enthalpy;
  1  turbine expansion in three sections, inlet -> high-pressure extraction -> low-pressure
     extraction -> exhaust; each section expands from the state where it begins with
     h_out = h_in - eta (h_in - h_s(p_out, s_in));
  2  condenser: the condensate leaves a pinch above the cooling-water outlet, the condensing
     (saturation) temperature is the subcooling above that, the heat m_exhaust (h_exhaust - h_k)
     warms the cooling water, and below the minimum condensing pressure the condensate is at that
     pressure, subcooled below its saturation temperature;
  3  pumps: hydraulic work v (p_out - p_in); the electrical work is that over the overall
     efficiency; only the pump losses, shaft work times (1 - overall/motor efficiency), stay in
     the water;
  4  the closed heater brings the feedwater to the saturation temperature of the extraction
     steam less the terminal difference (at most 0.001 K below the feedwater's own saturation)
     and returns the steam as saturated liquid: y1 = (h_fw_out - h_fw_in) / (h_steam - h_drain);
  5  the deaerator mixes the condensate, the drain and the low-pressure steam at the lower of the
     steam and condensate pressures into liquid the given subcooling below saturation; its energy
     balance y2 h_steam + y1 h_drain + (1 - y1 - y2) h_condensate = h_out gives y2;
  6  the boiler heats the feedwater from the closed heater to the live-steam enthalpy.

Net efficiency = (w_turbine - (1 - y1 - y2) w_condensate_pump - w_feed_pump) / q_boiler. Without
feedwater heating y1 = y2 = 0 and the feedwater passes both heaters unchanged. The steam flow
(load / w_turbine) matters only through the condenser; the condensing pressure and the exhaust
state depend on each other and are found together by fixed-point iteration, the condenser balance
by bisection. The day's efficiency is the ratio of the trapezoidal time integrals of net power and
boiler heat, hour by hour.

Plant data (pressures kPa, enthalpies kJ/kg, flows kg/h, powers kJ/h, temperatures °C):
  live_pressure, live_enthalpy; turbine {capacity, efficiency, hp_extraction_pressure,
  lp_extraction_pressure}; condenser {pinch, cooling_cp, minimum_pressure, subcooling,
  cooling_flow}; condensate_pump {overall_efficiency, motor_efficiency, outlet_pressure};
  feed_pump {overall_efficiency, motor_efficiency}; terminal_difference; deaerator_subcooling;
  profile {file, time_column (optional: the first column), load_column, cooling_column}.

Usage: regenerative_reference.py PLANT_JSON
"""

import csv
import json
import sys

try:
    from iapws.iapws97 import (_Backward1_T_Ph, _Backward1_T_Ps, _Backward2_T_Ph,
                               _Backward2_T_Ps, _PSat_T, _Region1, _Region2, _TSat_P)
except ImportError:
    sys.stderr.write("python3-iapws is missing: apt-get install python3-iapws\n")
    sys.exit(2)

KELVIN = 273.15


def newton(basic, t_k, p_mpa, target, key):
    """Temperature at which the basic equation gives `target` for h or s at p, from t_k."""
    for _ in range(30):
        state = basic(t_k, p_mpa)
        if key == "h":
            step = (target - state["h"]) / state["cp"]
        else:
            step = (target - state["s"]) * t_k / state["cp"]
        t_k += step
        if abs(step) < 1e-11:
            break
    return basic(t_k, p_mpa)


def saturation(p_mpa):
    """Saturated liquid and vapour at p (region 4 temperature, regions 1 and 2 there)."""
    t_sat = _TSat_P(p_mpa)
    return t_sat, _Region1(t_sat, p_mpa), _Region2(t_sat, p_mpa)


def two_phase(t_sat, liquid, vapour, x):
    mix = {k: liquid[k] + x * (vapour[k] - liquid[k]) for k in ("h", "s", "v")}
    mix["T"] = t_sat
    return mix


def state_ph(p_kpa, h):
    p = p_kpa / 1000.0
    t_sat, liquid, vapour = saturation(p)
    if liquid["h"] <= h <= vapour["h"]:
        return two_phase(t_sat, liquid, vapour, (h - liquid["h"]) / (vapour["h"] - liquid["h"]))
    if h < liquid["h"]:
        return newton(_Region1, _Backward1_T_Ph(p, h), p, h, "h")
    return newton(_Region2, _Backward2_T_Ph(p, h), p, h, "h")


def state_ps(p_kpa, s):
    p = p_kpa / 1000.0
    t_sat, liquid, vapour = saturation(p)
    if liquid["s"] <= s <= vapour["s"]:
        return two_phase(t_sat, liquid, vapour, (s - liquid["s"]) / (vapour["s"] - liquid["s"]))
    if s < liquid["s"]:
        return newton(_Region1, _Backward1_T_Ps(p, s), p, s, "s")
    return newton(_Region2, _Backward2_T_Ps(p, s), p, s, "s")


def liquid_enthalpy(t_c, p_kpa):
    return _Region1(t_c + KELVIN, p_kpa / 1000.0)["h"]


def saturation_temperature_c(p_kpa):
    return _TSat_P(p_kpa / 1000.0) - KELVIN


def saturation_pressure_kpa(t_c):
    return _PSat_T(t_c + KELVIN) * 1000.0


def expand(h_in, p_in_kpa, p_out_kpa, eta):
    s_in = state_ph(p_in_kpa, h_in)["s"]
    return h_in - eta * (h_in - state_ps(p_out_kpa, s_in)["h"])


def pump(p_in_kpa, h_in, p_out_kpa, data):
    """Electrical work and outlet enthalpy per kg pumped."""
    hydraulic = state_ph(p_in_kpa, h_in)["v"] * (p_out_kpa - p_in_kpa)
    pump_efficiency = data["overall_efficiency"] / data["motor_efficiency"]
    shaft = hydraulic / pump_efficiency
    return hydraulic / data["overall_efficiency"], h_in + shaft * (1.0 - pump_efficiency)


def condense(plant, flow_kgh, h_exhaust, t_cooling_c):
    """Condensing pressure (kPa) and condensate enthalpy for the exhaust steam."""
    c = plant["condenser"]
    capacity_rate = c["cooling_flow"] * c["cooling_cp"]

    def condensate(t_cooling_out):
        t_k = t_cooling_out + c["pinch"]
        p_sat = saturation_pressure_kpa(t_k + c["subcooling"])
        return t_k, p_sat, liquid_enthalpy(t_k, p_sat)

    def surplus(t_cooling_out):
        _, _, h_k = condensate(t_cooling_out)
        return flow_kgh * (h_exhaust - h_k) - capacity_rate * (t_cooling_out - t_cooling_c)

    low, high = t_cooling_c, t_cooling_c + 80.0
    for _ in range(60):
        middle = 0.5 * (low + high)
        if surplus(middle) > 0.0:
            low = middle
        else:
            high = middle
    _, p_k, h_k = condensate(0.5 * (low + high))
    if p_k < c["minimum_pressure"]:
        p_k = c["minimum_pressure"]
        t_k = saturation_temperature_c(p_k) - c["subcooling"]
        h_k = liquid_enthalpy(t_k, p_k)
    return p_k, h_k


def cycle(plant, load_kjh, t_cooling_c, heating):
    """The cycle at one operating point; `heating` False bypasses both feedwater heaters."""
    t = plant["turbine"]
    p_live, h_live = plant["live_pressure"], plant["live_enthalpy"]
    p_hp, p_lp = t["hp_extraction_pressure"], t["lp_extraction_pressure"]
    load = min(load_kjh, t["capacity"])
    h_hp = expand(h_live, p_live, p_hp, t["efficiency"])
    h_lp = expand(h_hp, p_hp, p_lp, t["efficiency"])

    # Feedwater side: what does not depend on the condenser.
    p_cp_out = plant["condensate_pump"]["outlet_pressure"]
    p_deaerator = min(p_lp, p_cp_out)
    t_sat_hp = saturation_temperature_c(p_hp)
    h_drain = liquid_enthalpy(t_sat_hp, saturation_pressure_kpa(t_sat_hp))
    t_heater_out = min(saturation_temperature_c(p_live) - 0.001,
                       t_sat_hp - plant["terminal_difference"])
    h_heater_out = liquid_enthalpy(t_heater_out, p_live)
    h_deaerator = liquid_enthalpy(
        saturation_temperature_c(p_deaerator) - plant["deaerator_subcooling"], p_deaerator)

    p_k = plant["condenser"]["minimum_pressure"] * 1.5
    h_k = liquid_enthalpy(saturation_temperature_c(p_k) - plant["condenser"]["subcooling"], p_k)
    for _ in range(200):
        h_exhaust = expand(h_lp, p_lp, p_k, t["efficiency"])
        w_cp, h_cp = pump(p_k, h_k, p_cp_out, plant["condensate_pump"])
        if heating:
            w_fp, h_fp = pump(p_deaerator, h_deaerator, p_live, plant["feed_pump"])
            y_hp = (h_heater_out - h_fp) / (h_hp - h_drain)
            y_lp = (h_deaerator - y_hp * h_drain - (1.0 - y_hp) * h_cp) / (h_lp - h_cp)
            h_boiler_in = h_heater_out
        else:
            w_fp, h_fp = pump(p_deaerator, h_cp, p_live, plant["feed_pump"])
            y_hp = y_lp = 0.0
            h_boiler_in = h_fp
        y_exhaust = 1.0 - y_hp - y_lp
        w_turbine = (h_live - h_hp) + (1.0 - y_hp) * (h_hp - h_lp) + y_exhaust * (h_lp - h_exhaust)
        steam_flow = load / w_turbine
        p_new, h_k = condense(plant, steam_flow * y_exhaust, h_exhaust, t_cooling_c)
        converged = abs(p_new - p_k) <= 1e-10 * p_k
        p_k = p_new
        if converged:
            break
    else:
        raise RuntimeError("the condensing pressure did not settle")

    w_net = w_turbine - y_exhaust * w_cp - w_fp
    q_boiler = h_live - h_boiler_in
    return {
        "net_efficiency": w_net / q_boiler,
        "hp_fraction": y_hp,
        "lp_fraction": y_lp,
        "steam_flow": steam_flow,
        "condensing_pressure": p_k,
        "exhaust_enthalpy": h_exhaust,
        "boiler_inlet_enthalpy": h_boiler_in,
        "net_power": steam_flow * w_net,
        "boiler_heat": steam_flow * q_boiler,
    }


def profile(plant):
    """(time, load, cooling-water temperature) rows of the load profile."""
    p = plant["profile"]
    rows = []
    with open(p["file"], newline="") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    for row in csv.DictReader(lines):
        time_column = p.get("time_column") or next(iter(row))
        rows.append((float(row[time_column]), float(row[p["load_column"]]),
                     float(row[p["cooling_column"]])))
    return rows


def trapezoid(times, values):
    return sum(0.5 * (values[i] + values[i + 1]) * (times[i + 1] - times[i])
               for i in range(len(times) - 1))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: regenerative_reference.py PLANT_JSON\n")
        return 2
    plant = json.loads(sys.argv[1])
    hours = []
    for time_h, load, t_cooling in profile(plant):
        hours.append({"time": time_h, "load": load, "cooling_inlet": t_cooling,
                      "regenerative": cycle(plant, load, t_cooling, True),
                      "unheated": cycle(plant, load, t_cooling, False)})
    times = [h["time"] for h in hours]
    day = {}
    for case in ("regenerative", "unheated"):
        day[case + "_efficiency"] = (trapezoid(times, [h[case]["net_power"] for h in hours]) /
                                     trapezoid(times, [h[case]["boiler_heat"] for h in hours]))
    json.dump({"hours": hours, "day": day}, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
