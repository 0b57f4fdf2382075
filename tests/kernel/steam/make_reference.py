#!/usr/bin/python3
"""Reference states for the steam property tests, computed with Debian's python3-iapws.

Writes a CSV file (path given as the only argument) with one row per property call:
    flag, region, T_C, p_MPa, h, s, x, v
The two slots the flag gives are inputs; the others are the values the service must return.
A value 'nan' means "not compared".

Every row is built from forward evaluations only, so that the comparison is exact and does not
depend on backward equations (iapws answers a (p, h) or (p, s) request with backward equations and
its own solver; here those requests are generated from (T, p) and checked against the forward h
and s):
  * regions 1, 2 and 5 and states near saturation: the IAPWS97 class at (T, p);
  * region 3: the basic equation at (rho, T), iapws.iapws97._Region3, which yields p, h and s;
  * saturation at or below 623.15 K: the IAPWS97 class at (p, x) or (T, x) (regions 1 and 2 at
    the saturation point of the region-4 equation);
  * saturation above 623.15 K: the saturated densities solved here, on the liquid and the vapour
    branch of _Region3 at (p_s, T_s), starting from the iapws backward volumes (iapws itself does
    not refine them for wet states);
  * supercooled water below 0 C (flag 15 only): the region-4 equation of IAPWS-IF97, Eq. (30),
    evaluated here (iapws refuses temperatures below 273.15 K), with _Region1 and _Region2.
The extended quality of single-phase states below the saturation limit is (h - h_f)/(h_g - h_f)
with h_f and h_g from the same references. The set is deterministic (fixed seed).
"""

import math
import random
import sys

try:
    from iapws import IAPWS97
    from iapws.iapws97 import (_Region1, _Region2, _Region3, _PSat_T, _TSat_P, _P23_T,
                               _Backward3_sat_v_P)
except ImportError as error:  # the test must fail, not skip, without the reference
    sys.stderr.write("python3-iapws is not available: %s\n" % error)
    sys.exit(2)

ZERO_C = 273.15
TC = 647.096
PC = 22.064
RHOC = 322.0
P_TRIPLE = 0.000611657
P_SAT_623 = 16.529164252604478
P_SAT_LIMIT = 22.06398  # saturation states of the service stop here
NAN = float("nan")

# IAPWS-IF97, Table 34.
N4 = [0, 0.11670521452767e4, -0.72421316703206e6, -0.17073846940092e2, 0.12020824702470e5,
      -0.32325550322333e7, 0.14915108613530e2, -0.48232657361591e4, 0.40511340542057e6,
      -0.23855557567849, 0.65017534844798e3]


def psat_extended(T):
    """IAPWS-IF97 Eq. (30), also below 273.15 K."""
    theta = T + N4[9] / (T - N4[10])
    A = theta ** 2 + N4[1] * theta + N4[2]
    B = N4[3] * theta ** 2 + N4[4] * theta + N4[5]
    C = N4[6] * theta ** 2 + N4[7] * theta + N4[8]
    return (2 * C / (-B + (B ** 2 - 4 * A * C) ** 0.5)) ** 4


def region3_density(p, T, rho_start):
    """Root of p3(rho, T) = p near rho_start by Newton steps with (dp/drho)_T = 1/(rho kappa_T),
    on a branch where that slope stays positive."""
    rho = rho_start
    for _ in range(200):
        props = _Region3(rho, T)
        if not props["kt"] > 0:
            raise ValueError("left the branch")
        step = (p - props["P"]) * rho * props["kt"]
        rho += step
        if abs(step) <= 1e-13 * rho:
            break
    if abs(_Region3(rho, T)["P"] - p) > 1e-11 * p:
        raise ValueError("no stable root")
    return rho


def saturated(p, T):
    """(liquid, vapour) property dicts on the saturation line at (p, T)."""
    if p <= P_SAT_623:
        return _Region1(T, p), _Region2(T, p)
    rho_l = region3_density(p, T, 1 / _Backward3_sat_v_P(p, T, 0))
    rho_g = region3_density(p, T, 1 / _Backward3_sat_v_P(p, T, 1))
    return _Region3(rho_l, T), _Region3(rho_g, T)


