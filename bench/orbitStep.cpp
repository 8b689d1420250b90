// One pass-search step for the ISS over Helsinki: propagate, lookAngles and
// subSatellitePoint, against a plain loop of the same formulas on local
// variables. Prints the time per step, the ratio to the plain loop and the
// allocations per step (there must be none).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "BenchSupport.hpp"
#include "base/Constants.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "orbit/reference/ReferenceElements.hpp"
#include "pc/Clock.hpp"

namespace {

// Times one search step in two forms that start from the same prepared state. Setup readies the
// satellite, clock and station; the library form advances the clock and calls propagate,
// lookAngles and subSatellitePoint in that order, while PlainLoop copies the prepared constants
// and does the sums itself. Both run as benchmarks first, then printFigures repeats them over a
// fixed number of steps for the ratio and the allocation count.
struct Setup {
    orbit::Satellite sat;
    orbit::TimeKeeper time;
    datafiles::Station station;
    double step = 0;

    // The order matters: setClockTime takes the satellite's elements, and prepareSatellite takes
    // the clock's current time, so elements come first, then the clock, then the satellite's
    // constants.
    Setup() {
        sat.prepareElements(orbit_test::referenceRecord("ISS"));
        station.setLocation("HELSINKI", 60.17, 24.94, 0);
        pc::DateTime t = *pc::parseDateTime("2018-01-21 00:00:00");
        time.setClockDate(t);
        time.computeSiderealRef();
        time.setClockTime(0, 0, 0, sat.elements, 0, true);
        time.startShownDate();
        sat.prepareSatellite(time.currentTime, station);
        sat.resetOrbit();
        // Time runs in days and mean motion in revolutions a day, so a step is 0.002 of a
        // revolution: at 15.5 a day about 0.000129 days, or 11 seconds.
        step = 0.002 / sat.elements.meanMotion;
    }
};

// The same formulas on local variables, as a tight loop would write them.
struct PlainLoop {
    double epochDay, n, revs0, a, e, sq, incl, raan0, argp0, k, ci, si;
    double sx, sy, sz, sinLat, cosLat, sinLon, cosLon, yearOffset, ref;
    // A truncated number is never -0.5, so the first step is sure to compute the p and q vectors.
    double orbitNumber = -0.5, px, py, pz, qx, qy, qz;

    // Copies values that prepareSatellite has already worked out, so the Setup must be complete;
    // later changes to it don't reach this object.
    explicit PlainLoop(const Setup& s) {
        const auto& el = s.sat.elements;
        const auto& c = s.sat.constants;
        epochDay = el.epochDay;
        n = c.meanMotionNow;
        revs0 = c.epochRevs;
        a = el.semiMajorAxis;
        e = el.eccentricity;
        sq = c.sqrtOneMinusE2;
        incl = el.inclination;
        raan0 = el.raan;
        argp0 = el.argPerigee;
        k = c.precessionRate;
        ci = c.cosIncl;
        si = c.sinIncl;
        sx = c.stationEcefX;
        sy = c.stationEcefY;
        sz = c.stationEcefZ;
        sinLat = c.sinStationLat;
        cosLat = c.cosStationLat;
        sinLon = c.sinStationLon;
        cosLon = c.cosStationLon;
        yearOffset = s.time.yearOffsetDays;
        ref = s.time.siderealRef;
    }

