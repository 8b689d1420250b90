#pragma once
// Helpers for the orbit tests: element records, a station, and a time keeper set
// to a UTC moment the way the start of tracking sets it.

#include <string>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/Clock.hpp"

namespace orbit_test {

struct Elements {
    int epochYear = 18;
    double epochDay = 1;
    double inclination = 0;  // degrees
    double raan = 0;         // degrees
    double eccentricity = 0;
    double argPerigee = 0;   // degrees
    double meanAnomaly = 0;  // degrees
    double meanMotion = 0;   // revolutions per day
    double decayRate = 0;    // revolutions per day per day
    double epochOrbit = 0;
};

inline datafiles::ElementRecord record(const std::string& name, const Elements& e,
                                       double semiMajorAxis = 0) {
    datafiles::ElementRecord r;
    r.name.assign(name);
    r.epochYear = static_cast<std::int16_t>(e.epochYear);
    r.epochDay = e.epochDay;
    r.inclination = e.inclination;
    r.raan = e.raan;
    r.eccentricity = e.eccentricity;
    r.argPerigee = e.argPerigee;
    r.meanAnomaly = e.meanAnomaly;
    r.meanMotion = e.meanMotion;
    r.decayRate = e.decayRate;
    r.epochOrbit = e.epochOrbit;
    r.semiMajorAxis = semiMajorAxis;
    return r;
}

// FO-29's set of 20 January 2018. Over Helsinki on the 21st it passes from
// 18:21 to 18:36 UTC, 46 degrees up at 18:28:45, and begins a new revolution at
// 18:31:38, 23 degrees up.
inline Elements fo29() {
    Elements e;
    e.epochDay = 20.85842795;
    e.inclination = 98.5306;
    e.raan = 239.7962;
    e.eccentricity = 0.0351150;
    e.argPerigee = 133.0233;
    e.meanAnomaly = 230.0898;
    e.meanMotion = 13.53080693;
    e.decayRate = -0.00000002;
    e.epochOrbit = 5806;
    return e;
}

inline datafiles::Station station(double latDeg, double lonDeg, double heightM = 0) {
    datafiles::Station s;
    s.setLocation("TEST", latDeg, lonDeg, heightM);
    return s;
}

inline datafiles::Station helsinki() {
    return station(60.17, 24.94, 0);
}

// The time keeper at a UTC moment (clock offset 0), as tracking starts there.
inline orbit::TimeKeeper timeAt(const std::string& utc, const orbit::ElementSet& elements) {
    pc::DateTime t = *pc::parseDateTime(utc);
    orbit::TimeKeeper k;
    k.setClockDate(t);
    k.computeSiderealRef();
    k.setClockTime(t.hour, t.minute, t.second, elements, 0, true);
    k.startShownDate();
    return k;
}

// A satellite prepared at time for the station and propagated there afresh.
inline void computeAt(orbit::Satellite& sat, orbit::TimeKeeper& time,
                      const datafiles::Station& st) {
    sat.prepareSatellite(time.currentTime, st);
    sat.resetOrbit();
    sat.propagate(time);
    sat.lookAngles();
    sat.subSatellitePoint();
}

}  // namespace orbit_test
