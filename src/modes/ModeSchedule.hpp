#pragma once
// The transponder mode schedule of the tracked satellite, loaded from MODESAT.DTA,
// and its three displays: the summary at the satellite set-up, the pass header and
// the current mode. The tracking shell calls every operation: loadModeSchedule in
// the satellite set-up, clearPhaseTable in the reset on a change of satellite,
// showPassHeader from the pass header (once per pass) and showCurrentMode from the
// status panel while the satellite is up.

#include <array>
#include <cstdint>
#include <string_view>

#include "datafiles/Messages.hpp"
#include "datafiles/ModeScheduleRecord.hpp"
#include "datafiles/PString.hpp"
#include "orbit/TimeKeeper.hpp"
#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"

namespace modes {

// Which table a schedule uses. Any kind but "phase" and "0" is read, shown and
// matched as a time schedule.
enum class ScheduleKind { None, Phase, Time };

// The phase entry containing orbitPhase (1/256 orbit, 0..256): the first of the
// first count entries, an end below its start running through phase 0; -1 for none.
int phaseEntryAt(double orbitPhase, std::size_t count, const std::array<std::int16_t, 6>& starts,
                 const std::array<std::int16_t, 6>& ends);

class ModeSchedule {
  public:
    static constexpr std::string_view modeFileName = "MODESAT.DTA";
    static constexpr std::size_t phaseSlots = datafiles::ModeScheduleRecord::phaseSlots;
    static constexpr std::size_t timeSlots = datafiles::ModeScheduleRecord::timeSlots;

    // mapScreenOn is the map's flag (the summary clears its rows on the map screen,
    // the whole screen before it).
    ModeSchedule(pc::Machine& machine, const datafiles::MessageLines& messages,
                 const orbit::TimeKeeper& time, const bool& mapScreenOn,
                 texts::Catalogue text = {});
    ModeSchedule(const ModeSchedule&) = delete;
    ModeSchedule& operator=(const ModeSchedule&) = delete;

    // Satellite set-up: the last of records 0..6 named exactly currentSat; shows the
    // summary when one is found. A missing file leaves no schedule; a file shorter
    // than seven records ends the program with the I/O code.
    void loadModeSchedule(const datafiles::PString<13>& currentSat);
    // Reset on a change of satellite: names empty, bounds 0.
    void clearPhaseTable();
    bool hasSchedule() const { return kind() != ScheduleKind::None; }
    ScheduleKind kind() const;

    // Called by loadModeSchedule; waits 3 s and clears what it wrote.
    void showModeSummary();
    // The header of a pass on row 1, after the shell has cleared message row 1:
    // range label and phase range at (1,1) and the mode label at (31,1), or the
    // times label at (1,1); nothing without a schedule.
    void showPassHeader(std::string_view cp437RangeLabel, std::string_view cp437ModeLabel,
                        std::string_view cp437TimesLabel);
    // Every tracking pass with the satellite up: the phase entry at (36,1) or the
    // current period at (19,1), blanked when none matches.
    void showCurrentMode(double orbitPhase);

    // The loaded schedule.
    datafiles::PString<5> modeKind{"0"};
    std::int16_t modeRecordIndex = -1;
    std::int16_t phaseCount = 0;  // within 0..6
    std::array<datafiles::PString<2>, phaseSlots> phaseModeName{};
    std::array<std::int16_t, phaseSlots> phaseStart{};
    std::array<std::int16_t, phaseSlots> phaseEnd{};
    std::int16_t timeCount = 0;  // within 0..30
    std::array<datafiles::PString<4>, timeSlots> timeTextA{};
    std::array<datafiles::PString<4>, timeSlots> timeTextB{};
    std::array<double, timeSlots> timeStart{};  // day of the year with fraction, UTC
    std::array<double, timeSlots> timeEnd{};
    std::array<datafiles::PString<1>, timeSlots> timeMode{};

    // The display state.
    datafiles::PString<30> phaseRangeText;
    datafiles::PString<5> currentModeName;
    std::int16_t currentModeStart = 0;  // time schedule: 1 inside a period, 0 outside
    std::int16_t currentModeEnd = 0;

  private:
    void takeRecord(const datafiles::ModeScheduleRecord& record);
    void phaseSummary();
    void timeSummary();

    pc::Machine& machine;
    const texts::Catalogue catalogue;
    const datafiles::MessageLines& messages;
    const orbit::TimeKeeper& time;
    const bool& mapScreenOn;
};

}  // namespace modes
