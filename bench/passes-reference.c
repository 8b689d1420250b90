/* The floor of "orbikon-data passes --csv": the same search of the same passes
 * in plain C, printing the same CSV, with nothing else done. Reads the first
 * record of RADAT.SAT named SATELLITE and steps the search as the tracker does:
 * the time floor, the propagation, the look angles, the shown time's start day.
 *
 *   cc -O2 -o passes-reference bench/passes-reference.c -lm
 *   passes-reference RADAT.SAT SATELLITE LAT LON HEIGHT_M "YYYY-MM-DD hh:mm:ss" DAYS
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Finds one satellite's record, derives the orbit and station constants from it, then steps time
   forward and prints a CSV line for each completed pass. The file-scope variables carry the state:
   main sets them, look() turns now_day into elevation and azimuth, and shown_day() moves
   start_day, below which look() won't let now_day fall. The constants must therefore all be set
   before the first look(). Times are day numbers counted from the epoch year, where 1.0 is the
   start of 1 January. */
#define PI 3.141592654
#define TWO_PI 6.2831853
#define DEG 57.295779
#define EARTH 6378.16
#define GRAVITY 7.5369793e13
/* Far from any orbit number a real search reaches, so the first look() computes the orbit's
   orientation. */
#define NOT_COMPUTED -1e30

/* Indexed by month from 1, so entry 0 is a filler: 1 March is 59 + 1 = day 60, before the leap day
   is added. */
static const int before_month[14] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

/* Decodes a six-byte Pascal real: the exponent with bias 129 in byte 0, then a little-endian
   mantissa whose top bit is the sign and whose leading 1 is implied. Exponent byte 130 with 0x40
   in byte 5 and zeros between gives 1.5 * 2 = 3. */
static double real48(const unsigned char* b) {
    if (b[0] == 0) return 0;
    unsigned long long f = 0;
    for (int i = 5; i >= 1; --i) f = (f << 8) | b[i];
    int negative = (f >> 39) & 1;
    f &= (1ULL << 39) - 1;
    double v = ldexp(1.0 + ldexp((double)f, -39), b[0] - 129);
    return negative ? -v : v;
}

/* Days from 1 January 1970 to 1 January of year y, with the leap days of the years before y: 2018
   gives 17520 + 12 - 1 + 1 = 17532. */
static long days_to_year(long y) {
    long y1 = y - 1;
    return 365 * (y - 1970) + (y1 / 4 - 1969 / 4) - (y1 / 100 - 1969 / 100) + (y1 / 400 - 1969 / 400);
}

/* The elements and constants of one satellite, and the search's time. */
static double epoch_day, incl, raan, ecc, argp, mean_anomaly, motion, decay, epoch_orbit, axis;
static double epoch_revs, motion_now, sx, sy, sz, sqrt_1e2, precession, si, ci;
static double slat_s, slat_c, slon_s, slon_c;
static double orbit_number = NOT_COMPUTED, px, py, pz, qx, qy, qz;
static double year_offset, sidereal_ref, start_day, now_day;
static double elevation;
static long azimuth;
static int epoch_year_full;

static void look(void) {
    if (now_day < start_day) now_day = start_day; /* the time floor */
    double elapsed = now_day - epoch_day;
    double revs = elapsed * motion_now + epoch_revs;
    /* Node and perigee drift slowly, so the orientation vectors are renewed when the whole orbit
       number changes and kept in between. */
    if (trunc(revs) != orbit_number) {
        orbit_number = trunc(revs);
        double node = raan - precession * ci * elapsed;
        double perigee = argp + elapsed * precession * (2.5 * ci * ci - 0.5);
        double sw = sin(perigee), cw = cos(perigee), sn = sin(node), cn = cos(node);
        px = cw * cn - sw * sn * ci, py = cw * sn + sw * cn * ci, pz = sw * si;
        qx = -(sw * cn + cw * sn * ci), qy = cw * cn * ci - sw * sn, qz = cw * si;
    }
    double m = (revs - orbit_number) * TWO_PI;
    double ea = m + ecc * sin(m) + 0.5 * ecc * ecc * sin(2 * m);
    for (int i = 0; i < 60; ++i) {
        double d = ea - ecc * sin(ea) - m;
        ea -= d / (1 - ecc * cos(ea));
        if (fabs(d) < 1e-06) break;
    }
    double x = (cos(ea) - ecc) * axis, y = axis * sqrt_1e2 * sin(ea);
    double ix = x * px + y * qx, iy = x * py + y * qy, iz = x * pz + y * qz;
    double rev = (now_day - year_offset) * 1.002737909 + sidereal_ref;
    double theta = (rev - trunc(rev)) * TWO_PI;
    double ct = cos(theta), st = sin(theta);
    double rx = ix * ct + iy * st - sx, ry = iy * ct - ix * st - sy, rz = iz - sz;
    double range = sqrt(rx * rx + ry * ry + rz * rz);
    double h = rx * slon_c + ry * slon_s;
    double north = rz * slat_c - h * slat_s, east = ry * slon_c - rx * slon_s;
    double s = (h * slat_c + rz * slat_s) / range, c2 = 1 - s * s;
    /* With the satellite exactly overhead or underfoot c2 is zero, and the guard avoids the
       division. */
    elevation = c2 > 0 ? atan(s / sqrt(c2)) * DEG : (s < 0 ? -90 : 90);
    double a;
    if (north == 0)
        a = east >= 0 ? 1.5707963 : 4.7123889;
    else {
        /* atan covers half the circle, so the signs pick the quadrant: north -1 and east 1 give
           -45 + 180 = 135 degrees, north 1 and east -1 give -45 + 360 = 315. */
        a = atan(east / north);
        a = north < 0 ? a + PI : (east >= 0 ? a : a + TWO_PI);
    }
    /* Rounds to a whole degree without wrapping, so 359.6 becomes 360, not 0. */
    azimuth = (long)trunc(DEG * a + 0.5);
}

