#!/usr/bin/python3
"""Independent values for the tests of the cooling and dehumidifying coil (type 508).

Written apart from the component: moist-air states from the npm package psychrolib (through
psychrolib_client.py), the condensate's enthalpy (saturated liquid) from python3-iapws. The coil
air leaves at the coil temperature T, saturated at or below the inlet dew point, and the coil
takes from it Q_a(T) = m_c (h_i - h_s(T)) - m_w(T) h_w(T). Every result is the root, found by
bisection, of one of the balances the component's searches converge to:

  full capacity    2 m_f c_f (T - T_fi) = Q_a(T)            (all fluid, T the mean fluid temperature)
  mode 1           T_mixed(T) = SP;  mode 2  w_mixed(T) = SP;  mode 3  T_fi + Q_a(T) / (m_f c_f) = SP

and with control the fluid through the coil is Q_a / (c_f (T_fo - T_fi)), T_fo = 2 T - T_fi.
A controlled coil whose fluid would leave warmer than the air enters instead has it leave at
T_ai: the air then gives up Q = m_f c_f (T_ai - T_fi), h_s = h_i - Q / m_c (the state brought to
saturation at that enthalpy), and the fluid takes up Q less the condensate's enthalpy.
Prints the inlet humidity ratio of the wet-coil inlet and its relative humidity (%) at the outlet
pressure, then one line per case: name, then outputs 1, 3, 4, 5, 8, 9, 10, 11, 12, 16.
Usage: coil_reference.py
"""

from iapws import IAPWS97

from air_reference_values import bisect
from psychrolib_client import Psychrolib

psy = Psychrolib()


def h_liquid(t):
    return IAPWS97(T=t + 273.15, x=0).h


def coil_model(c):
    """The inlet dew point at the outlet pressure, the coil air CoilAir(T) (w_s, h_s, m_w, Q_a)
    and the mixed outlet air (T, w, rh, h) of a coil at temperature T."""
    p_out = c["p"] - c["dp"]
    w_i = c["w"] if c["hm"] == 1 else psy.w_from_rh(c["t_ai"], c["rh"] / 100.0, c["p"])
    h_i = psy.enthalpy(c["t_ai"], w_i)
    t_dp = psy.dew_point(w_i, p_out)
    m_c = c["m_a"] * (1.0 - c["b"])

    def coil_air(t):
        w_s = w_i if t > t_dp else psy.w_sat(t, p_out)
        h_s = psy.enthalpy(t, w_s)
        m_w = max(0.0, m_c * (w_i - w_s))
        return w_s, h_s, m_w, m_c * (h_i - h_s) - m_w * h_liquid(t)

    def mixed(t):
        w_s, h_s, _, _ = coil_air(t)
        w = c["b"] * w_i + (1.0 - c["b"]) * w_s
        h = c["b"] * h_i + (1.0 - c["b"]) * h_s
        return psy.state_w_h(w, h, p_out) + (h,)

    return t_dp, h_i, coil_air, mixed


def coil(c):
    t_dp, h_i, coil_air, mixed = coil_model(c)
    cf, m_f, t_fi, sp = c["cf"], c["m_f"], c["t_fi"], c.get("sp")
    t_full = bisect(lambda t: 2 * m_f * cf * (t - t_fi) - coil_air(t)[3], t_fi, c["t_ai"])
    objective = {
        1: lambda t: mixed(t)[0] - sp,
        2: lambda t: mixed(t)[1] - sp,
        3: lambda t: t_fi + coil_air(t)[3] / (m_f * cf) - sp,
    }
    mode = c["mode"]
    needs_control = mode != 0 and (
        (mode == 1 and sp >= mixed(t_full)[0]) or (mode == 2 and sp >= mixed(t_full)[1])
        or (mode == 3 and 2 * t_full - t_fi > sp))
    if needs_control:
        t = bisect(objective[mode], t_full, c["t_ai"] if mode != 2 else t_dp)
        q = coil_air(t)[3]
        t_fo = 2 * t - t_fi
        fraction = q / (m_f * cf * (t_fo - t_fi))
        out1 = t_fi + q / (m_f * cf)
    else:
        t = t_full
        t_fo = 2 * t - t_fi
        q = m_f * cf * (t_fo - t_fi)
        fraction = 1.0
        out1 = t_fo
    t_m, w_m, rh_m, h_m = mixed(t)
    return [out1, t_m, w_m, 100 * rh_m, c["m_a"] * (h_i - h_m), q, t, coil_air(t)[2], t_fo,
            1 - fraction]


