// The satellite choice: a pair taken without questions, or one or two satellites
// picked by number from the element file's list, in text mode the first time and
// on the map screen's message rows later.

#include <limits>
#include <string>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "shell/Tracker.hpp"

namespace shell {

using namespace base::literals;
using T = texts::TextId;

namespace {

// A whole number typed on a line; empty for anything else, and for a number no
// 16-bit integer holds.
std::optional<int> readChoiceNumber(pc::Machine& machine) {
    long value = 0;
    if (!base::parseInt(machine.readLine(), value)) return std::nullopt;
    // 40000 parses but is refused here, so the caller asks again; zero and negative numbers pass,
    // as they mean showing the list again.
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

// Fills currentSat and sat2Name from the stored pair, or through chooseByNumber when there is
// none, then prepares the map, elements, frequencies and satellite. One stored name is enough to
// skip the questions.
void Tracker::chooseSatellites() {
    resetSatelliteState();
    state.alternation.priorityAosTime = 0;  // a new choice holds nothing
    state.currentSat.clear();
    state.sat2Name.clear();

    if (!state.pairSat1.empty() || !state.pairSat2.empty()) dropUnusablePair();
    // Tested again because dropUnusablePair may just have cleared both names.
    if (!state.pairSat1.empty() || !state.pairSat2.empty()) {
        state.sat1Name = state.pairSat1;
        state.currentSat = state.sat1Name;
        state.sat2Name = state.pairSat2;
        state.twoSatMode = !state.sat2Name.empty();
    } else {
        chooseByNumber();
    }

    if (!worldMap.mapScreenOn) {
        worldMap.drawMapScreen(state.testStep > 0);
        messages.setRows(1, 2, 3);
    }
    loadCurrentElements();
    // chooseByNumber fills only currentSat for the first satellite, so sat1Name is set here,
    // before the frequency look-up that needs it.
    state.sat1Name = state.currentSat;
    tuning.lookUpStartFrequencies(state.sat1Name, state.sat2Name);
    satelliteSetup();
}

// A pair with an element set that gives no orbit is not taken: the operator
// chooses by number instead.
void Tracker::dropUnusablePair() {
    for (const SatName* name : {&state.pairSat1, &state.pairSat2}) {
        if (name->empty() || orbitUsable(*name)) continue;
        clearMessageLine(3);
        machine.display.write(name->view());
        // name points into state, so the refusal has to be written before the pair is cleared.
        // Both names go, even when the other one is usable.
        refuseElements(*name, true);
        state.pairSat1.clear();
        state.pairSat2.clear();
        state.twoSatMode = false;
        return;
    }
}

// Loops until the needed numbers are accepted. A single choice sets chooseIndex to 2 after its
// first number and returns at once, while in two-satellite mode the index goes to 2 at the top of
// the next round, which asks for the second satellite.
void Tracker::chooseByNumber() {
    auto& d = machine.display;
    if (!worldMap.mapScreenOn) {
        d.gotoXY(1, 3);
        d.write(catalogue[T::choiceListHead]);
        d.write("               ");
    }
    bool listDue = true;  // false when only the list is shown again (step 5)
    for (;;) {
        // Skipped after a zero or negative number, which would otherwise move on to the second
        // satellite before the first is chosen.
        if (listDue && state.twoSatMode) state.chooseIndex = 2;
        listDue = true;
        showSatelliteList();
        clearMessageLine(3);
        if (!worldMap.mapScreenOn && state.chooseIndex == 1) askAlternation();
        state.chosenNumber = askSatelliteNumber();
        clearMessageLine(3);
        if (state.chosenNumber <= 0) {
            listDue = false;  // the next page, or the whole list again
            continue;
        }
        if (state.chosenNumber > elementFile.satCount) {
            refuseMissingNumber();
            continue;
        }
        const auto& name = elementFile.satNameTable[static_cast<std::size_t>(state.chosenNumber)];
        if (!orbitUsable(name)) {
            clearMessageLine(3);
            if (!worldMap.mapScreenOn) d.textColor(12);
            d.write(catalogue.fill(T::choiceNumber, {base::formatInt(state.chosenNumber, 2)}));
            refuseElements(name, false);
            // Back to the first satellite; in text mode the alternation question comes again too.
            state.chooseIndex = 1;
            state.twoSatMode = false;
            continue;
        }
        if (state.chooseIndex == 1 || state.stateLetter == 's') state.currentSat = name;
        if (state.chooseIndex == 2) state.sat2Name = name;
        if (!state.twoSatMode) state.chooseIndex = 2;
        if (state.chooseIndex == 2) return;
    }
}

// The first choice in text mode asks whether two satellites alternate.
void Tracker::askAlternation() {
    auto& d = machine.display;
    do {
        clearMessageLine(3);
        const int r = d.whereY();
        d.gotoXY(1, r + 2);
        d.textColor(12);
        d.writeLn(catalogue.fill(T::choiceStartTuning,
                                 {base::formatReal(tuning.rxTunedFrequency, 9, 4)}));
        d.gotoXY(1, r);
        d.textColor(14);
        d.write(catalogue[T::choiceAlternation]);
    } while (askKey() != 'K' && state.answerKey != 'E');
    // askKey has stored the key, and the loop ends only on K or E.
    state.twoSatMode = state.answerKey == 'K';
}

// Asked again until a whole number is typed.
int Tracker::askSatelliteNumber() {
    auto& d = machine.display;
    std::optional<int> typed;
    do {
        clearMessageLine(3);
        if (worldMap.mapScreenOn) {
            d.write(catalogue[T::choiceOnMap]);
        } else if (state.twoSatMode) {
            d.write(catalogue.fill(T::choiceNth, {base::formatInt(state.chooseIndex)}));
        } else {
            d.write(catalogue[T::choiceOne]);
        }
        typed = readChoiceNumber(machine);
    } while (!typed);
    return *typed;
}

// A number past the element file's list: the bell, two seconds, and the choice
// starts again from the first satellite.
void Tracker::refuseMissingNumber() {
    auto& d = machine.display;
    clearMessageLine(3);
    if (!worldMap.mapScreenOn) d.textColor(12);
    d.write(catalogue.fill(T::choiceNumber, {base::formatInt(state.chosenNumber, 2)}));
    d.write(catalogue[T::choiceMissing]);
    state.chooseIndex = 1;
    state.twoSatMode = false;
    d.textColor(14);
    machine.bell();
    machine.delay(2000);
    clearMessageLine(3);
}

// Tries the record on a throwaway satellite, leaving the tracked one alone. Once whole sets are
// loaded, the name must also have one that SGP4 accepts.
bool Tracker::orbitUsable(const SatName& name) {
    orbit::Satellite check;
    return check.prepareElements(elementFile.loadElementRecord(machine, name)) ==
               orbit::Preparation::Ready &&
           (!wholeSets || wholeSetOf(name));
}

std::optional<datafiles::FullElementSet> Tracker::wholeSetOf(const SatName& name) {
    if (!wholeSets) return std::nullopt;
    // The set of the record loadElementRecord found, under that record's name.
    const auto record = elementFile.loadElementRecord(machine, name);
    // The record's name is CP437 and the whole sets are searched by a UTF-8 name, hence the
    // conversion.
    auto set = datafiles::findFullSet(*wholeSets, base::cp437ToUtf8(record.name.view()));
    orbit::Satellite check;
    if (!set || check.prepareElements(record) != orbit::Preparation::Ready || !check.useSgp4(*set))
        return std::nullopt;
    return set;
}

// Tells two refusals apart: a record that prepares but has no usable whole set gets its own
// message, and anything else counts as damaged. nameWritten keeps a name the caller has already
// shown from appearing twice.
void Tracker::refuseElements(const SatName& name, bool nameWritten) {
    auto& d = machine.display;
    if (wholeSets && !wholeSetOf(name)) {
        orbit::Satellite check;
        if (check.prepareElements(elementFile.loadElementRecord(machine, name)) ==
            orbit::Preparation::Ready) {
            if (!nameWritten) {
                d.write(" ");
                d.write(name.view());
            }
            d.write(catalogue[T::choiceNoWholeSet]);
            d.textColor(14);
            machine.bell();
            machine.delay(2000);
            clearMessageLine(3);
            return;
        }
    }
    d.write(catalogue[T::choiceDamaged]);
    d.textColor(14);
    machine.bell();
    machine.delay(2000);
    clearMessageLine(3);
}

// Text mode lists through to satCount, four to a row; the map screen shows pages of eight over two
// message rows. listFirst and listLast are then set for the next call.
void Tracker::showSatelliteList() {
    auto& d = machine.display;
    const bool textMode = !worldMap.mapScreenOn;
    state.listColumn = 0;
    messages.messageRow3 = 3;
    clearMessageLine(2);
    clearMessageLine(1);
    if (textMode) state.listLast = elementFile.satCount;
    for (int i = state.listFirst; i <= state.listLast; ++i) {
        const auto entry = static_cast<std::size_t>(i);
        // The fifth entry starts a new row. The map screen lets the column count on, so it changes
        // row once per page.
        if (++state.listColumn == 5) {
            if (textMode) {
                d.writeLn();
                state.listColumn = 1;
                ++messages.messageRow3;
            } else {
                d.gotoXY(1, messages.messageRow2);
            }
        }
        const auto& name = elementFile.satNameTable[entry];
        d.textColor(11);
        // Right-aligns the name in 14 columns; with the separator and a two-digit number an entry
        // takes 19, so four need 76.
        for (std::size_t k = name.size(); k < 14; ++k) d.writeChar(' ');
        d.write(name.view());
        d.textColor(14);
        d.write(" * ");
        d.write(base::formatInt(elementFile.satListPosition[entry], 2));
    }
    // With 20 satellites the map pages are 1-8, 9-16 and 17-20, then 1-8 again. Text mode has
    // listed up to satCount and so goes back to the first page.
    if (elementFile.satCount > state.listLast) {
        state.listFirst += 8;
        state.listLast = std::min(state.listLast + 8, elementFile.satCount);
    } else {
        state.listFirst = 1;
        state.listLast = std::min(elementFile.satCount, 8);
    }
    if (textMode) {
        // Ten satellites fill three rows: 3 + 2 + 4 puts messageRow3 at 9.
        messages.messageRow3 += 4;
        d.writeLn();
    }
    d.textColor(14);
}

}  // namespace shell
