#!/usr/bin/python3
"""Independent steady-state calculation of the supercritical cycle of examples/supercritical.

Hour by hour over the example's load profile: the cycle states from the IAPWS-IF97 equations of
python3-iapws (the basic equations of regions 1 and 2 and the saturation equation of region 4;
the backward equations only start Newton iterations on the basic ones), the heater balances, the
mass fractions and the net cycle efficiency. The turbine, condenser, pumps and deaerator are
modelled as in regenerative_reference.py beside this file, whose functions are used here; what
differs is the closed heater:

  - the feedwater is at 25 MPa, above the critical pressure, so it has no boiling point: it leaves
    the heater at the saturation temperature of the extraction steam less the terminal
    difference, with no cap;
  - the heater has a drain cooler: the drain leaves at the steam pressure, the drain cooler
    difference above the feedwater inlet temperature (but at least 0.001 K below the steam's
    saturation temperature), so y1 = (h_fw,out - h_fw,in) / (h_steam - h(p_steam, T_drain));
  - the live steam (25 MPa, 600 °C) lies in region 2 above the critical pressure, where the
    region-4 saturation line that the regenerative reference consults does not exist.

The example's model comes as one JSON object (the first argument), the example's folder as the
second; the result is printed as one JSON object: per hour the net efficiency, the extraction
fractions, the condensing pressure and the heater's feedwater outlet and drain temperatures, and
the day's efficiency (ratio of the trapezoidal integrals of net power and boiler heat).

Usage: supercritical_reference.py MODEL_JSON EXAMPLE_DIR
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    from iapws.iapws97 import _Backward1_T_Ph, _Backward2_T_Ph, _Region1, _Region2
except ImportError:
    sys.stderr.write("python3-iapws is missing: apt-get install python3-iapws\n")
    sys.exit(2)

import regenerative_reference as cycle_parts  # noqa: E402

KELVIN = cycle_parts.KELVIN
CRITICAL_PRESSURE_KPA = 22064.0


def unit(model, name):
    for u in model["units"]:
        if u["name"] == name:
            return u
    raise KeyError("the example has no unit '%s'" % name)


def live_expansion(h_live, p_live_kpa, p_out_kpa, eta):
    """First turbine section from the supercritical live steam (region 2)."""
    p = p_live_kpa / 1000.0
    live = cycle_parts.newton(_Region2, _Backward2_T_Ph(p, h_live), p, h_live, "h")
    return h_live - eta * (h_live - cycle_parts.state_ps(p_out_kpa, live["s"])["h"])


def compressed_liquid_temperature(p_kpa, h):
    """T of liquid water at any pressure, also above the critical one (region 1)."""
    p = p_kpa / 1000.0
    return cycle_parts.newton(_Region1, _Backward1_T_Ph(p, h), p, h, "h")["T"] - KELVIN


def plant_data(model):
    turbine, condenser = unit(model, "turbine"), unit(model, "condenser")
    cp, fp = unit(model, "condensate_pump"), unit(model, "feed_pump")
    heater, deaerator = unit(model, "hp_heater"), unit(model, "deaerator")
    boiler = unit(model, "boiler")
    assert int(condenser["parameters"][5]) == 2, "the reference models configuration 2"
    assert int(deaerator["parameters"][1]) == 1, "the reference models mode 1"
    assert int(heater["type"]) == 622, "the reference models the heater with drain cooler"
    return {
        "live_pressure": fp["inputs"]["outlet_pressure"],
        "live_enthalpy": boiler["inputs"]["desired_outlet_enthalpy"],
        "turbine": {"capacity": turbine["parameters"][0],
                    "efficiency": turbine["inputs"]["isentropic_efficiency"],
                    "hp_extraction_pressure": turbine["inputs"]["extraction1_pressure"],
                    "lp_extraction_pressure": turbine["inputs"]["extraction2_pressure"]},
        "condenser": {"pinch": condenser["parameters"][0],
                      "cooling_cp": condenser["parameters"][1],
                      "minimum_pressure": condenser["parameters"][3],
                      "subcooling": condenser["parameters"][4],
                      "cooling_flow": condenser["inputs"]["cooling_flow"]},
        "condensate_pump": {"overall_efficiency": cp["parameters"][0],
                            "motor_efficiency": cp["parameters"][1],
                            "outlet_pressure": cp["inputs"]["outlet_pressure"]},
        "feed_pump": {"overall_efficiency": fp["parameters"][0],
                      "motor_efficiency": fp["parameters"][1]},
        "terminal_difference": heater["inputs"]["terminal_temperature_difference"],
        "drain_cooler_difference": heater["inputs"]["drain_cooler_difference"],
        "deaerator_subcooling": deaerator["inputs"]["outlet_target"],
        "load": turbine["inputs"]["load"],
        "cooling": condenser["inputs"]["cooling_inlet_temperature"],
    }


def cycle(plant, load_kjh, t_cooling_c):
    t = plant["turbine"]
    p_live, h_live = plant["live_pressure"], plant["live_enthalpy"]
    assert p_live >= CRITICAL_PRESSURE_KPA, "the feedwater is to be supercritical"
    p_hp, p_lp, eta = t["hp_extraction_pressure"], t["lp_extraction_pressure"], t["efficiency"]
    load = min(load_kjh, t["capacity"])
    h_hp = live_expansion(h_live, p_live, p_hp, eta)
    h_lp = cycle_parts.expand(h_hp, p_hp, p_lp, eta)

    p_cp_out = plant["condensate_pump"]["outlet_pressure"]
    p_deaerator = min(p_lp, p_cp_out)
    t_sat_hp = cycle_parts.saturation_temperature_c(p_hp)
    t_heater_out = t_sat_hp - plant["terminal_difference"]
    h_heater_out = cycle_parts.liquid_enthalpy(t_heater_out, p_live)
    h_deaerator = cycle_parts.liquid_enthalpy(
        cycle_parts.saturation_temperature_c(p_deaerator) - plant["deaerator_subcooling"],
        p_deaerator)
    w_fp, h_fp = cycle_parts.pump(p_deaerator, h_deaerator, p_live, plant["feed_pump"])
    t_drain = min(compressed_liquid_temperature(p_live, h_fp) + plant["drain_cooler_difference"],
                  t_sat_hp - 0.001)
    h_drain = cycle_parts.liquid_enthalpy(t_drain, p_hp)
    y_hp = (h_heater_out - h_fp) / (h_hp - h_drain)

    c = plant["condenser"]
    p_k = c["minimum_pressure"] * 1.5
    h_k = cycle_parts.liquid_enthalpy(cycle_parts.saturation_temperature_c(p_k) - c["subcooling"],
                                      p_k)
    for _ in range(200):
        h_exhaust = cycle_parts.expand(h_lp, p_lp, p_k, eta)
        w_cp, h_cp = cycle_parts.pump(p_k, h_k, p_cp_out, plant["condensate_pump"])
        y_lp = (h_deaerator - y_hp * h_drain - (1.0 - y_hp) * h_cp) / (h_lp - h_cp)
        y_exhaust = 1.0 - y_hp - y_lp
        w_turbine = (h_live - h_hp) + (1.0 - y_hp) * (h_hp - h_lp) + y_exhaust * (h_lp - h_exhaust)
        steam_flow = load / w_turbine
        p_new, h_k = cycle_parts.condense(plant, steam_flow * y_exhaust, h_exhaust, t_cooling_c)
        converged = abs(p_new - p_k) <= 1e-10 * p_k
        p_k = p_new
        if converged:
            break
    else:
        raise RuntimeError("the condensing pressure did not settle")

    w_net = w_turbine - y_exhaust * w_cp - w_fp
    q_boiler = h_live - h_heater_out
    return {"net_efficiency": w_net / q_boiler, "hp_fraction": y_hp, "lp_fraction": y_lp,
            "steam_flow": steam_flow, "condensing_pressure": p_k,
            "heater_outlet_temperature": t_heater_out, "drain_temperature": t_drain,
            "net_power": steam_flow * w_net, "boiler_heat": steam_flow * q_boiler}


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: supercritical_reference.py MODEL_JSON EXAMPLE_DIR\n")
        return 2
    plant = plant_data(json.loads(sys.argv[1]))
    load, cooling = plant["load"], plant["cooling"]
    assert load["file"] == cooling["file"], "the reference reads one profile file"
    plant["profile"] = {"file": os.path.join(sys.argv[2], load["file"]),
                        "time_column": load.get("time_column", ""),
                        "load_column": load["column"], "cooling_column": cooling["column"]}
    hours = []
    for time_h, load_kjh, t_cooling in cycle_parts.profile(plant):
        hours.append({"time": time_h, "load": load_kjh, "cooling_inlet": t_cooling,
                      "cycle": cycle(plant, load_kjh, t_cooling)})
    times = [h["time"] for h in hours]
    day = (cycle_parts.trapezoid(times, [h["cycle"]["net_power"] for h in hours]) /
           cycle_parts.trapezoid(times, [h["cycle"]["boiler_heat"] for h in hours]))
    json.dump({"hours": hours, "day": {"net_efficiency": day}}, sys.stdout, indent=1)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