def at_dew_point_limit(c):
    """Outputs 1, 4, 9, 10, 11, 12, 16 of a controlled coil (modes 2 and 3) held 0.01 K below the
    inlet dew point, where it stays when its set point asks for a warmer coil."""
    t_dp, _, coil_air, mixed = coil_model(c)
    t = t_dp - 0.01
    _, _, m_w, q = coil_air(t)
    t_fo = 2 * t - c["t_fi"]
    fraction = q / (c["m_f"] * c["cf"] * (t_fo - c["t_fi"]))
    return [c["t_fi"] + q / (c["m_f"] * c["cf"]), mixed(t)[1], q, t, m_w, t_fo, 1 - fraction]


def fluid_at_air_temperature(c):
    """Outputs 3, 4, 9, 10, 11, 12, 16 of a coil whose fluid leaves at the air inlet temperature."""
    p_out = c["p"] - c["dp"]
    w_i = psy.w_from_rh(c["t_ai"], c["rh"] / 100.0, c["p"])
    h_i = psy.enthalpy(c["t_ai"], w_i)
    q = c["m_f"] * c["cf"] * (c["t_ai"] - c["t_fi"])
    t_s, w_s, _ = psy.state_w_h(w_i, h_i - q / c["m_a"], p_out)
    m_w = c["m_a"] * (w_i - w_s)
    q_f = q - m_w * h_liquid(t_s)
    return [t_s, w_s, q_f, t_s, m_w, c["t_ai"], 1 - q_f / q]


WET = dict(mode=0, hm=2, cf=4.19, t_fi=7.0, m_f=2000.0, t_ai=30.0, w=0.0, rh=60.0, m_a=5000.0,
           p=1.0, dp=0.002, b=0.0)
CASES = [
    ("wet coil", WET),
    ("dry coil", dict(WET, hm=1, t_fi=14.0, w=0.006, rh=0.0)),
    ("air bypass 0.3", dict(WET, b=0.3)),
    ("mode 1", dict(WET, mode=1, sp=17.0)),
    ("mode 2", dict(WET, mode=2, sp=0.012)),
    ("mode 3", dict(WET, mode=3, sp=16.0)),
    ("mode 1 with bypass", dict(WET, mode=1, sp=20.0, b=0.3)),
    ("mode 1 beyond reach", dict(WET, mode=1, sp=10.0)),
]
# Found among random cases: little fluid for the air, where the coil is near its fluid limit.
INPUTS = ["t_fi", "m_f", "t_ai", "w", "rh", "m_a", "p", "dp", "b", "sp"]
CASES += [
    ("mode 3, little fluid", dict(zip(INPUTS, [
        4.8023936762328132, 577.73867115007261, 17.076303774079989, 0, 67.154068753353528,
        15916.102314977546, 1.0056023348948004, 0.0025785522006036062, 0, 10.054629651068327]),
        mode=3, hm=2, cf=4.19)),
    ("mode 1, nearly all fluid through the coil", dict(zip(INPUTS, [
        13.818378042144356, 336.14510318320606, 21.828574647022613, 0, 57.979339531679514,
        1039.6141492296665, 0.94337237858345036, 0.0043448542167561629, 0, 16.048617147988516]),
        mode=1, hm=2, cf=4.1172445931204376)),
]

w_wet = psy.w_from_rh(WET["t_ai"], WET["rh"] / 100.0, WET["p"])
print("inlet", repr(w_wet), repr(100 * psy.rh_from_w(WET["t_ai"], w_wet, WET["p"] - WET["dp"])))
for name, case in CASES:
    print(name, " ".join(repr(v) for v in coil(case)))

# Little fluid: the full-capacity fluid outlet lies above the air inlet temperature, and a set
# point 0.1 K above the full-capacity outlet air asks for control the fluid cannot give.
SHORT = dict(WET, mode=1, m_f=300.0, m_a=2000.0)
full_outlet_air = coil(SHORT | dict(mode=0))[1]
print("short of fluid: set point", repr(full_outlet_air + 0.1), "outputs 3 4 9 10 11 12 16",
      " ".join(repr(v) for v in fluid_at_air_temperature(SHORT)))

# Set points that ask for a coil warmer than 0.01 K below the inlet dew point (21.35 °C): mode 3
# wants less heat than the coil takes at that limit, mode 2 a humidity ratio just below the inlet's.
for name, case in [("mode 3 at the dew-point limit", dict(WET, mode=3, sp=10.0)),
                   ("mode 2 at the dew-point limit", dict(WET, mode=2, sp=w_wet - 1e-5))]:
    print(name, "set point", repr(case["sp"]), "outputs 1 4 9 10 11 12 16",
          " ".join(repr(v) for v in at_dew_point_limit(case)))