def mixture(liquid, vapour, x):
    y = 1 - x
    return (y * liquid["h"] + x * vapour["h"], y * liquid["s"] + x * vapour["s"],
            y * liquid["v"] + x * vapour["v"])


def extended_quality(p, T, h):
    if p >= P_SAT_LIMIT:
        return -1.0 if T < TC else 2.0
    Ts = _TSat_P(p)
    liquid, vapour = saturated(p, Ts)
    return (h - liquid["h"]) / (vapour["h"] - liquid["h"])


rows = []


def add(flag, region, T_C, p, h, s, x, v):
    rows.append((flag, region, T_C, p, h, s, x, v))


def single_phase(region, T, p, h, s, v):
    """Rows of flags 12, 23 and 24 for one single-phase state."""
    x = extended_quality(p, T, h)
    T_C = T - ZERO_C
    add(12, region, T_C, p, h, s, x, v)
    add(23, region, T_C, p, h, s, x, v)
    add(24, region, T_C, p, h, s, x, v)


def log_uniform(rng, low, high):
    return math.exp(rng.uniform(math.log(low), math.log(high)))


def main():
    rng = random.Random(19970815)

    # Region 1: compressed liquid from 0 to 350 C, from just above saturation to 100 MPa.
    count = 0
    while count < 2000:
        T_C = rng.uniform(0.0, 350.0)
        T = T_C + ZERO_C
        p_low = max(P_TRIPLE, _PSat_T(T) * 1.0005) if T >= 273.16 else P_TRIPLE * 1.0005
        p = log_uniform(rng, p_low, 100.0)
        state = IAPWS97(T=T, P=p)
        if state.region != 1:
            continue
        single_phase("region1", T, p, state.h, state.s, state.v)
        count += 1

    # Region 2: steam from the triple-point pressure up to the B23 line or 100 MPa, 0 to 800 C;
    # a third of the states at condenser and extraction pressures.
    count = 0
    while count < 2500:
        T_C = rng.uniform(0.0, 800.0)
        T = T_C + ZERO_C
        p_high = 100.0
        if T < TC:
            p_high = min(p_high, _PSat_T(T) * 0.9995)
        if 623.15 < T <= 863.15:
            p_high = min(p_high, _P23_T(T) * 0.9995)
        if p_high <= P_TRIPLE:
            continue
        if count % 3 == 0:
            p = log_uniform(rng, P_TRIPLE, min(p_high, 0.5))
        else:
            p = log_uniform(rng, P_TRIPLE, p_high)
        state = IAPWS97(T=T, P=p)
        if state.region != 2:
            continue
        single_phase("region2", T, p, state.h, state.s, state.v)
        count += 1

    # Region 5: 800 to 2000 C up to 50 MPa.
    for _ in range(500):
        T = rng.uniform(1073.16, 2273.15)
        p = log_uniform(rng, P_TRIPLE, 50.0)
        state = IAPWS97(T=T, P=p)
        assert state.region == 5
        single_phase("region5", T, p, state.h, state.s, state.v)

    # Region 3 from (rho, T): stable liquid, vapour and supercritical states above the B23 line.
    count = 0
    while count < 2000:
        T = rng.uniform(623.16, 863.15)
        rho = rng.uniform(90.0, 780.0)
        props = _Region3(rho, T)
        p = props["P"]
        if not (p <= 100.0 and p > _P23_T(T) * 1.0005):
            continue
        slope = _Region3(rho * (1 + 1e-6), T)["P"] - _Region3(rho * (1 - 1e-6), T)["P"]
        if not slope > 1e-4 * p * 2e-6:  # stable and not on top of the critical point
            continue
        if T < TC:
            ps = _PSat_T(T)
            stable_liquid = rho > RHOC and p > ps * 1.0001
            stable_vapour = rho < RHOC and p < ps * 0.9999
            if not (stable_liquid or stable_vapour):
                continue
        try:
            single_phase("region3", T, p, props["h"], props["s"], 1 / rho)
        except ValueError:
            continue
        count += 1

    # States a millikelvin to a kelvin off the saturation line (flag 12 must pick the side).
    for _ in range(600):
        p = log_uniform(rng, P_TRIPLE * 1.01, 21.9)
        Ts = _TSat_P(p)
        for offset in (-1.0, -1e-2, -1e-3, 1e-3, 1e-2, 1.0):
            T = Ts + offset
            if T < 273.15:
                continue
            state = IAPWS97(T=T, P=p)
            if state.region not in (1, 2, 3):
                continue
            x = extended_quality(p, T, state.h)
            assert (x < 0) == (offset < 0), (p, T, x)
            add(12, "near saturation", T - ZERO_C, p, state.h, state.s, x, state.v)

    # Wet steam and saturated states from 0.6 kPa to near the critical point, dense at 5-10 kPa.
    pressures = []
    for k in range(600):
        pressures.append(P_TRIPLE * (22.0 / P_TRIPLE) ** (k / 599.0))
    for _ in range(400):
        pressures.append(rng.uniform(0.005, 0.010))
    for _ in range(200):
        pressures.append(rng.uniform(16.6, 22.0))
    for p in pressures:
        Ts = _TSat_P(p)
        liquid, vapour = saturated(p, Ts)
        for x in (0.0, rng.uniform(0.0, 1.0), rng.uniform(0.7, 1.0), 1.0):
            h, s, v = mixture(liquid, vapour, x)
            region = "wet region 3" if p > P_SAT_623 else "wet"
            if p <= P_SAT_623 and 0 < x < 1:
                state = IAPWS97(P=p, x=x)  # the class gives the same mixture
                h, s, v = state.h, state.s, state.v
            add(25, region, Ts - ZERO_C, p, h, s, x, v)
            add(23, region, Ts - ZERO_C, p, h, s, x, v)
            add(24, region, Ts - ZERO_C, p, h, s, x, v)

    # Flag 15: saturation at a temperature, -40 C to 373 C.
    for k in range(1000):
        T_C = -40.0 + (373.0 + 40.0) * k / 999.0
        x = (0.0, 1.0, rng.uniform(0.0, 1.0))[k % 3]
        T = T_C + ZERO_C
        if T < 273.15:
            p = psat_extended(T)
            h, s, v = mixture(_Region1(T, p), _Region2(T, p), x)
            region = "supercooled saturation"
        elif T <= 623.15:
            state = IAPWS97(T=T, x=x)
            p, h, s, v = state.P, state.h, state.s, state.v
            region = "saturation"
        else:
            p = _PSat_T(T)
            h, s, v = mixture(*saturated(p, T), x)
            region = "saturation"
        add(15, region, T_C, p, h, s, x, v)

    # Flag 35: the saturation pressure of a mixture of given enthalpy and quality. Quality 0 over
    # the whole line; other qualities up to 340 C, where h_mixture(T) is still monotonic.
    for k in range(600):
        if k % 2 == 0:
            p = P_TRIPLE * 1.001 * (22.0 / (P_TRIPLE * 1.001)) ** (k / 599.0)
            x = 0.0
        else:
            p = log_uniform(rng, P_TRIPLE * 1.001, _PSat_T(613.15))
            x = rng.uniform(0.0, 0.5)
        Ts = _TSat_P(p)
        liquid, vapour = saturated(p, Ts)
        h, s, v = mixture(liquid, vapour, x)
        add(35, "saturation", Ts - ZERO_C, p, h, s, x, v)

    with open(sys.argv[1], "w") as out:
        out.write("flag,region,T_C,p_MPa,h,s,x,v\n")
        for row in rows:
            out.write("%d,%s,%s\n" % (row[0], row[1], ",".join(repr(float(value))
                                                              for value in row[2:])))


if __name__ == "__main__":
    main()
