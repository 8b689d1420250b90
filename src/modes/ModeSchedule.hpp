#pragma once
// The transponder mode schedule of the current satellite: loading it at the
// satellite set-up, the phase table, the current mode on the status panel and the
// pass header. The satellite set-up, the reset on a change of satellite, the
// status panel and the pass header call it; this form has no schedules, so nothing
// is shown.
//   loadModeSchedule: satellite set-up step 5
//   clearPhaseTable: the reset on a change of satellite
//   showCurrentMode: status panel, satellite in view and no search running
//   showPassHeader: the pass header, once per pass

#include <array>

#include "datafiles/Messages.hpp"
#include "datafiles/PString.hpp"
#include "platform/Machine.hpp"

namespace modes {

class ModeSchedule {
  public:
    ModeSchedule(platform::Machine& machine, const datafiles::MessageLines& messages);
    ModeSchedule(const ModeSchedule&) = delete;
    ModeSchedule& operator=(const ModeSchedule&) = delete;

    void loadModeSchedule(const datafiles::PString<13>& currentSat);
    void clearPhaseTable();
    bool hasSchedule() const { return modeKind != '0'; }
    void showCurrentMode();
    void showPassHeader();

    char modeKind = '0';                                   // '0' no schedule
    std::array<datafiles::PString<8>, 7> phaseModeName{};  // 1..6
    std::array<double, 7> phaseStart{};
    std::array<double, 7> phaseEnd{};

  private:
    platform::Machine& machine;
    const datafiles::MessageLines& messages;
};

}  // namespace modes
