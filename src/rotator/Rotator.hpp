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
#include "devices/RotatorControlUnit.hpp"
#include "map/WorldMap.hpp"
#include "orbit/Satellite.hpp"
#include "pc/Machine.hpp"
#include "rotator/Calibration.hpp"
#include "texts/Catalogue.hpp"

namespace rotator {

enum Channel : int { azimuthChannel = 0, elevationChannel = 1 };

// Supervision state of one axis.
enum Supervision : std::int16_t { idle = 0, moving = 1, overdue = 2, stopped = 3 };

// One rotator axis. Each field is one of the az.../el... pairs held once per
// axis: azimuth.supervisionState is azSupervisionState, elevation.automatic is
// elAuto, and so on for Commanded, Force, MoveRequest, Desired, AllowedHours,
// MoveStart, FullAllowance, Correction and ManualReading.
struct Axis {
    const Channel channel;
    bool automatic = false;    // the unit's manual line is low; kept by the manual check
    double commanded = 0;      // degrees, the satellite's direction at the last request
    bool force = false;        // request a move at the next decision whatever the threshold
    bool moveRequest = false;  // set by the decision for this cycle's execution
    double desired = 0;        // degrees, with the correction; elevation within 0 .. elMaxDeg
    std::int16_t supervisionState = idle;
    double allowedHours = 0;     // for the move under way
    double moveStart = 0;        // UTC hours of the day, PC clock
    bool fullAllowance = false;  // the next supervised move is allowed the whole turn time
    double correction = 0;       // degrees, added to the satellite's direction
    double manualReading = 0;    // degrees, the last read back in manual mode
    bool unitWasOff = false;     // the last execution found the control unit off
};

// The time between a move's start and now, in hours, both taken from the PC clock
// as hours of the UTC day: within +-12 h, so a move that began before midnight
// is minutes old after it.
double supervisionElapsedHours(double nowHours, double startHours);

class Rotator {
  public:
    Rotator(pc::Machine& machine, const datafiles::LoadedConfig& config,
            const datafiles::MessageLines& messages, const orbit::Satellite& satellite,
            map::WorldMap& worldMap, texts::Catalogue text = {});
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
    int utcHourNow(const pc::DateTime& pcTime) const;

    // --- correction and manual pointing ---
    void editPointingCorrection();
    // The manual azimuth / elevation check: while the unit's manual line is high
    // the axis is read back and shown instead of driven; on leaving manual mode
    // it is commanded afresh.
    void manualCheck(Axis& x);

    pc::Machine& machine;
    const texts::Catalogue catalogue;
    const datafiles::LoadedConfig& config;
    const datafiles::MessageLines& messages;
    const orbit::Satellite& satellite;
    map::WorldMap& worldMap;
    // The unit's read-back, for a unit that has one.
    const devices::AntennaPosition* antennaPosition = nullptr;

    std::uint8_t rotatorControlImage = 0;
    int currentRotatorChannel = azimuthChannel;
    datafiles::PString<5> rotatorCheckResult;
    datafiles::PString<2> rotatorChannelTag;

    Calibration calibration;
    double controlMinElevation = 0;      // degrees, working value
    double controlMinElevationBase = 0;  // degrees, as loaded

    bool antennaControl = false;
    bool startupPhase = false;
    Axis azimuth{azimuthChannel};
    Axis elevation{elevationChannel};
    Axis& axis(int channel) { return channel == azimuthChannel ? azimuth : elevation; }
    const Axis& axis(int channel) const { return channel == azimuthChannel ? azimuth : elevation; }
    // The azimuth alone keeps these: its last count for the long-way-round test,
    // its stop count, and the CGA screen's use of its status field for the F9 hint.
    double lastAzTarget = 0;  // counts, unrounded
    std::int16_t azLockCount = 0;
    bool azStatusRowUsed = false;
    double elevationMark = 200;  // degrees; 200 = no decision since the satellite change

  private:
    std::uint16_t dataPort() const { return config.lptDataPort; }
    std::uint16_t statusPort() const { return config.lptStatusPort; }
    std::uint16_t controlPort() const { return config.lptControlPort; }
    bool cga() const { return worldMap.adapter == pc::Adapter::Cga; }
    void writeAt(int column, int row, std::string_view cp437);
    double clockHours();
    void reportMissingChannels(std::string_view result);
    void showControlPrompt();
    void decideAxis(Axis& x, double direction);
    void executeAxis(Axis& x, double e, double direction);
    void watchMove(Axis& x);
    void aim(Axis& x, double direction);
    double targetCount(Axis& x);
    void writeStatus(const Axis& x, std::string_view cp437);
    void showAntenna(const Axis& x, double degrees);
    double turnHours(const Axis& x) const;
    void superviseAxis(Axis& x, double now);
    void alarm(int low, int high);
};

}  // namespace rotator
