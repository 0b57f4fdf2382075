#!/usr/bin/python3
"""Independent reference for the steam-to-steam heat exchanger (type 635), and the generator of
tests/data/type635_cases.yaml.

Water and steam states come from the IAPWS-IF97 equations of python3-iapws (the basic equations of
regions 1 and 2 and the saturation equation of region 4; T(p, h) by Newton iteration on the basic
equation, started from the backward equation). Every case stays in regions 1, 2 and 4. The
exchanger is rebuilt here from its description: the cold-side limit enthalpy at the hot inlet
temperature, the phase regions by enthalpy, the seven temperature-difference checks, the
counterflow table of checks by region pairing, and the effectiveness search (steps 0.1, 0.01,
0.001, floor 0.001).

The cases: for each of the 36 region pairings of the counterflow table, a state whose first pass
lands in that pairing, run twice: with the pinch just below the smallest difference the table
selects (the requested effectiveness must be accepted in one pass, so that a check selected in
excess with a smaller difference would show) and just above it (the first pass must be rejected,
so that a missing check would show); then the edge cases of the exchanger. Usage:

  type635_reference.py > tests/data/type635_cases.yaml
"""

import sys

try:
    from iapws.iapws97 import (_Backward1_T_Ph, _Backward2_T_Ph, _Region1, _Region2, _TSat_P)
except ImportError:
    sys.stderr.write("python3-iapws is missing: apt-get install python3-iapws\n")
    sys.exit(2)

KELVIN = 273.15

# --- properties (pressures in MPa) -----------------------------------------------------------


def newton(basic, t_k, p, h):
    for _ in range(50):
        state = basic(t_k, p)
        step = (h - state["h"]) / state["cp"]
        t_k += step
        if abs(step) < 1e-12:
            break
    return t_k


def saturation(p):
    """(T_f, h_f, T_g, h_g) at p, °C and kJ/kg."""
    t = _TSat_P(p)
    return t - KELVIN, _Region1(t, p)["h"], t - KELVIN, _Region2(t, p)["h"]


def t_ph(p, h):
    t_sat, h_f, _, h_g = saturation(p)
    if h_f <= h <= h_g:
        return t_sat
    if h < h_f:
        return newton(_Region1, _Backward1_T_Ph(p, h), p, h) - KELVIN
    return newton(_Region2, _Backward2_T_Ph(p, h), p, h) - KELVIN


def h_pt(p, t_c):
    """Enthalpy and whether the state lies on the saturation line (flag 12's quality in 0..1)."""
    t_sat = _TSat_P(p) - KELVIN
    if t_c == t_sat:
        return _Region1(t_c + KELVIN, p)["h"], True
    basic = _Region1 if t_c < t_sat else _Region2
    return basic(t_c + KELVIN, p)["h"], False


# --- the exchanger -----------------------------------------------------------------------------

SUB, TWO, SUP = "subcooled", "two-phase", "superheated"
COLD_ROWS = [(SUB, SUP), (SUB, TWO), (SUB, SUB), (TWO, SUP), (TWO, TWO), (SUP, SUP)]
HOT_COLUMNS = [(SUP, SUB), (SUP, TWO), (SUP, SUP), (TWO, SUB), (TWO, TWO), (SUB, SUB)]
ORDER = ["HE", "CE", "HL", "CL", "HV", "CV", "OE"]
TABLE = [
    ["HE CE HL CL HV CV", "HE CE CL HV CV", "HE CE CL", "HE CE HL CL CV", "HE", "HE CE CL"],
    ["HE CE HL CL", "HE HV", "CE CL", "HE CE CL", "HE", "CE CL"],
    ["HE CE HV", "HE HV", "HE CE", "HE CE", "HE", "HE CE"],
    ["HE CE HL HV CV", "HE HV CV", "HE CE", "HE CE HL CV", "HE", "HE CE"],
    ["CE", "CE", "CE", "CE", "CE", "CE"],
    ["HE CE HV", "HE HV", "HE CE", "HE CE", "HE", "HE CE"],
]


def region(h, sat):
    _, h_f, _, h_g = sat
    if h > h_g:
        return SUP
    if h < h_f:
        return SUB
    return TWO


def selected(config, cold_pair, hot_pair):
    if config != 1:
        return ["OE"]
    if cold_pair not in COLD_ROWS or hot_pair not in HOT_COLUMNS:
        return []
    return TABLE[COLD_ROWS.index(cold_pair)][HOT_COLUMNS.index(hot_pair)].split()