/* The shown time's start day moves on when the shown time passes midnight. */
static void shown_day(void) {
    /* Minutes are rounded before the day is judged, so the day can turn early: 23.995 hours gives
       minute 60, the hour count passes 24 and start_day moves on. The next look() then lifts
       now_day to that midnight. */
    double hours = (now_day - start_day) * 24;
    double minutes = trunc((hours - trunc(hours)) * 60 + 0.51);
    if (minutes >= 60) hours += 1;
    if (hours >= 24) start_day += trunc(hours / 24);
}

static void utc(double day, char* out) {
    /* Day 1.0 is midnight on 1 January, hence the minus 1; the time is rounded to the nearest
       second before it is split, so seconds can't print as 60. */
    long long t = (long long)days_to_year(epoch_year_full) * 86400 + (long long)llround((day - 1) * 86400.0);
    long long days = t / 86400, sec = t % 86400;
    /* Civil date of a day count from 1970 (Hinnant's algorithm). */
    long long z = days + 719468, era = z / 146097, doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1, mo = mp < 10 ? mp + 3 : mp - 9;
    long long y = yoe + era * 400 + (mo <= 2);
    sprintf(out, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", y, mo, d, sec / 3600, sec / 60 % 60, sec % 60);
}

static double rounded(double v, int decimals) {
    double scale = pow(10.0, decimals), r = round(v * scale) / scale;
    /* Turns a negative zero into a plain one: -0.04 to one decimal would otherwise print as -0.0. */
    return r == 0.0 ? 0.0 : r;
}

int main(int argc, char** argv) {
    if (argc != 8) {
        fprintf(stderr, "usage: %s RADAT.SAT SATELLITE LAT LON HEIGHT_M START DAYS\n", argv[0]);
        return 2;
    }
    FILE* f = fopen(argv[1], "rb");
    unsigned char r[78];
    int found = 0, epoch_year = 0;
    /* Stops at a match or at the first incomplete record. Comparing the length byte first keeps a
       name from matching a longer one that starts the same; a file that can't be opened ends up as
       not found. */
    while (f && fread(r, 1, sizeof r, f) == sizeof r)
        if (r[0] == strlen(argv[2]) && memcmp(r + 1, argv[2], r[0]) == 0) {
            found = 1;
            break;
        }
    if (f) fclose(f);
    if (!found) {
        fprintf(stderr, "%s: no %s\n", argv[1], argv[2]);
        return 1;
    }
    epoch_year = (short)(r[16] | r[17] << 8);
    epoch_day = real48(r + 18), incl = real48(r + 24) / DEG, raan = real48(r + 30) / DEG;
    ecc = real48(r + 36), argp = real48(r + 42) / DEG, mean_anomaly = real48(r + 48);
    motion = real48(r + 54), decay = real48(r + 60), epoch_orbit = real48(r + 66);
    axis = real48(r + 72);
    /* An axis below 1000 is replaced by one from Kepler's third law: 15.5 revolutions a day give
       about 6795 km. */
    if (axis < 1000) axis = exp(log(GRAVITY / (motion * motion)) / 3);
    double lat = atof(argv[3]) / DEG, lon = atof(argv[4]) / DEG, height = atof(argv[5]) / 1000;
    int year, month, mday, hour, minute, second;
    if (sscanf(argv[6], "%d-%d-%d %d:%d:%d", &year, &month, &mday, &hour, &minute, &second) != 6) return 2;
    double days = atof(argv[7]);

    /* The clock's day number, as the time keeper counts it. */
    int y = ((epoch_year % 100) + 100) % 100, base = year - year % 100 + y, best = base - 100;
    /* Picks the century that puts the two-digit epoch year nearest the start year: 98 with 2018
       tries 1998, 2098 and 2198 and takes 1998. */
    if (abs(base - year) < abs(best - year)) best = base;
    if (abs(base + 100 - year) < abs(best - year)) best = base + 100;
    epoch_year_full = best;
    year_offset = (double)(days_to_year(year) - days_to_year(epoch_year_full));
    int leap = fmod(year % 100 / 4.0, 1.0) < 0.1;
    double day_of_year = mday + before_month[month] + (month > 2 ? leap : 0);
    now_day = year_offset + day_of_year + (hour + minute / 60.0 + second / 3600.0) / 24;
    double d = year - 1989;
    sidereal_ref = (99.6367 - 0.2387 * d + 0.9856 * floor(d / 4)) / 360;
    /* 0.0003 days is about 26 seconds, so a start at 23:59:40 already counts as the next day, and
       look() raises it to midnight. */
    start_day = trunc(now_day + 0.0003);

    epoch_revs = mean_anomaly / 360 + epoch_orbit;
    /* The decay is applied once, for the start of the search, and the motion then stays fixed. */
    motion_now = (now_day - epoch_day) * decay + motion;
    double radius = ((cos(2 * lat) - 1) / 596.5 + 1) * EARTH + height;
    double geo = atan2(0.9933054581 * sin(lat), cos(lat));
    sx = cos(geo) * radius * cos(lon), sy = cos(geo) * radius * sin(lon), sz = sin(geo) * radius;
    sqrt_1e2 = sqrt(1 - ecc * ecc);
    precession = exp(log(EARTH / axis) * 3.5) * 9.95 / ((1 - ecc * ecc) * (1 - ecc * ecc)) / DEG;
    si = sin(incl), ci = cos(incl);
    slat_s = sin(lat), slat_c = cos(lat), slon_s = sin(lon), slon_c = cos(lon);

    /* A pass under way at end may still be finished, up to a day later. */
    const double end = now_day + days, limit = end + 1, fine = 0.002 / motion;
    char aos_text[32], max_text[32], los_text[32];
    puts("aos_utc,max_utc,max_el,los_utc,minutes,aos_az,los_az");
    double max_elevation = -100;
    for (;;) {
        const double saved = now_day, saved_start = start_day;
        int rising = 0, aos_found = 0;
        double aos = 0, max_time = 0, aos_azimuth = 0;
        for (;;) {
            look();
            shown_day();
            if (!rising && !aos_found && now_day >= end) return 0;
            if (now_day > limit) return 0;
            const double e = elevation;
            if (!aos_found) {
                if (rising && e <= -0.3) rising = 0;
                if (e > -0.3 && !rising) rising = 1, aos = now_day, aos_azimuth = (double)azimuth;
                /* Below the horizon the maximum is overwritten at each step, which also clears the
                   last pass's value; a rise that never reaches 0 degrees is dropped at -0.3. */
                if (e >= max_elevation || e < 0) {
                    max_elevation = e;
                    /* Steps are five times longer while the satellite is at -3 degrees or lower. */
                    now_day += (e > -3 ? 0.002 : 0.01) / motion;
                    continue;
                }
                /* The first step lower than the one before marks the maximum: its time is kept,
                   with the elevation of the step before. Time doesn't advance here, so the same
                   moment is looked at again for the setting test. */
                max_time = now_day, aos_found = 1;
                continue;
            }
            if (e > -0.1) {
                now_day += 0.002 / motion;
                continue;
            }
            break;
        }
        const double los = now_day;
        utc(aos, aos_text), utc(max_time, max_text), utc(los, los_text);
        printf("%s,%s,%.1f,%s,%.0f,%.0f,%.0f\n", aos_text, max_text, rounded(max_elevation, 1), los_text,
               rounded((los - aos) * 1440, 0), rounded(aos_azimuth, 0), rounded((double)azimuth, 0));
        /* What lasts of this is start_day, since now_day goes on from the loss of signal. */
        now_day = saved, start_day = saved_start; /* as the search puts them back */
        now_day = los;
        /* trunc rounds towards zero, so this runs until -1.5 degrees or lower, clear of the pass
           just printed. */
        do {
            now_day += fine;
            look();
        } while (trunc(elevation + 0.5) >= 0 && now_day <= limit);
    }
}
