#!/usr/bin/python3
"""Hand sizing of the absorption chiller of examples/chp/chp-design.yaml.

The chiller's available capacity is its design capacity times the capacity fraction of its
performance map (examples/chillers/se_performance.dat), read at the steam gauge pressure, the
cooling-water inlet temperature, the chilled-water set point and the load fraction; sized for the
peak, the design capacity is the peak load over that fraction. The map is read here on its own
and interpolated linearly in each variable (the load fraction of the sized machine is the peak
load over its capacity, found by fixed-point iteration).

Usage: chp_design_reference.py MAP GAUGE_kPa COOLING_C SET_POINT_C PEAK_kJh; prints
{"capacity": kJ/h, "capacity_fraction": -}.
"""

import json
import sys


def read_map(path):
    axes, values = [], []
    for line in open(path, encoding="utf-8"):
        text = line.split("#", 1)[0].strip()
        if not text:
            continue
        if text.startswith("x") and ":" in text:
            axes.append([float(v) for v in text.split(":", 1)[1].split()])
        elif text[0].isdigit() or text[0] in "-.":
            values.append([float(v) for v in text.split()])
    return axes, values


def interpolate(axes, values, point, dependent):
    """Multilinear interpolation; the first variable varies fastest in the file."""
    corners = [[]]
    for axis, x in zip(axes, point):
        i = max(0, min(len(axis) - 2, next((k - 1 for k, a in enumerate(axis) if a > x), len(axis) - 2)))
        f = (x - axis[i]) / (axis[i + 1] - axis[i])
        corners = [c + [(i, 1 - f)] for c in corners] + [c + [(i + 1, f)] for c in corners]
    total = 0.0
    for corner in corners:
        index, stride, weight = 0, 1, 1.0
        for (k, w), axis in zip(corner, axes):
            index += k * stride
            stride *= len(axis)
            weight *= w
        total += weight * values[index][dependent]
    return total


def main():
    path = sys.argv[1]
    gauge, cooling, set_point, peak = (float(a) for a in sys.argv[2:6])
    axes, values = read_map(path)
    capacity = peak
    for _ in range(100):
        load_fraction = min(1.0, peak / capacity)
        fraction = interpolate(axes, values, [gauge, cooling, set_point, load_fraction], 0)
        capacity = peak / fraction
    print(json.dumps({"capacity": capacity, "capacity_fraction": fraction}))


if __name__ == "__main__":
    main()
