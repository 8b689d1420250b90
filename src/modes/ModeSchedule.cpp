/*
 * Finds the tracked satellite's mode record in a record file, copies it into the object's tables
 * and writes it to the text display. Loading first sets the kind to "0", so without a matching
 * record the pass header and the current mode write nothing. Whatever is shown follows from the
 * kind: phase entries are matched against the orbit phase, time periods against the time keeper's
 * clock. The phase summary also builds the range text that the pass header prints later, so it
 * must run before the header. Output goes through a small fixed buffer that cuts overlong text.
 */
#include "modes/ModeSchedule.hpp"

#include <algorithm>
#include <cstdio>

#include "base/Cp437.hpp"
#include "orbit/Calendar.hpp"
#include "pc/Files.hpp"

namespace modes {

using namespace base::literals;
using T = texts::TextId;

namespace {

// A few characters built on the stack: the current mode is written in every
// tracking pass, which must not allocate.
class Text {
  public:
    template <typename... Args>
    Text& fmt(const char* format, Args... args) {
        if (used < buffer.size()) {
            // snprintf returns the length the whole text would need, not what it stored, so the
            // sum is held to 95. With used at 90 and ten characters to add, five fit beside the
            // terminator and used becomes 95, not 100.
            int n = std::snprintf(buffer.data() + used, buffer.size() - used, format, args...);
            if (n > 0) used = std::min(buffer.size() - 1, used + static_cast<std::size_t>(n));
        }
        return *this;
    }
    // Characters that no longer fit are dropped, and one byte stays free for the terminator.
    Text& add(std::string_view s) {
        for (char c : s)
            if (used + 1 < buffer.size()) buffer[used++] = c;
        buffer[used] = '\0';
        return *this;
    }
    // The view points into this object's buffer. A temporary Text therefore serves only within the
    // statement that creates it, as in the write calls below.
    std::string_view view() const { return {buffer.data(), used}; }