class Exchanger:
    def __init__(self, pinch, config, inputs):
        self.pinch, self.config = pinch, config
        (self.t1, self.m_h, p_h, self.h_hi, self.t5, self.m_c, p_c, self.h_ci, self.h_hmin,
         self.h_cmax, self.eps_req) = inputs
        self.p_h, self.p_c = p_h / 1000.0, p_c / 1000.0

    def prepare(self):
        self.t_hi = t_ph(self.p_h, self.h_hi)
        self.t_ci = t_ph(self.p_c, self.h_ci)
        self.h_lim, on_line = h_pt(self.p_c, self.t_hi)
        if on_line:
            self.h_lim = saturation(self.p_c)[3]
        self.sat_h = saturation(self.p_h)
        self.sat_c = saturation(self.p_c)

    def attempt(self, eps):
        """One pass: (eps after the limits, Q, state or None when off, differences)."""
        q_ref = self.m_c * (self.h_lim - self.h_ci)
        q = eps * q_ref
        if self.h_hmin > 0:
            q = min(q, self.m_h * (self.h_hi - self.h_hmin))
        if self.h_cmax > 0:
            q = min(q, self.m_c * (self.h_cmax - self.h_ci))
        eps = q / q_ref if q_ref != 0 else 0.0
        if not (q > 0) or not (self.t_hi - self.t_ci > self.pinch):
            return eps, q, None, {}
        h_ho = self.h_hi - q / self.m_h
        h_co = self.h_ci + q / self.m_c
        t_ho, t_co = t_ph(self.p_h, h_ho), t_ph(self.p_c, h_co)
        cold_pair = (region(self.h_ci, self.sat_c), region(h_co, self.sat_c))
        hot_pair = (region(self.h_hi, self.sat_h), region(h_ho, self.sat_h))
        m_h, m_c = self.m_h, self.m_c
        t_fh, h_fh, t_gh, h_gh = self.sat_h
        t_fc, h_fc, t_gc, h_gc = self.sat_c
        diffs = {}
        for check in selected(self.config, cold_pair, hot_pair):
            if check == "HE":
                d = self.t_hi - t_co
            elif check == "CE":
                d = t_ho - self.t_ci
            elif check == "OE":
                d = t_ho - t_co
            elif check == "HL":
                d = t_fh - t_ph(self.p_c, self.h_ci + m_h * (h_fh - h_ho) / m_c)
            elif check == "CL":
                d = t_ph(self.p_h, h_ho + m_c * (h_fc - self.h_ci) / m_h) - t_fc
            elif check == "HV":
                d = t_gh - t_ph(self.p_c, h_co - m_h * (self.h_hi - h_gh) / m_c)
            else:
                d = t_ph(self.p_h, self.h_hi - m_c * (h_co - h_gc) / m_h) - t_gc
            diffs[check] = d
        state = {"t_ho": t_ho, "h_ho": h_ho, "t_co": t_co, "h_co": h_co,
                 "cold": cold_pair, "hot": hot_pair}
        return eps, q, state, diffs

    def outputs(self, state, q, eps):
        if state is None:
            state = {"t_ho": self.t_hi, "h_ho": self.h_hi, "t_co": self.t_ci, "h_co": self.h_ci}
        return [state["t_ho"], max(0.0, self.m_h), self.p_h * 1000.0, state["h_ho"],
                state["t_co"], max(0.0, self.m_c), self.p_c * 1000.0, state["h_co"], q, eps]

    def run(self):
        """The outputs and the effectiveness of every pass."""
        if not (self.m_h > 0) or not (self.m_c > 0):
            self.t_hi, self.t_ci = self.t1, self.t5
            return self.outputs(None, 0.0, self.eps_req), []
        self.prepare()
        eps, step, backing, floor_set = self.eps_req, 0.1, False, False
        passes = []
        while True:
            eps, q, state, diffs = self.attempt(eps)
            passes.append(eps)
            if state is None:
                return self.outputs(None, 0.0, eps), passes
            fails = any(d < self.pinch for d in diffs.values())
            if fails:
                if backing and (floor_set or eps <= 0.001):
                    return self.outputs(None, 0.0, eps), passes
                rejected = eps
                floor_set = eps - step <= 0.001
                eps, backing = max(0.001, eps - step), True
            elif backing and step > 0.002:
                # Back to the last rejected value (from the floor, the value itself rather than
                # one step up, which would overshoot it) and one finer step below.
                back = rejected if floor_set else eps + step
                floor_set = back - step / 10 <= 0.001
                eps, step, backing = max(0.001, back - step / 10), step / 10, False
            else:
                return self.outputs(state, q, eps), passes


# --- the cases ---------------------------------------------------------------------------------

P_HOT, P_COLD = 2000.0, 100.0  # kPa
HOT_INLETS = {SUP: _Region2(350 + KELVIN, P_HOT / 1000)["h"], TWO: 1800.0,
              SUB: _Region1(200 + KELVIN, P_HOT / 1000)["h"]}
