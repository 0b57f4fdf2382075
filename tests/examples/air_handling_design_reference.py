#!/usr/bin/python3
"""Hand sizing of the cooling coil of examples/air-handling/air-handling-design.yaml.

The coil is idealised: its air leaves at the coil temperature t_c (saturated, since t_c lies
below the dew point of the entering air here) and t_c is the mean of the fluid inlet and outlet
temperatures, so the fluid leaves at 2 t_c - t_fi. The heat the air gives up, less the enthalpy
of its condensate (saturated liquid at t_c), warms the fluid:
  m_f = (m_a (h_in - h_s) - m_a (w_in - w_s) h_w) / (c_f (2 t_c - 2 t_fi)).
Moist air by the npm package psychrolib, the condensate by python3-iapws.
The argument is a JSON object {t_in, w_in, p_out (atm), air_flow, t_coil, t_fluid_in, cp}; prints
{"fluid_flow": kg/h}.
Usage: air_handling_design_reference.py JSON
"""

import json
import os
import sys

from iapws import IAPWS97

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "components",
                                "common"))
from psychrolib_client import Psychrolib  # noqa: E402

psy = Psychrolib()
d = json.loads(sys.argv[1])
w_s = psy.w_sat(d["t_coil"], d["p_out"])
assert w_s < d["w_in"], "the sizing assumes a wet coil"
h_in = psy.enthalpy(d["t_in"], d["w_in"])
h_s = psy.enthalpy(d["t_coil"], w_s)
h_w = IAPWS97(T=d["t_coil"] + 273.15, x=0).h
heat = d["air_flow"] * (h_in - h_s) - d["air_flow"] * (d["w_in"] - w_s) * h_w
print(json.dumps({"fluid_flow": heat / (d["cp"] * (2 * d["t_coil"] - 2 * d["t_fluid_in"]))}))
