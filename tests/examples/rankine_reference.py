#!/usr/bin/python3
"""Independent steady-state calculation of the simple Rankine cycle of examples/rankine.

Computes the cycle states from IAPWS-IF97 (python3-iapws) for one operating point and prints the
net cycle efficiency with the states that fix it, as one JSON object. The cycle:

  1  boiler outlet: live-steam pressure, the boiler's desired enthalpy;
  2  turbine exhaust: isentropic expansion to the condensing pressure, then
     h2 = h1 - eta_t (h1 - h2s);
  3  condensate: the cooling water leaves a pinch below the condensate temperature, the condensing
     (saturation) temperature is the subcooling above it, the steam's heat m (h2 - h3) warms the
     cooling water, and the condensing pressure never falls below its minimum (below it the
     condensate is at the minimum pressure, subcooled below its saturation temperature);
  4  pump outlet: hydraulic work v3 (p1 - p3); the shaft work is that over the pump efficiency
     (overall over motor efficiency) and the electrical work that over the motor efficiency; only
     the pump losses, shaft work times (1 - pump efficiency), stay in the water.

The net cycle efficiency is (w_turbine - w_electrical) / (h1 - h4). The steam flow matters only
through the condenser's heat balance; it is the load over the turbine's specific work. The
condensing pressure and the turbine exhaust depend on each other and are found together by
fixed-point iteration; the condenser balance by bisection.

Usage: rankine_reference.py --load kJ/h --cooling-inlet C --cooling-flow kg/h
       --live-pressure kPa --live-enthalpy kJ/kg --turbine-efficiency -
       --pinch K --cooling-cp kJ/(kg K) --min-pressure kPa --subcooling K
       --overall-efficiency - --motor-efficiency -
"""

import argparse
import json
import sys

try:
    from iapws import IAPWS97
except ImportError:
    sys.stderr.write("python3-iapws is missing: apt-get install python3-iapws\n")
    sys.exit(2)

KELVIN = 273.15


def mpa(p_kpa):
    return p_kpa / 1000.0


def saturation_pressure_kpa(t_c):
    return IAPWS97(T=t_c + KELVIN, x=0).P * 1000.0


def saturation_temperature_c(p_kpa):
    return IAPWS97(P=mpa(p_kpa), x=0).T - KELVIN


def liquid_enthalpy(t_c, p_kpa):
    return IAPWS97(T=t_c + KELVIN, P=mpa(p_kpa)).h


def condense(a, flow_kgh, h_exhaust):
    """Condensing pressure (kPa), condensate temperature and enthalpy, cooling-water outlet."""

    def at_cooling_outlet(t_out):
        t_condensate = t_out + a.pinch
        p_kpa = saturation_pressure_kpa(t_condensate + a.subcooling)
        return p_kpa, t_condensate, liquid_enthalpy(t_condensate, p_kpa)

    def surplus(t_out):  # heat from the steam less heat taken by the cooling water
        _, _, h_condensate = at_cooling_outlet(t_out)
        return flow_kgh * (h_exhaust - h_condensate) - a.cooling_flow * a.cooling_cp * (
            t_out - a.cooling_inlet)

    low, high = a.cooling_inlet, a.cooling_inlet + 80.0
    for _ in range(80):
        middle = 0.5 * (low + high)
        if surplus(middle) > 0.0:
            low = middle
        else:
            high = middle
    t_out = 0.5 * (low + high)
    p_kpa, t_condensate, h_condensate = at_cooling_outlet(t_out)
    if p_kpa < a.min_pressure:
        p_kpa = a.min_pressure
        t_condensate = saturation_temperature_c(p_kpa) - a.subcooling
        h_condensate = liquid_enthalpy(t_condensate, p_kpa)
        heat = flow_kgh * (h_exhaust - h_condensate)
        t_out = a.cooling_inlet + heat / (a.cooling_cp * a.cooling_flow)
    return p_kpa, t_condensate, h_condensate, t_out


def cycle(a):
    h1 = a.live_enthalpy
    live = IAPWS97(P=mpa(a.live_pressure), h=h1)
    p_condensing = 8.0
    for _ in range(200):
        h2s = IAPWS97(P=mpa(p_condensing), s=live.s).h
        h2 = h1 - a.turbine_efficiency * (h1 - h2s)
        flow = a.load / (h1 - h2)
        p_new, t3, h3, t_cooling_out = condense(a, flow, h2)
        converged = abs(p_new - p_condensing) <= 1e-10 * p_new
        p_condensing = p_new
        if converged:
            break
    else:
        raise RuntimeError("condensing pressure did not settle")

    h2s = IAPWS97(P=mpa(p_condensing), s=live.s).h
    h2 = h1 - a.turbine_efficiency * (h1 - h2s)
    v3 = IAPWS97(P=mpa(p_condensing), h=h3).v
    hydraulic = v3 * (a.live_pressure - p_condensing)  # kJ/kg: m3/kg times kPa
    pump_efficiency = a.overall_efficiency / a.motor_efficiency
    shaft = hydraulic / pump_efficiency
    electrical = shaft / a.motor_efficiency
    h4 = h3 + shaft * (1.0 - pump_efficiency)
    turbine_work = h1 - h2
    return {
        "net_efficiency": (turbine_work - electrical) / (h1 - h4),
        "live_temperature": live.T - KELVIN,
        "exhaust_enthalpy": h2,
        "exhaust_quality": IAPWS97(P=mpa(p_condensing), h=h2).x,
        "condensing_pressure": p_condensing,
        "condensate_temperature": t3,
        "condensate_enthalpy": h3,
        "cooling_outlet_temperature": t_cooling_out,
        "pump_outlet_enthalpy": h4,
        "steam_flow": a.load / turbine_work,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("load", "cooling-inlet", "cooling-flow", "live-pressure", "live-enthalpy",
                 "turbine-efficiency", "pinch", "cooling-cp", "min-pressure", "subcooling",
                 "overall-efficiency", "motor-efficiency"):
        parser.add_argument("--" + name, type=float, required=True)
    print(json.dumps(cycle(parser.parse_args())))


if __name__ == "__main__":
    main()
