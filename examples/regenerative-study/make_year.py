"""Writes year.csv: the electrical demand on the 50 MW regenerative plant and the temperature of
the river water that cools its condenser, hour by hour through a year (8760 h).

Our own figures, typical of a mid-latitude plant: the demand follows a daily shape (low at
night, a morning rise, an evening peak; 60 % to 100 % of the rating) scaled by the season (8 %
more in mid-winter than in mid-summer), and the river's temperature follows a yearly sine between
4 °C in early February and 22 °C in early August, with 1 K of daily swing (typical ranges of
temperate rivers).

    python3 make_year.py      # in this folder
"""

import math

RATING_KJH = 1.8e8  # 50 MW
HOURS = 8760


def daily_shape(hour_of_day: float) -> float:
    """The share of the rating drawn at this hour of the day, 0.6 to 1."""
    morning = math.exp(-(((hour_of_day - 9.0) / 3.0) ** 2))
    evening = math.exp(-(((hour_of_day - 19.0) / 2.5) ** 2))
    return 0.6 + 0.3 * morning + 0.4 * evening * 0.95


def demand(hour: int) -> float:
    day = hour / 24.0
    season = 1.0 + 0.04 * math.cos(2 * math.pi * (day - 15) / 365)
    return min(1.0, daily_shape(hour % 24) * season) * RATING_KJH


def river_temperature(hour: int) -> float:
    day = hour / 24.0
    yearly = 13.0 - 9.0 * math.cos(2 * math.pi * (day - 35) / 365)
    return yearly + 0.5 * math.sin(2 * math.pi * ((hour % 24) - 9) / 24)


def main() -> None:
    with open("year.csv", "w") as f:
        f.write("# Demand on the turbine (kJ/h; 1.8e8 kJ/h = 50 MW) and the river water's\n")
        f.write("# temperature (°C), hour by hour through a year; written by make_year.py.\n")
        f.write("time,load,cooling_water_temperature\n")
        for hour in range(HOURS + 1):
            f.write(f"{hour},{demand(hour):.6g},{river_temperature(hour):.3f}\n")


if __name__ == "__main__":
    main()
