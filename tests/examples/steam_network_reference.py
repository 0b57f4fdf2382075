#!/usr/bin/python3
"""Independent calculation of the steam network of examples/steam-network at one hour.

From the plant data and the demand profile alone, computes with the IAPWS-IF97 equations of
python3-iapws (IAPWS97 with (P, h) and (P, T)) what the network delivers downstream of the boiler:

  - live steam: the boiler's desired enthalpy at the feed pump's pressure, the flow the steam
    demand; the header sends the process share of it to the process pipe, the rest to the let-down;
  - the process pipe, walked segment by segment as a hand calculation would: each of the N equal
    segments loses dp/N of the pressure and (U pi D L / N)(T_g - T_amb) of heat, with the mean
    temperature T_g found by relaxed substitution (T_g += 0.25 (T_mean - T_g) until within 0.1 K,
    at most 100 passes), T_mean the mean of the segment's entering and leaving temperatures;
  - the process load: heat m (h_in - h_out) down to its given condensate state, the energy of the
    condensate m h_out (returned and lost alike);
  - the heating load on the let-down main: throttling and the line drop keep the enthalpy; the
    demand is met when the steam does not fall below the limiting temperature, and its condensate
    carries m h_in - Q;
  - the balance: steam energy supplied m h_live = heat to the loads + pipe losses + condensate
    energy.

The plant data come as one JSON object (the first argument), the hour as the second; the result is
printed as one JSON object.

Plant data (pressures kPa, enthalpies kJ/kg, flows kg/h, powers kJ/h, temperatures °C, lengths m):
  live_pressure, live_enthalpy; pipe {diameter, length, loss_coefficient, segments, pressure_drop};
  separator_drop; process {outlet_pressure, outlet_enthalpy}; letdown_pressure, main_drop;
  heating {outlet_pressure, limiting_temperature}; profile {file, demand_column, share_column,
  heating_column, ambient_column}.

Usage: steam_network_reference.py PLANT_JSON HOUR
"""

import csv
import json
import sys

try:
    from iapws import IAPWS97
except ImportError:
    sys.stderr.write("python3-iapws is missing: apt-get install python3-iapws\n")
    sys.exit(2)

KELVIN = 273.15
PI = 3.141592654  # the value the pipe model takes


def temperature_ph(p_kpa, h):
    return IAPWS97(P=p_kpa / 1000.0, h=h).T - KELVIN


def profile_at(plant, hour):
    p = plant["profile"]
    with open(p["file"], encoding="utf-8") as f:
        lines = [line for line in f if line.strip() and not line.startswith("#")]
    for row in csv.DictReader(lines):
        if abs(float(row["time"]) - hour) < 1e-9:
            return {key: float(row[p[key + "_column"]])
                    for key in ("demand", "share", "heating", "ambient")}
    raise SystemExit(f"no row for t = {hour} h in {p['file']}")


def walk_pipe(pipe, t_in, flow, p_in_kpa, h_in, t_ambient):
    n = int(pipe["segments"] + 0.1)
    segment_ua = pipe["loss_coefficient"] * PI * pipe["diameter"] * pipe["length"] / n
    segment_drop = pipe["pressure_drop"] / n
    t, p, h, loss = t_in, p_in_kpa, h_in, 0.0
    for _ in range(n):
        t_guess, passes = t, 1
        while True:
            q = segment_ua * (t_guess - t_ambient)
            p_out, h_out = p - segment_drop, h - q / flow
            t_out = temperature_ph(p_out, h_out)
            t_mean = 0.5 * (t + t_out)
            if abs(t_mean - t_guess) > 0.1 and passes < 100:
                t_guess += 0.25 * (t_mean - t_guess)
                passes += 1
            else:
                break
        loss += q
        t, p, h = t_out, p_out, h_out
    return {"outlet_temperature": t, "outlet_pressure": p, "outlet_enthalpy": h,
            "heat_loss": loss}


def network(plant, hour):
    d = profile_at(plant, hour)
    h_live = plant["live_enthalpy"]
    p_live = plant["live_pressure"]
    t_live = temperature_ph(p_live, h_live)
    flow = d["demand"]
    process_flow = d["share"] * flow
    heating_flow = flow - process_flow

    pipe = walk_pipe(plant["pipe"], t_live, process_flow, p_live, h_live, d["ambient"])
    process = plant["process"]
    process_heat = process_flow * (pipe["outlet_enthalpy"] - process["outlet_enthalpy"])
    process_condensate = process_flow * process["outlet_enthalpy"]

    heating = plant["heating"]
    h_heating_out = h_live - d["heating"] / heating_flow
    t_heating_out = temperature_ph(heating["outlet_pressure"], h_heating_out)
    if t_heating_out < heating["limiting_temperature"]:
        raise SystemExit("the heating demand at this hour reaches the limiting temperature; "
                         "this reference covers the served case only")
    heating_heat = d["heating"]
    heating_condensate = heating_flow * h_heating_out

    supplied = flow * h_live
    delivered = process_heat + heating_heat + pipe["heat_loss"] + process_condensate \
        + heating_condensate
    return {
        "live": {"flow": flow, "temperature": t_live, "energy": supplied},
        "pipe": pipe,
        "process": {"flow": process_flow, "heat": process_heat,
                    "condensate_energy": process_condensate},
        "heating": {"flow": heating_flow, "heat": heating_heat,
                    "outlet_temperature": t_heating_out, "condensate_energy": heating_condensate},
        "balance": {"supplied": supplied, "accounted": delivered},
    }


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        sys.exit(2)
    print(json.dumps(network(json.loads(sys.argv[1]), float(sys.argv[2])), indent=1))


if __name__ == "__main__":
    main()
