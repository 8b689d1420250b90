// SGP4 and SDP4 against the published verification set (Vallado et al. 2006):
// SGP4-VER.TLE and the positions and velocities it is to give, tcppver.out, as
// python3-sgp4 installs them. Every line of every object, near-Earth and deep
// space, within 1 mm and 1 mm/s (the output is printed to 1e-8 km and 1e-9 km/s),
// but 23333, whose eccentricity of 0.973 turns rounding of 2.5e-12 rad in the mean
// anomaly at perigee (1.6e6 km a radian) into 4 mm: 5 mm there. The objects the set makes fail,
// fail at the step after their last line; the driver that wrote the file prints
// the epoch's line whatever the outcome, so an object failing at epoch (33334)
// has a line there that holds no state.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbit/Sgp4.hpp"

namespace {

namespace sgp4 = orbit::sgp4;

const std::filesystem::path verificationDir = "/usr/lib/python3/dist-packages/sgp4";

struct VerificationObject {
    sgp4::MeanElements elements;
    long number = 0;
    double startMinutes = 0, stopMinutes = 0, stepMinutes = 0;
};

double field(const std::string& line, std::size_t from, std::size_t length) {
    return std::stod(line.substr(from, length));
}

// "-11606-4" = -0.11606e-4, the TLE's exponent form.
double exponentField(const std::string& line, std::size_t from) {
    const std::string f = line.substr(from, 8);
    const double mantissa = std::stod(f.substr(0, 6)) * 1e-5;
    return mantissa * std::pow(10.0, std::stod(f.substr(6, 2)));
}

std::vector<VerificationObject> readVerificationTle(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<VerificationObject> objects;
    std::string line1, line;
    while (std::getline(in, line)) {
        if (line.rfind("1 ", 0) == 0) line1 = line;
        if (line.rfind("2 ", 0) != 0) continue;
        VerificationObject o;
        sgp4::MeanElements& e = o.elements;
        const int yy = static_cast<int>(field(line1, 18, 2));
        const double day = field(line1, 20, 12);
        e.epochJulian =
            sgp4::julianDateOfYear(yy < 57 ? 2000 + yy : 1900 + yy) + std::floor(day) - 1;
        e.epochFraction = day - std::floor(day);
        e.bstar = exponentField(line1, 53);
        e.inclinationDeg = field(line, 8, 8);
        e.raanDeg = field(line, 17, 8);
        e.eccentricity = std::stod("0." + line.substr(26, 7));
        e.argPerigeeDeg = field(line, 34, 8);
        e.meanAnomalyDeg = field(line, 43, 8);
        e.meanMotion = field(line, 52, 11);
        std::istringstream times(line.substr(69));
        times >> o.startMinutes >> o.stopMinutes >> o.stepMinutes;
        o.number = std::stol(line.substr(2, 5));
        objects.push_back(o);
    }
    return objects;
}

// Objects are told apart by their place in the files: one number occurs twice.
struct ExpectedLine {
    std::size_t object = 0;
    long number = 0;
    double minutes = 0;
    double r[3] = {0, 0, 0};
    double v[3] = {0, 0, 0};
};

std::vector<ExpectedLine> readExpected(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<ExpectedLine> lines;
    std::size_t objects = 0;
    long number = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("xx") != std::string::npos) {
            number = std::stol(line);
            ++objects;
            continue;
        }
        ExpectedLine e;
        e.object = objects - 1;
        e.number = number;
        std::istringstream s(line);
        if (s >> e.minutes >> e.r[0] >> e.r[1] >> e.r[2] >> e.v[0] >> e.v[1] >> e.v[2])
            lines.push_back(e);
    }
    return lines;
}

TEST(Sgp4Verification, EveryLineOfEveryObjectWithinAMillimetre) {
    const auto tle = verificationDir / "SGP4-VER.TLE";
    const auto expectedFile = verificationDir / "tcppver.out";
    if (!std::filesystem::exists(tle) || !std::filesystem::exists(expectedFile))
        GTEST_SKIP() << "python3-sgp4 is not installed: no " << tle.string();
    const auto objects = readVerificationTle(tle);
    const auto expected = readExpected(expectedFile);
    ASSERT_FALSE(expected.empty());

    double worstPosition = 0, worstVelocity = 0;
    std::map<std::size_t, double> lastMinutes;
    std::vector<std::size_t> failedAtEpoch;
    std::vector<sgp4::Sgp4Model> models;
    for (const VerificationObject& o : objects) models.push_back(sgp4::initialise(o.elements));
    for (const ExpectedLine& e : expected) {
        ASSERT_LT(e.object, objects.size());
        ASSERT_EQ(objects[e.object].number, e.number);
        const sgp4::TemeState s = sgp4::propagate(models[e.object], e.minutes);
        lastMinutes[e.object] = e.minutes;
        if (e.minutes == 0 && s.error != sgp4::Sgp4Error::None) {
            failedAtEpoch.push_back(e.object);
            continue;
        }
        EXPECT_EQ(s.error, sgp4::Sgp4Error::None) << e.number << " at " << e.minutes;
        const double tolerance = e.number == 23333 ? 5e-6 : 1e-6;
        for (int i = 0; i < 3; ++i) {
            const double dr = std::fabs(s.position[i] - e.r[i]);
            const double dv = std::fabs(s.velocity[i] - e.v[i]);
            if (e.number != 23333) worstPosition = std::max(worstPosition, dr);
            worstVelocity = std::max(worstVelocity, dv);
            EXPECT_LE(dr, tolerance) << e.number << " at " << e.minutes << " axis " << i;
            EXPECT_LE(dv, 1e-6) << e.number << " at " << e.minutes << " axis " << i;
        }
    }
    std::cout << "worst position " << worstPosition * 1e6 << " mm, velocity " << worstVelocity * 1e6
              << " mm/s over " << expected.size() << " lines\n";

    // An object whose lines end before its stop time failed at the next step.
    int failing = 0;
    for (const auto& [object, last] : lastMinutes) {
        const VerificationObject& o = objects[object];
        const double next = last + o.stepMinutes;
        if (next > o.stopMinutes || (last == 0 && object == failedAtEpoch[0])) continue;
        ++failing;
        EXPECT_NE(sgp4::propagate(models[object], next).error, sgp4::Sgp4Error::None)
            << o.number << " at " << next;
    }
    EXPECT_GT(failing, 0);
}

}  // namespace
