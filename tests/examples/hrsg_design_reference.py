#!/usr/bin/python3
"""Hand sizing of the pinch of examples/hrsg/hrsg-design.yaml from IAPWS-IF97 (python3-iapws).

Counterflow, with the pinch where the water starts to boil: the heat above the pinch takes the
steam from saturated liquid to its set point, m (h_set - h_f) = m_g c_p (T_gi - T_sat - dT_p), so
the pinch for steam flow m is dT_p = T_gi - T_sat - m (h_set - h_f) / (m_g c_p).

Usage: hrsg_design_reference.py STEAM_kgh EXHAUST_kgh EXHAUST_C CP SET_kJkg PRESSURE_kPa; prints
one JSON object {"pinch": K}.
"""

import json
import sys

from iapws import IAPWS97


def main():
    steam, exhaust, exhaust_c, cp, h_set, p_kpa = (float(a) for a in sys.argv[1:7])
    saturated = IAPWS97(P=p_kpa / 1000, x=0)
    t_sat = saturated.T - 273.15
    pinch = exhaust_c - t_sat - steam * (h_set - saturated.h) / (exhaust * cp)
    print(json.dumps({"pinch": pinch}))


if __name__ == "__main__":
    main()
