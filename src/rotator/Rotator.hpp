#pragma once
// The antenna rotators: the control unit's registers on the parallel port, the
// calibration, the start-up check, automatic pointing with supervision, the
// pointing correction and the manual read-outs. All of it is state of the whole
// run. Callers: the start-up runs startupRotatorCheck and then, with antenna
// control on, loadRotatorCalibration; the satellite reset runs
// resetForNewSatellite; the tracking pass runs antennaDecision (step 17) and
// supervisionCheck (step 21, after the clock read); F8 runs releaseSupervision
// and F1 editPointingCorrection while antennaControl is on.

#include <cstdint>

#include "datafiles/Messages.hpp"
#include "datafiles/PString.hpp"
#include "datafiles/TrackerConfig.hpp"
#include "map/WorldMap.hpp"
#include "orbit/Satellite.hpp"
#include "platform/Machine.hpp"
#include "rotator/Calibration.hpp"

namespace rotator {

enum Channel : int { azimuthChannel = 0, elevationChannel = 1 };

// Supervision state of one axis.
enum Supervision : std::int16_t { idle = 0, moving = 1, overdue = 2, stopped = 3 };

// The time between a move's start and now, in hours, both taken from the PC clock
// as hours of the UTC day: within +-12 h, so a move that began before midnight
// is minutes old after it.
double supervisionElapsedHours(double nowHours, double startHours);

class Rotator {
  public:
    Rotator(platform::Machine& machine, const datafiles::LoadedConfig& config,
            const datafiles::MessageLines& messages, const orbit::Satellite& satellite,
            map::WorldMap& worldMap);
    Rotator(const Rotator&) = delete;
    Rotator& operator=(const Rotator&) = delete;

    // --- the port interface ---
    void selectRotatorChannel(int channel);
    void writeRotatorTarget(int channel, std::uint8_t value);
    bool rotatorUnitOn();
    bool rotatorAtTarget();
    bool rotatorManual();
    void rampToPosition();

    // --- calibration ---
    void loadRotatorCalibration();

    // --- start-up, pointing and supervision ---
    void startupRotatorCheck();
    void antennaDecision();
    void antennaExecution();
    void supervisionCheck();
    void releaseSupervision();
    // Supervision of overdue moves is configured (the key bar offers F8).
    bool supervisionEnabled() const;
    void resetForNewSatellite();
    // Hour of the PC clock in UTC, 0..23.
    int utcHourNow(const platform::DateTime& pcTime) const;

    // --- correction and manual pointing ---
    void editPointingCorrection();
    void manualAzimuthCheck();
    void manualElevationCheck();

    platform::Machine& machine;
    const datafiles::LoadedConfig& config;
    const datafiles::MessageLines& messages;
    const orbit::Satellite& satellite;
    map::WorldMap& worldMap;

    std::uint8_t rotatorControlImage = 0;
    int currentRotatorChannel = azimuthChannel;
    datafiles::PString<5> rotatorCheckResult;
    datafiles::PString<2> rotatorChannelTag;

    Calibration calibration;
    double controlMinElevation = 0;      // degrees, working value
    double controlMinElevationBase = 0;  // degrees, as loaded

    bool antennaControl = false;
    bool startupPhase = false;
    bool azAuto = false;
    bool elAuto = false;
    double azCommanded = 0;  // degrees, satellite azimuth at the last request
    double elCommanded = 0;  // degrees
    bool azForce = false;
    bool elForce = false;
    bool azMoveRequest = false;
    bool elMoveRequest = false;
    double azDesired = 0;        // degrees, with the correction
    double elDesired = 0;        // degrees, with the correction, 0 .. elMaxDeg
    double lastAzTarget = 0;     // counts, unrounded
    double elevationMark = 200;  // degrees; 200 = no decision since the satellite change
    std::int16_t azSupervisionState = idle;
    std::int16_t elSupervisionState = idle;
    double azAllowedHours = 0;
    double elAllowedHours = 0;
    double azMoveStart = 0;  // UTC hours of the day, PC clock
    double elMoveStart = 0;
    bool azFullAllowance = false;
    bool elFullAllowance = false;
    std::int16_t azLockCount = 0;
    bool azStatusRowUsed = false;

    double azCorrection = 0;     // degrees
    double elCorrection = 0;     // degrees
    double azManualReading = 0;  // degrees
    double elManualReading = 0;  // degrees

  private:
    std::uint16_t dataPort() const { return config.lptDataPort; }
    std::uint16_t statusPort() const { return config.lptStatusPort; }
    std::uint16_t controlPort() const { return config.lptControlPort; }
    bool cga() const { return worldMap.adapter == platform::Adapter::Cga; }
    void writeAt(int column, int row, std::string_view cp437);
    double clockHours();
    void executeAzimuth(double elevation, double azimuth);
    void executeElevation(double elevation);
    void alarm(int low, int high);
};

}  // namespace rotator
