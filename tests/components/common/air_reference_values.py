#!/usr/bin/python3
"""Independent values for the tests of the compressors, the expander and the air exchangers.

Written apart from the components: the specific heat of air is the cubic in R = 1.8 T[°C] + 492
(kJ/(kg K) = 4.1868 Btu/(lb R)); its mean over an interval is taken by Simpson's rule, exact for a
cubic, not by the antiderivative the components use. Every outlet is the root of the balance that
the component's substitution converges to, found by bisection:

  compressor  T_out = T_in + (T_in r^e(c) - T_in) / eta,  e = (k - 1) / k,  k = c / (c - 0.287),
              c the mean specific heat between T_in and T_out;
  expander    W = eta m c T_in (1 - r^-e),  T_out = T_in - W / (m c);
  exchangers  the heat Q at which Q = eps min(m_h c_h, m_c c_c) (T_hi - T_ci), with each outlet
              from its own balance m (H(T_in) - H(T_out)) = Q, H the enthalpy integral of c;
  air heater  the outlet of m (H(T_o) - H(T_i)) = min(Q_max, m c (T_set - T_i)), c the mean to T_o.

The components reach those roots by successive substitution on the outlet temperature, from a
first guess (25 K above the inlet for the compressor, 10 K for the moist-air compressor, 25 K
below it for the expander, the set point for the air heater, 25 K from each inlet for the
air-to-air exchanger, which stops when both outlets have settled), stopping at the first pass that moves it by less than 1 mK or after
101 passes. The "stepped" values follow that substitution literally: they are the roots to within
about 1e-5 K, and show the first guess and the stop rule to about 1e-8 K.

Saturation pressure and saturated-vapour enthalpy for the moist-air compressor come from
python3-iapws (IAPWS-IF97). Prints one line per case: name and values, at full precision.
Usage: air_reference_values.py
"""

import math

from iapws import IAPWS97

KELVIN = 273.15
R_AIR = 0.287


def scale(t_c):
    return 1.8 * t_c + 492.0


def cp_point(t_c):
    r = scale(t_c)
    return 4.1868 * (0.2317 + 9.0083e-6 * r + 2.1998e-8 * r ** 2 - 9.0067e-12 * r ** 3)


def cp_mean(ta_c, tb_c):
    if ta_c == tb_c:
        return cp_point(tb_c)
    return (cp_point(ta_c) + 4.0 * cp_point(0.5 * (ta_c + tb_c)) + cp_point(tb_c)) / 6.0


def enthalpy(t_c):
    """Integral of cp from 0 °C (Simpson, exact)."""
    return cp_mean(0.0, t_c) * t_c


def bisect(f, lo, hi, tol=1e-12):
    flo = f(lo)
    for _ in range(300):
        mid = 0.5 * (lo + hi)
        fm = f(mid)
        if (fm < 0) == (flo < 0):
            lo, flo = mid, fm
        else:
            hi = mid
        if hi - lo < tol:
            break
    return 0.5 * (lo + hi)


def exponent(c, gas_constant=R_AIR):
    k = c / (c - gas_constant)
    return (k - 1.0) / k


def compressor(t_in_c, p_in, p_out, eta, flow):
    """Outlet °C, mean cp, power of the dry-air compressor."""
    def residual(t_out_c):
        c = cp_mean(t_in_c, t_out_c)
        t_in = t_in_c + KELVIN
        t_s = t_in * (p_out / p_in) ** exponent(c)
        return t_in + (t_s - t_in) / eta - (t_out_c + KELVIN)
    t_out_c = bisect(residual, t_in_c, t_in_c + 1500.0)
    c = cp_mean(t_in_c, t_out_c)
    return t_out_c, c, flow * c * (t_out_c - t_in_c)


def substituted(step, t_first):
    """The last value of the components' substitution t <- step(t) from t_first (kelvin)."""
    t_guess = t_first
    for n in range(1, 102):
        t = step(t_guess)
        if abs(t - t_guess) < 1e-3:
            break
        t_guess = t
    return t


def stepped_compressor(t_in_c, p_in, p_out, eta, guess_rise=25.0):
    """Outlet °C of the compressor's own substitution."""
    t_in = t_in_c + KELVIN

    def step(t_guess):
        c = cp_mean(t_in_c, t_guess - KELVIN)
        return t_in + (t_in * (p_out / p_in) ** exponent(c) - t_in) / eta
    return substituted(step, t_in + guess_rise) - KELVIN