  private:
    std::array<char, 96> buffer{};
    std::size_t used = 0;
};

// Day in width 2, ".", month in width 2, the separator, hhmm.
void addDateTime(Text& t, double dayNumber, std::string_view separator) {
    orbit::CalendarDay d = orbit::dayNumberToDate(dayNumber);
    t.fmt("%2d.%2d", d.day, d.month).add(separator).add(d.hhmm.view());
}

// A count beyond the literal's length gives the whole literal and no error, so a wider field needs
// a longer literal.
constexpr std::string_view blanks(std::size_t n) {
    return std::string_view("                                                  ").substr(0, n);
}

}  // namespace

int phaseEntryAt(double p, std::size_t count, const std::array<std::int16_t, 6>& starts,
                 const std::array<std::int16_t, 6>& ends) {
    for (std::size_t i = 0; i < count && i < starts.size(); ++i) {
        // Both bounds belong to the entry, so a phase on a shared bound goes to the earlier entry.
        // An entry 230 to 20 runs through phase 0: 250 passes the first test, 10 the second, and
        // 100 neither.
        const bool inside =
            ends[i] >= starts[i] ? starts[i] <= p && p <= ends[i] : p >= starts[i] || p <= ends[i];
        if (inside) return static_cast<int>(i);
    }
    return -1;
}

// The message lines, the time keeper and the map flag are held by reference: they must outlive
// this object, and later changes to them are seen here.
ModeSchedule::ModeSchedule(pc::Machine& machineRef, const datafiles::MessageLines& messageLines,
                           const orbit::TimeKeeper& timeKeeper, const bool& mapScreenOnRef,
                           texts::Catalogue text)
    : machine(machineRef),
      catalogue(text),
      messages(messageLines),
      time(timeKeeper),
      mapScreenOn(mapScreenOnRef) {}

// Worked out from modeKind on each call, so assigning modeKind is enough to switch every display.
ScheduleKind ModeSchedule::kind() const {
    if (modeKind.view() == "0") return ScheduleKind::None;
    if (modeKind.view() == "phase") return ScheduleKind::Phase;
    return ScheduleKind::Time;
}

void ModeSchedule::loadModeSchedule(const datafiles::PString<13>& currentSat) {
    // Reset before the file is opened, so that the early return cannot leave the previous
    // satellite's schedule active.
    modeRecordIndex = -1;
    modeKind.assign("0");
    pc::RecordFile file;
    if (file.open(machine.files, modeFileName, datafiles::ModeScheduleRecord::size) != pc::io::ok)
        return;
    std::array<std::uint8_t, datafiles::ModeScheduleRecord::size> bytes{};
    // The loop does not stop at a match: with matches at 2 and 5, index 5 remains.
    for (std::size_t n = 0; n < datafiles::ModeScheduleRecord::fileRecords; ++n) {
        if (int code = file.read(n, bytes); code != pc::io::ok) pc::ioStop(modeFileName, code);
        if (datafiles::ModeScheduleRecord::decode(bytes).satellite == currentSat)
            modeRecordIndex = static_cast<std::int16_t>(n);
    }
    if (modeRecordIndex >= 0) {
        // After the loop the buffer holds the last record of the scan, not the matching one, so
        // that record is read again.
        if (int code = file.read(static_cast<std::size_t>(modeRecordIndex), bytes);
            code != pc::io::ok)
            pc::ioStop(modeFileName, code);
        datafiles::ModeScheduleRecord record = datafiles::ModeScheduleRecord::decode(bytes);
        record.recordNumber = modeRecordIndex;
        takeRecord(record);
        showModeSummary();
    }
    file.close();
}

void ModeSchedule::takeRecord(const datafiles::ModeScheduleRecord& r) {
    // Must come first, because kind() reads it to choose the table. The other table, and slots
    // past the new count, keep their old contents.
    modeKind = r.kind;
    if (kind() == ScheduleKind::Phase) {
        // Counts beyond the tables are cut to them by the record.
        phaseCount = static_cast<std::int16_t>(r.usablePhaseCount());
        for (std::size_t i = 0; i < static_cast<std::size_t>(phaseCount); ++i) {
            phaseModeName[i] = r.phaseModeName[i];
            phaseStart[i] = r.phaseStart[i];
            phaseEnd[i] = r.phaseEnd[i];
        }
    } else {
        timeCount = static_cast<std::int16_t>(r.usableTimeCount());
        for (std::size_t i = 0; i < static_cast<std::size_t>(timeCount); ++i) {
            timeTextA[i] = r.timeTextA[i];
            timeTextB[i] = r.timeTextB[i];
            timeStart[i] = r.timeStart[i];
            timeEnd[i] = r.timeEnd[i];
            timeMode[i] = r.timeMode[i];
        }
    }
}

// Needed before a shorter schedule is loaded: going from four entries to two, slots 2 and 3 would
// otherwise still appear in the summary, which looks at every slot.
void ModeSchedule::clearPhaseTable() {
    for (std::size_t i = 0; i < phaseSlots; ++i) {
        phaseModeName[i].clear();
        phaseStart[i] = 0;
        phaseEnd[i] = 0;
    }
}

void ModeSchedule::showModeSummary() {
    auto& d = machine.display;
    messages.clearMessageLine(d, 1);
    if (kind() == ScheduleKind::Phase)
        phaseSummary();
    else
        timeSummary();
    machine.delay(3000);
    if (!mapScreenOn) {
        d.clrScr();
    } else {
        messages.clearMessageLine(d, 2);
        messages.clearMessageLine(d, 3);
        messages.clearMessageLine(d, 1);
    }
}

void ModeSchedule::phaseSummary() {
    auto& d = machine.display;
    d.gotoXY(1, messages.messageRow1);
    d.write(catalogue[T::modePhaseHead]);
    d.gotoXY(1, messages.messageRow2);
    Text entries;
    // Slot 0 is written without the start test of the loop below, since a first entry may begin at
    // phase 0.
    entries.add(phaseModeName[0].view()).fmt(":%3d-%2d", phaseStart[0], phaseEnd[0]);
    const std::int16_t first = phaseStart[0];
    std::int16_t last = phaseEnd[0];
    bool wrap = phaseEnd[0] < phaseStart[0];
    // Entries past the count hold start 0 once the table is emptied at the change
    // of satellite, so the start decides which are shown.
    for (std::size_t i = 1; i < phaseSlots; ++i) {
        if (phaseStart[i] <= 0) continue;
        entries.add("  ").add(phaseModeName[i].view()).fmt(":%3d-%3d", phaseStart[i], phaseEnd[i]);
        last = phaseEnd[i];
        // An end below the first start means the range passes phase 0. Entries 40-100, 100-200 and
        // 200-30 give " 40-PERIGEE- 30".
        if (phaseEnd[i] < first) wrap = true;
    }
    d.write(entries.view());
    Text range;
    range.fmt("%3d", first).add(wrap ? "-PERIGEE-" : "-").fmt("%3d", last);
    phaseRangeText.assign(range.view());
    // One-letter names are padded in the table itself, after the entries are written, so that the
    // current mode's bounds keep their columns when a new entry overwrites the old one.
    for (auto& name : phaseModeName)
        if (name.size() == 1) name.assign(Text().add(name.view()).add(" ").view());
    d.gotoXY(1, messages.messageRow3);
    d.write(Text().add(catalogue[T::modePhaseRange]).add(phaseRangeText.view()).view());
}

void ModeSchedule::timeSummary() {
    auto& d = machine.display;
    d.gotoXY(1, messages.messageRow1);
    Text t;
    t.fmt("%2d", timeCount).add(catalogue[T::modeTimeHead]);
    // With no periods there is no first start, and the count minus one would not be a valid index.
    if (timeCount > 0) {
        addDateTime(t, timeStart[0], ".  UTC ");
        t.add(" - ");
        // The table is taken to be in time order: three periods show the start of slot 0 and the
        // end of slot 2.
        addDateTime(t, timeEnd[static_cast<std::size_t>(timeCount) - 1], ".  UTC ");
    }
    d.write(t.view());
}

void ModeSchedule::showPassHeader(std::string_view rangeLabel, std::string_view modeLabel,
                                  std::string_view timesLabel) {
    auto& d = machine.display;
    switch (kind()) {
        case ScheduleKind::None:
            return;
        case ScheduleKind::Phase:
            d.gotoXY(1, 1);
            d.write(rangeLabel);
            d.write(phaseRangeText.view());
            d.gotoXY(31, 1);
            d.write(modeLabel);
            return;
        case ScheduleKind::Time:
            d.gotoXY(1, 1);
            d.write(timesLabel);
            return;
    }
}

void ModeSchedule::showCurrentMode(double orbitPhase) {
    auto& d = machine.display;
    switch (kind()) {
        case ScheduleKind::None:
            return;
        case ScheduleKind::Phase: {
            int i = phaseEntryAt(orbitPhase, static_cast<std::size_t>(phaseCount), phaseStart,
                                 phaseEnd);
            if (i < 0) {
                d.gotoXY(35, 1);
                // Wipes columns 35 to 52, which covers the entry written from column 36. The
                // current mode fields keep the last match.
                d.write(blanks(18));
                return;
            }
            auto at = static_cast<std::size_t>(i);
            currentModeStart = phaseStart[at];
            currentModeEnd = phaseEnd[at];
            currentModeName.assign(phaseModeName[at].view());
            d.gotoXY(36, 1);
            d.write(Text()
                        .add(currentModeName.view())
                        .fmt(" %3d-%3d", currentModeStart, currentModeEnd)
                        .view());
            return;
        }
        case ScheduleKind::Time:
            currentModeStart = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(timeCount); ++i) {
                // The table holds days of the year, so the offset brings them to the scale of
                // currentTime: day 45.5 with an offset of 365 is compared as 410.5. Both ends
                // count as inside, and the first matching period wins.
                if (timeStart[i] + time.yearOffsetDays <= time.currentTime &&
                    timeEnd[i] + time.yearOffsetDays >= time.currentTime) {
                    currentModeStart = 1;
                    Text t;
                    addDateTime(t, timeStart[i], ". UTC ");
                    t.add(timeMode[i].view());
                    addDateTime(t, timeEnd[i], ". UTC ");
                    d.gotoXY(19, 1);
                    d.write(t.view());
                    return;
                }
            }
            d.gotoXY(19, 1);
            d.write(blanks(32));
            return;
    }
}

}  // namespace modes
