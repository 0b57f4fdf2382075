#!/usr/bin/python3
"""Writes backpressure_turbine_map.dat: the performance map of a small industrial back-pressure
steam turbine (about 1500 hp, 1.1 MW, at its design point) in the layout of the steam turbine
with a performance map (type 628): steam rate in lb/(hp h) and shaft power in hp against the back
pressure (psig), the rotational speed (rpm) and the inlet pressure (psig), the back pressure
varying fastest.

The figures come from textbook physics of a single two-row velocity-compounded (Curtis) impulse
stage and public typical values for such machines, not from any maker's data:

- inlet steam at 750 °F (398.9 °C), the usual rating of 600 psig industrial turbines; states and
  the isentropic enthalpy drop from IAPWS-IF97 (python3-iapws);
- choked nozzles (every back pressure of the map is below the critical pressure ratio of about
  0.55), so the flow is proportional to the absolute inlet pressure: 28 000 lb/h at 600 psig;
- internal efficiency of the stage against the blade-speed ratio nu = u / c0 (u the blade speed
  of a 30 in pitch-diameter wheel, c0 = sqrt(2 dh_s) the spouting velocity): a peak of 0.60 at
  nu = 0.22 (typical of small single-stage two-row Curtis turbines), falling off as
  0.60 (1 - 0.5 ((nu - 0.22) / 0.22)^2) on either side;
- bearing, gland and windage losses of 25 hp at 5000 rpm, as the square of the speed.

Shaft power = flow x internal enthalpy drop - losses; steam rate = flow / shaft power. The steam
turbine converts them with 2.20462 lb/kg and 2684.52 kJ/(h hp), so they are computed here with the
same constants.

Usage: /usr/bin/python3 backpressure_turbine_map.py > backpressure_turbine_map.dat
"""

import math

from iapws import IAPWS97

PSI_KPA = 6.89476
ATMOSPHERE_PSI = 101.325 / PSI_KPA
POUND_KG = 2.20462
HORSEPOWER_KJH = 2684.52

INLET_TEMPERATURE_K = (750.0 - 32.0) / 1.8 + 273.15
BACK_PRESSURES_PSIG = [15.0, 50.0, 100.0, 150.0]
SPEEDS_RPM = [4000.0, 5000.0, 6000.0]
INLET_PRESSURES_PSIG = [300.0, 400.0, 500.0, 600.0, 700.0]

DESIGN_FLOW_LBH = 28000.0
DESIGN_INLET_PSIG = 600.0
WHEEL_DIAMETER_M = 30.0 * 0.0254
PEAK_EFFICIENCY = 0.60
BEST_SPEED_RATIO = 0.22
LOSS_HP_AT_5000 = 25.0


HEADER = [
    "Performance map of a small industrial back-pressure steam turbine (about 1500 hp, 1.1 MW,",
    "at 600 psig, 50 psig and 5000 rpm), for the steam turbine with a performance map (type",
    "628): steam rate [lb/(hp h)] and shaft power [hp] against back pressure [psig], speed",
    "[rpm] and inlet pressure [psig], for inlet steam at 750 F (398.9 C).",
    "Written by backpressure_turbine_map.py beside this file from textbook physics and public",
    "typical figures, which it states: one two-row Curtis stage, choked nozzles passing",
    "28 000 lb/h at 600 psig, a peak internal efficiency of 0.60 at a blade-speed ratio of",
    "0.22, 25 hp of mechanical losses at 5000 rpm; states from IAPWS-IF97. No maker's data.",
]


def absolute_mpa(psig):
    return (psig + ATMOSPHERE_PSI) * PSI_KPA / 1000.0


def operating_point(back_psig, speed_rpm, inlet_psig):
    inlet = IAPWS97(P=absolute_mpa(inlet_psig), T=INLET_TEMPERATURE_K)
    isentropic = IAPWS97(P=absolute_mpa(back_psig), s=inlet.s)
    drop_kjkg = inlet.h - isentropic.h
    spouting_ms = math.sqrt(2000.0 * drop_kjkg)
    blade_ms = math.pi * WHEEL_DIAMETER_M * speed_rpm / 60.0
    ratio = blade_ms / spouting_ms / BEST_SPEED_RATIO
    efficiency = PEAK_EFFICIENCY * (1.0 - 0.5 * (ratio - 1.0) ** 2)
    flow_lbh = DESIGN_FLOW_LBH * (inlet_psig + ATMOSPHERE_PSI) / (DESIGN_INLET_PSIG + ATMOSPHERE_PSI)
    internal_hp = flow_lbh / POUND_KG * efficiency * drop_kjkg / HORSEPOWER_KJH
    shaft_hp = internal_hp - LOSS_HP_AT_5000 * (speed_rpm / 5000.0) ** 2
    return flow_lbh / shaft_hp, shaft_hp, efficiency


def grid_line(label, name, values):
    return f"{label} {name}: " + " ".join(f"{v:g}" for v in values)


def main():
    for line in HEADER:
        print("# " + line)
    print("variables 3")
    print("dependents 2")
    print(grid_line("x1", "back pressure [psig]", BACK_PRESSURES_PSIG))
    print(grid_line("x2", "speed [rpm]", SPEEDS_RPM))
    print(grid_line("x3", "inlet pressure [psig]", INLET_PRESSURES_PSIG))
    print("# steam rate [lb/(hp h)], shaft power [hp]")
    for inlet in INLET_PRESSURES_PSIG:
        for speed in SPEEDS_RPM:
            for back in BACK_PRESSURES_PSIG:
                rate, power, efficiency = operating_point(back, speed, inlet)
                print(f"{rate:.4f} {power:.2f}    # x1 = {back:g}, x2 = {speed:g}, x3 = {inlet:g}:"
                      f" efficiency {efficiency:.3f}")


if __name__ == "__main__":
    main()
