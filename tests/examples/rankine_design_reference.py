#!/usr/bin/python3
"""Independent figures for the design of examples/rankine/rankine-design.yaml, from IAPWS-IF97
(python3-iapws): the live-steam enthalpy at the design temperature and pressure (the boiler set
point the design must find), and the saturation temperatures at the condensing pressures on
either side of the condenser's step (which must lie one 0.01 K step apart).

Usage: rankine_design_reference.py LIVE_kPa LIVE_C BELOW_kPa ABOVE_kPa; prints one JSON object.
"""

import json
import sys

from iapws import IAPWS97


def main():
    live_kpa, live_c, below_kpa, above_kpa = (float(a) for a in sys.argv[1:5])
    print(json.dumps({
        "live_enthalpy": IAPWS97(P=live_kpa / 1000, T=live_c + 273.15).h,
        "t_sat_below": IAPWS97(P=below_kpa / 1000, x=0).T - 273.15,
        "t_sat_above": IAPWS97(P=above_kpa / 1000, x=0).T - 273.15,
    }))


if __name__ == "__main__":
    main()