    double step(double t, double& subLon) {
        double dt = t - epochDay;
        double revs = dt * n + revs0;
        // The orbit's orientation is renewed once a revolution, not at each step. p points to
        // perigee and q a quarter turn ahead in the orbital plane; between renewals both stay
        // fixed.
        if (std::trunc(revs) != orbitNumber) {
            orbitNumber = std::trunc(revs);
            double om = raan0 - k * ci * dt;
            double w = argp0 + dt * k * (2.5 * ci * ci - 0.5);
            double sw = std::sin(w), cw = std::cos(w), sn = std::sin(om), cn = std::cos(om);
            px = cw * cn - sw * sn * ci;
            py = cw * sn + sw * cn * ci;
            pz = sw * si;
            qx = -(sw * cn + cw * sn * ci);
            qy = cw * cn * ci - sw * sn;
            qz = cw * si;
        }
        // The fraction of the revolution is the mean anomaly: 12.25 revolutions leave 0.25, a
        // quarter turn.
        double m = (revs - orbitNumber) * base::twoPi;
        // A series in the eccentricity gives a close first guess for Kepler's equation, and Newton
        // steps refine it. The residual is tested after the correction is applied, so the last one
        // counts too; 60 rounds is the ceiling.
        double E = m + e * std::sin(m) + 0.5 * e * e * std::sin(2 * m);
        for (int i = 0; i < 60; ++i) {
            double d = E - e * std::sin(E) - m;
            E -= d / (1 - e * std::cos(E));
            if (std::fabs(d) < 1e-6) break;
        }
        double x = (std::cos(E) - e) * a, y = a * sq * std::sin(E);
        double ix = x * px + y * qx, iy = x * py + y * qy, iz = x * pz + y * qz;
        double height = std::sqrt(ix * ix + iy * iy + iz * iz) - base::earthRadius;
        // Sidereal turns since the reference; dropping the whole turns leaves the Earth's rotation
        // angle, which then turns the inertial position into the Earth-fixed frame of the station.
        double f = (t - yearOffset) * 1.002737909 + ref;
        double th = (f - std::trunc(f)) * base::twoPi;
        double ct = std::cos(th), st = std::sin(th);
        double ex = ix * ct + iy * st, ey = iy * ct - ix * st;
        double rx = ex - sx, ry = ey - sy, rz = iz - sz;
        double range = std::sqrt(rx * rx + ry * ry + rz * rz);
        // h is the part of the range vector parallel to the equator in the station's meridian
        // plane; with rz it splits into north and up.
        double h = rx * cosLon + ry * sinLon;
        double north = rz * cosLat - h * sinLat, east = ry * cosLon - rx * sinLon;
        double up = h * cosLat + rz * sinLat;
        double se = up / range;
        double el = std::atan(se / std::sqrt(1 - se * se)) * base::degreesPerRadian;
        double az = north == 0 ? base::halfPi : std::atan(east / north);
        double r = std::sqrt(ex * ex + ey * ey + iz * iz);
        double cosRho = base::earthRadius / r;
        double sinRho = std::sqrt(1 - cosRho * cosRho);
        double sinSub = iz / (r);
        double subLat = std::atan(sinSub / std::sqrt(1 - sinSub * sinSub));
        subLon = std::atan(ey / ex);
        // The sum has no meaning of its own: it makes each result count, so the compiler can't
        // drop the work behind it.
        return el + az + subLat + sinRho + height * 1e-9;
    }
};

void BM_SearchStep(benchmark::State& state) {
    Setup s;
    // Read after Setup, so what the preparation allocates isn't counted.
    long before = bench::allocations.load();
    for (auto _ : state) {
        s.time.currentTime += s.step;
        s.sat.propagate(s.time);
        s.sat.lookAngles();
        s.sat.subSatellitePoint();
        benchmark::DoNotOptimize(s.sat.look.elevationExact);
        benchmark::DoNotOptimize(s.sat.orbit.subLon);
    }
    // An average over the iterations, so even one allocation in the whole run shows as a value
    // above zero.
    state.counters["allocations_per_step"] =
        static_cast<double>(bench::allocations.load() - before) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_SearchStep);

void BM_PlainLoop(benchmark::State& state) {
    Setup s;
    PlainLoop p(s);
    double t = s.time.currentTime, lon = 0;
    for (auto _ : state) {
        t += s.step;
        benchmark::DoNotOptimize(p.step(t, lon));
        benchmark::DoNotOptimize(lon);
    }
}
BENCHMARK(BM_PlainLoop);

// Figures to compare run to run, measured over one million steps each.
void printFigures() {
    // A million steps of 0.002 revolutions cover 2000 revolutions, so the once-a-revolution work
    // is in the average.
    constexpr int steps = 1'000'000;
    Setup s;
    long before = bench::allocations.load();
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        s.time.currentTime += s.step;
        s.sat.propagate(s.time);
        s.sat.lookAngles();
        s.sat.subSatellitePoint();
        benchmark::DoNotOptimize(s.sat.look.elevationExact);
    }
    auto t1 = std::chrono::steady_clock::now();
    // Taken before the second Setup, whose allocations would otherwise be counted with the steps.
    long allocated = bench::allocations.load() - before;
    // A fresh Setup puts the plain loop at the same start time as the first one had.
    Setup s2;
    PlainLoop p(s2);
    double t = s2.time.currentTime, lon = 0;
    auto t2 = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) {
        t += s2.step;
        benchmark::DoNotOptimize(p.step(t, lon));
    }
    auto t3 = std::chrono::steady_clock::now();
    double stepNs = std::chrono::duration<double, std::nano>(t1 - t0).count() / steps;
    double plainNs = std::chrono::duration<double, std::nano>(t3 - t2).count() / steps;
    std::printf(
        "search step (ISS, propagate + lookAngles + subSatellitePoint): %.1f ns (target 250 ns)\n",
        stepNs);
    std::printf("plain loop of the same formulas: %.1f ns; ratio %.2f (target 1.2)\n", plainNs,
                stepNs / plainNs);
    std::printf("allocations in %d steps: %ld\n", steps, allocated);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenPrint(argc, argv, printFigures);
}
