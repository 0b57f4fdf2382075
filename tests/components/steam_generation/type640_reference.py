#!/usr/bin/python3
"""Reference values of the steam-heated storage tank's step, written from the method alone with
python3-iapws states and mpmath (40 digits): M = V / v_f(p_tank); each pass takes c = c_p(T) at the
estimate T, a = (sum m h + UA T_amb) / (M c), b = -sum m / M - UA / (M c), z = b dt, and the exact
solution T_end = (T_i + a/b) e^z - a/b with its mean over the step (T_i + a/b)(e^z - 1)/z - a/b;
the estimate moves to the mean until two passes agree within 0.001 K (at most 51 passes)."""
from iapws import IAPWS97
import mpmath

mpmath.mp.dps = 40


def c_p(t):
    return (((mpmath.mpf("4.96294e-10") * t - mpmath.mpf("2.19826e-7")) * t
             + mpmath.mpf("4.36677e-5")) * t - mpmath.mpf("0.00265473")) * t + mpmath.mpf("4.21922")


def step(t_begin, steam, ua, t_amb, dt, volume=2.0, p_tank_kpa=140.0):
    """steam: (admitted flow, enthalpy) pairs. Returns mean, end, c, passes and the pass changes."""
    mass = mpmath.mpf(volume) / mpmath.mpf(IAPWS97(P=p_tank_kpa / 1000.0, x=0).v)
    flow = sum(mpmath.mpf(m) for m, _ in steam)
    enthalpy = sum(mpmath.mpf(m) * mpmath.mpf(h) for m, h in steam)
    t_i, estimate, changes = mpmath.mpf(t_begin), mpmath.mpf(t_begin), []
    for passes in range(51):
        c = c_p(estimate)
        a = (enthalpy + ua * mpmath.mpf(t_amb)) / (mass * c)
        b = -flow / mass - ua / (mass * c)
        z = b * dt
        if z == 0:
            t_end, mean = t_i + a * dt, t_i + a * dt / 2
        else:
            t_end = (t_i + a / b) * mpmath.exp(z) - a / b
            mean = (t_i + a / b) * mpmath.expm1(z) / z - a / b
        changes.append(mean - estimate)
        if not abs(mean - estimate) > mpmath.mpf("0.001"):
            break
        estimate = mean
    return mean, t_end, c, passes + 1, changes


def show(name, *args, **kwargs):
    mean, end, c, passes, changes = step(*args, **kwargs)
    print(f"{name}: mean {mpmath.nstr(mean, 17)} end {mpmath.nstr(end, 17)} c {mpmath.nstr(c, 17)}"
          f" passes {passes} changes {[mpmath.nstr(x, 6) for x in changes]}")


if __name__ == "__main__":
    h_g = IAPWS97(P=0.15, x=1).h
    h_500 = IAPWS97(P=0.15, T=773.15).h
    print("h_g(150 kPa)", repr(h_g), "h(150 kPa, 500 C)", repr(h_500))
    print("M", repr(2.0 / IAPWS97(P=0.14, x=0).v))
    # 2 m3 at 140 kPa from 40 C, 8 m2 at 20 kJ/(h m2 K) in 15 C, steps of 1 h: 50 kg/h of steam
    # takes three passes (the second changes the mean by 0.00103 K), 49.75 kg/h too (0.001005 K),
    # 49.6 kg/h two (0.00099 K).
    for flow in (50.0, 49.75, 49.6):
        show(f"{flow} kg/h", 40.0, [(flow, h_g)], 160.0, 15.0, 1.0)
    # Short steps without loss from 1 C: b dt = -50 dt / M, just inside and just outside 1e-3.
    for dt in (0.036, 0.04):
        show(f"dt {dt} h", 1.0, [(50.0, h_500)], 0.0, 15.0, dt)
    # Feedwater at 10 kJ/kg (2.35 C at the tank's 140 kPa).
    show("feedwater", 40.0, [(50.0, 10.0)], 160.0, 15.0, 1.0)
