/*
 * Converts between degrees and control-unit counts, with constants read from the azimuth and
 * elevation record files. readCalibration decodes both records before Calibration::from merges
 * them, so its result holds either a complete calibration or the name of the file that stopped it.
 * The count-to-degree conversions divide by counts per degree without a check of their own and
 * rely on the zero test made while reading.
 */
#include "rotator/Calibration.hpp"

#include <array>
#include <cmath>

#include "base/Numbers.hpp"

namespace rotator {

Calibration Calibration::from(const datafiles::AzCalibrationRecord& az,
                              const datafiles::ElCalibrationRecord& el) {
    Calibration c;
    c.azCountLow = az.azCountLow;
    c.azCountHigh = az.azCountHigh;
    c.azCountsPerDeg = az.azCountsPerDeg;
    c.azRefDeg = az.azRefDeg;
    c.azEndMargin = az.azEndMargin;
    c.azCountSpan = az.azCountHigh - az.azCountLow;
    c.elControlMinDeg = el.elControlMinDeg;
    c.elMaxDeg = el.elMaxDeg;
    c.elCountZero = el.elCountZero;
    c.elCountsPerDeg = el.elCountsPerDeg;
    return c;
}

double Calibration::azimuthToCount(double azimuthDeg) const {
    double d = azimuthDeg - azRefDeg;
    // One step brings any finite value to 0 .. 360 where a loop of 360s could not end.
    if (d < 0) d += 360 * std::ceil(-d / 360);
    d = 360 * base::Frac(d / 360);
    double t = azCountsPerDeg * d + azCountLow;
    // A count past the high end re-enters one span lower: with ends 0 and 250, 260 becomes 10. The
    // margins come afterwards because a wrapped count can land next to an end.
    if (t > azCountHigh) t -= azCountSpan;
    if (t < azCountLow) t += azCountSpan;
    // Inside the margin the target moves to twice the margin from the end: with a high end of 250
    // and a margin of 2, 249 becomes 246.
    if (t >= azCountHigh - azEndMargin) t = azCountHigh - 2 * azEndMargin;
    if (t <= azCountLow + azEndMargin) t = azCountLow + 2 * azEndMargin;
    return t;
}

double Calibration::elevationToCount(double elevationDeg) const {
    return elCountsPerDeg * elevationDeg + elCountZero;
}

double Calibration::countToAzimuth(double count) const {
    double a = (count - azCountLow) / azCountsPerDeg + azRefDeg;
    if (a > 360) a -= 360;
    return a;
}

double Calibration::countToElevation(double count) const {
    return (count - elCountZero) / elCountsPerDeg;
}

double CalibrationScale::azimuthToPosition(double azimuthDeg, double nearCount) const {
    double d = std::fmod(azimuthDeg - cal.azRefDeg, 360.0);
    if (d < 0) d += 360;
    const double turn = 360 * cal.azCountsPerDeg;
    const double c = cal.azCountLow + d * cal.azCountsPerDeg;
    // Inside the rotator's range first, then nearest.
    auto inRange = [&](double x) {
        return x >= cal.azCountLow - 0.5 && x <= cal.azCountHigh + 0.5;
    };
    double best = c;
    for (double candidate : {c - turn, c + turn}) {
        // With counts 0 to 225, a turn of 180 and c at 15, a nearCount of 200 picks 195, while a
        // nearCount of 50 keeps 15.
        const bool better = inRange(candidate) != inRange(best)
                                ? inRange(candidate)
                                : std::fabs(candidate - nearCount) < std::fabs(best - nearCount);
        if (better) best = candidate;
    }
    return best;
}

namespace {

template <typename Record>
int readFirst(const pc::FileSystem& files, std::string_view name, Record& out, bool& opened) {
    pc::RecordFile file;
    opened = file.open(files, name, Record::size) == pc::io::ok;
    // A file that does not open also returns ok, so the caller must look at opened as well.
    if (!opened) return pc::io::ok;
    std::array<std::uint8_t, Record::size> bytes{};
    if (int code = file.read(0, bytes); code != pc::io::ok) return code;
    out = Record::decode(bytes);
    return pc::io::ok;
}

}  // namespace

CalibrationRead readCalibration(const pc::FileSystem& files) {
    CalibrationRead r;
    datafiles::AzCalibrationRecord az;
    datafiles::ElCalibrationRecord el;
    bool opened = false;
    r.ioCode = readFirst(files, azFileName, az, opened);
    // A file that cannot divide counts into degrees is as unusable as none.
    if (!opened || r.ioCode != 0 || az.azCountsPerDeg == 0) {
        // ioCode stays 0 for a missing file or a zero scale, which is how loadRotatorCalibration
        // tells these from a failed read.
        r.failedFile = azFileName;
        r.toolHint = "KIERTOH.COM/SUUNTA";
        return r;
    }
    r.ioCode = readFirst(files, elFileName, el, opened);
    if (!opened || r.ioCode != 0 || el.elCountsPerDeg == 0) {
        r.failedFile = elFileName;
        r.toolHint = "KIERTOH.COM/KORKEUS";
        return r;
    }
    r.calibration = Calibration::from(az, el);
    return r;
}

}  // namespace rotator
