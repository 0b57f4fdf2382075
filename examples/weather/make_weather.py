#!/usr/bin/env python3
"""Writes synthetic_temperate.epw: a synthetic year of hourly weather in the EPW format.

No measured data of any place or service goes into it; every figure comes from the climate model
stated here (and repeated in the file's comment lines), typical of a temperate continental site
near 48 °N at 200 m:

- Daily mean dry bulb 10.5 °C - 11 K cos(2 pi (day - 20) / 365): coldest around 20 January at
  -0.5 °C, warmest around 21 July at 21.5 °C. Daily range 9.5 K - 2.5 K cos(same): 7 K in
  winter, 12 K in summer. Within the day the ASHRAE design-day fractions of the range (minimum at 5 h,
  maximum at 14 h to 15 h).
- Weather systems: a day-to-day anomaly of the dry bulb, an AR(1) process with 3.5 K standard
  deviation and a day-to-day correlation of 0.7 (fixed seed), interpolated hour by hour.
- Humidity: a dew point 3.5 K below the daily mean dry bulb in winter and 5.5 K in summer, with
  its own AR(1) anomaly of 1.5 K, never above the dry bulb; relative humidity from the ASHRAE
  saturation pressure (Handbook Fundamentals 2017, ch. 1, eqs. 5 and 6).
- Station pressure: the standard atmosphere at 200 m (98.95 kPa) and a 0.8 kPa synoptic swing.
- Sun: the position from the declination and hour angle (solar time = clock time); clear-sky
  global horizontal 1000 W/m2 sin(h)^1.15, reduced by cloud (a tenths sky cover of its own AR(1)
  process) as G = G_clear (1 - 0.7 (cover / 10)^3); beam fraction 0.75 (1 - cover / 10).
  Values are the means of the hour ending at the record (Wh/m2).
- Wind: 3.5 m/s + 1 m/s in winter, with an AR(1) anomaly of 1.2 m/s.
- Ground temperatures by the periodic conduction solution at 0.5, 2 and 4 m (diffusivity
  0.05 m2/day).

The design-conditions line is computed from the year itself by the ASHRAE definitions (annual
percentiles of the hourly dry bulb and wet bulb, mean coincident values within 0.5 K, the mean
daily range of the hottest month).

Run it again with `/usr/bin/python3 make_weather.py` in this folder after changing the model.
"""

import math
import os
import random

LATITUDE = 48.0
LONGITUDE = 11.0
TIME_ZONE = 1.0
ELEVATION = 200.0
SEED = 31
FRACTIONS = [0.88, 0.92, 0.95, 0.98, 1.00, 0.98, 0.91, 0.74, 0.55, 0.38, 0.23, 0.13,
             0.05, 0.00, 0.00, 0.06, 0.14, 0.24, 0.39, 0.50, 0.59, 0.68, 0.75, 0.82]
DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]


def saturation_pressure(t):
    """ASHRAE Handbook Fundamentals (2017), ch. 1, eq. 5 (over ice) and 6 (over water), Pa."""
    tk = t + 273.15
    if t < 0.0:
        ln = (-5.6745359e3 / tk + 6.3925247 - 9.677843e-3 * tk + 6.2215701e-7 * tk ** 2
              + 2.0747825e-9 * tk ** 3 - 9.484024e-13 * tk ** 4 + 4.1635019 * math.log(tk))
    else:
        ln = (-5.8002206e3 / tk + 1.3914993 - 4.8640239e-2 * tk + 4.1764768e-5 * tk ** 2
              - 1.4452093e-8 * tk ** 3 + 6.5459673 * math.log(tk))
    return math.exp(ln)


def humidity_ratio(pv, p):
    return 0.621945 * pv / (p - pv)


