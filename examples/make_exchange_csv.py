#!/usr/bin/env python3
"""Writes an hourly exchange spot-price CSV file for 2025 from a known model.

The log price x = ln(S / 50) is an Ornstein-Uhlenbeck process started at 0,
stepped exactly once per hour:
    x(t + 1) = mu + (x(t) - mu) exp(-kappa) + sigma sqrt((1 - exp(-2 kappa)) / (2 kappa)) Z
with kappa = 0.05 per hour, mu = 0 and sigma = 0.05 per square-root hour.
A calibration of the "Exponential O-U" model with unit of time "Hour" and
spot scale "S0" (the first price, 50) should find these three values.

Layout: line 1 a title, line 2 the header "Date,Hour 1,...,Hour 24", then one
line per day, newest day first, "dd/MM/yyyy" and 24 prices.
"""
import datetime
import math
import random
import sys

KAPPA, MU, SIGMA, SCALE = 0.05, 0.0, 0.05, 50.0
YEAR, SEED = 2025, 20251

def main(path):
    rng = random.Random(SEED)
    decay = math.exp(-KAPPA)
    sd = SIGMA * math.sqrt((1.0 - math.exp(-2.0 * KAPPA)) / (2.0 * KAPPA))
    day = datetime.date(YEAR, 1, 1)
    x = 0.0
    days = []
    while day.year == YEAR:
        prices = []
        for _ in range(24):
            prices.append(SCALE * math.exp(x))
            x = MU + (x - MU) * decay + sd * rng.gauss(0.0, 1.0)
        days.append((day, prices))
        day += datetime.timedelta(days=1)
    with open(path, "w", newline="\n") as out:
        out.write("Hourly spot prices %d, exponential O-U kappa=%g mu=%g sigma=%g scale=%g\n"
                  % (YEAR, KAPPA, MU, SIGMA, SCALE))
        out.write("Date," + ",".join("Hour %d" % h for h in range(1, 25)) + "\n")
        for day, prices in reversed(days):
            out.write(day.strftime("%d/%m/%Y") + "," + ",".join("%.4f" % p for p in prices) + "\n")

if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "spot2025.csv")
