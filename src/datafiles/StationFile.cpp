/*
 * Turns one record of the station file into the position quantities that later computations read,
 * and prints the start-up information around it. readStation leads: it fetches the automatic flag,
 * lets the operator pick from a list when that flag is 0, reads the chosen record again and passes
 * it to setLocation. One open file serves both the list and the final read. The member quantities
 * are all set before the closing question, so an early return leaves them complete.
 */
#include "datafiles/StationFile.hpp"

#include <cmath>
#include <string>

#include "base/Constants.hpp"
#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/Messages.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/StationRecord.hpp"

namespace datafiles {

using T = texts::TextId;
using base::formatInt;
using base::formatReal;

namespace {
constexpr std::string_view stationFileName = StationRecord::fileName;
constexpr std::string_view modeFileName = ModeScheduleRecord::fileName;
using base::degreesPerRadian;

StationRecord readStationRecord(pc::RecordFile& file, std::size_t n) {
    std::array<std::uint8_t, StationRecord::size> bytes{};
    if (int code = file.read(n, bytes); code != pc::io::ok) pc::ioStop(stationFileName, code);
    return StationRecord::decode(bytes);
}

// Waits for a key before clearing, so that the help can be read; the station screen then starts on
// an empty display.
void showModeFileHelp(pc::Machine& machine, const texts::Catalogue& text) {
    fileHelpScreen(machine.display, text, T::modeFileMissingTitle, T::modeFileMissingHelp);
    machine.readKey();
    machine.display.clrScr();
}

// "Valinta ? " takes a whole number; a text that is not one is an input error.
// The typed answer; 0, which no station has, for a text that is not a number,
// so that a slip of the finger asks again instead of ending the program.
long readChoice(pc::Machine& machine) {
    std::string text = machine.readLine();
    // Only spaces around the number are dropped. A line without any other character leaves a at
    // npos, and that test must come first below, because substr would throw on it.
    std::size_t a = text.find_first_not_of(' ');
    std::size_t b = text.find_last_not_of(' ');
    long value = 0;
    // The limits are those of a 16-bit integer, so 40000 is refused in the same way as a word.
    if (a == std::string::npos || !base::parseInt(text.substr(a, b - a + 1), value) ||
        value < -32768 || value > 32767)
        return 0;
    return value;
}
}  // namespace

void Station::setLocation(std::string_view name, double latitudeDeg, double longitudeDeg,
                          double heightM) {
    stationName.assign(name);
    stationHeightM = heightM;
    // Dividing by degrees per radian gives radians: 60 degrees becomes about 1.0472. The sines and
    // cosines below read these members, so the angles must be set first.
    stationLatitude = latitudeDeg / degreesPerRadian;
    stationLongitudeDeg = longitudeDeg;
    stationLongitude = longitudeDeg / degreesPerRadian;
    stationHeightKm = heightM / 1000;
    sinStationLon = std::sin(stationLongitude);
    cosStationLon = std::cos(stationLongitude);
    sinStationLat = std::sin(stationLatitude);
    cosStationLat = std::cos(stationLatitude);
}

std::uint8_t Station::readAutoStationFlag(pc::Machine& machine, const texts::Catalogue& text) {
    pc::RecordFile file;
    // A missing file is not fatal here: after the help screen the flag is 0, and readStation goes
    // on with the manual list.
    if (file.open(machine.files, modeFileName, ModeScheduleRecord::size) != pc::io::ok) {
        showModeFileHelp(machine, text);
        return 0;
    }
    std::array<std::uint8_t, ModeScheduleRecord::size> bytes{};
    if (int code = file.read(0, bytes); code != pc::io::ok) pc::ioStop(modeFileName, code);
    file.close();
    // Taken straight from the raw record without decoding it. readStation compares it with 0 only,
    // so every other value means automatic.
    return bytes[2];
}

void Station::readStation(pc::Machine& machine, std::string_view param1, const FileDate& radatDate,
                          const texts::Catalogue& text) {
    auto& d = machine.display;
    autoStationFlag = readAutoStationFlag(machine, text);

    pc::RecordFile file;
    if (file.open(machine.files, stationFileName, StationRecord::size) != pc::io::ok)
        fatalFileError(machine, stationFileName, "ZOZ.COM", text);

    // With the flag set this value stands, and record 0 is taken without a question.
    long choice = 1;
    if (autoStationFlag == 0) {
        d.gotoXY(1, 8);
        d.write(text[T::stationListHead]);
        d.writeLn();
        d.writeLn(text[T::stationListHead2]);
        d.gotoXY(1, 11);
        long listed = 0;
        for (std::size_t n = 0; n < listedRecords; ++n) {
            StationRecord r = readStationRecord(file, n);
            if (r.name.size() < 2) continue;
            // The number shown is the record index plus one; the read after the choice takes the
            // one off again, so answer 3 reads record 2.
            d.write(formatInt(static_cast<long>(n) + 1) + " ");
            d.textColor(11);
            d.write(r.name.view());
            d.write("   ");
            d.textColor(14);
            ++listed;
        }
        // No answer could be accepted: the file is as good as missing.
        if (listed == 0) fatalFileError(machine, stationFileName, "ZOZ.COM", text);
        d.gotoXY(1, 13);
        d.write(text[T::stationChoose]);
        do {
            d.gotoXY(1, 15);
            d.clrEol();  // a refused answer does not stay behind the new one
            d.write(text[T::stationChoice]);
            // An unreadable answer arrives as 0 and fails the lower limit, so the question is
            // repeated on the same row.
            choice = readChoice(machine);
        } while (choice < 1 || choice > listed);
    }

    StationRecord r = readStationRecord(file, static_cast<std::size_t>(choice - 1));
    // The screen below prints the name from this member, before setLocation is called.
    stationName.assign(r.name.view());

    d.clrScr();
    // The station details appear only without a first parameter; the quantities are set in either
    // case.
    if (param1.empty()) {
        d.gotoXY(20, 6);
        d.textColor(14);
        d.write(text[T::stationName]);
        d.textColor(11);
        d.write(stationName.view());
        d.writeLn();
        d.writeLn();
        d.textColor(14);
        const std::string indent(19, ' ');
        d.writeLn(indent + std::string(text[T::stationLatitude]) + formatReal(r.latitude, 8, 4));
        d.writeLn(indent + std::string(text[T::stationLongitude]) + formatReal(r.longitude, 8, 4));
        d.writeLn(indent + std::string(text[T::stationHeight]) + formatReal(r.height, 3, 0) + " m");
        d.gotoXY(1, 24);
    }
    file.close();
    setLocation(r.name.view(), r.latitude, r.longitude, r.height);

    d.gotoXY(20, 12);
    d.write(std::string(text[T::elementFileDate]) + formatInt(radatDate.day) + "." +
            formatInt(radatDate.month) + "." + formatInt(radatDate.year));

    d.gotoXY(20, 14);
    d.textColor(14);
    d.writeLn(text[T::modesToolLine1]);
    const std::string indent(19, ' ');
    d.write(indent + std::string(text[T::modesToolLine2]));
    d.textColor(11);
    d.writeLn(text[T::modesToolName]);
    d.textColor(14);
    d.writeLn(indent + std::string(text[T::pairsToolLine1]));
    // The program's name in light cyan: the first word in Finnish, the last in English.
    d.textColor(text.english() ? 14 : 11);
    d.write(indent + std::string(text[T::pairsToolName]));
    d.textColor(text.english() ? 11 : 14);
    d.writeLn(text[T::pairsToolLine2]);
    d.writeLn(indent + std::string(text[T::pairsToolLine3]));

    // These parameters skip only the hint and the question.
    if (param1 == "k" || param1 == "s" || param1 == "e") return;
    d.gotoXY(20, 20);
    d.textColor(15);
    d.writeLn(text[T::helpHint1]);
    d.writeLn(indent + std::string(text[T::helpHint2]));
    d.textColor(14);
    std::uint8_t answer = 0;
    do {
        d.gotoXY(20, 23);
        d.clrEol();
        d.write(text[T::continueQuestion]);
        // The test is on what the catalogue returns for the key, not on the key itself.
        answer = text.answer(machine.readKey());
    } while (answer != 'K' && answer != 'E');
    if (answer == 'E') machine.exit(0);
}

}  // namespace datafiles