def wet_bulb(t, w, p):
    """The wet bulb of ASHRAE eqs. 33 and 35, by bisection."""
    def w_of(twb):
        ws = humidity_ratio(saturation_pressure(twb), p)
        if twb >= 0:
            return ((2501 - 2.326 * twb) * ws - 1.006 * (t - twb)) / (2501 + 1.86 * t - 4.186 * twb)
        return ((2830 - 0.24 * twb) * ws - 1.006 * (t - twb)) / (2830 + 1.86 * t - 2.1 * twb)
    lo, hi = -60.0, t
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        if w_of(mid) > w:
            hi = mid
        else:
            lo = mid
    return 0.5 * (lo + hi)


def ar1(rng, days, sigma, rho):
    x, out = 0.0, []
    for _ in range(days + 2):
        x = rho * x + math.sqrt(1 - rho * rho) * rng.gauss(0.0, sigma)
        out.append(x)
    return out


def hourly(daily, hour_of_year):
    """A daily anomaly interpolated linearly between the middles of the days."""
    position = (hour_of_year - 12.0) / 24.0
    i = math.floor(position)
    f = position - i
    return daily[i + 1] * (1 - f) + daily[i + 2] * f


def sun(day, hour_mid):
    declination = math.radians(23.45) * math.sin(2 * math.pi * (284 + day) / 365)
    hour_angle = math.radians(15.0 * (hour_mid - 12.0))
    lat = math.radians(LATITUDE)
    return (math.sin(lat) * math.sin(declination)
            + math.cos(lat) * math.cos(declination) * math.cos(hour_angle))


def year():
    rng = random.Random(SEED)
    anomaly = ar1(rng, 365, 3.5, 0.7)
    dew_anomaly = ar1(rng, 365, 1.5, 0.7)
    pressure_anomaly = ar1(rng, 365, 0.8, 0.8)
    cloud = ar1(rng, 365, 1.0, 0.6)
    wind_anomaly = ar1(rng, 365, 1.2, 0.5)
    p0 = 101325.0 * (1 - 2.25577e-5 * ELEVATION) ** 5.2559
    records = []
    day_of_year = 0
    for month in range(1, 13):
        for day in range(1, DAYS[month - 1] + 1):
            season = math.cos(2 * math.pi * (day_of_year - 20) / 365)
            mean = 10.5 - 11.0 * season
            span = 9.5 - 2.5 * season
            for hour in range(1, 25):
                t_hour = day_of_year * 24 + hour
                tdb = mean + span * (0.5 - FRACTIONS[hour - 1]) + hourly(anomaly, t_hour)
                depression = 4.5 - 1.0 * season
                tdp = min(mean + hourly(anomaly, t_hour) - depression + hourly(dew_anomaly, t_hour),
                          tdb)
                p = p0 + 1000.0 * hourly(pressure_anomaly, t_hour)
                rh = 100.0 * saturation_pressure(tdp) / saturation_pressure(tdb)
                cover = min(10.0, max(0.0, 5.0 + 3.0 * hourly(cloud, t_hour)))
                sin_h = sun(day_of_year + 1, hour - 0.5)
                clear = 1000.0 * sin_h ** 1.15 if sin_h > 0 else 0.0
                ghi = clear * (1 - 0.7 * (cover / 10.0) ** 3)
                beam = 0.75 * (1 - cover / 10.0) * ghi
                dni = beam / sin_h if sin_h > 0.05 else 0.0
                dhi = ghi - beam
                wind = max(0.0, 3.5 + 1.0 * season + hourly(wind_anomaly, t_hour))
                records.append(dict(month=month, day=day, hour=hour, tdb=tdb, tdp=tdp, rh=rh,
                                    p=p, ghi=ghi, dni=dni, dhi=dhi, wind=wind, cover=cover))
            day_of_year += 1
    for r in records:
        r["twb"] = wet_bulb(r["tdb"], humidity_ratio(saturation_pressure(r["tdp"]), r["p"]),
                            r["p"])
    return records, p0


def percentile_above(values, fraction):
    """The value exceeded by `fraction` of the hours."""
    ordered = sorted(values, reverse=True)
    return ordered[int(round(fraction * len(ordered)))]


def coincident(records, key, value, other):
    near = [r[other] for r in records if abs(r[key] - value) <= 0.5]
    return sum(near) / len(near)


