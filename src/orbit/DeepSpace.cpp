/*
 * Works out how the Sun, the Moon and the Earth's uneven field disturb a high, slow orbit. The
 * first step measures the orbit against both bodies at the epoch and stores periodic coefficients,
 * secular rates and, for certain periods, resonance coefficients in the model. The two propagation
 * steps then only read the model and change the state handed to them, so one initialised model
 * serves times before and after the epoch in any order. Calling them before initialise would apply
 * whatever the model held until then.
 */
#include "orbit/DeepSpace.hpp"

#include <cmath>

#include "orbit/Sgp4Constants.hpp"

namespace orbit::sgp4::deep {

namespace {

// The Sun's and the Moon's mean motions (radians per minute) and eccentricities.
constexpr double zns = 1.19459e-5;
constexpr double zes = 0.01675;
constexpr double znl = 1.5835218e-4;
constexpr double zel = 0.05490;
// An inclination this near 0 or 180 degrees has no node for the lunar-solar
// terms to move.
constexpr double nearEquatorial = 5.2359877e-2;

// The integrator of the resonance terms: half a day, from the epoch.
constexpr double integrationStep = 720.0;

// One body's (Sun's or Moon's) share of the lunar-solar terms.
struct BodyTerms {
    // s1 to s4 are scale factors that carry the body's strength over the satellite's mean motion;
    // s5 to s7 are pure geometry. The z terms are geometry too, mixed with the satellite's
    // eccentricity.
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
    double z1 = 0, z2 = 0, z3 = 0, z11 = 0, z12 = 0, z13 = 0;
    double z21 = 0, z22 = 0, z23 = 0, z31 = 0, z32 = 0, z33 = 0;
};

// Sines and cosines of the body's g, i and h. Here h is the satellite's node minus the body's; the
// Sun's node is taken as zero, so for the Sun it is the satellite's node itself.
struct Orientation {
    double cosg, sing, cosi, sini, cosh, sinh;
};

// The terms of a body whose orbit has the given orientation (perigee g, inclination
// i and node h towards the satellite's), for the satellite's orbit.
BodyTerms bodyTerms(const Orientation& b, double cc, double cosim, double sinim, double cosomm,
                    double sinomm, double eSq, double meanMotion) {
    // Direction cosines of two axes of the body's orbit, its perigee direction (a1, a7, a8) and
    // the one 90 degrees ahead (a3, a9, a10). Tilting by the satellite's inclination gives a2 and
    // a4 in the satellite's orbital plane, and a5 and a6 along its normal.
    const double a1 = b.cosg * b.cosh + b.sing * b.cosi * b.sinh;
    const double a3 = -b.sing * b.cosh + b.cosg * b.cosi * b.sinh;
    const double a7 = -b.cosg * b.sinh + b.sing * b.cosi * b.cosh;
    const double a8 = b.sing * b.sini;
    const double a9 = b.sing * b.sinh + b.cosg * b.cosi * b.cosh;
    const double a10 = b.cosg * b.sini;
    const double a2 = cosim * a7 + sinim * a8;
    const double a4 = cosim * a9 + sinim * a10;
    const double a5 = -sinim * a7 + cosim * a8;
    const double a6 = -sinim * a9 + cosim * a10;

    // A further turn by the satellite's argument of perigee: x1 and x2 lie along its perigee
    // direction, x3 and x4 across it in the plane. x5 to x8 are the normal components times the
    // sine or cosine of that angle.
    const double x1 = a1 * cosomm + a2 * sinomm;
    const double x2 = a3 * cosomm + a4 * sinomm;
    const double x3 = -a1 * sinomm + a2 * cosomm;
    const double x4 = -a3 * sinomm + a4 * cosomm;
    const double x5 = a5 * sinomm;
    const double x6 = a6 * sinomm;
    const double x7 = a5 * cosomm;
    const double x8 = a6 * cosomm;

    BodyTerms r;
    // z31 to z33 come first because z1 to z3 below are built on them.
    r.z31 = 12.0 * x1 * x1 - 3.0 * x3 * x3;
    r.z32 = 24.0 * x1 * x2 - 6.0 * x3 * x4;
    r.z33 = 12.0 * x2 * x2 - 3.0 * x4 * x4;
    const double betaSq = 1.0 - eSq;
    r.z1 = 3.0 * (a1 * a1 + a2 * a2) + r.z31 * eSq;
    r.z2 = 6.0 * (a1 * a3 + a2 * a4) + r.z32 * eSq;
    r.z3 = 3.0 * (a3 * a3 + a4 * a4) + r.z33 * eSq;
    r.z11 = -6.0 * a1 * a5 + eSq * (-24.0 * x1 * x7 - 6.0 * x3 * x5);
    r.z12 = -6.0 * (a1 * a6 + a3 * a5) +
            eSq * (-24.0 * (x2 * x7 + x1 * x8) - 6.0 * (x3 * x6 + x4 * x5));
    r.z13 = -6.0 * a3 * a6 + eSq * (-24.0 * x2 * x8 - 6.0 * x4 * x6);
    r.z21 = 6.0 * a2 * a5 + eSq * (24.0 * x1 * x5 - 6.0 * x3 * x7);
    r.z22 =
        6.0 * (a4 * a5 + a2 * a6) + eSq * (24.0 * (x2 * x5 + x1 * x6) - 6.0 * (x4 * x7 + x3 * x8));
    r.z23 = 6.0 * a4 * a6 + eSq * (24.0 * x2 * x6 - 6.0 * x4 * x8);
    // z1 to z3 are finished in place: the first-stage value is doubled and the share of z31 to z33
    // added. Anything that reads them must therefore come after these three lines.
    r.z1 = r.z1 + r.z1 + betaSq * r.z31;
    r.z2 = r.z2 + r.z2 + betaSq * r.z32;
    r.z3 = r.z3 + r.z3 + betaSq * r.z33;

    const double rootBeta = std::sqrt(betaSq);
    r.s3 = cc / meanMotion;
    // Needs an eccentricity below 1 and a mean motion other than zero, since both end up in a
    // divisor.
    r.s2 = -0.5 * r.s3 / rootBeta;
    r.s4 = r.s3 * rootBeta;
    // Proportional to the eccentricity, so for a circular orbit s1 is zero, and with it the
    // secular and periodic changes of eccentricity that are multiplied by it.
    r.s1 = -15.0 * std::sqrt(eSq) * r.s4;
    r.s5 = x1 * x3 + x2 * x4;
    r.s6 = x2 * x3 + x1 * x4;
    r.s7 = x2 * x4 - x1 * x3;
    return r;
}

// The long-period coefficients of one body's terms (its orbit's eccentricity ze).
Sgp4Model::BodyPeriodics bodyPeriodics(const BodyTerms& b, double ze, double eSq) {
    // Leaves meanAnomalyAtEpoch alone; initialise sets it after it has stored the returned struct.
    // The three coefficients with ze (l4, gh4 and their like) come from the body's own eccentric
    // orbit and go with the plain sine in periodicSums, while the others go with twice the angle.
    Sgp4Model::BodyPeriodics p;
    p.e2 = 2.0 * b.s1 * b.s6;
    p.e3 = 2.0 * b.s1 * b.s7;
    p.i2 = 2.0 * b.s2 * b.z12;
    p.i3 = 2.0 * b.s2 * (b.z13 - b.z11);
    p.l2 = -2.0 * b.s3 * b.z2;
    p.l3 = -2.0 * b.s3 * (b.z3 - b.z1);
    p.l4 = -2.0 * b.s3 * (-21.0 - 9.0 * eSq) * ze;
    p.gh2 = 2.0 * b.s4 * b.z32;
    p.gh3 = 2.0 * b.s4 * (b.z33 - b.z31);
    p.gh4 = -18.0 * b.s4 * ze;
    p.h2 = -2.0 * b.s2 * b.z22;
    p.h3 = -2.0 * b.s2 * (b.z23 - b.z21);
    return p;
}

// One body's long-period changes of e, i, l (mean longitude), g + h and h at t.
struct PeriodicSums {
    double e, i, l, gh, h;
};
PeriodicSums periodicSums(const Sgp4Model::BodyPeriodics& p, double n, double ze, double t) {
    const double zm = p.meanAnomalyAtEpoch + n * t;
    // The true anomaly by the first term of the equation of centre, without solving Kepler's
    // equation; the small eccentricities allow it. For the Sun the correction is at most 2 *
    // 0.01675 = 0.0335 radians.
    const double zf = zm + 2.0 * ze * std::sin(zm);
    const double sinzf = std::sin(zf);
    // f2 equals -cos(2 zf) / 4 and f3 equals -sin(2 zf) / 4, so both swing about zero twice in
    // each revolution of the body. Taking off 0.25 removes the constant part of the squared sine.
    const double f2 = 0.5 * sinzf * sinzf - 0.25;
    const double f3 = -0.5 * sinzf * std::cos(zf);
    return {p.e2 * f2 + p.e3 * f3, p.i2 * f2 + p.i3 * f3, p.l2 * f2 + p.l3 * f3 + p.l4 * sinzf,
            p.gh2 * f2 + p.gh3 * f3 + p.gh4 * sinzf, p.h2 * f2 + p.h3 * f3};
}

// The secular rates one body causes: de, di, dM, dw (before the node's share)
// and dh times sin i.
struct BodyRates {
    double dedt, didt, dmdt, dwdt, dhdtSinI;
};
BodyRates bodyRates(const BodyTerms& b, double n, double eSq, double inclination) {
    BodyRates r{};
    r.dedt = b.s1 * n * b.s5;
    r.didt = b.s2 * n * (b.z11 + b.z13);
    r.dmdt = -n * b.s3 * (b.z1 + b.z3 - 14.0 - 6.0 * eSq);
    r.dwdt = b.s4 * n * (b.z31 + b.z33 - 6.0);
    r.dhdtSinI = -n * b.s2 * (b.z21 + b.z23);
    // The caller divides this rate by sin i. Within 3 degrees of the equator the quotient would
    // grow without bound, and at 180 degrees the computed sine is tiny rather than zero, so a test
    // for zero alone would not catch it.
    if (inclination < nearEquatorial || inclination > pi - nearEquatorial) r.dhdtSinI = 0.0;
    return r;
}

// The 12-hour resonance's eccentricity functions, Spacetrack Report No. 3.
struct Resonance12Functions {
    double g201, g211, g310, g322, g410, g422, g520, g521, g532, g533;
};
// Polynomial fits in e, pieced together at different limits for different functions, so the
// branches cannot be merged. An e of 0.68 takes the upper cubics for g211 to g422, the quadratic
// for g520 and the lower cubics for g521, g532 and g533. The only caller asks for e of 0.5 and
// more.
Resonance12Functions resonance12Functions(double e) {
    const double e2 = e * e;
    const double e3 = e2 * e;
    Resonance12Functions g{};
    g.g201 = -0.306 - (e - 0.64) * 0.440;
    if (e <= 0.65) {
        g.g211 = 3.616 - 13.2470 * e + 16.2900 * e2;
        g.g310 = -19.302 + 117.3900 * e - 228.4190 * e2 + 156.5910 * e3;
        g.g322 = -18.9068 + 109.7927 * e - 214.6334 * e2 + 146.5816 * e3;
        g.g410 = -41.122 + 242.6940 * e - 471.0940 * e2 + 313.9530 * e3;
        g.g422 = -146.407 + 841.8800 * e - 1629.014 * e2 + 1083.4350 * e3;
        g.g520 = -532.114 + 3017.977 * e - 5740.032 * e2 + 3708.2760 * e3;
    } else {
        g.g211 = -72.099 + 331.819 * e - 508.738 * e2 + 266.724 * e3;
        g.g310 = -346.844 + 1582.851 * e - 2415.925 * e2 + 1246.113 * e3;
        g.g322 = -342.585 + 1554.908 * e - 2366.899 * e2 + 1215.972 * e3;
        g.g410 = -1052.797 + 4758.686 * e - 7193.992 * e2 + 3651.957 * e3;
        g.g422 = -3581.690 + 16178.110 * e - 24462.770 * e2 + 12422.520 * e3;
        g.g520 = e > 0.715 ? -5149.66 + 29936.92 * e - 54087.36 * e2 + 31324.56 * e3
                           : 1464.74 - 4664.75 * e + 3763.64 * e2;
    }
    if (e < 0.7) {
        g.g533 = -919.22770 + 4988.6100 * e - 9064.7700 * e2 + 5542.21 * e3;
        g.g521 = -822.71072 + 4568.6173 * e - 8491.4146 * e2 + 5337.524 * e3;
        g.g532 = -853.66600 + 4690.2500 * e - 8624.7700 * e2 + 5341.4 * e3;
    } else {
        g.g533 = -37995.780 + 161616.52 * e - 229838.20 * e2 + 109377.94 * e3;
        g.g521 = -51752.104 + 218913.95 * e - 309468.16 * e2 + 146349.42 * e3;
        g.g532 = -40023.880 + 170470.89 * e - 242699.48 * e2 + 115605.82 * e3;
    }
    return g;
}

void initialiseResonance(Sgp4Model& m, double eSq, double sinim, double cosim) {
    const double n = m.meanMotion;
    m.resonance = 0;
    // In periods, 2 pi / n, the first band is 1200 to 1800 minutes and the second about 680 to
    // 761. The bands do not overlap, so the order of the tests does not matter. A 12-hour orbit
    // with an eccentricity of 0.4 stays at 0 and gets no resonance terms.
    if (n < 0.0052359877 && n > 0.0034906585) m.resonance = 1;
    if (n >= 8.26e-3 && n <= 9.24e-3 && m.eccentricity >= 0.5) m.resonance = 2;
    if (m.resonance == 0) return;

    // The inverse of the semi-major axis in Earth radii, by Kepler's third law. Each higher degree
    // of the Earth's field brings in one more factor of it.
    const double aonv = std::pow(n / xke, 2.0 / 3.0);
    const double theta = m.siderealAtEpoch;
    if (m.resonance == 2) {
        const Resonance12Functions g = resonance12Functions(m.eccentricity);
        const double cosSq = cosim * cosim;
        const double sinSq = sinim * sinim;
        const double f220 = 0.75 * (1.0 + 2.0 * cosim + cosSq);
        const double f221 = 1.5 * sinSq;
        const double f321 = 1.875 * sinim * (1.0 - 2.0 * cosim - 3.0 * cosSq);
        const double f322 = -1.875 * sinim * (1.0 + 2.0 * cosim - 3.0 * cosSq);
        const double f441 = 35.0 * sinSq * f220;
        const double f442 = 39.3750 * sinSq * sinSq;
        const double f522 = 9.84375 * sinim *
                            (sinSq * (1.0 - 2.0 * cosim - 5.0 * cosSq) +
                             0.33333333 * (-2.0 + 4.0 * cosim + 6.0 * cosSq));
        const double f523 = sinim * (4.92187512 * sinSq * (-2.0 - 4.0 * cosim + 10.0 * cosSq) +
                                     6.56250012 * (1.0 + 2.0 * cosim - 3.0 * cosSq));
        const double f542 =
            29.53125 * sinim * (2.0 - 8.0 * cosim + cosSq * (-12.0 + 8.0 * cosim + 10.0 * cosSq));
        const double f543 =
            29.53125 * sinim * (-2.0 - 8.0 * cosim + cosSq * (12.0 + 8.0 * cosim - 10.0 * cosSq));
        constexpr double root22 = 1.7891679e-6;
        constexpr double root32 = 3.7393792e-7;
        constexpr double root44 = 7.3636953e-9;
        constexpr double root52 = 1.1428639e-7;
        constexpr double root54 = 2.1765803e-9;
        // t1 starts with aonv squared for the second-degree terms and gains one factor before each
        // of the third, fourth and fifth degrees. The statements therefore depend on their order:
        // moving a pair of coefficients past a multiplication changes its scale.
        double t1 = 3.0 * n * n * aonv * aonv;
        double t = t1 * root22;
        m.d2201 = t * f220 * g.g201;
        m.d2211 = t * f221 * g.g211;
        t1 *= aonv;
        t = t1 * root32;
        m.d3210 = t * f321 * g.g310;
        m.d3222 = t * f322 * g.g322;
        t1 *= aonv;
        t = 2.0 * t1 * root44;
        m.d4410 = t * f441 * g.g410;
        m.d4422 = t * f442 * g.g422;
        t1 *= aonv;
        t = t1 * root52;
        m.d5220 = t * f522 * g.g520;
        m.d5232 = t * f523 * g.g532;
        t = 2.0 * t1 * root54;
        m.d5421 = t * f542 * g.g521;
        m.d5433 = t * f543 * g.g533;
        // The angle that nearly stands still in this resonance: mean anomaly plus twice the node,
        // less twice the sidereal angle. secular turns the same sum round to get the mean anomaly
        // back, so the two must be changed together.
        m.xlamo = std::fmod(m.meanAnomaly + m.raan + m.raan - theta - theta, twoPi);
        // The drift of that angle apart from the mean motion itself. n is taken off here because
        // resonanceRates adds the current, integrated mean motion instead. dmdt and dnodt must
        // already be set.
        m.xfact = m.meanAnomalyDot + m.dmdt + 2.0 * (m.raanDot + m.dnodt - earthRotation) - n;
    } else {
        constexpr double q22 = 1.7891679e-6;
        constexpr double q31 = 2.1460748e-6;
        constexpr double q33 = 2.2123015e-7;
        const double g200 = 1.0 + eSq * (-2.5 + 0.8125 * eSq);
        const double g310 = 1.0 + 2.0 * eSq;
        const double g300 = 1.0 + eSq * (-6.0 + 6.60937 * eSq);
        const double f220 = 0.75 * (1.0 + cosim) * (1.0 + cosim);
        const double f311 = 0.9375 * sinim * sinim * (1.0 + 3.0 * cosim) - 0.75 * (1.0 + cosim);
        const double f330 = 1.875 * (1.0 + cosim) * (1.0 + cosim) * (1.0 + cosim);
        const double del = 3.0 * n * n * aonv * aonv;
        m.del2 = 2.0 * del * f220 * g200 * q22;
        m.del3 = 3.0 * del * f330 * g300 * q33 * aonv;
        m.del1 = del * f311 * g310 * q31 * aonv;
        // With one revolution a day the slow angle is mean anomaly plus node plus perigee, less
        // the sidereal angle once. This is why domdt enters xfact here but not in the 12-hour
        // case.
        m.xlamo = std::fmod(m.meanAnomaly + m.raan + m.argPerigee - theta, twoPi);
        m.xfact = m.meanAnomalyDot + (m.argPerigeeDot + m.raanDot) - earthRotation + m.dmdt +
                  m.domdt + m.dnodt - n;
    }
}

// The resonant mean motion's rate and its own rate at longitude xli and mean
// motion xni, atime minutes from epoch.
struct ResonanceRates {
    double ndot, nddot, ldot;
};
ResonanceRates resonanceRates(const Sgp4Model& m, double xli, double xni, double atime) {
    constexpr double fasx2 = 0.13130908;
    constexpr double fasx4 = 2.8843198;
    constexpr double fasx6 = 0.37448087;
    constexpr double g22 = 5.7686396;
    constexpr double g32 = 0.95240898;
    constexpr double g44 = 1.8014998;
    constexpr double g52 = 1.0508330;
    constexpr double g54 = 4.4108898;
    ResonanceRates r{};
    // xfact holds what the angle gains beside the mean motion, so the sum is its full rate.
    r.ldot = xni + m.xfact;
    if (m.resonance == 1) {
        r.ndot = m.del1 * std::sin(xli - fasx2) + m.del2 * std::sin(2.0 * (xli - fasx4)) +
                 m.del3 * std::sin(3.0 * (xli - fasx6));
        r.nddot = m.del1 * std::cos(xli - fasx2) + 2.0 * m.del2 * std::cos(2.0 * (xli - fasx4)) +
                  3.0 * m.del3 * std::cos(3.0 * (xli - fasx6));
    } else {
        // The 12-hour terms depend on the perigee as well, which is carried to atime here. atime
        // must therefore match the xli and xni passed in; the one-day terms do not use it.
        const double w = m.argPerigee + m.argPerigeeDot * atime;
        const double w2 = w + w;
        const double l2 = xli + xli;
        r.ndot = m.d2201 * std::sin(w2 + xli - g22) + m.d2211 * std::sin(xli - g22) +
                 m.d3210 * std::sin(w + xli - g32) + m.d3222 * std::sin(-w + xli - g32) +
                 m.d4410 * std::sin(w2 + l2 - g44) + m.d4422 * std::sin(l2 - g44) +
                 m.d5220 * std::sin(w + xli - g52) + m.d5232 * std::sin(-w + xli - g52) +
                 m.d5421 * std::sin(w + l2 - g54) + m.d5433 * std::sin(-w + l2 - g54);
        r.nddot = m.d2201 * std::cos(w2 + xli - g22) + m.d2211 * std::cos(xli - g22) +
                  m.d3210 * std::cos(w + xli - g32) + m.d3222 * std::cos(-w + xli - g32) +
                  m.d5220 * std::cos(w + xli - g52) + m.d5232 * std::cos(-w + xli - g52) +
                  2.0 * (m.d4410 * std::cos(w2 + l2 - g44) + m.d4422 * std::cos(l2 - g44) +
                         m.d5421 * std::cos(w + l2 - g54) + m.d5433 * std::cos(-w + l2 - g54));
    }
    // Up to here nddot is the derivative of ndot by longitude, which is why terms in two or three
    // times the longitude carry a factor 2 or 3. Multiplying by the longitude's rate makes it a
    // derivative by time.
    r.nddot *= r.ldot;
    return r;
}

}  // namespace

void initialise(Sgp4Model& m) {
    constexpr double c1ss = 2.9864797e-6;
    constexpr double c1l = 4.7968065e-7;
    constexpr double zsinis = 0.39785416;
    constexpr double zcosis = 0.91744867;
    constexpr double zcosgs = 0.1945905;
    constexpr double zsings = -0.98088458;

    const double n = m.meanMotion;
    const double e = m.eccentricity;
    const double eSq = e * e;
    const double snodm = std::sin(m.raan), cnodm = std::cos(m.raan);
    const double sinomm = std::sin(m.argPerigee), cosomm = std::cos(m.argPerigee);
    const double sinim = std::sin(m.inclination), cosim = std::cos(m.inclination);

    // The Moon's orbit at epoch: its node on the ecliptic, and from it the
    // orientation towards the equator.
    const double day = m.epochDays1950 + 18261.5;
    // The node moves backwards, once round in about 18.6 years.
    const double xnodce = std::fmod(4.5236020 - 9.2422029e-4 * day, twoPi);
    const double stem = std::sin(xnodce), ctem = std::cos(xnodce);
    // Stays between about 0.878 and 0.949, so the Moon's inclination to the equator runs from
    // about 18 to 29 degrees. Its sine is at least 0.31, which keeps the divisions by zsinil
    // finite and zsinhl well below 1 for the root that follows.
    const double zcosil = 0.91375164 - 0.03568096 * ctem;
    const double zsinil = std::sqrt(1.0 - zcosil * zcosil);
    const double zsinhl = 0.089683511 * stem / zsinil;
    const double zcoshl = std::sqrt(1.0 - zsinhl * zsinhl);
    const double gam = 5.8351514 + 0.0019443680 * day;
    // Moves the Moon's perigee from being counted along the ecliptic to being counted from its
    // node on the equator. The two constants are zsinis and zcosis, the tilt of the ecliptic; the
    // two-argument arctangent keeps the quadrant.
    const double zx =
        gam + std::atan2(0.39785416 * stem / zsinil, zcoshl * ctem + 0.91744867 * zsinhl * stem) -
        xnodce;

    const BodyTerms sun = bodyTerms({zcosgs, zsings, zcosis, zsinis, cnodm, snodm}, c1ss, cosim,
                                    sinim, cosomm, sinomm, eSq, n);
    // The last two entries are the cosine and sine of the satellite's node minus the Moon's, by
    // the angle-difference formulas.
    const BodyTerms moon =
        bodyTerms({std::cos(zx), std::sin(zx), zcosil, zsinil, zcoshl * cnodm + zsinhl * snodm,
                   snodm * zcoshl - cnodm * zsinhl},
                  c1l, cosim, sinim, cosomm, sinomm, eSq, n);

    m.sun = bodyPeriodics(sun, zes, eSq);
    m.moon = bodyPeriodics(moon, zel, eSq);
    // These follow the two assignments above because those replace the whole struct, mean anomaly
    // included.
    m.moon.meanAnomalyAtEpoch = std::fmod(4.7199672 + 0.22997150 * day - gam, twoPi);
    m.sun.meanAnomalyAtEpoch = std::fmod(6.2565837 + 0.017201977 * day, twoPi);

    // Secular rates: the Sun's, then the Moon's added.
    const BodyRates rs = bodyRates(sun, zns, eSq, m.inclination);
    const BodyRates rl = bodyRates(moon, znl, eSq, m.inclination);
    // Turns the rate times sin i into the node's own rate. For a sine of exactly zero the
    // undivided value is used, which bodyRates has already set to zero.
    const double shs = sinim != 0.0 ? rs.dhdtSinI / sinim : rs.dhdtSinI;
    m.dedt = rs.dedt + rl.dedt;
    m.didt = rs.didt + rl.didt;
    m.dmdt = rs.dmdt + rl.dmdt;
    // The node's motion, seen along the orbit, takes cos i times its rate from the perigee's; the
    // Moon's part of this follows below.
    m.domdt = rs.dwdt - cosim * shs + rl.dwdt;
    m.dnodt = shs;
    if (sinim != 0.0) {
        m.domdt -= cosim / sinim * rl.dhdtSinI;
        m.dnodt += rl.dhdtSinI / sinim;
    }

    // Has to come last, as xfact is built from the secular rates set above.
    initialiseResonance(m, eSq, sinim, cosim);
}

void secular(const Sgp4Model& m, double t, MeanState& s) {
    s.eccentricity += m.dedt * t;
    s.inclination += m.didt * t;
    s.argPerigee += m.domdt * t;
    s.raan += m.dnodt * t;
    s.meanAnomaly += m.dmdt * t;
    // Without resonance the mean motion in the state stays as it came in.
    if (m.resonance == 0) return;

    // Integrate the resonant longitude and mean motion from the epoch in fixed
    // steps (Euler with the second-order term), then the rest of the way by Taylor;
    // restarting at the epoch each time keeps propagation a function of t alone.
    const double delt = t > 0.0 ? integrationStep : -integrationStep;
    double atime = 0.0;
    double xli = m.xlamo;
    double xni = m.meanMotion;
    ResonanceRates r = resonanceRates(m, xli, xni, atime);
    // For t = 1800 the loop stops at atime 1440 and leaves ft = 360; for t = -1800 it stops at
    // -1440 with ft = -360. An exact multiple of 720 is stepped fully and leaves zero. The work
    // grows with the distance from the epoch: 14 days take 28 steps.
    while (std::fabs(t - atime) >= integrationStep) {
        // The first-order term takes the signed step, the second-order one its square, which is
        // the same in both directions. Both updates use the rates from the start of the step, so r
        // is renewed only after xli, xni and atime have all moved.
        xli += r.ldot * delt + r.ndot * (0.5 * integrationStep * integrationStep);
        xni += r.ndot * delt + r.nddot * (0.5 * integrationStep * integrationStep);
        atime += delt;
        r = resonanceRates(m, xli, xni, atime);
    }
    const double ft = t - atime;
    s.meanMotion = xni + r.ndot * ft + r.nddot * ft * ft * 0.5;
    const double xl = xli + r.ldot * ft + r.ndot * ft * ft * 0.5;
    // The sidereal angle at t, needed to undo the one taken off in xlamo at the epoch.
    const double theta = std::fmod(m.siderealAtEpoch + t * earthRotation, twoPi);
    // Replaces the mean anomaly added up above. The node and perigee used here must already carry
    // their lunar-solar changes, as they do by now.
    if (m.resonance == 1)
        s.meanAnomaly = xl - s.raan - s.argPerigee + theta;
    else
        s.meanAnomaly = xl - 2.0 * s.raan + 2.0 * theta;
}

void periodic(const Sgp4Model& m, double t, MeanState& s) {
    const PeriodicSums sun = periodicSums(m.sun, zns, zes, t);
    const PeriodicSums moon = periodicSums(m.moon, znl, zel, t);
    const double pe = sun.e + moon.e;
    const double pinc = sun.i + moon.i;
    const double pl = sun.l + moon.l;
    double pgh = sun.gh + moon.gh;
    double ph = sun.h + moon.h;

    s.inclination += pinc;
    s.eccentricity += pe;
    const double sinip = std::sin(s.inclination);
    const double cosip = std::cos(s.inclination);
    // The test uses the inclination with its periodic change already added. The limit of 0.2
    // radians is about 11.5 degrees; above it dividing by the sine is harmless.
    if (s.inclination >= 0.2) {
        ph /= sinip;
        // ph is now the node's own change, and pgh, which held perigee and node together, gives up
        // the node's share.
        pgh -= cosip * ph;
        s.argPerigee += pgh;
        s.raan += ph;
        s.meanAnomaly += pl;
        return;
    }
    // Lyddane's form near the equator, where the node is ill defined.
    const double sinop = std::sin(s.raan), cosop = std::cos(s.raan);
    // Sine of inclination times sine and cosine of the node, each with its small change. ph is
    // still multiplied by sin i here, so no division is needed.
    const double alfdp = sinip * sinop + (ph * cosop + pinc * cosip * sinop);
    const double betdp = sinip * cosop + (-ph * sinop + pinc * cosip * cosop);
    s.raan = std::fmod(s.raan, twoPi);
    // The sum of mean anomaly, perigee and cos i times the node, with all changes in it. It must
    // be formed before the node and mean anomaly are replaced, since the perigee is solved from it
    // at the end.
    const double xls =
        s.meanAnomaly + s.argPerigee + cosip * s.raan + pl + pgh - pinc * s.raan * sinip;
    const double oldNode = s.raan;
    s.raan = std::atan2(alfdp, betdp);
    // Keeps the new node on the same turn as the old. With 6.2 before and -0.05 from the
    // arctangent, a full turn is added, giving about 6.23; otherwise cos i times a whole turn
    // would slip into the perigee.
    if (std::fabs(oldNode - s.raan) > pi) s.raan += s.raan < oldNode ? twoPi : -twoPi;
    s.meanAnomaly += pl;
    s.argPerigee = xls - s.meanAnomaly - cosip * s.raan;
}

}  // namespace orbit::sgp4::deep
