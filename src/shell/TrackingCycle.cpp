// The tracking cycle: the reset on a change of satellite, the satellite set-up,
// one pass of the cycle in its 22 steps, and the keys of its three polls.

#include <cmath>
#include <string_view>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "orbit/Calendar.hpp"
#include "remote/StationView.hpp"
#include "shell/Alternation.hpp"
#include "shell/AttitudeDialogue.hpp"
#include "shell/ClockStart.hpp"
#include "shell/KeyTable.hpp"
#include "shell/NextSatelliteFile.hpp"
#include "shell/StatusPanel.hpp"
#include "shell/StoredPairs.hpp"
#include "shell/Tracker.hpp"
#include "shell/ViewSnapshot.hpp"

namespace shell {

using namespace base::literals;
using T = texts::TextId;

namespace {

// A tracking pass on the real clock reads it at most once in this period while
// something of the station keeps a rhythm of its own (an antenna turning, tuning,
// a rig, device notices, a tone): 25 passes a second serve it as they
// always did, the wait coming whole before the second key poll in one pass and
// before the clock in the next. With none of them the clock's whole seconds are
// all that changes, and the pass sleeps in one wait to the next second, woken
// early by a key: waking costs the machine more than the pass's own work does.
// The web view is no such rhythm: its server answers on threads of its own from
// the snapshot of the last pass, which changes only with the second.
// Test mode keeps 50 a second, as below -5 degrees its time runs on by the pass.
constexpr int passPeriodMs = 40;
constexpr int testModePassPeriodMs = 20;

void writeAt(pc::Display& d, int col, int row, std::string_view text) {
    d.gotoXY(col, row);
    d.write(text);
}

void writeBlanks(pc::Display& d, int col, int row, int count) {
    static constexpr std::string_view blanks =
        "                                                                                ";
    writeAt(d, col, row, blanks.substr(0, static_cast<std::size_t>(count)));
}

void writeTwoDigits(pc::Display& d, int v) {
    const char digits[2] = {static_cast<char>('0' + (v / 10) % 10),
                            static_cast<char>('0' + v % 10)};
    d.write(std::string_view(digits, 2));
}

// "1-" or "2-" before a name, cut to 13 characters.
SatName numbered(std::string_view prefix, const SatName& name) {
    std::array<char, 15> text{};
    std::size_t n = 0;
    for (char c : prefix) text[n++] = c;
    for (char c : name.view())
        if (n < text.size()) text[n++] = c;
    return SatName(std::string_view(text.data(), n));
}

}  // namespace

void Tracker::resetSatelliteState() {
    auto& d = machine.display;
    // 1-3: the satellite's marks, track, elevation marker and direction line off the map.
    if (worldMap.footprintDrawn) worldMap.eraseFootprintAndMark();
    if (worldMap.trackLast > 0) {
        worldMap.restoreMarkBackground();
        worldMap.erasePoints(map::WorldMap::trackFirst, worldMap.trackLast);
    }
    worldMap.restartPointList();
    worldMap.eraseElevationMarkers();
    if (worldMap.dirLineLast > 0)
        worldMap.erasePoints(map::WorldMap::dirLineFirst, worldMap.dirLineLast);
    // 4: the panel rows of the satellite left.
    writeBlanks(d, 45, 1, 34);
    tuning.resetOnSatelliteChange();
    passSearch.forgetMaximum();
    writeBlanks(d, 1, 2, 79);
    writeBlanks(d, 54, 20, 22);
    writeBlanks(d, 54, 21, 22);
    state.pairLine1.clear();
    state.pairLine2.clear();
    clearMessageLine(3);
    // 5-9.
    modes.clearPhaseTable();
    state.panelRedraw = true;
    state.alternation.forceSearch = true;
    state.alternation.searchArmed = true;
    enableMarks();
    state.alternation.passHeaderShown = false;
    rotator.resetForNewSatellite();
    rotator.startupPhase = false;
    rotatorPlans.forget();
    satellite.resetOrbit();
}

void Tracker::satelliteSetup() {
    auto& d = machine.display;
    clearMessageLine(2);
    clearMessageLine(3);
    clearMessageLine(1);
    tuning.setUpFrequencyControl(state.currentSat);

    d.gotoXY(3, messages.messageRow1);
    d.write(state.currentSat.view());
    const auto epoch = orbit::epochDate(satellite.elements.epochYear, satellite.elements.epochDay);
    d.write(catalogue[T::setupEpoch]);
    writeTwoDigits(d, epoch.day);
    d.write(".");
    writeTwoDigits(d, epoch.month);
    d.write(".");
    d.write(base::formatReal(satellite.elements.epochYear, 2, 0));
    writeElementAge();
    machine.delay(2000);

    clearMessageLine(2);
    clearMessageLine(3);
    clearMessageLine(1);
    if (satellite.attitude.attitudeKnown) writeBlanks(d, 53, 2, 26);
    writeBlanks(d, 54, 20, 22);
    modes.loadModeSchedule(state.currentSat);
    satellite.attitude.setUpAttitude(
        satellite.elements.eccentricity, state.currentSat, state.sat1Name, state.sat2Name,
        [this](const SatName& name) { return askAttitude(machine, messages, name, catalogue); });

    if (state.stateLetter != 's') {
        worldMap.newSatelliteOnMap();
        state.alternation.passSeen = true;
        satellite.resetOrbit();
        state.trendReference = 0;
        clearMessageLine(2);
        clearMessageLine(3);
        startTrackingTime(machine, timeKeeper, satellite.elements, satellite.look.elevation,
                          catalogue);
        if (!worldMap.stationMarkerDone) worldMap.drawStationMarker();
    }

    tuning.clearTuningPanel();
    if (catalogue.english() && worldMap.mapScreenOn && noticeShown.empty()) writeStaleNotice();
    worldMap.setFootprintStep(satellite.elements.semiMajorAxis);
    satellite.prepareSatellite(timeKeeper.currentTime, station);
    if (state.stateLetter == 's') state.stateLetter = 'u';
}

void Tracker::writeElementAge() {
    // The tracking time the set-up goes on with: the running one, or the clock's
    // as startTrackingTime will take it.
    double trackingDay = timeKeeper.currentTime;
    if (state.stateLetter != 's') {
        orbit::TimeKeeper probe = timeKeeper;
        const pc::DateTime now = machine.now();
        probe.setClockDate(now);
        probe.setClockTime(now.hour, now.minute, now.second, satellite.elements,
                           satellite.look.elevation, true);
        trackingDay = probe.currentTime;
    }
    const double age = orbit::elementAgeDays(satellite.elements.epochDay, trackingDay);
    staleNotice.clear();
    if (!orbit::elementsStale(age)) return;
    staleNotice =
        catalogue.fill(T::elementAge, {base::formatReal(base::Int(std::fabs(age)), 1, 0)});
    auto& d = machine.display;
    d.gotoXY(45, messages.messageRow1);
    d.write(staleNotice);
}

void Tracker::loadCurrentElements() {
    // The choice took only satellites with an orbit; a set that has none now was
    // changed in the file since, and nothing of it may be computed.
    if (satellite.prepareElements(elementFile.loadElementRecord(machine, state.currentSat)) !=
        orbit::Preparation::Ready)
        datafiles::fatalFileError(machine, datafiles::ElementRecord::fileName, "RATAPAI.COM",
                                  catalogue);
    // The web view's pass list follows the file as this set-up reads it.
    if (remoteView && remoteView->wantsSky())
        remoteView->setSky(station, elementFile.loadNamedRecords(machine));
    satellite.sgp4.reset();
    if (!wholeSets) return;
    const auto set = wholeSetOf(state.currentSat);
    if (!set || !satellite.useSgp4(*set))
        datafiles::fatalFileError(machine, datafiles::fullElementFileName, "orbikon-data fetch",
                                  catalogue);
}

void Tracker::automaticSwitch(const SatName& name) {
    state.currentSat = name;
    resetSatelliteState();
    loadCurrentElements();
    satelliteSetup();
}

void Tracker::enableMarks() {
    passSearch.enableMarks();
}

bool Tracker::searchRunning() const {
    return !passSearch.marksEnabled && !(passSearch.aosFound && passSearch.losFound);
}

void Tracker::trackingCycle() {
    for (;;) {
        switch (runPass()) {
            case PassEnd::Next:
                break;
            case PassEnd::ChooseSatellites:
                chooseSatellites();
                break;
            case PassEnd::Switch:
                automaticSwitch(pendingSwitch);
                break;
        }
    }
}

PassEnd Tracker::runPass() {
    auto& d = machine.display;
    auto& time = timeKeeper;
    auto& look = satellite.look;

    // 1. Key poll 1.
    keyPoll1();
    // 2. Time floor.
    time.applyTimeFloor();
    // 3. Position.
    satellite.propagate(time);
    satellite.subSatellitePoint();
    satellite.lookAngles();
    // 4. Shown time.
    if (time.updateShownTime()) {
        // 5. Pair names.
        if (state.sat1Name == state.sat2Name) {
            state.sat1Name = numbered("1-", state.sat1Name);
            state.sat2Name = numbered("2-", state.sat2Name);
        }
        // 6. Alternation guards, search start and search step.
        AlternationState alt = alternationState();
        checkPassGuards(alt);
        carryOut(startSearchIfDue(alt));
        if (searchRunning()) {
            if (!passSearch.aosFound && carryOut(checkCutOff(alt))) return PassEnd::Switch;
            const AlternationEffects limit = checkSearchLimit(alt);
            if (limit.endsSearch()) {
                carryOut(limit);
                return PassEnd::Next;
            }
            worldMap.mapTrackUpdate(map::SubSatellitePoint::from(satellite.orbit), currentIsSat1());
            passSearch.passSearchStep(satellite, time, state.currentSat, state.sat1Name,
                                      state.sat2Name);
            return PassEnd::Next;
        }
        if (carryOut(decideAfterSearch(alt))) return PassEnd::Switch;
        const bool searchJustEnded = !passSearch.marksEnabled;
        // 7. End of a search. "QRX !" goes too: a search that found no pass
        // leaves no pass texts to write over it.
        if (searchJustEnded) {
            clearMessageLine(2);
            writeBlanks(d, 38, 1, 5);
        }
        // 8. Test-mode tuning label.
        if (searchJustEnded) tuning.testModeLabel(state.currentSat);
        // The rotator's plan for the pass just found.
        if (searchJustEnded)
            rotatorPlans.planNextPass(satellite, time, passSearch.slots[currentIsSat1() ? 0 : 1],
                                      state.currentSat, state.testStep);
        // 9. Elevation marker.
        if (!rotator.antennaControl) {
            worldMap.eraseElevationMarkers();
            worldMap.drawElevationMarker(map::WorldMap::satelliteMarkerX,
                                         map::WorldMap::satelliteMarkerStart,
                                         map::WorldMap::satelliteMarkerLast, look.elevation);
        }
        // 10. Next-satellite file.
        if (searchJustEnded)
            writeNextSatelliteFile(machine.files, d, state.currentSat, state.testStep);
        enableMarks();
        // 11. Pass header and trend arrow.
        carryOut(passHeaderDue(alt));
        writeTrendArrow();
        // 12, 13. Key polls 2 and 3.
        waitBeforeKeyPoll2 = !waitBeforeKeyPoll2;
        if (waitBeforeKeyPoll2 && keepsPassRhythm()) paceTrackingPass();
        if (keyPoll2()) return PassEnd::ChooseSatellites;
        keyPoll3();
        // 14, 15. Tuning and rig script.
        if (const auto lines = tuning.tuningCadence(currentIsSat1()))
            writeDopplerLines(d, *lines, catalogue);
        tuning.rigScriptTriggers();
        events.observe(state.currentSat, look.elevationExact, [this] { return passEventFacts(); });
        // 16. Alternation decisions.
        if (carryOut(decideInTrackingPass(alt))) return PassEnd::Switch;
        // 17. Map.
        if (!rotator.antennaControl) {
            worldMap.dirLineAzimuth = look.azimuth;
            worldMap.updateDirectionLine();
        }
        rotatorPlans.follow(time.currentTime, state.testStep);
        rotator.antennaDecision();
        const auto point = map::SubSatellitePoint::from(satellite.orbit);
        if (state.stateLetter == 'u' || !worldMap.footprintDrawn) {
            worldMap.eraseFootprintAndMark();
            worldMap.drawSatelliteMark(point, currentIsSat1());
            worldMap.drawFootprint(point);
            // The map's drawing crosses the notice row: the notice is written again.
            if (catalogue.english() && noticeShown.empty() && !staleNotice.empty())
                writeStaleNotice();
            state.stateLetter = 'x';
        }
        // 18. Status panel.
        writeStatusPanel();
        showDeviceNotices();
        // 19. Mark refresh.
        if (time.currentTime - state.lastFootprintTime > 0.0003 || state.testStep > 0) {
            if (state.lastFootprintTime != 0) worldMap.eraseFootprintAndMark();
            state.lastFootprintTime = time.currentTime;
            worldMap.drawSatelliteMark(point, currentIsSat1());
            worldMap.drawFootprint(point);
            // The map's drawing crosses the notice row: the notice is written again.
            if (catalogue.english() && noticeShown.empty() && !staleNotice.empty())
                writeStaleNotice();
        }
        if (remoteView) publishToView(*this, *remoteView);
    }
    // 20. Fixed map items.
    worldMap.drawFixedMapItems(rotator.antennaControl);
    // 21. Clock; after a wait before key poll 2 the time is already up.
    paceTrackingPass();
    lastPassClockMs = machine.clock.elapsedMs();
    time.readClockTime(readClock(machine), satellite.elements, look.elevation, false);
    rotator.supervisionCheck();
    time.finishAdvance();
    writeClockLine(d, time);
    // 22. The next pass.
    return PassEnd::Next;
}

std::string Tracker::noticeText(const pc::DeviceNotice& notice) const {
    const std::string subject = base::utf8ToCp437(notice.subject);
    switch (notice.wording) {
        case pc::NoticeWording::NoAnswer:
            return catalogue.fill(T::deviceNoAnswer, {subject});
        case pc::NoticeWording::NoSplit:
            return catalogue.fill(T::deviceNoSplit, {subject});
        case pc::NoticeWording::Verbatim:
            break;
    }
    return base::utf8ToCp437(notice.text);
}

void Tracker::writeStaleNotice() {
    std::string notice = staleNotice;
    notice.resize(noticeWidth, ' ');
    writeAt(machine.display, noticeColumn, noticeRow, notice);
}

void Tracker::showDeviceNotices() {
    for (auto* board : deviceNotices) {
        for (const auto& kind : board->takeGone())
            if (kind == noticeShown) {
                writeBlanks(machine.display, noticeColumn, noticeRow,
                            static_cast<int>(noticeWidth));
                noticeShown.clear();
                noticeShownText.clear();
            }
        for (const auto& notice : board->take()) {
            std::string text = noticeText(notice).substr(0, noticeWidth);
            noticeShownText = text;
            text.resize(noticeWidth, ' ');
            writeAt(machine.display, noticeColumn, noticeRow, text);
            noticeShown = notice.kind;
        }
    }
}

bool Tracker::keepsPassRhythm() const {
    // An antenna turning is watched pass by pass, so that its "ready" comes at once;
    // one standing at its target changes only with the satellite's second.
    const auto turning = [](const rotator::Axis& x) {
        return x.moveRequest || x.supervisionState == rotator::moving ||
               x.supervisionState == rotator::overdue;
    };
    const bool antennaTurning =
        rotator.antennaControl && (turning(rotator.azimuth) || turning(rotator.elevation));
    return state.testStep > 0 || antennaTurning || tuning.pulseTuningOn || tuning.rigScriptMode ||
           tuning.cat.active() || !deviceNotices.empty() || machine.speaker.currentHz() != 0;
}

void Tracker::paceTrackingPass() {
    if (machine.clock.isVirtual()) return;
    if (!keepsPassRhythm()) {
        // To just past the clock's next whole second (it reads to hundredths).
        machine.waitForKey(1000 - machine.clock.now().hundredths * 10 + 1);
        return;
    }
    const auto due = lastPassClockMs + (state.testStep > 0 ? testModePassPeriodMs : passPeriodMs);
    const auto now = machine.clock.elapsedMs();
    if (now < due && now >= lastPassClockMs) machine.delay(static_cast<int>(due - now));
}

// --- the alternation's decisions carried out ---

AlternationState Tracker::alternationState() {
    return AlternationState{state.alternation,      passSearch,
                            params.param2,          satellite.look.elevation,
                            state.twoSatMode,       state.currentSat,
                            state.sat1Name,         state.sat2Name,
                            timeKeeper.currentTime, satellite.elements.meanMotion};
}

bool Tracker::carryOut(const AlternationEffects& e) {
    if (e.startSearch) startSearch();
    if (e.panelRedraw) state.panelRedraw = true;
    if (e.keepTrack) worldMap.keepTrackSoFar();
    if (e.restoreSearchTime) passSearch.restoreTime(timeKeeper);
    if (e.finishAtLos) passSearch.finishAtLos(timeKeeper, state.currentSat, state.sat1Name);
    if (e.writeHeader) writePassHeader();
    if (e.forceRotators) {
        rotator.azimuth.force = true;
        rotator.elevation.force = true;
    }
    if (!e.switches()) return false;
    if (e.keepRunningTime) state.stateLetter = 's';
    pendingSwitch = e.switchTo == SwitchTo::Sat1 ? state.sat1Name : state.sat2Name;
    return true;
}

void Tracker::startSearch() {
    auto& d = machine.display;
    clearMessageLine(1);
    passSearch.startPassSearch(timeKeeper);
    // The satellite off the map; the search draws its predicted track instead.
    worldMap.restoreMarkBackground();
    if (worldMap.footprintDrawn) worldMap.eraseFootprintAndMark();
    worldMap.eraseElevationMarkers();
    if (worldMap.trackLast > 0) worldMap.erasePoints(map::WorldMap::trackFirst, worldMap.trackLast);
    if (!state.twoSatMode)
        for (int strip = 1; strip <= 3; ++strip) worldMap.restoreMapStrip(strip);
    worldMap.restartPointList();
    writeAt(d, 38, 1, catalogue[T::searchWait]);
    clearMessageLine(2);
    clearMessageLine(3);
}

void Tracker::writePassHeader() {
    clearMessageLine(1);
    modes.showPassHeader(state.modeRangeLabel.view(), state.modeLabel.view(),
                         state.modeTimesLabel.view());
}

// --- keys ---

KeyCommand Tracker::readPollKey(int poll) {
    if (!machine.keyPressed()) return KeyCommand::None;
    // An extended key another poll acts on is left where it is (peek, then take):
    // reading it here would lose the press.
    auto& keys = machine.keyboard;
    if (keys.peek() == 0 && keys.size() >= 2 && !pollTakes(poll, keys.peek(1)))
        return KeyCommand::None;
    state.stateLetter = machine.readKey();
    if (state.stateLetter != 0) return KeyCommand::None;
    state.scanCode = machine.readKey();
    return keyCommand(poll, state.scanCode);
}

void Tracker::keyPoll1() {
    switch (readPollKey(1)) {
        case KeyCommand::ClearCalibration:
            tuning.cat.clearCalibration();
            break;
        case KeyCommand::PointingCorrection:
            if (rotator.antennaControl) rotator.editPointingCorrection();
            break;
        case KeyCommand::BeepsSlower:
            tuning.beepsSlower();
            break;
        case KeyCommand::BeepsFaster:
            tuning.beepsFaster();
            break;
        case KeyCommand::TableViewer:
            viewTables();
            break;
        case KeyCommand::End:
            endProgram();
        case KeyCommand::ReleaseSupervision:
            rotator.releaseSupervision();
            break;
        default:
            break;
    }
}

bool Tracker::keyPoll2() {
    switch (readPollKey(2)) {
        case KeyCommand::ClearCalibration:
            tuning.cat.clearCalibration();
            return false;
        case KeyCommand::StartPair:
            if (params.param3.empty()) return false;
            state.twoSatMode = true;
            state.pairSat1 = state.startPairSat1;
            state.pairSat2 = state.startPairSat2;
            passSearch.slots[0].aosTime = 1.0;
            passSearch.slots[1].aosTime = 1.0;
            passSearch.slots[0].aosHhmm = 0;
            passSearch.slots[1].aosHhmm = 0;
            params.param2 = params.param2Saved;
            return true;
        case KeyCommand::SingleChoice:
            leaveForChoice();
            announceSingleMode();
            return true;
        case KeyCommand::PairBrowser:
            leaveForChoice();
            browseStoredPairs(machine, messages, passSearch, state.pairSat1, state.pairSat2,
                              catalogue);
            if (!state.pairSat1.empty() && !state.pairSat2.empty()) {
                state.twoSatMode = true;
                passSearch.slots[0].aosTime = 1.0;
                passSearch.slots[1].aosTime = 1.0;
            } else {
                announceSingleMode();
            }
            return true;
        case KeyCommand::End:
            endProgram();
        default:
            return false;
    }
}

void Tracker::keyPoll3() {
    switch (readPollKey(3)) {
        case KeyCommand::ClearCalibration:
            tuning.cat.clearCalibration();
            break;
        case KeyCommand::PointingCorrection:
            if (rotator.antennaControl) rotator.editPointingCorrection();
            break;
        case KeyCommand::End:
            endProgram();
        default:
            break;
    }
}

void Tracker::leaveForChoice() {
    state.stateLetter = 's';
    state.pairSat1.clear();
    state.pairSat2.clear();
    passSearch.slots[0].aosHhmm = 0;
    passSearch.slots[1].aosHhmm = 0;
    params.param2 = params.param2Saved;
    state.chooseIndex = 1;
    rotator.azimuth.force = true;
    rotator.elevation.force = true;
}

void Tracker::announceSingleMode() {
    clearMessageLine(2);
    clearMessageLine(3);
    clearMessageLine(1);
    machine.display.write(catalogue[T::singleMode]);
    machine.delay(2000);
    state.twoSatMode = false;
}

void Tracker::viewTables() {
    auto& d = machine.display;
    state.lastFootprintTime = 0;
    if (worldMap.dirLineLast > 0)
        worldMap.erasePoints(map::WorldMap::dirLineFirst, worldMap.dirLineLast);
    d.closeGraphics();
    d.setTextMode();
    tables.runTableViewer();
    worldMap.drawMapScreen(state.testStep > 0);
    worldMap.redrawTrack();
    if (worldMap.adapter == pc::Adapter::Cga) worldMap.drawStationMarker();
    state.panelRedraw = true;
}

void Tracker::endProgram() {
    auto& d = machine.display;
    d.closeGraphics();
    d.setTextMode();
    d.clrScr();
    d.gotoXY(1, 24);
    machine.exit(0);
}

}  // namespace shell