def design_conditions(records):
    tdb = [r["tdb"] for r in records]
    twb = [r["twb"] for r in records]
    monthly = [[r["tdb"] for r in records if r["month"] == m] for m in range(1, 13)]
    means = [sum(m) / len(m) for m in monthly]
    coldest = means.index(min(means)) + 1
    hottest = means.index(max(means)) + 1
    days = {}
    for r in records:
        if r["month"] == hottest:
            days.setdefault(r["day"], []).append(r["tdb"])
    daily_range = sum(max(d) - min(d) for d in days.values()) / len(days)
    heating = [coldest, percentile_above(tdb, 1 - 0.004), percentile_above(tdb, 1 - 0.01)]
    heating += [""] * 12
    cooling = [hottest, daily_range]
    for f in (0.004, 0.01, 0.02):
        db = percentile_above(tdb, f)
        cooling += [db, coincident(records, "tdb", db, "twb")]
    for f in (0.004, 0.01, 0.02):
        wb = percentile_above(twb, f)
        cooling += [wb, coincident(records, "twb", wb, "tdb")]
    hot = [r["wind"] for r in records if r["tdb"] >= cooling[2] - 0.5]
    cooling += [sum(hot) / len(hot)]
    text = lambda xs: ",".join(x if isinstance(x, str) else f"{x:.1f}" for x in xs)
    return (f"DESIGN CONDITIONS,1,Computed from this synthetic year by the ASHRAE definitions,,"
            f"Heating,{text(heating)},Cooling,{text(cooling)}")


def ground_temperatures():
    alpha = 0.05  # m2/day
    line = ["GROUND TEMPERATURES", "3"]
    for depth in (0.5, 2.0, 4.0):
        damping = depth * math.sqrt(math.pi / (365 * alpha))
        values = []
        for month in range(12):
            day = sum(DAYS[:month]) + 15
            values.append(10.5 - 11.0 * math.exp(-damping)
                          * math.cos(2 * math.pi * (day - 20) / 365 - damping))
        line += [f"{depth:.1f}", "", "", ""] + [f"{v:.2f}" for v in values]
    return ",".join(line)


def main():
    records, p0 = year()
    lines = [
        f"LOCATION,Synthetic temperate site,-,-,synthetic,000000,{LATITUDE:.2f},"
        f"{LONGITUDE:.2f},{TIME_ZONE:.1f},{ELEVATION:.1f}",
        design_conditions(records),
        "TYPICAL/EXTREME PERIODS,0",
        ground_temperatures(),
        "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0",
        "COMMENTS 1,SYNTHETIC weather: not measured data of any place. Written by "
        "examples/weather/make_weather.py from a stated climate model: daily mean 10.5 C - 11 K "
        "cos(2 pi (day - 20)/365); daily range 9.5 K - 2.5 K cos(same) on the ASHRAE design-day "
        "fractions; AR(1) anomalies (seed 31) of dry bulb 3.5 K; dew point 1.5 K; pressure 0.8 kPa; "
        "cloud and wind",
        "COMMENTS 2,Dew point 3.5 K (winter) to 5.5 K (summer) below the daily mean; station "
        f"pressure {p0:.0f} Pa at 200 m; clear-sky sun at 48 N reduced by cloud; see the script",
        "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31",
    ]
    for r in records:
        fields = [2001, r["month"], r["day"], r["hour"], 60, "*", f"{r['tdb']:.1f}",
                  f"{r['tdp']:.1f}", f"{r['rh']:.0f}", f"{r['p']:.0f}", 9999, 9999, 9999,
                  f"{r['ghi']:.0f}", f"{r['dni']:.0f}", f"{r['dhi']:.0f}", 999999, 999999,
                  999999, 9999, 180, f"{r['wind']:.1f}", f"{r['cover']:.0f}",
                  f"{r['cover']:.0f}", 9999, 99999, 9, 999999999, 999, 0.999, 0, 88, 999, 0, 99]
        lines.append(",".join(str(f) for f in fields))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "synthetic_temperate.epw"), "w", newline="\r\n") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
