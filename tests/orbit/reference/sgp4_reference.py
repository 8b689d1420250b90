#!/usr/bin/python3
"""Reference look angles, range and range rate of the SGP4 path, from skyfield.

Skyfield (Debian's python3-skyfield, with python3-sgp4) propagates the same
element sets with its own SGP4, turns TEME into the Earth-fixed frame by its own
sidereal time, places the station on WGS-84 and gives azimuth, elevation, range
and range rate seen from it. Delta T is held at TT - UTC of the epoch, so that
UT1 is UTC, as the tracker takes it; polar motion is left out, as the tracker
leaves it out.

The sets: the ISS, AO-91 (sun-synchronous) and MOLNIYA 1-53 of January 2018
from the data tool's test file, and XM-3 (geostationary) of the published SGP4
verification set. Each over the day after its epoch, every 20 minutes.

The pass events: rise through -0.3 degrees and set through -0.1 degrees, the
thresholds of the tracker's pass search, of the three amateur-file sets over
two days from 2018-01-21 0 h UTC, in seconds from that start.

Run: /usr/bin/python3 sgp4_reference.py (writes Sgp4ReferenceData.inc and
Sgp4PassEvents.inc beside it)
"""
import datetime
import os
import sys

from skyfield.api import EarthSatellite, load, wgs84

HERE = os.path.dirname(os.path.abspath(__file__))
AMATEUR = os.path.join(HERE, "..", "..", "tools", "data", "amateur-2018-01.tle")
VERIFICATION = "/usr/lib/python3/dist-packages/sgp4/SGP4-VER.TLE"
STATION = (60.17, 24.94, 0.0)  # Helsinki: degrees north, degrees east, metres


def named_sets(path, names):
    lines = [l.rstrip("\n") for l in open(path)]
    found = {}
    for i, line in enumerate(lines):
        if line.strip() in names and i + 2 < len(lines):
            found[line.strip()] = (lines[i + 1], lines[i + 2][:69])
    return found


def verification_set(number):
    lines = [l.rstrip("\n") for l in open(VERIFICATION) if l[:2] in ("1 ", "2 ")]
    for i in range(0, len(lines), 2):
        if int(lines[i][2:7]) == number:
            return lines[i][:69], lines[i + 1][:69]
    raise KeyError(number)


def exponent(field):
    field = field.strip()
    sign = -1 if field.startswith("-") else 1
    field = field.lstrip("+-")
    return sign * float("0." + field[:-2]) * 10 ** int(field[-2:])


def full_set(name, l1, l2):
    yy = int(l1[18:20])
    return dict(name=name, catalogue=int(l1[2:7]), year=2000 + yy if yy < 57 else 1900 + yy,
                day=float(l1[20:32]), ndot=float(l1[33:43]), nddot=exponent(l1[44:52]),
                bstar=exponent(l1[53:61]), incl=float(l2[8:16]), raan=float(l2[17:25]),
                ecc=float("0." + l2[26:33]), argp=float(l2[34:42]), ma=float(l2[43:51]),
                n=float(l2[52:63]), rev=int(l2[63:68] or 0))


def crossings(sat, station, ts, t0, seconds, altitude, rising):
    """Times (seconds from t0) the elevation crosses altitude, found in 10 s
    samples and refined by bisection to 0.01 s. (find_events misses the short
    gaps of a Molniya orbit, so the search is done here from skyfield's
    positions.)"""
    import numpy
    grid = numpy.arange(0, seconds + 10, 10.0)
    el = (sat - station).at(ts.tt_jd(t0.tt + grid / 86400)).altaz()[0].degrees - altitude
    found = []
    for k in numpy.nonzero((el[:-1] <= 0) & (el[1:] > 0) if rising else
                           (el[:-1] > 0) & (el[1:] <= 0))[0]:
        a, b = grid[k], grid[k + 1]
        while b - a > 0.01:
            m = (a + b) / 2
            e = (sat - station).at(ts.tt_jd(t0.tt + m / 86400)).altaz()[0].degrees - altitude
            if (e > 0) == rising:
                b = m
            else:
                a = m
        found.append((a + b) / 2)
    return found


def pass_events(out, sets, station):
    ts = load.timescale(delta_t=32.184 + 37)
    t0 = ts.utc(2018, 1, 21)
    print("// Written by sgp4_reference.py (skyfield); do not edit.", file=out)
    for name, l1, l2 in sets:
        sat = EarthSatellite(l1, l2, name, ts)
        rises = crossings(sat, station, ts, t0, 2 * 86400, -0.3, True)
        # A pass that rises in the span is followed to its set, up to a day later.
        sets_ = crossings(sat, station, ts, t0, 3 * 86400, -0.1, False)
        seconds = lambda ts_: ", ".join("%.1f" % t for t in ts_)
        print("{\"%s\", {%s}, {%s}}," % (name, seconds(rises), seconds(sets_)), file=out)


def main():
    sets = [(n, *v) for n, v in sorted(named_sets(AMATEUR, {"ISS", "AO-91", "MOLNIYA 1-53"}).items())]
    sets.append(("XM-3", *verification_set(28626)))
    station = wgs84.latlon(*STATION[:2], elevation_m=STATION[2])
    with open(os.path.join(HERE, "Sgp4PassEvents.inc"), "w") as out:
        pass_events(out, sets[:3], station)
    sys.stdout = open(os.path.join(HERE, "Sgp4ReferenceData.inc"), "w")
    print("// Written by sgp4_reference.py (skyfield); do not edit.")
    for name, l1, l2 in sets:
        f = full_set(name, l1, l2)
        leap = 37 if f["year"] >= 2017 else 33
        ts = load.timescale(delta_t=32.184 + leap)
        sat = EarthSatellite(l1, l2, name, ts)
        epoch = datetime.datetime(f["year"], 1, 1) + datetime.timedelta(days=f["day"] - 1)
        start = (epoch + datetime.timedelta(days=1)).replace(hour=0, minute=0, second=0,
                                                            microsecond=0)
        print("{\"%s\", {%d, %d, %.8f, %.8f, %.8g, %.8g, %.7f, %.4f, %.4f, %.4f, %.4f, %.8g, %d},"
              % (name, f["catalogue"], f["year"], f["day"], f["n"], f["ndot"], f["nddot"],
                 f["ecc"], f["incl"], f["raan"], f["argp"], f["ma"], f["bstar"], f["rev"]))
        print(" {")
        for k in range(0, 24 * 60, 20):
            when = start + datetime.timedelta(minutes=k)
            t = ts.utc(when.year, when.month, when.day, when.hour, when.minute, when.second)
            topocentric = (sat - station).at(t)
            el, az, distance, _, _, range_rate = topocentric.frame_latlon_and_rates(station)
            print("  {\"%s\", %.6f, %.6f, %.6f, %.6f}," % (
                when.strftime("%Y-%m-%d %H:%M:%S"), az.degrees, el.degrees, distance.km,
                range_rate.km_per_s))
        print(" }},")


main()
