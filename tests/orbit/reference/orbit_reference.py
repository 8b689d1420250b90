#!/usr/bin/env python3
"""Reference values for the orbit tests, computed apart from the C++ code.

The model is the tracker's: a Keplerian ellipse whose node and perigee drift at
the secular J2 rates (9.95 deg/day (R/a)^3.5 / (1-e^2)^2), evaluated at the
moment itself (as a freshly reset propagation does), the decay applied once at
that moment, a spherical Earth of radius 6378.16 km for the satellite and an
ellipsoid of flattening 1/298.25 for the station. What is done differently here:

- the Greenwich sidereal angle comes from the Meeus (IAU 1982) expression in
  Julian days, not from the tracker's yearly reference angle;
- Kepler's equation is solved by bisection to 1e-13 rad;
- the station comes from the exact ellipsoid formulas (prime-vertical radius);
- the look angles come from a rotation into the east-north-up frame.

Run: python3 orbit_reference.py > OrbitReferenceData.inc
"""
import math
import os

# Public element sets of January 2018, kept with the data tool's tests.
TLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "data",
                   "amateur-2018-01.tle")
SATS = ["ISS", "AO-7", "AO-91", "MOLNIYA 1-53"]
TIMES = ["2018-01-21 12:00:00", "2018-01-22 03:17:00", "2018-01-25 20:45:30"]
# One moment inside a pass over the station for each satellite.
IN_VIEW = {"ISS": "2018-01-21 20:45:00", "AO-7": "2018-01-21 02:40:00",
           "AO-91": "2018-01-21 01:13:00", "MOLNIYA 1-53": "2018-01-21 13:00:00"}
STATION = (60.17, 24.94, 0.0)  # Helsinki: degrees north, degrees east, metres
R = 6378.16
F = 1 / 298.25
MU_REVDAY = 7.5369793e13  # a^3 n^2, km and revolutions per day


def read_tle(path):
    lines = [l.rstrip("\n") for l in open(path) if l.strip()]
    sets = {}
    for i in range(0, len(lines) - 2, 3):
        name, l1, l2 = lines[i].strip(), lines[i + 1], lines[i + 2]
        sets[name] = dict(
            epoch_year=int(l1[18:20]), epoch_day=float(l1[20:32]),
            ndot2=float(l1[33:43]), incl=float(l2[8:16]), raan=float(l2[17:25]),
            ecc=float("0." + l2[26:33].strip()), argp=float(l2[34:42]),
            ma=float(l2[43:51]), n=float(l2[52:63]), rev=float(l2[63:68]))
    return sets


def julian_day(y, mo, d, h, mi, s):
    if mo <= 2:
        y, mo = y - 1, mo + 12
    a = y // 100
    b = 2 - a + a // 4
    return int(365.25 * (y + 4716)) + int(30.6001 * (mo + 1)) + d + b - 1524.5 + (h + mi / 60 + s / 3600) / 24


def gmst_rad(jd):
    t = (jd - 2451545.0) / 36525
    deg = 280.46061837 + 360.98564736629 * (jd - 2451545.0) + 0.000387933 * t * t - t ** 3 / 38710000
    return math.radians(deg % 360)


def kepler(m, e):
    lo, hi = m - 1.0, m + 1.0
    while hi - lo > 1e-13:
        mid = (lo + hi) / 2
        if mid - e * math.sin(mid) - m > 0:
            hi = mid
        else:
            lo = mid
    return (lo + hi) / 2


def station_ecef(lat, lon, h_m):
    e2 = F * (2 - F)
    la, lo = math.radians(lat), math.radians(lon)
    n = R / math.sqrt(1 - e2 * math.sin(la) ** 2)
    h = h_m / 1000
    return ((n + h) * math.cos(la) * math.cos(lo), (n + h) * math.cos(la) * math.sin(lo),
            (n * (1 - e2) + h) * math.sin(la))


def rot_axes(argp, raan, incl):
    sw, cw, sn, cn, si, ci = (math.sin(argp), math.cos(argp), math.sin(raan), math.cos(raan),
                              math.sin(incl), math.cos(incl))
    # Columns of Rz(raan) Rx(incl) Rz(argp): perigee direction and 90 degrees ahead.
    p = (cn * cw - sn * ci * sw, sn * cw + cn * ci * sw, si * sw)
    q = (-cn * sw - sn * ci * cw, -sn * sw + cn * ci * cw, si * cw)
    return p, q


