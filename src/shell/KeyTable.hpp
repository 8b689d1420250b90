#pragma once
// Which of the tracking pass's three key polls acts on which function key. The
// tracking cycle looks at the waiting key in a poll and asks here: a key that
// another poll acts on stays in the buffer for that poll, so no press is lost.

#include <cstdint>

#include "pc/Keyboard.hpp"

namespace shell {

enum class KeyCommand {
    None,
    PointingCorrection,  // F1, polls 1 and 3, with antenna control on
    BeepsFaster,         // F2, poll 1
    BeepsSlower,         // F3, poll 1
    SingleChoice,        // F5, poll 2
    PairBrowser,         // F6, poll 2
    StartPair,           // F7, poll 2, with parameter [3] given
    ReleaseSupervision,  // F8, poll 1
    TableViewer,         // F9, poll 1
    End,                 // F10, every poll
    ClearCalibration,    // F4, every poll: the CAT rig's dial offset of the satellite
};

// poll is 1, 2 or 3 (steps 1, 12 and 13 of the pass).
constexpr KeyCommand keyCommand(int poll, std::uint8_t scanCode) {
    namespace scan = pc::scan;
    if (scanCode == scan::F10) return KeyCommand::End;
    if (scanCode == scan::F4) return KeyCommand::ClearCalibration;
    switch (poll) {
        case 1:
            switch (scanCode) {
                case scan::F1:
                    return KeyCommand::PointingCorrection;
                case scan::F2:
                    return KeyCommand::BeepsFaster;
                case scan::F3:
                    return KeyCommand::BeepsSlower;
                case scan::F8:
                    return KeyCommand::ReleaseSupervision;
                case scan::F9:
                    return KeyCommand::TableViewer;
                default:
                    return KeyCommand::None;
            }
        case 2:
            switch (scanCode) {
                case scan::F5:
                    return KeyCommand::SingleChoice;
                case scan::F6:
                    return KeyCommand::PairBrowser;
                case scan::F7:
                    return KeyCommand::StartPair;
                default:
                    return KeyCommand::None;
            }
        case 3:
            return scanCode == scan::F1 ? KeyCommand::PointingCorrection : KeyCommand::None;
        default:
            return KeyCommand::None;
    }
}

// Whether the poll reads the waiting extended key: it acts on it, or no poll
// does (the arrows …), and the key is dropped at the first look.
constexpr bool pollTakes(int poll, std::uint8_t scanCode) {
    if (keyCommand(poll, scanCode) != KeyCommand::None) return true;
    for (int other = 1; other <= 3; ++other)
        if (keyCommand(other, scanCode) != KeyCommand::None) return false;
    return true;
}

}  // namespace shell
