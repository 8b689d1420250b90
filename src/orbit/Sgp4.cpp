/*
 * Turns a published mean element set into constants once, then evaluates those constants at any
 * number of minutes from the epoch. initialise converts the units, recovers the mean motion the
 * theory needs, derives the secular and drag coefficients and lets the deep namespace add its
 * share for long periods. propagate carries the elements to the wanted time, solves Kepler's
 * equation, adds the short-period terms and returns position and velocity. It takes the model as
 * const, so a set refused in initialise is remembered in initError and reported again by each
 * propagate. Inside, lengths are in Earth radii and times in minutes.
 */
#include "orbit/Sgp4.hpp"

#include <cmath>

#include "orbit/DeepSpace.hpp"
#include "orbit/Sgp4Constants.hpp"

namespace orbit::sgp4 {

namespace {

// The drag boundary of the model: 78 km above the Earth's radius, and the
// atmospheric density term (q0 - s)^4 of 120 km.
constexpr double sBoundary = 78.0 / earthRadiusWgs72 + 1.0;
// The power is multiplied out so that the value can be a compile-time constant: (42 / 6378.135)^4
// is about 1.88e-9.
constexpr double qzms2t = [] {
    const double q = (120.0 - 78.0) / earthRadiusWgs72;
    return q * q * q * q;
}();
// Guards the division by 1 + cos i for an inclination of 180 degrees.
constexpr double retrogradeGuard = 1.5e-12;

// fmod(x, 2 pi) by the truncated quotient: the same sign and, for the angles of
// decades of revolutions, within 1e-13 rad, at a fraction of the cost.
double reduced(double x) {
    // The result lies between -2 pi and 2 pi: -7 gives -7 + 6.2832 = -0.7168. A caller that needs
    // 0 to 2 pi has to add a turn to a negative result itself.
    return x - twoPi * std::trunc(x / twoPi);
}

// The sine and cosine of a small angle: below 1e-2 rad (every orbit but those
// about to fail) to the last bit by four terms of the series.
struct Turn {
    double sin, cos;
};
Turn smallTurn(double a) {
    if (std::fabs(a) > 1e-2) return {std::sin(a), std::cos(a)};
    const double a2 = a * a;
    return {a * (1.0 - a2 / 6.0 * (1.0 - a2 / 20.0)), 1.0 - a2 / 2.0 * (1.0 - a2 / 12.0)};
}

// Both initialise and the deep-space branch of propagate come here, so the guarded division is the
// same when the periodics have changed the inclination.
double longPeriodCoefficient(double sinI, double cosI) {
    const double denominator =
        std::fabs(cosI + 1.0) > retrogradeGuard ? 1.0 + cosI : retrogradeGuard;
    return -0.25 * j3OverJ2 * sinI * (3.0 + 5.0 * cosI) / denominator;
}

}  // namespace

double julianDateOfYear(int year) {
    // Proleptic Gregorian: 1 January of the year 1 began at JD 1721425.5.
    const int y = year - 1;
    // For 2000, y is 1999 and the sum is 1721425.5 + 729635 + 499 - 19 + 4 = 2451544.5. Dividing
    // as doubles and taking the floor keeps the leap days right for years before 1 too, where
    // integer division would round towards zero.
    return 1721425.5 + 365.0 * y + std::floor(y / 4.0) - std::floor(y / 100.0) +
           std::floor(y / 400.0);
}

double greenwichSidereal(double julianDate) {
    const double t = (julianDate - 2451545.0) / 36525.0;
    double seconds = -6.2e-6 * t * t * t + 0.093104 * t * t +
                     (876600.0 * 3600.0 + 8640184.812866) * t + 67310.54841;
    // The polynomial is in seconds of time, and 240 of them make one degree: at t = 0, 67310.54841
    // s is about 280.46 degrees. fmod keeps the sign, so a negative sum, as for dates well before
    // 2000, needs the turn added below.
    double angle = std::fmod(seconds * (pi / 180.0) / 240.0, twoPi);
    if (angle < 0) angle += twoPi;
    return angle;
}

// The polynomial of greenwichSidereal differentiated term by term, so a change to its coefficients
// must be made here as well. The result is about 6.3004 rad a day, slightly more than one turn.
double greenwichSiderealRate(double julianDate) {
    const double t = (julianDate - 2451545.0) / 36525.0;
    const double secondsPerCentury =
        -3 * 6.2e-6 * t * t + 2 * 0.093104 * t + (876600.0 * 3600.0 + 8640184.812866);
    return secondsPerCentury / 36525.0 * (pi / 180.0) / 240.0;
}

Sgp4Model initialise(const MeanElements& el) {
    Sgp4Model m;
    // The two large dates are subtracted first, so the fraction is added to a small number and
    // keeps its digits.
    m.epochDays1950 = (el.epochJulian - 2433281.5) + el.epochFraction;
    m.meanMotionKozai = el.meanMotion * twoPi / minutesPerDay;
    m.eccentricity = el.eccentricity;
    m.inclination = el.inclinationDeg * (pi / 180.0);
    m.raan = el.raanDeg * (pi / 180.0);
    m.argPerigee = el.argPerigeeDeg * (pi / 180.0);
    m.meanAnomaly = el.meanAnomalyDeg * (pi / 180.0);
    m.bstar = el.bstar;
    m.siderealAtEpoch = greenwichSidereal(el.epochJulian + el.epochFraction);

    const double e = m.eccentricity;
    const double eSq = e * e;
    const double beta0Sq = 1.0 - eSq;
    const double beta0 = std::sqrt(beta0Sq);
    m.cosIncl = std::cos(m.inclination);
    m.sinIncl = std::sin(m.inclination);
    const double cosSq = m.cosIncl * m.cosIncl;

    // Recover the Brouwer mean motion and axis from the Kozai mean motion.
    const double a1 = std::pow(xke / m.meanMotionKozai, 2.0 / 3.0);
    // The shift between the two mean motions depends on the axis, which itself follows from the
    // mean motion. So delta is first taken at the Kozai axis a1, used to correct it to a0, and
    // then taken again there. At an inclination near 54.7 degrees k is zero and both motions
    // agree.
    const double k = 0.75 * j2 * (3.0 * cosSq - 1.0) / (beta0 * beta0Sq);
    double delta = k / (a1 * a1);
    const double a0 =
        a1 * (1.0 - delta * delta - delta * (1.0 / 3.0 + 134.0 * delta * delta / 81.0));
    delta = k / (a0 * a0);
    m.meanMotion = m.meanMotionKozai / (1.0 + delta);
    m.semiMajorAxis = std::pow(xke / m.meanMotion, 2.0 / 3.0);

    const double ao = m.semiMajorAxis;
    const double po = ao * beta0Sq;
    const double perigeeRadius = ao * (1.0 - e);
    m.x3cos2m1 = 3.0 * cosSq - 1.0;
    m.x1mcos2 = 1.0 - cosSq;
    m.x7cos2m1 = 7.0 * cosSq - 1.0;
    const double con42 = 1.0 - 5.0 * cosSq;

    // The tests come after the arithmetic because a bad set only produces infinities or NaN there,
    // and the negated comparisons refuse NaN as well.
    if (!(e >= 0.0 && e < 1.0)) {
        m.initError = Sgp4Error::Eccentricity;
        return m;
    }
    if (!(m.meanMotion > 0.0)) {
        m.initError = Sgp4Error::MeanMotion;
        return m;
    }

    m.simplified = perigeeRadius < 220.0 / earthRadiusWgs72 + 1.0;
    // Below 156 km perigee the density boundary s comes down with it.
    double s = sBoundary;
    double qms24 = qzms2t;
    const double perigeeKm = (perigeeRadius - 1.0) * earthRadiusWgs72;
    if (perigeeKm < 156.0) {
        // The boundary moves without a jump: at 156 km this gives the usual 78 km, at 150 km it
        // gives 72 km, and at 98 km it reaches 20 km, where it stays for lower perigees.
        double sKm = perigeeKm < 98.0 ? 20.0 : perigeeKm - 78.0;
        const double q = (120.0 - sKm) / earthRadiusWgs72;
        qms24 = q * q * q * q;
        s = sKm / earthRadiusWgs72 + 1.0;
    }
    const double pinvsq = 1.0 / (po * po);
    const double xi = 1.0 / (ao - s);
    m.eta = ao * e * xi;
    const double etaSq = m.eta * m.eta;
    const double eeta = e * m.eta;
    // eta can exceed 1 when the perigee lies below the boundary s. The absolute value then keeps
    // the power 3.5 from a negative base, which would give NaN.
    const double psiSq = std::fabs(1.0 - etaSq);
    const double xi4 = xi * xi * xi * xi;
    const double coef = qms24 * xi4;
    const double coef1 = coef / std::pow(psiSq, 3.5);
    const double n0 = m.meanMotion;
    const double cc2 = coef1 * n0 *
                       (ao * (1.0 + 1.5 * etaSq + eeta * (4.0 + etaSq)) +
                        0.375 * j2 * xi / psiSq * m.x3cos2m1 * (8.0 + 3.0 * etaSq * (8.0 + etaSq)));
    // The drag terms of propagate all carry bstar, directly or through cc1, so a set with bstar 0
    // moves under gravity alone.
    m.cc1 = m.bstar * cc2;
    // Division by the eccentricity would blow up for a nearly circular orbit, so the term is
    // dropped at 1e-4 and below. xmcof has the same limit, as eeta shrinks with the square of the
    // eccentricity.
    const double cc3 = e > 1.0e-4 ? -2.0 * coef * xi * j3OverJ2 * n0 * m.sinIncl / e : 0.0;
    m.cc4 = 2.0 * n0 * coef1 * ao * beta0Sq *
            (m.eta * (2.0 + 0.5 * etaSq) + e * (0.5 + 2.0 * etaSq) -
             j2 * xi / (ao * psiSq) *
                 (-3.0 * m.x3cos2m1 * (1.0 - 2.0 * eeta + etaSq * (1.5 - 0.5 * eeta)) +
                  0.75 * m.x1mcos2 * (2.0 * etaSq - eeta * (1.0 + etaSq)) *
                      std::cos(2.0 * m.argPerigee)));
    m.cc5 = 2.0 * coef1 * ao * beta0Sq * (1.0 + 2.75 * (etaSq + eeta) + eeta * etaSq);

    const double cos4 = cosSq * cosSq;
    const double temp1 = 1.5 * j2 * pinvsq * n0;
    const double temp2 = 0.5 * temp1 * j2 * pinvsq;
    const double temp3 = -0.46875 * j4 * pinvsq * pinvsq * n0;
    // The rate includes n0 itself, so the anomaly in propagate grows by whole revolutions. temp1
    // carries the first order of J2, temp2 the second and temp3 that of J4.
    m.meanAnomalyDot = n0 + 0.5 * temp1 * beta0 * m.x3cos2m1 +
                       0.0625 * temp2 * beta0 * (13.0 - 78.0 * cosSq + 137.0 * cos4);
    m.argPerigeeDot = -0.5 * temp1 * con42 + 0.0625 * temp2 * (7.0 - 114.0 * cosSq + 395.0 * cos4) +
                      temp3 * (3.0 - 36.0 * cosSq + 49.0 * cos4);
    const double xhdot1 = -temp1 * m.cosIncl;
    m.raanDot = xhdot1 + (0.5 * temp2 * (4.0 - 19.0 * cosSq) + 2.0 * temp3 * (3.0 - 7.0 * cosSq)) *
                             m.cosIncl;
    m.omgcof = m.bstar * cc3 * std::cos(m.argPerigee);
    m.xmcof = e > 1.0e-4 ? -2.0 / 3.0 * coef * m.bstar / eeta : 0.0;
    m.nodecf = 3.5 * beta0Sq * xhdot1 * m.cc1;
    m.t2cof = 1.5 * m.cc1;
    m.xlcof = longPeriodCoefficient(m.sinIncl, m.cosIncl);
    m.aycof = -0.5 * j3OverJ2 * m.sinIncl;
    const double d = 1.0 + m.eta * std::cos(m.meanAnomaly);
    // delmo and sinmao are the values at epoch. propagate subtracts them, so its periodic drag
    // corrections start from zero at t = 0.
    m.delmo = d * d * d;
    m.sinmao = std::sin(m.meanAnomaly);

    // The period is in minutes, so the limit of 225 is 6.4 revolutions a day. simplified must be
    // set before the test below, which then leaves the higher drag coefficients at zero.
    if (twoPi / m.meanMotion >= 225.0) {
        m.deepSpace = true;
        m.simplified = true;
        deep::initialise(m);
    }

    if (!m.simplified) {
        const double cc1Sq = m.cc1 * m.cc1;
        m.d2 = 4.0 * ao * xi * cc1Sq;
        const double t = m.d2 * xi * m.cc1 / 3.0;
        m.d3 = (17.0 * ao + s) * t;
        m.d4 = 0.5 * t * ao * xi * (221.0 * ao + 31.0 * s) * m.cc1;
        m.t3cof = m.d2 + 2.0 * cc1Sq;
        m.t4cof = 0.25 * (3.0 * m.d3 + m.cc1 * (12.0 * m.d2 + 10.0 * cc1Sq));
        m.t5cof = 0.2 * (3.0 * m.d4 + 12.0 * m.cc1 * m.d3 + 6.0 * m.d2 * m.d2 +
                         15.0 * cc1Sq * (2.0 * m.d2 + cc1Sq));
    }
    return m;
}

TemeState propagate(const Sgp4Model& m, double t) {
    TemeState out;
    if (m.initError != Sgp4Error::None) {
        out.error = m.initError;
        return out;
    }

    // Secular gravity and drag.
    const double meanAnomalyDf = m.meanAnomaly + m.meanAnomalyDot * t;
    const double argPerigeeDf = m.argPerigee + m.argPerigeeDot * t;
    const double raanDf = m.raan + m.raanDot * t;
    const double t2 = t * t;
    deep::MeanState s;
    s.argPerigee = argPerigeeDf;
    s.meanAnomaly = meanAnomalyDf;
    s.raan = raanDf + m.nodecf * t2;
    double tempa = 1.0 - m.cc1 * t;
    double tempe = m.bstar * m.cc4 * t;
    double templ = m.t2cof * t2;
    if (!m.simplified) {
        const double delomg = m.omgcof * t;
        const double dm = 1.0 + m.eta * std::cos(meanAnomalyDf);
        const double delm = m.xmcof * (dm * dm * dm - m.delmo);
        // The same amount is added to the anomaly and taken from the perigee, so their sum, the
        // place along the orbit, does not change.
        s.meanAnomaly = meanAnomalyDf + delomg + delm;
        s.argPerigee = argPerigeeDf - (delomg + delm);
        const double t3 = t2 * t;
        const double t4 = t3 * t;
        tempa -= m.d2 * t2 + m.d3 * t3 + m.d4 * t4;
        tempe += m.bstar * m.cc5 * (std::sin(s.meanAnomaly) - m.sinmao);
        templ += m.t3cof * t3 + t4 * (m.t4cof + t * m.t5cof);
    }
    // deep::secular works on s, so these three have to be filled from the model before it is
    // called.
    s.meanMotion = m.meanMotion;
    s.eccentricity = m.eccentricity;
    s.inclination = m.inclination;
    if (m.deepSpace) deep::secular(m, t, s);

    if (!(s.meanMotion > 0.0)) {
        out.error = Sgp4Error::MeanMotion;
        return out;
    }
    // The axis of the unperturbed mean motion is the model's own outside deep space.
    const double axis = m.deepSpace ? std::pow(xke / s.meanMotion, 2.0 / 3.0) : m.semiMajorAxis;
    const double am = axis * tempa * tempa;
    const double nm = xke / (am * std::sqrt(am));
    s.eccentricity -= tempe;
    if (!(s.eccentricity < 1.0 && s.eccentricity >= -0.001)) {
        out.error = Sgp4Error::Eccentricity;
        return out;
    }
    // Drag may carry a nearly circular orbit slightly below zero; down to -0.001 that is accepted
    // and raised to this small positive value.
    if (s.eccentricity < 1.0e-6) s.eccentricity = 1.0e-6;
    s.meanAnomaly += m.meanMotion * templ;
    // Whole revolutions since the epoch, before the angle is reduced: the orbit count.
    out.meanAnomalyTotal = s.meanAnomaly;
    const double xlm = reduced(s.meanAnomaly + s.argPerigee + s.raan);
    s.raan = reduced(s.raan);
    s.argPerigee = reduced(s.argPerigee);
    // The anomaly is rebuilt from the reduced sum, so the three angles still add up to the mean
    // longitude apart from whole turns.
    s.meanAnomaly = reduced(xlm - s.argPerigee - s.raan);
    // Stored before the lunar-solar periodics alter s, so these stay mean values. Node and perigee
    // keep their sign and may be negative.
    out.meanMotion = nm;
    out.meanAnomaly = s.meanAnomaly < 0 ? s.meanAnomaly + twoPi : s.meanAnomaly;
    out.raan = s.raan;
    out.argPerigee = s.argPerigee;

    // Lunar-solar periodics.
    double sinIp = m.sinIncl;
    double cosIp = m.cosIncl;
    double xlcof = m.xlcof;
    double aycof = m.aycof;
    double x3cos2m1 = m.x3cos2m1;
    double x1mcos2 = m.x1mcos2;
    double x7cos2m1 = m.x7cos2m1;
    if (m.deepSpace) {
        deep::periodic(m, t, s);
        // A negative inclination describes the same plane as the positive one with the node half a
        // turn further on; taking half a turn from the perigee keeps the satellite in place.
        if (s.inclination < 0.0) {
            s.inclination = -s.inclination;
            s.raan += pi;
            s.argPerigee -= pi;
        }
        if (s.eccentricity < 0.0 || s.eccentricity > 1.0) {
            out.error = Sgp4Error::PerturbedEccentricity;
            return out;
        }
        sinIp = std::sin(s.inclination);
        cosIp = std::cos(s.inclination);
        aycof = -0.5 * j3OverJ2 * sinIp;
        xlcof = longPeriodCoefficient(sinIp, cosIp);
        const double cosSq = cosIp * cosIp;
        x3cos2m1 = 3.0 * cosSq - 1.0;
        x1mcos2 = 1.0 - cosSq;
        x7cos2m1 = 7.0 * cosSq - 1.0;
    }

    // Long-period periodics.
    const double ep = s.eccentricity;
    const double axnl = ep * std::cos(s.argPerigee);
    double temp = 1.0 / (am * (1.0 - ep * ep));
    const double aynl = ep * std::sin(s.argPerigee) + temp * aycof;
    const double xl = s.meanAnomaly + s.argPerigee + s.raan + temp * xlcof * axnl;

    // Kepler's equation in the Lyddane variables, the Newton step bounded.
    const double u = reduced(xl - s.raan);
    double eo1 = u;
    double sinEo1 = 0;
    double cosEo1 = 1;
    double step = 9999.9;
    // The starting step only forces the first pass. The bound of 0.95 rad stops a wild jump where
    // the denominator is small, as near perigee of a very eccentric orbit. The sine and cosine
    // kept are those before the last step, which on convergence is below 1e-12.
    for (int pass = 1; std::fabs(step) >= 1.0e-12 && pass <= 10; ++pass) {
        sinEo1 = std::sin(eo1);
        cosEo1 = std::cos(eo1);
        step = (u - aynl * cosEo1 + axnl * sinEo1 - eo1) / (1.0 - cosEo1 * axnl - sinEo1 * aynl);
        if (std::fabs(step) >= 0.95) step = step > 0.0 ? 0.95 : -0.95;
        eo1 += step;
    }

    // Short-period periodics.
    const double ecose = axnl * cosEo1 + aynl * sinEo1;
    const double esine = axnl * sinEo1 - aynl * cosEo1;
    const double el2 = axnl * axnl + aynl * aynl;
    const double pl = am * (1.0 - el2);
    // The long-period term in aynl can push el2 above 1, so this has to be settled before the
    // square roots of pl and 1 - el2.
    if (pl < 0.0) {
        out.error = Sgp4Error::SemiLatusRectum;
        return out;
    }
    const double rl = am * (1.0 - ecose);
    const double rdotl = std::sqrt(am) * esine / rl;
    const double rvdotl = std::sqrt(pl) / rl;
    const double betal = std::sqrt(1.0 - el2);
    temp = esine / (1.0 + betal);
    const double sinu = am / rl * (sinEo1 - aynl - axnl * temp);
    const double cosu = am / rl * (cosEo1 - axnl + aynl * temp);
    const double sin2u = (cosu + cosu) * sinu;
    const double cos2u = 1.0 - 2.0 * sinu * sinu;
    temp = 1.0 / pl;
    const double temp1 = 0.5 * j2 * temp;
    const double temp2 = temp1 * temp;

    const double mrt = rl * (1.0 - 1.5 * temp2 * betal * x3cos2m1) + 0.5 * temp1 * x1mcos2 * cos2u;
    // The short-period changes of the argument of latitude and the inclination,
    // small angles, turn the angles' sines and cosines.
    const Turn du = smallTurn(-0.25 * temp2 * x7cos2m1 * sin2u);
    const double xnode = s.raan + 1.5 * temp2 * cosIp * sin2u;
    const Turn di = smallTurn(1.5 * temp2 * cosIp * sinIp * cos2u);
    // rdotl and rvdotl are in units in which the gravitational parameter is 1, so nm, in radians
    // per minute, is divided by xke to match them.
    const double mvt = rdotl - nm * temp1 * x1mcos2 * sin2u / xke;
    const double rvdot = rvdotl + nm * temp1 * (x1mcos2 * cos2u + 1.5 * x3cos2m1) / xke;

    // Orientation vectors.
    const double sinsu = sinu * du.cos + cosu * du.sin;
    const double cossu = cosu * du.cos - sinu * du.sin;
    const double snod = std::sin(xnode), cnod = std::cos(xnode);
    const double sini = sinIp * di.cos + cosIp * di.sin;
    const double cosi = cosIp * di.cos - sinIp * di.sin;
    const double xmx = -snod * cosi;
    const double xmy = cnod * cosi;
    // u points from the Earth's centre to the satellite and v lies 90 degrees ahead in the orbit
    // plane, so the velocity is mvt along u plus rvdot along v.
    const double ux = xmx * sinsu + cnod * cossu;
    const double uy = xmy * sinsu + snod * cossu;
    const double uz = sini * sinsu;
    const double vx = xmx * cossu - cnod * sinsu;
    const double vy = xmy * cossu - snod * sinsu;
    const double vz = sini * cossu;

    const double rKm = mrt * earthRadiusWgs72;
    out.position[0] = rKm * ux;
    out.position[1] = rKm * uy;
    out.position[2] = rKm * uz;
    out.velocity[0] = (mvt * ux + rvdot * vx) * velocityKmPerSecond;
    out.velocity[1] = (mvt * uy + rvdot * vy) * velocityKmPerSecond;
    out.velocity[2] = (mvt * uz + rvdot * vz) * velocityKmPerSecond;
    // Tested only after position and velocity are written, so both remain available; the earlier
    // errors return with them still zero.
    if (mrt < 1.0) out.error = Sgp4Error::Decayed;
    return out;
}

}  // namespace orbit::sgp4