def stepped_expander(t_in_c, p_in, p_out, eta, guess_drop=25.0):
    """Outlet °C of the expander's own substitution."""
    t_in = t_in_c + KELVIN

    def step(t_guess):
        c = cp_mean(t_in_c, t_guess - KELVIN)
        return t_in - eta * t_in * (1.0 - 1.0 / (p_in / p_out) ** exponent(c))
    return substituted(step, t_in - guess_drop) - KELVIN


def expander(t_in_c, p_in, p_out, eta, flow):
    def residual(t_out_c):
        c = cp_mean(t_in_c, t_out_c)
        t_in = t_in_c + KELVIN
        w = eta * flow * c * t_in * (1.0 - 1.0 / (p_in / p_out) ** exponent(c))
        return t_in - w / (flow * c) - (t_out_c + KELVIN)
    t_out_c = bisect(residual, t_in_c - 1000.0, t_in_c)
    c = cp_mean(t_in_c, t_out_c)
    t_in = t_in_c + KELVIN
    return t_out_c, eta * flow * c * t_in * (1.0 - 1.0 / (p_in / p_out) ** exponent(c))


def outlet_for_heat(t_in_c, flow, heat):
    """Air outlet temperature after giving up `heat` (negative: taking it)."""
    target = enthalpy(t_in_c) - heat / flow
    return bisect(lambda t: enthalpy(t) - target, t_in_c - 2000.0, t_in_c + 2000.0)


def exchanger(t_hi, m_h, t_ci, m_c, eps, liquid_cp=None):
    """Q, hot outlet, cold outlet of the air-air (liquid_cp None) or air-liquid exchanger."""
    def cold_outlet(q):
        if liquid_cp is not None:
            return t_ci + q / (m_c * liquid_cp)
        return outlet_for_heat(t_ci, m_c, -q)

    def residual(q):
        t_ho = outlet_for_heat(t_hi, m_h, q)
        t_co = cold_outlet(q)
        c_c = liquid_cp if liquid_cp is not None else cp_mean(t_ci, t_co)
        return eps * min(m_h * cp_mean(t_hi, t_ho), m_c * c_c) * (t_hi - t_ci) - q
    bound = 5.0 * max(m_h, m_c) * abs(t_hi - t_ci) + 1.0
    q = bisect(residual, -bound, bound, tol=1e-9)
    return q, outlet_for_heat(t_hi, m_h, q), cold_outlet(q)


def air_to_liquid_settled_on_liquid(t_hi, m_h, t_ci, m_c, eps, liquid_cp):
    """Air-to-liquid exchange whose liquid side binds (C_min = m_c c_l): Q is fixed from the first
    pass, so the liquid outlet is settled at the second and the air outlet is the one of that
    second pass, taken with the mean specific heat down to the first pass's air outlet (from a
    start 25 K below the inlet). Returns Q, that air outlet and the liquid outlet."""
    c_h1 = cp_mean(t_hi, t_hi - 25.0)
    assert c_h1 * m_h > liquid_cp * m_c
    q = eps * liquid_cp * m_c * (t_hi - t_ci)
    t_ho1 = t_hi - q / c_h1 / m_h
    return q, t_hi - q / cp_mean(t_hi, t_ho1) / m_h, t_ci + q / liquid_cp / m_c


def stepped_heater(t_i, flow, t_set, capacity):
    """Outlet °C of the air heater's own substitution, from the set point."""
    def step(t_guess):
        c = cp_mean(t_i, t_guess)
        return t_i + min(capacity, flow * c * (t_set - t_i)) / flow / c
    return substituted(step, t_set)


def stepped_air_to_air(t_hi, m_h, t_ci, m_c, eps):
    """Hot and cold outlets °C of the air-to-air exchanger's own substitution."""
    t_ho, t_co = t_hi - 25.0, t_ci + 25.0
    for _ in range(101):
        c_h, c_c = cp_mean(t_hi, t_ho), cp_mean(t_ci, t_co)
        q = eps * min(c_h * m_h, c_c * m_c) * (t_hi - t_ci)
        t_ho_next, t_co_next = t_hi - q / c_h / m_h, t_ci + q / c_c / m_c
        if abs(t_ho_next - t_ho) < 1e-3 and abs(t_co_next - t_co) < 1e-3:
            break
        t_ho, t_co = t_ho_next, t_co_next
    return t_ho_next, t_co_next


