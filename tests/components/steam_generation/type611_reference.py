#!/usr/bin/python3
"""Reference values of the flash tank's damped fixed point, written from the method alone with
python3-iapws: Q = UA (T_est - T_amb); h = h_in - Q/m held between h_in and the enthalpy at the
surroundings' temperature (then Q = m (h_in - h)); the tank state at (p_tank, h), raised to T_amb
when colder; relaxation 0.25, then 0.1 after 50 passes; 0.1 K; the 101st pass is taken."""
from iapws import IAPWS97


def flash(ua, m, p_in_kpa, h_in, p_tank_kpa, t_amb):
    p_in, p = p_in_kpa / 1000.0, p_tank_kpa / 1000.0
    t_est = IAPWS97(P=p_in, h=h_in).T - 273.15
    h_amb = IAPWS97(P=p, T=max(t_amb, 0.01) + 273.15).h
    low, high = min(h_in, h_amb), max(h_in, h_amb)
    passes = 0
    while True:
        passes += 1
        q = ua * (t_est - t_amb)
        h = h_in - q / m
        if not low <= h <= high:
            h = min(max(h, low), high)
            q = m * (h_in - h)
        state = IAPWS97(P=p, h=h)
        t = state.T - 273.15
        if t < t_amb:
            state = IAPWS97(P=p, T=t_amb + 273.15)
            t = t_amb
        if passes > 100:
            return t, state.h, q, state.x, passes, True
        change = t - t_est
        if not abs(change) > 0.1:
            return t, state.h, q, state.x, passes, False
        t_est += change / 10.0 if passes > 50 else 0.25 * change


if __name__ == "__main__":
    h_f = IAPWS97(P=1.0, x=0).h
    cp = IAPWS97(P=0.15, T=273.15 + 50).cp
    print("cp", cp)
    # Saturated liquid at 1 MPa, 10 kg/h, to 150 kPa in 20 °C surroundings: UA/(m c_p) of about
    # 1.5, 15 and 120; and UA 5000 in surroundings at -10 °C, held at the triple point.
    for ua, t_amb in ((63.0, 20.0), (630.0, 20.0), (5000.0, 20.0), (5000.0, -10.0)):
        print(ua, t_amb, ua / (10 * cp), repr(flash(ua, 10.0, 1000.0, h_f, 150.0, t_amb)))
    print("h(150 kPa, 0.01 C)", repr(IAPWS97(P=0.15, T=273.16).h))
