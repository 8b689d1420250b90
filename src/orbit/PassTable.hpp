#pragma once
// Pass tables ahead of time: the tracker's own searches chained over a span of
// days for one satellite and station. The companion tool's "passes" and "loc"
// commands and the benchmarks call it.

#include <string>
#include <vector>

#include "datafiles/ElementRecord.hpp"
#include "datafiles/PString.hpp"
#include "datafiles/StationFile.hpp"
#include "orbit/PassSearch.hpp"
#include "orbit/Satellite.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/Clock.hpp"

namespace orbit {

struct PassPrediction {
    double aosTime = 0;       // day numbers on the currentTime scale
    double maxTime = 0;       // when the search recognises the maximum
    double maxElevation = 0;  // degrees
    double losTime = 0;
    datafiles::PString<4> passMinutes;
    double aosAzimuth = 0;  // whole degrees 0..360, as the tracker shows them
    double losAzimuth = 0;
};

enum class PassTableStatus {
    Ready,
    NoOrbit,      // the element set describes no orbit
    Sgp4Refused,  // SGP4 finds no orbit in the whole set (it decays, or its eccentricity)
    BeforeEpoch,  // the start lies before the element set's epoch
    StillInView,  // the last search did not reach its LOS within a day past the span
};

struct PassTable {
    Satellite satellite;
    TimeKeeper time;
    PassSearch search;
    datafiles::PString<13> name;
    double startTime = 0;
    long steps = 0;  // search steps run by predict

    // The computation time fixed at startUtc (offset 0, real time) as tracking
    // starts, and the satellite prepared there for the station.
    // With full given, the orbit comes from SGP4/SDP4 and its whole set.
    PassTableStatus setUp(const datafiles::ElementRecord& record, const datafiles::Station& station,
                          const pc::DateTime& startUtc,
                          const datafiles::FullElementSet* full = nullptr);
    // Every pass whose AOS lies before start + days, appended to out. The first
    // search runs from the start (also when the satellite is up); each next one
    // from the first fine step after the previous LOS at which the rounded
    // elevation is below 0.
    PassTableStatus predict(double days, std::vector<PassPrediction>& out);

    // Days from the element set's epoch to the start, after setUp.
    double elementAgeDays() const;

    // A day number of the computation time as UTC, to the nearest second.
    pc::DateTime toUtc(double dayNumber) const;

    // Columns only ever added at the end, so that readers of older tables go on working.
    static constexpr const char* csvHeader = "aos_utc,max_utc,max_el,los_utc,minutes,aos_az,los_az";
    // ISO 8601 times, the elevation to 0.1 degree, the pass-length text without
    // blanks, the azimuths in whole degrees.
    std::string csvLine(const PassPrediction& pass) const;
    static constexpr const char* textHeader =
        "AOS (UTC)            Max (UTC)            Max el  LOS (UTC)            Min  AOS az  LOS "
        "az";
    std::string textLine(const PassPrediction& pass) const;
};

// "2018-01-21T12:34:56Z" or, with isoForm false, "2018-01-21 12:34:56".
std::string formatUtc(const pc::DateTime& t, bool isoForm);

}  // namespace orbit
