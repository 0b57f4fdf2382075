#!/usr/bin/python3
"""Writes the performance-data files of examples/chillers from the rules below.

The figures are typical of steam-fired lithium bromide-water absorption chillers as general HVAC
references describe them; they are not any maker's data. Rated conditions: cooling water entering
at 29.5 °C, chilled water leaving at 7 °C; single-effect machines on steam at 100 kPa gauge
(about 120 °C saturated) with a COP of 0.70, double-effect machines on steam at 800 kPa gauge
(about 175 °C) with a COP of 1.20.

  capacity    falls by 3 % (single-effect) or 2.5 % (double-effect) for each kelvin of warmer
              cooling water, rises by 3.5 % (3 %) for each kelvin of warmer chilled water, and
              follows the generator's driving temperature: proportional to T_sat(p) - T_0 with
              T_0 = 93.3 °C (single-effect: 0.6 of rated capacity at 40 kPa gauge) or 96.7 °C
              (double-effect: 0.7 at 400 kPa gauge), limited to 1.1 (1.05) of rated capacity;
              the controls hold the capacity at most 1.15 times the rating in all;
  COP         rises by 0.8 % (1 %) for each kelvin of colder cooling water and by 1 % (1.2 %) for
              each kelvin of warmer chilled water; at part load it peaks near half load and falls
              steeply below a third of it (the dilution and solution-pump losses weigh more);
  heat input  the cooling delivered over the COP, as a fraction of the design heat input
              (rated capacity / design COP);
  condensate  single-effect: leaves the generator 8 K below the steam's saturation temperature;
              double-effect: leaves the drain cooler at 88 °C + 0.005 K/kPa times the steam
              gauge pressure, 50 kPa below the steam pressure.

Saturation temperatures are IAPWS-IF97 (python3-iapws). Run from this folder:
/usr/bin/python3 make_performance_files.py
"""

import itertools

from iapws import IAPWS97

ATMOSPHERE_KPA = 101.325
RATED_COOLING_C = 29.5
RATED_SET_POINT_C = 7.0
# The machine's controls hold the capacity at most this far above the rating (the absorber's
# solution would otherwise come close to crystallising).
CAPACITY_LIMIT = 1.15
KELVIN = 273.15

SINGLE = {"cap_per_cooling_k": 0.03, "cap_per_set_point_k": 0.035, "t0_c": 93.3,
          "rated_gauge_kpa": 100.0, "cap_limit": 1.1, "cop_per_cooling_k": 0.008,
          "cop_per_set_point_k": 0.01,
          # COP at part load over the COP at full load, by load fraction
          "part_load_cop": {0.1: 0.65, 0.2: 0.85, 0.3: 0.97, 0.5: 1.04, 0.75: 1.03, 1.0: 1.0}}
DOUBLE = {"cap_per_cooling_k": 0.025, "cap_per_set_point_k": 0.03, "t0_c": 96.7,
          "rated_gauge_kpa": 800.0, "cap_limit": 1.05, "cop_per_cooling_k": 0.01,
          "cop_per_set_point_k": 0.012,
          "part_load_cop": {0.1: 0.62, 0.2: 0.82, 0.3: 0.93, 0.5: 1.0, 0.75: 1.02, 1.0: 1.0}}

COOLING_C = [23.0, 26.0, 29.5, 32.0, 35.0]
SET_POINT_C = [5.0, 7.0, 9.0, 11.0]
LOAD_FRACTIONS = [0.1, 0.2, 0.3, 0.5, 0.75, 1.0]
SINGLE_GAUGE_KPA = [40.0, 70.0, 100.0, 130.0, 160.0]
DOUBLE_GAUGE_KPA = [300.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.0]


def saturation_temperature(gauge_kpa):
    return IAPWS97(P=(gauge_kpa + ATMOSPHERE_KPA) / 1000.0, x=0).T - KELVIN


def pressure_fraction(m, gauge_kpa):
    """Capacity against the steam pressure: the generator's driving temperature difference."""
    t0 = m["t0_c"]
    rated = saturation_temperature(m["rated_gauge_kpa"]) - t0
    return min(m["cap_limit"], (saturation_temperature(gauge_kpa) - t0) / rated)


def water_fraction(m, cooling_c, set_point_c):
    """Capacity against the water temperatures, 1 at the rated ones, at most 1.15."""
    return min(CAPACITY_LIMIT,
               (1 - m["cap_per_cooling_k"] * (cooling_c - RATED_COOLING_C)) *
               (1 + m["cap_per_set_point_k"] * (set_point_c - RATED_SET_POINT_C)))


def cop_ratio(m, cooling_c, set_point_c, load_fraction=1.0):
    """COP over the design COP."""
    return ((1 - m["cop_per_cooling_k"] * (cooling_c - RATED_COOLING_C)) *
            (1 + m["cop_per_set_point_k"] * (set_point_c - RATED_SET_POINT_C)) *
            m["part_load_cop"][load_fraction])


def write(name, header, axes, rows):
    with open(name, "w") as out:
        for line in header.strip().splitlines():
            out.write("# " + line + "\n")
        out.write("# Written by make_performance_files.py; see its description for the rules.\n")
        out.write(f"variables {len(axes)}\ndependents {len(rows[0])}\n")
        for k, (label, values) in enumerate(axes, start=1):
            out.write(f"x{k} {label}: " + " ".join(f"{v:g}" for v in values) + "\n")
        for row in rows:
            out.write(" ".join(f"{v:.5f}" for v in row) + "\n")


def grid(*axes):
    """Grid points with the first variable varying fastest."""
    return [tuple(reversed(p)) for p in itertools.product(*reversed(axes))]


