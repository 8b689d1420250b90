#include "tuning/CatTuning.hpp"

#include <cmath>

#include "datafiles/DialOffsets.hpp"

namespace tuning {

namespace {
std::int64_t downlinkHz(double mhz) {
    return std::llround(mhz * 1e6);
}
}  // namespace

void CatTuning::setUp(const std::filesystem::path& stationDir, const datafiles::PString<13>& name,
                      double downlinkMHz, double offsetMHz, double uplinkMHz, int txPerRxTurn) {
    dir = stationDir;
    satName = name;
    downlink = downlinkMHz;
    offset = offsetMHz;
    uplink = uplinkMHz;
    follow = txPerRxTurn;
    last = devices::CatTarget{};
    wasUp = false;
    shownTime = -1;
    turn = 0;
    calibration = 0;
    std::string error;
    if (active() && downlink > 0)
        if (const auto offsets = datafiles::readDialOffsets(dir, error))
            if (const auto* e = offsets->find(satName.view(), downlinkHz(downlink)))
                calibration = e->offsetHz;
    ++pass;
}

std::optional<orbit::DopplerLines> CatTuning::step(pc::Display& display, orbit::Doppler& doppler,
                                                   const orbit::Satellite& satellite,
                                                   const orbit::TimeKeeper& time,
                                                   std::int64_t nowMs) {
    if (!rig) return std::nullopt;
    const bool up = satellite.look.elevation >= 0;
    if (wasUp && !up) {
        // The pass's turn is the offset of the next ones.
        calibration += turn;
        turn = 0;
        ++pass;
    }
    wasUp = up;
    if (!tuningOn()) return std::nullopt;
    const orbit::RangeRate rate = orbit::rangeRateAt(satellite, time, time.exactTime(nowMs));
    last = catTarget(downlink, offset, uplink, rate, pass);
    last.txPerRxTurn = follow;
    if (last.rxHz > 0) last.rxHz += calibration;
    // The stored offset is a turn of the receive dial: across a linear
    // transponder the transmit side made it too.
    if (last.rxHz > 0 && last.txHz > 0) last.txHz += follow * calibration;
    if (txRig) {
        // Each rig its own side; the receive dial's turn reaches the other rig
        // through the tuning.
        devices::CatTarget rx = last;
        rx.txHz = 0;
        rx.txHzPerS = 0;
        rig->tune(rx);
        devices::CatTarget tx{};
        if (last.txHz > 0) tx.rxHz = last.txHz + follow * turn;
        tx.rxHzPerS = last.txHzPerS;
        tx.pass = pass;
        txRig->tune(tx);
    } else {
        rig->tune(last);
    }
    if (const std::int64_t t = rig->dialOffsetHz(pass); t != turn) {
        turn = t;
        store();
    }
    showCalibration(display);
    // The panel: the figures the rig gets, dial turn included, once a clock second.
    if (time.currentTime == shownTime) return std::nullopt;
    shownTime = time.currentTime;
    doppler.approachSpeed = rate.approachSpeed;
    doppler.dopplerHzPerMHz = rate.approachSpeed / 1080;
    doppler.rxTargetFrequency = last.rxHz > 0 ? static_cast<double>(last.rxHz + turn) / 1e6 : 0;
    return doppler.dopplerLines(downlink);
}

void CatTuning::clearCalibration() {
    if (!tuningOn()) return;
    calibration = 0;
    turn = 0;
    ++pass;
    store();
}

// Read again before each write, so that what orbikon-data offsets changed
// meanwhile stays; a file that cannot be read is left as it is.
void CatTuning::store() {
    if (!(downlink > 0)) return;
    std::string error;
    auto offsets = datafiles::readDialOffsets(dir, error);
    if (!offsets) return;
    offsets->set(satName.view(), downlinkHz(downlink), calibrationHz());
    datafiles::writeDialOffsets(dir, *offsets, error);
}

void CatTuning::showCalibration(pc::Display& display) {
    const std::int64_t hz = calibrationHz();
    if (calibrationShown && hz == shownCalibration) return;
    if (!calibrationShown && hz == 0) return;
    display.gotoXY(calibrationColumn, calibrationRow);
    std::string text;
    if (hz != 0)
        text = catalogue.fill(texts::TextId::catCalibration,
                              {std::string(hz > 0 ? "+" : "") + std::to_string(hz)});
    text.resize(22, ' ');
    display.write(text);
    calibrationShown = hz != 0;
    shownCalibration = hz;
}

}  // namespace tuning
