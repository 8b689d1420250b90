// The status panel over the map screen: the fixed lines, the distance line, look
// angles, date, phase and orbit, the other satellite's next pass, the pass boxes,
// the sub-satellite point, the trend arrow, the Doppler lines and the clock.
// Written in every tracking pass, piece by piece, so that nothing is allocated.

#include "shell/StatusPanel.hpp"

#include <cmath>
#include <string_view>

#include "base/Numbers.hpp"
#include "orbit/Calendar.hpp"
#include "shell/AttitudeDialogue.hpp"
#include "shell/Tracker.hpp"

namespace shell {

using T = texts::TextId;

namespace {

// Texts put together in place, of at most N characters.
template <std::size_t N>
class Text {
  public:
    // Characters beyond N are dropped silently, so N must cover the longest text put together.
    Text& operator<<(std::string_view s) {
        for (char c : s)
            if (length < N) chars[length++] = c;
        return *this;
    }
    // The view points into this object's own array, so it must be used or copied while the object
    // lives.
    std::string_view view() const { return {chars.data(), length}; }

  private:
    std::array<char, N> chars{};
    std::size_t length = 0;
};

void writeAt(pc::Display& d, int col, int row, std::string_view text) {
    d.gotoXY(col, row);
    d.write(text);
}

}  // namespace

void writeDopplerLines(pc::Display& d, const orbit::DopplerLines& lines,
                       const texts::Catalogue& text) {
    // The sign of approachTens picks the word and its size the speed: -12 gives the rangeReceding
    // text and 120 km/h, and 0 counts as closing.
    if (lines.kind == orbit::DopplerLines::Kind::rangeRate) {
        writeAt(d, 54, 20, "                    ");  // 20 blanks
        writeAt(d, 54, 21, text[lines.approachTens >= 0 ? T::rangeClosing : T::rangeReceding]);
        d.write(base::formatReal(std::fabs(lines.approachTens * 10), 6, 0));
        d.write(" km/h ");
        return;
    }
    // With a down-link, row 21 holds the receive frequency and the Doppler text goes on row 20;
    // without one the Doppler text takes row 21 and row 20 stays as it is. Both branches leave the
    // cursor where "Doppler " starts.
    if (lines.downlink) {
        writeAt(d, 54, 21, "Frx = ");
        d.write(base::formatReal(lines.rxTargetFrequency, 8, 4));
        d.write(" MHz   ");
        d.gotoXY(54, 20);
    } else {
        d.gotoXY(54, 21);
    }
    d.write("Doppler ");
    // The plus and three columns take the same width as the four columns of a negative number, so
    // the unit keeps its place.
    if (lines.dopplerHzPerMHz >= 0) {
        d.write("+");
        d.write(base::formatReal(lines.dopplerHzPerMHz, 3, 0));
    } else {
        d.write(base::formatReal(lines.dopplerHzPerMHz, 4, 0));
    }
    d.write(" Hz/MHz  ");
}

void writeClockLine(pc::Display& d, const orbit::TimeKeeper& time) {
    writeAt(d, 36, 23, time.clockString.view());
}

void Tracker::writeTrendArrow() {
    const double e = satellite.look.elevationExact;
    machine.display.gotoXY(4, 3);
    machine.display.writeChar(e >= state.trendReference ? 24 : 25);
    if (std::fabs(e - state.trendReference) > 0.5) state.trendReference = e;
}

// Fills pairLine1 and pairLine2 for the satellite not being tracked; writeStatusPanel puts them on
// the screen.
void Tracker::writePairLines() {
    if (!state.twoSatMode) return;
    const bool otherIsSat1 = state.currentSat == state.sat2Name;
    const SatName& name = otherIsSat1 ? state.sat1Name : state.sat2Name;
    const orbit::PassSlot& slot = passSearch.slots[otherIsSat1 ? 0 : 1];
    Text<45> line1;
    line1 << (otherIsSat1 ? "1. " : "2. ") << name.view();
    for (std::size_t k = name.size(); k < 14; ++k) line1 << " ";
    state.pairLine1.assign(line1.view());
    if (timeKeeper.currentTime < slot.aosTime) {
        if (slot.aosHhmm > 0) {
            Text<45> line2;
            line2 << "AOS " << orbit::formatHHMM(slot.aosHhmm).view() << " El--> "
                  << base::formatReal(slot.maxElevation, 2, 0);
            state.pairLine2.assign(line2.view());
        } else {
            state.pairLine2.assign(" ");
        }
    }
}

void Tracker::writeStatusPanel() {
    auto& d = machine.display;
    const auto& look = satellite.look;
    const auto& orbit = satellite.orbit;
    const bool onSat1 = currentIsSat1();

    // The labels are written only when panelRedraw asks for them, and the pair lines are rebuilt
    // here before rows 20 and 21 show them below.
    if (state.panelRedraw) {
        writePairLines();
        writeAt(d, 5, 23, onSat1 ? " 1. " : " 2. ");
        d.write(state.currentSat.view());
        d.write(" ");
        writeAt(d, 1, 3, state.panelHeaderText.view());
        if (satellite.attitude.attitudeKnown) writeAt(d, 53, 2, state.antennaAngleLabel.view());
        state.panelRedraw = false;
    }

    writeAt(d, 6, 20, state.pairLine1.view());
    writeAt(d, 6, 21, state.pairLine2.view());

    d.gotoXY(18, 3);
    if (look.elevation >= 0 && passSearch.losFound) {
        // Times are in days, so 1440 turns the difference into minutes: an LOS 0.0125 days ahead
        // shows 18. A LOS already passed shows 0.
        double r = (onSat1 ? passSearch.slots[0].losTime : passSearch.slots[1].losTime) -
                   timeKeeper.currentTime;
        if (r < 0) r = 0;
        Text<13> qso;
        qso << "QSO " << base::formatReal(r * 1440, 4, 0) << " min";
        state.qsoText.assign(qso.view());
    } else {
        state.qsoText.assign(" ");
    }
    d.write(state.qsoText.view());

    d.gotoXY(1, 2);
    // The slant range alone chooses the form for both figures; from 100000 up both are divided by
    // 1000, so 384400 becomes 384.4.
    if (look.slantRange < 100000) {
        d.write(catalogue.fill(T::rangeNear, {base::formatReal(orbit.height, 5, 0),
                                              base::formatReal(look.slantRange + 0.5, 5, 0)}));
    } else {
        d.write(catalogue.fill(T::rangeFar, {base::formatReal(orbit.height / 1000, 3, 1),
                                             base::formatReal(look.slantRange / 1000, 3, 1)}));
    }

    writeAt(d, 6, 3, base::formatReal(look.elevation, 3, 0));
    writeAt(d, 13, 3, base::formatReal(look.azimuth, 3, 0));
    writeAt(d, 32, 3, timeKeeper.dateString().view());
    d.write(timeKeeper.yearString().view());
    writeAt(d, 48, 3, base::formatReal(orbit.orbitPhase, 3, 0));
    writeAt(d, 67, 3, base::formatReal(orbit.orbitNumber, 6, 0));

    // The last argument is the test keyPoll2 makes before it accepts StartPair.
    if (state.testStep == 0)
        worldMap.drawKeyBar(false, rotator.antennaControl, rotator.supervisionEnabled(),
                            !params.param3.empty());
    if (satellite.attitude.attitudeKnown) showSquintAngle(d, satellite.attitude);

    // Row 1 is shared: the sub-satellite point with the satellite up, the pass search's three
    // texts with it below the horizon.
    if (look.elevation >= 0) {
        if (modes.hasSchedule() && passSearch.marksEnabled) modes.showCurrentMode(orbit.orbitPhase);
        writeAt(d, 63, 1,
                catalogue.fill(T::subPoint,
                               {base::formatReal(orbit.subLat * orbit::degreesPerRadian, 3, 0),
                                base::formatReal(orbit.subLon * orbit::degreesPerRadian, 4, 0)}));
    } else {
        writeAt(d, 1, 1, passSearch.aosText.view());
        writeAt(d, 27, 1, passSearch.maxText.view());
        writeAt(d, 59, 1, passSearch.losText.view());
    }
    writePassBoxes();
}

// While the tracked satellite is up, its box gives way to the map strip. In two-satellite mode the
// other satellite's box is written whatever the elevation of the tracked one.
void Tracker::writePassBoxes() {
    auto& d = machine.display;
    const bool up = satellite.look.elevation >= 0;
    // Box n of satellite n: rows 14-15 or 17-18; blanks pad the cut-off line.
    auto box = [&](int n, std::string_view cutOff) {
        const orbit::PassSlot& slot = passSearch.slots[static_cast<std::size_t>(n - 1)];
        const int row = n == 1 ? 14 : 17;
        writeAt(d, 6, row, n == 1 ? "1. " : "2. ");
        d.write(timeKeeper.formatTimeUntil(slot.aosTime).view());
        d.gotoXY(9, row + 1);
        // An aosHhmm of 0, which the key handlers set on leaving for a new choice, selects the
        // cut-off text.
        if (slot.aosHhmm > 0) {
            d.write("QSO ");
            d.write(slot.passMinutes.view());
            d.write(" min ");
        } else {
            d.write(cutOff);
        }
    };
    if (currentIsSat1()) {
        if (!up)
            box(1, "El < 0     ");
        else
            worldMap.restoreMapStrip(1);
        if (state.twoSatMode) box(2, "El < 0     ");
    } else if (state.twoSatMode && state.currentSat == state.sat2Name) {
        if (!up)
            box(2, "El < 0     ");
        else
            worldMap.restoreMapStrip(2);
        box(1, "El < 0      ");
    }
}

}  // namespace shell