def heater(t_i, flow, t_set, capacity):
    def residual(t_o):
        q = min(capacity, flow * cp_mean(t_i, t_o) * (t_set - t_i))
        return flow * (enthalpy(t_o) - enthalpy(t_i)) - q
    t_o = bisect(residual, t_i, t_set + 1.0)
    return t_o, flow * (enthalpy(t_o) - enthalpy(t_i))


def saturated_vapour(t_c):
    s = IAPWS97(T=t_c + KELVIN, x=1.0)
    return s.P * 1000.0, s.h


def moist_compressor(t_in_c, w, phi, p_in, p_out, eta, flow, mode):
    p_sat_in, hg_in = saturated_vapour(t_in_c)
    if mode == 1:
        phi = w * p_in / (w + 0.622) / p_sat_in
    else:
        p_v = p_sat_in * phi
        w = 0.622 * p_v / (p_in - p_v)
    t_out_c, c, _ = compressor(t_in_c, p_in, p_out, eta, flow)
    p_sat_out, hg_out = saturated_vapour(t_out_c)
    rh_out = 100.0 * w * p_out / (w + 0.622) / p_sat_out
    power = flow * c * (t_out_c - t_in_c) + flow * w * (hg_out - hg_in)
    return {"T_out": t_out_c, "w": w, "RH_in": 100.0 * phi, "RH_out": rh_out, "W": power}


def show(name, values):
    print(name, " ".join(f"{k}={v!r}" for k, v in values.items()))


if __name__ == "__main__":
    show("629 mode1 25C w=0.01 101.325->400 eta0.8 m1000",
         moist_compressor(25.0, 0.01, 0, 101.325, 400.0, 0.8, 1000.0, 1))
    show("629 mode2 30C RH100 101.325->300 eta0.75 m500",
         moist_compressor(30.0, 0, 1.0, 101.325, 300.0, 0.75, 500.0, 2))
    show("629 mode1 20C w=0 100->500 eta1 m1000",
         moist_compressor(20.0, 0.0, 0, 100.0, 500.0, 1.0, 1000.0, 1))
    show("629 mode1 20C w=0.03 (supersaturated) 101.325->200 eta0.8 m1000",
         moist_compressor(20.0, 0.03, 0, 101.325, 200.0, 0.8, 1000.0, 1))
    show("629 stepped from 60C 101.325->150 eta0.8 (guess 10 K up)",
         {"T_stepped": stepped_compressor(60.0, 101.325, 150.0, 0.8, guess_rise=10.0)})
    for args in [(20.0, 101.325, 800.0, 0.82, 3600.0), (15.0, 100.0, 100.01, 0.8, 1000.0),
                 (20.0, 100.0, 400.0, 1.0, 1000.0)]:
        t, c, w = compressor(*args)
        show(f"630 {args}", {"T_out": t, "cp": c, "W": w, "T_stepped": stepped_compressor(*args[:4])})
    for args in [(400.0, 800.0, 101.325, 0.85, 2000.0), (300.0, 500.0, 100.0, 1.0, 1000.0)]:
        t, w = expander(*args)
        show(f"634 {args}", {"T_out": t, "W": w, "T_stepped": stepped_expander(*args[:4])})
    for args in [(150.0, 1000.0, 20.0, 1000.0, 1.0), (120.0, 2000.0, 10.0, 1500.0, 0.7),
                 (10.0, 1000.0, 60.0, 800.0, 0.6)]:
        q, th, tc = exchanger(*args)
        show(f"631 {args}", {"Q": q, "T_ho": th, "T_co": tc,
                             "T_ho_stepped": stepped_air_to_air(*args)[0]})
    for args in [(180.0, 1000.0, 40.0, 5.0e4, 0.8, 4.19), (160.0, 3000.0, 50.0, 500.0, 0.9, 4.19)]:
        q, th, tc = exchanger(*args[:5], liquid_cp=args[5])
        show(f"632 {args}", {"Q": q, "T_ho": th, "T_co": tc})
    q, th, tc = air_to_liquid_settled_on_liquid(400.0, 1000.0, 20.0, 200.0, 0.9, 4.19)
    show("632 settled on the liquid side (400, 1000, 20, 200, 0.9, 4.19)",
         {"Q": q, "T_ho": th, "T_co": tc})
    for args in [(10.0, 1000.0, 40.0, 1.0e5), (10.0, 1000.0, 40.0, 2.0e4)]:
        t, q = heater(*args)
        show(f"633 {args}", {"T_o": t, "Q": q, "T_o_stepped": stepped_heater(*args)})
    show("cp check at 0 C", {"cp": cp_point(0.0)})