def single_effect_map():
    rows = []
    for p, tc, ts, plr in grid(SINGLE_GAUGE_KPA, COOLING_C, SET_POINT_C, LOAD_FRACTIONS):
        capacity = min(CAPACITY_LIMIT,
                       pressure_fraction(SINGLE, p) * water_fraction(SINGLE, tc, ts))
        delivered = min(plr, capacity)
        rows.append((capacity, delivered / cop_ratio(SINGLE, tc, ts, plr)))
    write("se_performance.dat", """
Single-effect steam-fired absorption chiller, Type 616: capacity fraction and energy-input
fraction against steam gauge pressure, cooling-water inlet temperature, chilled-water set point
and load fraction. Design COP 0.70 at 100 kPa gauge, 29.5 °C cooling water, 7 °C chilled water.""",
          [("steam gauge pressure [kPa]", SINGLE_GAUGE_KPA),
           ("cooling-water inlet temperature [C]", COOLING_C),
           ("chilled-water set point [C]", SET_POINT_C), ("load fraction", LOAD_FRACTIONS)], rows)


def single_effect_condensate():
    gauges = [20.0, 40.0, 70.0, 100.0, 130.0, 160.0, 200.0]
    write("se_condensate.dat", """
Single-effect absorption chiller, Type 616: condensate outlet temperature [C] against the steam
gauge pressure [kPa]: 8 K below the steam's saturation temperature.""",
          [("steam gauge pressure [kPa]", gauges)],
          [(saturation_temperature(p) - 8.0,) for p in gauges])


def single_effect_s_files():
    rows = []
    for tc, ts in grid(COOLING_C, SET_POINT_C):
        capacity = water_fraction(SINGLE, tc, ts)
        rows.append((capacity, capacity / cop_ratio(SINGLE, tc, ts)))
    write("se_s1.dat", """
Single-effect absorption chiller at full load, Types 718 and 719 (file S1): capacity fraction and
energy-input fraction against cooling-water inlet temperature and chilled-water set point.""",
          [("cooling-water inlet temperature [C]", COOLING_C),
           ("chilled-water set point [C]", SET_POINT_C)], rows)
    # A steam below the rating concentrates the solution less at the same duty: a little more heat
    # for each unit of cooling; above it a little less.
    write("se_s2.dat", """
Single-effect absorption chiller, Types 718 and 719 (file S2): energy-input factor against the
steam gauge pressure, 1 at 100 kPa gauge, 0.05 % per kPa below it more heat.""",
          [("steam gauge pressure [kPa]", SINGLE_GAUGE_KPA)],
          [(1 + 0.0005 * (SINGLE["rated_gauge_kpa"] - p),) for p in SINGLE_GAUGE_KPA])
    write("se_s3.dat", """
Single-effect absorption chiller, Type 719 (file S3): fraction of full-load capacity against the
steam gauge pressure, from the generator's driving temperature difference.""",
          [("steam gauge pressure [kPa]", SINGLE_GAUGE_KPA)],
          [(pressure_fraction(SINGLE, p),) for p in SINGLE_GAUGE_KPA])


def double_effect_files():
    write("de_full_load.dat", """
Double-effect steam-fired absorption chiller, Types 615 and 717: fraction of full-load capacity
against the steam gauge pressure, 1 at 800 kPa gauge.""",
          [("steam gauge pressure [kPa]", DOUBLE_GAUGE_KPA)],
          [(pressure_fraction(DOUBLE, p),) for p in DOUBLE_GAUGE_KPA])
    water = grid(COOLING_C, SET_POINT_C)
    write("de_nominal.dat", """
Double-effect absorption chiller, Type 615: fraction of nominal capacity against cooling-water
inlet temperature and chilled-water set point.""",
          [("cooling-water inlet temperature [C]", COOLING_C),
           ("chilled-water set point [C]", SET_POINT_C)],
          [(water_fraction(DOUBLE, tc, ts),) for tc, ts in water])
    write("de_nominal_energy.dat", """
Double-effect absorption chiller at full load, Type 717: fraction of nominal capacity and fraction
of design energy input against cooling-water inlet temperature and chilled-water set point.""",
          [("cooling-water inlet temperature [C]", COOLING_C),
           ("chilled-water set point [C]", SET_POINT_C)],
          [(water_fraction(DOUBLE, tc, ts),
            water_fraction(DOUBLE, tc, ts) / cop_ratio(DOUBLE, tc, ts)) for tc, ts in water])
    write("de_energy_input.dat", """
Double-effect absorption chiller, Type 615: fraction of design energy input against the load
fraction (first) and the cooling-water inlet temperature, at the rated set point.""",
          [("load fraction", LOAD_FRACTIONS), ("cooling-water inlet temperature [C]", COOLING_C)],
          [(plr / cop_ratio(DOUBLE, tc, RATED_SET_POINT_C, plr),)
           for plr, tc in grid(LOAD_FRACTIONS, COOLING_C)])
    write("de_condensate.dat", """
Double-effect absorption chiller, Types 615 and 717: condensate outlet temperature [C] and
condensate gauge pressure [kPa] against the steam gauge pressure [kPa]: subcooled liquid from the
drain cooler, 50 kPa below the steam pressure.""",
          [("steam gauge pressure [kPa]", DOUBLE_GAUGE_KPA)],
          [(88.0 + 0.005 * p, p - 50.0) for p in DOUBLE_GAUGE_KPA])


if __name__ == "__main__":
    single_effect_map()
    single_effect_condensate()
    single_effect_s_files()
    double_effect_files()
