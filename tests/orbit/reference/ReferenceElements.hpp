#pragma once
// The element sets of ISS, AO-7, AO-91 and MOLNIYA 1-53 of January 2018 (from the
// public TLE set the reference script reads), as element records: the one copy
// the orbit and tool tests and the benchmarks take real satellites from.

#include <string>

#include "../OrbitFixture.hpp"
#include "datafiles/FullElementFile.hpp"

namespace orbit_test {

inline datafiles::ElementRecord referenceRecord(const std::string& name) {
    // Year, day, inclination, node, eccentricity, perigee, mean anomaly, mean
    // motion, decay (the TLE's half derivative as it stands, as the element
    // importer stores it), revolution at epoch.
    if (name == "ISS")
        return record(name, {18, 20.89808844, 51.6424, 32.9776, 0.0003646, 28.7227, 39.5332,
                             15.54190080, 2.078e-05, 9561});
    if (name == "AO-7")
        return record(name, {18, 20.92882759, 101.6660, 350.5859, 0.0011799, 260.7489, 115.8236,
                             12.53630761, -3.1e-07, 97591});
    if (name == "AO-91")
        return record(name, {18, 20.28504858, 97.6978, 317.6896, 0.0261398, 33.3164, 328.4197,
                             14.77849542, 1.036e-05, 926});
    return record(name, {18, 19.33649993, 62.4528, 108.1401, 0.7349782, 265.0722, 44.8738,
                         2.00563378, 4.05e-06, 26295});
}

// The whole set of the same satellite, for SGP4: the record's values with the
// drag term and catalogue number of the TLE.
inline datafiles::FullElementSet referenceFullSet(const std::string& name) {
    const datafiles::ElementRecord r = referenceRecord(name);
    datafiles::FullElementSet f;
    f.name = name;
    f.epochYear = 2000 + r.epochYear;
    f.epochDay = r.epochDay;
    f.meanMotion = r.meanMotion;
    f.meanMotionDot = r.decayRate;
    f.eccentricity = r.eccentricity;
    f.inclination = r.inclination;
    f.raan = r.raan;
    f.argPerigee = r.argPerigee;
    f.meanAnomaly = r.meanAnomaly;
    f.revolution = static_cast<long>(r.epochOrbit);
    f.catalogueNumber = name == "ISS"     ? 25544
                        : name == "AO-7"  ? 7530
                        : name == "AO-91" ? 43017
                                          : 13070;
    f.bstar = name == "ISS"     ? 0.38550e-4
              : name == "AO-7"  ? 0.83259e-4
              : name == "AO-91" ? 0.86507e-4
                                : -0.24669e-3;
    return f;
}

}  // namespace orbit_test
