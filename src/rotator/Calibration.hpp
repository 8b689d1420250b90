#pragma once
// The rotator calibration of ANTACTRL.DTA and ANTECTRL.DTA: counts of the
// control unit to degrees and back. The rotator's start-up load fills it; the
// device wiring reads the same files for the emulated and simulated units.

#include <optional>
#include <string_view>

#include "datafiles/AzCalibrationRecord.hpp"
#include "datafiles/ElCalibrationRecord.hpp"
#include "devices/RotatorControlUnit.hpp"
#include "pc/Files.hpp"

namespace rotator {

inline constexpr std::string_view azFileName = "ANTACTRL.DTA";
inline constexpr std::string_view elFileName = "ANTECTRL.DTA";

struct Calibration {
    double azCountLow = 0;       // count where the antenna points to azRefDeg
    double azCountHigh = 0;      // count at the high end
    double azCountsPerDeg = 0;   // counts per degree of azimuth
    double azRefDeg = 0;         // degrees at azCountLow
    double azEndMargin = 0;      // counts kept clear of both ends
    double azCountSpan = 0;      // azCountHigh - azCountLow
    double elControlMinDeg = 0;  // satellite elevation from which pointing works, degrees
    double elMaxDeg = 0;         // highest elevation the antenna is sent to, degrees
    double elCountZero = 0;      // count at 0 degrees
    double elCountsPerDeg = 0;   // counts per degree of elevation

    static Calibration from(const datafiles::AzCalibrationRecord& az,
                            const datafiles::ElCalibrationRecord& el);

    // Unrounded target counts; the caller rounds and latches the low byte.
    double azimuthToCount(double azimuthDeg) const;
    double elevationToCount(double elevationDeg) const;
    double countToAzimuth(double count) const;
    double countToElevation(double count) const;
};

// What reading the two files gave: the calibration, or the file that is
// missing, unusable (counts per degree of 0), or short (with its I/O code).
struct CalibrationRead {
    std::optional<Calibration> calibration;
    std::string_view failedFile;
    std::string_view toolHint;
    int ioCode = 0;  // non-zero: the file opened but a record could not be read
};
CalibrationRead readCalibration(const pc::FileSystem& files);

// The calibration as the simulated and emulated control units convert with it.
class CalibrationScale final : public devices::CountScale {
  public:
    explicit CalibrationScale(const Calibration& c) : cal(c) {}
    double countToAzimuth(double count) const override { return cal.countToAzimuth(count); }
    double countToElevation(double count) const override { return cal.countToElevation(count); }
    double azimuthToPosition(double azimuthDeg, double nearCount) const override;
    double elevationToPosition(double elevationDeg) const override {
        return cal.elevationToCount(elevationDeg);
    }
    double azimuthTurnCounts() const override { return 360 * cal.azCountsPerDeg; }
    double elevationTravelCounts() const override { return 90 * cal.elCountsPerDeg; }

  private:
    Calibration cal;
};

}  // namespace rotator