HOT_OUTLETS = {(SUP, SUB): 700.0, (SUP, TWO): 1800.0, (SUP, SUP): 2900.0, (TWO, SUB): 700.0,
               (TWO, TWO): 1300.0, (SUB, SUB): 600.0}
COLD_INLETS = {SUB: _Region1(40 + KELVIN, P_COLD / 1000)["h"], TWO: 1500.0,
               SUP: _Region2(120 + KELVIN, P_COLD / 1000)["h"]}
# Requested effectiveness that takes the cold stream to its outlet region, by the hot inlet
# region (the cold-side limit is higher behind a superheated hot inlet).
COLD_EFFECTIVENESS = {(SUB, SUP): {SUP: 0.95, TWO: 0.97, SUB: 0.97},
                      (SUB, TWO): {SUP: 0.4, TWO: 0.4, SUB: 0.4},
                      (SUB, SUB): {SUP: 0.05, TWO: 0.05, SUB: 0.05},
                      (TWO, SUP): {SUP: 0.9, TWO: 0.95, SUB: 0.95},
                      (TWO, TWO): {SUP: 0.3, TWO: 0.3, SUB: 0.3},
                      (SUP, SUP): {SUP: 0.5, TWO: 0.5, SUB: 0.5}}
COLD_FLOW = 1000.0


def pairing_inputs(cold_pair, hot_pair):
    h_hi, h_ci = HOT_INLETS[hot_pair[0]], COLD_INLETS[cold_pair[0]]
    eps = COLD_EFFECTIVENESS[cold_pair][hot_pair[0]]
    probe = Exchanger(0.0, 1, [0, 1, P_HOT, h_hi, 0, COLD_FLOW, P_COLD, h_ci, 0, 0, eps])
    probe.prepare()
    q = eps * COLD_FLOW * (probe.h_lim - h_ci)
    m_h = q / (h_hi - HOT_OUTLETS[hot_pair])
    return [0.0, m_h, P_HOT, h_hi, 0.0, COLD_FLOW, P_COLD, h_ci, 0.0, 0.0, eps]


def short(pair):
    return {SUB: "Subcooled", TWO: "TwoPhase", SUP: "Superheated"}[pair[0]] + "To" + \
        {SUB: "Subcooled", TWO: "TwoPhase", SUP: "Superheated"}[pair[1]]


def case(name, pinch, config, inputs, **extra):
    outputs, passes = Exchanger(pinch, config, inputs).run()
    entry = {"name": name, "parameters": [pinch, config], "inputs": inputs, "outputs": outputs,
             "passes": len(passes)}
    entry.update(extra)
    return entry


def table_cases():
    cases = []
    for cold_pair in COLD_ROWS:
        for hot_pair in HOT_COLUMNS:
            inputs = pairing_inputs(cold_pair, hot_pair)
            probe = Exchanger(0.0, 1, inputs)
            probe.prepare()
            _, _, state, diffs = probe.attempt(inputs[10])
            assert (state["cold"], state["hot"]) == (cold_pair, hot_pair), (cold_pair, hot_pair)
            smallest = min(diffs.values())
            name = "Cold" + short(cold_pair) + "Hot" + short(hot_pair)
            checks = " ".join(diffs)
            if smallest > 0.02:
                cases.append(case(name + "Accepted", round(smallest - 0.01, 6), 1, inputs,
                                  checks=checks, first_pass="accepted"))
            if smallest + 0.01 < probe.t_hi - probe.t_ci:
                cases.append(case(name + "Rejected", round(max(0.0, smallest) + 0.01, 6), 1,
                                  inputs, checks=checks, first_pass="rejected"))
    return cases


