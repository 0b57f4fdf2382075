#!/usr/bin/python3
"""Independent moist-air and water properties for the air-handling example's test.

The argument is a JSON object of states recorded by the run: "coil" with the inlet (t_in, w_in),
the outlet (t_out, w_out, p_out in atm) and the condensate temperature t_cond; "humidifier" with
its inlet (t_in, w_in) and outlet (t_out, w_out, p_out in atm). Prints a JSON object with the
enthalpies of those states (kJ/kg dry air) and the outlet relative humidities (%) by the npm
package psychrolib, the coil's saturation humidity ratio at its outlet, and the condensate's
enthalpy (saturated liquid, kJ/kg) by python3-iapws.
Usage: air_handling_reference.py JSON
"""

import json
import os
import sys

from iapws import IAPWS97

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "components",
                                "common"))
from psychrolib_client import Psychrolib  # noqa: E402

psy = Psychrolib()
plant = json.loads(sys.argv[1])
coil, humidifier = plant["coil"], plant["humidifier"]
print(json.dumps({
    "coil": {
        "h_in": psy.enthalpy(coil["t_in"], coil["w_in"]),
        "h_out": psy.enthalpy(coil["t_out"], coil["w_out"]),
        "rh_out": 100 * psy.rh_from_w(coil["t_out"], coil["w_out"], coil["p_out"]),
        "w_sat_out": psy.w_sat(coil["t_out"], coil["p_out"]),
        "h_condensate": IAPWS97(T=coil["t_cond"] + 273.15, x=0).h,
    },
    "humidifier": {
        "h_in": psy.enthalpy(humidifier["t_in"], humidifier["w_in"]),
        "h_out": psy.enthalpy(humidifier["t_out"], humidifier["w_out"]),
        "rh_out": 100 * psy.rh_from_w(humidifier["t_out"], humidifier["w_out"],
                                      humidifier["p_out"]),
    },
}))