def evaluate(el, when):
    y, mo, d = map(int, when[:10].split("-"))
    hh, mi, ss = map(int, when[11:].split(":"))
    epoch_full = 2000 + el["epoch_year"]
    jd = julian_day(y, mo, d, hh, mi, ss)
    jd_epoch = julian_day(epoch_full, 1, 1, 0, 0, 0) + el["epoch_day"] - 1
    dt = jd - jd_epoch
    n_now = el["n"] + el["ndot2"] * dt
    n = el["n"]
    a = (MU_REVDAY / n ** 2) ** (1 / 3)
    e = el["ecc"]
    incl = math.radians(el["incl"])
    k = math.radians(9.95 * (R / a) ** 3.5 / (1 - e * e) ** 2)
    raan = math.radians(el["raan"]) - k * math.cos(incl) * dt
    argp = math.radians(el["argp"]) + k * (2 - 2.5 * math.sin(incl) ** 2) * dt
    revs = el["ma"] / 360 + el["rev"] + n_now * dt
    orbit = math.floor(revs)
    m = (revs - orbit) * 2 * math.pi
    ea = kepler(m, e)
    px, py = a * (math.cos(ea) - e), a * math.sqrt(1 - e * e) * math.sin(ea)
    p, q = rot_axes(argp, raan, incl)
    sat_i = [px * p[j] + py * q[j] for j in range(3)]
    th = gmst_rad(jd)
    sat = (sat_i[0] * math.cos(th) + sat_i[1] * math.sin(th),
           sat_i[1] * math.cos(th) - sat_i[0] * math.sin(th), sat_i[2])
    st = station_ecef(*STATION)
    rng = [sat[j] - st[j] for j in range(3)]
    la, lo = math.radians(STATION[0]), math.radians(STATION[1])
    east = -math.sin(lo) * rng[0] + math.cos(lo) * rng[1]
    north = (-math.sin(la) * math.cos(lo) * rng[0] - math.sin(la) * math.sin(lo) * rng[1]
             + math.cos(la) * rng[2])
    up = (math.cos(la) * math.cos(lo) * rng[0] + math.cos(la) * math.sin(lo) * rng[1]
          + math.sin(la) * rng[2])
    slant = math.sqrt(east ** 2 + north ** 2 + up ** 2)
    r = math.sqrt(sum(c * c for c in sat))
    # Squint with the default attitude: the axis runs through apogee, direction
    # from the Earth's centre (Alon 180, Alat 0).
    apo = [-(p[j]) for j in range(3)]
    apo_ecef = (apo[0] * math.cos(th) + apo[1] * math.sin(th),
                apo[1] * math.cos(th) - apo[0] * math.sin(th), apo[2])
    squint = math.degrees(math.acos(sum(apo_ecef[j] * rng[j] for j in range(3)) / slant))
    return dict(
        x=sat[0], y=sat[1], z=sat[2], height=r - R,
        phase=int(256 * m / (2 * math.pi) + 0.5), orbit=orbit,
        az=math.degrees(math.atan2(east, north)) % 360,
        el=math.degrees(math.asin(up / slant)), range=slant,
        sublat=math.degrees(math.asin(sat_i[2] / r)),
        sublon=math.degrees(math.atan2(sat[1], sat[0])), squint=squint)


def main():
    sets = read_tle(TLE)
    # How far the tracker's yearly reference angle lies from Meeus: the
    # angle at 0 h UTC on 0 January 2018, degrees.
    ref = 99.6367 - 0.2387 * 29 + 0.9856 * 7
    meeus = math.degrees(gmst_rad(julian_day(2017, 12, 31, 0, 0, 0)))
    print("// Generated by reference/orbit_reference.py; do not edit.")
    print("// Sidereal reference of 2018: model %.4f deg, Meeus %.4f deg." % (ref, meeus))
    print("// name, time, epoch values (year, day, inclination, raan, eccentricity, perigee,")
    print("// mean anomaly, mean motion, decay, orbit), then x, y, z, height, phase, orbit,")
    print("// azimuth, elevation, range, sub-satellite latitude and longitude, squint.")
    for name in SATS:
        el = sets[name]
        for when in TIMES + [IN_VIEW[name]]:
            v = evaluate(el, when)
            print('{"%s", "%s", {%d, %.8f, %.4f, %.4f, %.7f, %.4f, %.4f, %.8f, %.8g, %d},' % (
                name, when, el["epoch_year"], el["epoch_day"], el["incl"], el["raan"], el["ecc"],
                el["argp"], el["ma"], el["n"], el["ndot2"], el["rev"]))
            print(' %.4f, %.4f, %.4f, %.4f, %d, %d, %.4f, %.4f, %.4f, %.4f, %.4f, %.4f},' % (
                v["x"], v["y"], v["z"], v["height"], v["phase"], v["orbit"], v["az"], v["el"],
                v["range"], v["sublat"], v["sublon"], v["squint"]))


main()