def edge_cases():
    h_sup, h_two, h_sub = HOT_INLETS[SUP], HOT_INLETS[TWO], HOT_INLETS[SUB]
    h_cold = COLD_INLETS[SUB]
    base = pairing_inputs((SUB, TWO), (SUP, SUP))
    cases = []
    # Both streams superheated: both ends close as the effectiveness rises; a pinch equal to the
    # closer of them at 0.6545 is met up to 0.654 and not from 0.655.
    grid = [0.0, 3000.0, P_HOT, h_sup, 0.0, 1000.0, P_COLD, COLD_INLETS[SUP], 0.0, 0.0, 0.9]
    probe = Exchanger(0.0, 1, grid)
    probe.prepare()
    _, _, _, diffs = probe.attempt(0.6545)
    cases.append(case("GridSearchStopsAt0654", min(diffs.values()), 1, grid))
    # Both streams liquid, the pinch just short of the inlet difference: even the floor 0.001
    # warms the cold stream enough to violate it at the hot end, and no heat passes.
    floor = [0.0, 1e5, P_HOT, h_sub, 0.0, 1000.0, P_COLD, h_cold, 0.0, 0.0, 0.9]
    cases.append(case("FloorFailsTooSoNoHeat", 159.9, 1, floor))
    # Configuration 2: the outlet end alone.
    cases.append(case("ParallelFlowChecksTheOutletEnd", 10.0, 2, base))
    cases.append(case("ParallelFlowRejectsClosingOutlets", 160.0, 2, base))
    # Limits on the outlets: output 10 is Q / Q_ref, not the request.
    limited_hot = list(base)
    limited_hot[8] = 2950.0
    cases.append(case("HotOutletLimit", 10.0, 1, limited_hot))
    limited_cold = list(base)
    limited_cold[9] = 600.0
    cases.append(case("ColdOutletLimit", 10.0, 1, limited_cold))
    # Limits that do not bind: the heat is the requested share, not the limit's.
    loose_hot = list(base)
    loose_hot[8] = 100.0
    cases.append(case("HotOutletLimitNotReached", 10.0, 1, loose_hot))
    loose_cold = list(base)
    loose_cold[9] = 2600.0
    cases.append(case("ColdOutletLimitNotReached", 10.0, 1, loose_cold))
    # A request below one step that fails while the floor passes: back from the floor the search
    # returns to the rejected value, one finer step below it lies under the floor, and the floor
    # it is held at passes again.
    small = list(grid)
    small[10] = 0.005
    probe = Exchanger(0.0, 1, small)
    probe.prepare()
    _, _, _, diffs = probe.attempt(0.003)
    cases.append(case("SmallRequestHeldAtTheFloor", min(diffs.values()), 1, small))
    # Both streams boiling or condensing, the hot one leaving subcooled: the cold end binds, and
    # the hot stream's saturated-liquid point, where the cold stream is still boiling, lies far
    # above it (a cold enthalpy there taken from the whole of the hot stream's liquid enthalpy
    # would put the cold stream well beyond the hot one).
    liquid_point = [0.0, 2000.0, 4000.0, 1500.0, 0.0, 1000.0, P_COLD, 800.0, 0.0, 0.0, 0.9]
    probe = Exchanger(0.0, 1, liquid_point)
    probe.prepare()
    _, _, _, diffs = probe.attempt(0.9)
    assert min(diffs, key=diffs.get) == "CE" and "HL" in diffs, diffs
    cases.append(case("HotSaturatedLiquidPointWhileTheColdBoils", round(diffs["CE"] - 0.01, 6), 1,
                      liquid_point, checks=" ".join(diffs), first_pass="accepted"))
    # Requested effectiveness 0; zero flows; a cold inlet above the limit; a hot inlet within
    # the pinch of the cold inlet.
    zero = list(base)
    zero[10] = 0.0
    cases.append(case("RequestedZero", 10.0, 1, zero))
    for name, index in (("NoHotFlow", 1), ("NoColdFlow", 5)):
        off = [123.0, 800.0, P_HOT, h_sup, 45.0, 1000.0, P_COLD, h_cold, 0.0, 0.0, 0.7]
        off[index] = 0.0
        cases.append(case(name, 10.0, 1, off))
    above = [0.0, 800.0, P_HOT, h_sub, 0.0, 1000.0, P_COLD, 2900.0, 0.0, 0.0, 0.7]
    cases.append(case("ColdInletAboveTheLimit", 10.0, 1, above))
    close = [0.0, 800.0, P_HOT, h_two, 0.0, 1000.0, P_HOT,
             _Region1(205 + KELVIN, P_HOT / 1000)["h"], 0.0, 0.0, 0.7]
    cases.append(case("HotInletWithinThePinch", 10.0, 1, close))
    # The hot stream condensing at the cold stream's pressure: its inlet temperature is the cold
    # side's saturation temperature, and the limit is saturated vapour there.
    same = [0.0, 5000.0, 1000.0, 1800.0, 0.0, 1000.0, 1000.0,
            _Region1(150 + KELVIN, 1.0)["h"], 0.0, 0.0, 0.5]
    cases.append(case("HotInletAtTheColdSaturationTemperature", 0.0, 1, same))
    return cases


def main():
    sys.stdout.write("# Generated by tests/components/heat_exchangers/type635_reference.py from IAPWS-IF97 as\n"
                     "# python3-iapws gives it; do not edit. Outputs 1 to 10 of type 635 per case.\n")
    for c in table_cases() + edge_cases():
        sys.stdout.write("- name: %s\n" % c["name"])
        for key in ("parameters", "inputs", "outputs"):
            sys.stdout.write("  %s: [%s]\n" % (key, ", ".join(repr(float(v)) for v in c[key])))
        sys.stdout.write("  passes: %d\n" % c["passes"])
        for key in ("checks", "first_pass"):
            if key in c:
                sys.stdout.write("  %s: %s\n" % (key, c[key]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
